// The four seat avatars of the card table, on the table's players object: made at creation under
// the layout's four pivots (by local seat), coloured by partnership, filled from the live table on
// each change of seats or member data, and cleared of their trump marks when a new hand begins.
//
// Each refresh starts one routine per absolute seat, side by side. A remote member the avatar does
// not show yet is fetched from the member service into the seat's record; the table's announced
// name, level and VIP flag then go over what the service returned. A fetch that ends after its
// seat changed player binds nothing, so a slow reply for a player who left never replaces the one
// who sits there now.
#pragma once

#include <array>
#include <vector>

#include "core/protocol/ReplyKinds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "table_room/SeatMembers.h"

struct MemberBO;
struct MinMemberDataBO;
class GamePlay;
class PlayerProfile;

class PlayerProfileUI : public platform::Component {
 public:
  static constexpr int kKivraId = seat_members::kKivraId;

  // Layout settings: the avatar template, the anchor of each local seat's avatar (0 to 3), and the
  // table controller whose new hands clear the trump marks (may be empty).
  platform::ResourceRef<platform::Layout> profilePrefab{"MenusPrefab/PlayerProfile"};
  std::vector<platform::Ref<platform::SceneObject>> profilesPivots;
  platform::Ref<GamePlay> gamePlay;

  // The avatar of a local seat (0 to 3); null for any other index or an avatar that did not build.
  PlayerProfile* GetProfileAt(int index) const;
  // Refreshes the four avatars from the live table; `forceUpdate` changes nothing.
  void PlayersStateAction(bool forceUpdate);
  void CheckVolumeStatus();
  // A new hand: every avatar's trump mark hidden.
  void GamePlay_OnRoundComplete();

  // A copy of the signed-in member as the member of absolute seat `seatNo` (0 to 3).
  static void SetSeatInfoToLocalPlayer(int seatNo);
  // The computer player's fixed profile into both records, and `member` onto seat `seatNo`.
  static void SetupKivra(MemberBO& member, int seatNo, MinMemberDataBO& minMem);

  // The live table by absolute seat: member ids, previous member ids, seat records (null without a
  // live table) and the reply kind that writes a fetched member into each seat's record.
  static std::array<int, 4> GetPlayerIDs();
  static std::array<int, 4> GetPrevPlayerIDs();
  static std::array<MemberBO*, 4> GetMemberInfos();
  static std::array<ParserType, 4> GetParserTypes();

  // Fills one avatar with member `playerID` of absolute seat `localSeatIndex` (the seat's record
  // and reply kind follow from the seat, and are looked up again after the fetch, since the live
  // table may be replaced while it runs).
  platform::Routine DoPlayerStateChangedRoutine(int playerID, platform::Ref<PlayerProfile> playerProfile,
                                                int localSeatIndex);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::array<PlayerProfile*, 4> _playersProfiles{};
  platform::Ref<GamePlay> subscribedTo_;
  platform::EventToken roundToken_ = 0;
};
