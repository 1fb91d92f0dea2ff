// The four seat avatars of the card table, on the table's players object: made at creation under
// its children "Seat0" to "Seat3" (by local seat, placed by the table layout), coloured by
// partnership, and filled from the live table on each change of seats or member data.
//
// This form lacks the member fetch: a remote member shows what the table announced (name, level,
// VIP flag) over the seat's record as it stands, and the record is not completed from the member
// service. It follows no end-of-hand event (the trump marks are cleared by the table controller),
// and fills the avatars at once rather than in side-by-side routines.
#pragma once

#include <array>

#include "platform/engine/Component.h"

struct MemberBO;
struct MinMemberDataBO;
class PlayerProfile;

class PlayerProfileUI : public platform::Component {
 public:
  static constexpr int kKivraId = 404;

  // The avatar of a local seat (0 to 3); null for any other index or an avatar that did not build.
  PlayerProfile* GetProfileAt(int index) const;
  // Refreshes the four avatars from the live table; `forceUpdate` changes nothing.
  void PlayersStateAction(bool forceUpdate);
  void CheckVolumeStatus();

  // A copy of the signed-in member as the member of absolute seat `seatNo` (0 to 3).
  static void SetSeatInfoToLocalPlayer(int seatNo);
  // The computer player's fixed profile into both records, and `member` onto seat `seatNo`.
  static void SetupKivra(MemberBO& member, int seatNo, MinMemberDataBO& minMem);

 protected:
  void Awake() override;

 private:
  void FillSeat(int absoluteSeat, int playerId);

  std::array<PlayerProfile*, 4> _playersProfiles{};
};
