// The four avatars of the waiting room, on an object under it: made at creation under the pivots
// (by local seat: 0 the player, then the other seats in table order), coloured by partnership, and
// brought up to date on each seat list or new member: an empty seat searches, a newly seated
// player sparkles and is completed from the member service, and with the remote option to hide
// players the others stay anonymous unless the room is a blue one.
//
// An avatar remembers whom it shows only by its object's name (the member id), so a refresh for
// the same player does nothing.
#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"

namespace platform {
class SceneObject;
}  // namespace platform

class MatchingScreen;
class PlayerProfile;

class PlayerProfileUIMatchingScreen : public platform::Component {
 public:
  // Set in the layout: the avatar template and the four places by local seat.
  platform::ResourceRef<platform::Layout> profilePrefab{"MenusPrefab/PlayerProfile"};
  std::vector<platform::Ref<platform::SceneObject>> profilesPivots;

  // The avatar of a local seat (0 to 3); null for any other index or an avatar that did not build.
  PlayerProfile* GetProfile(int index) const;
  // Starts one refresh per absolute seat from the live table; they run side by side.
  void PlayersStateAction();

  // The avatars' scale on a screen of this size: 0.86 from a ratio of 1.5, 0.65 below.
  static float AvatarScale(int width, int height);
  // Whether a seated player is shown rather than kept anonymous.
  static bool ShowsPlayer(int playerId);

 protected:
  void Awake() override;

 private:
  platform::Routine SeatRefresh(int playerId, int absoluteSeat, platform::Ref<PlayerProfile> avatar);

  platform::Ref<MatchingScreen> matchingScreen;
  std::array<platform::Ref<PlayerProfile>, 4> _playersProfiles{};
};
