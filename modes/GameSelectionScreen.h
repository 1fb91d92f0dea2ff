// The home screen. This holds what the rest of the client relies on: the live-table record and
// language it sets up when it starts, the first game connection after a login, and whether it is
// shown, the promotion button the promotion registry brings in, and the openers of the shop, the
// league, the leaderboard and the arena that dialogs and notifications call; it has no room
// buttons yet, and the shop and the leaderboard it opens are placeholders.
#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
}  // namespace platform

class GameSelectionScreen : public platform::Component {
 public:
  // The live home screen; nullptr when none is loaded.
  static inline GameSelectionScreen* INSTANCE = nullptr;
  FRESH_PER_TEST(INSTANCE);
  // True once the home screen has finished its first frame, false after it is destroyed.
  static inline bool isInitialized = false;
  FRESH_PER_TEST(isInitialized);
  // The screen connects the game socket once when it opens while this is set.
  static inline bool shouldHandleConnection = true;
  FRESH_PER_TEST(shouldHandleConnection);

  // Hidden until the promotion registry brings it in; the registry binds its click.
  platform::Ref<platform::Button> PromoDealBtn;

  // Hides the promotion button and asks for the member's promotions.
  void CheckPromoDeal();

  // Opens the shop over the home screen, which goes inert, on the tab `shopName` names
  // ("Addcrystals", "VipBtn" or "AddVIP", "Addleaves"); an empty name takes the name of the button
  // being clicked. An unknown name opens the crystal tab and says so in the console.
  void OpenShopScreen(std::string_view shopName);
  // Once the levels are known: the league over the inert home screen while the league offers a
  // game; otherwise the home screen stays touchable.
  void OpenLeagueScreen();
  // The leaderboard beside the home screen, which is hidden until the leaderboard closes.
  void OpenLeaderboardScreen();
  // Once the levels are known: the arena for the current rotating event, or an "INFO" dialog
  // saying there are no events or no current one.
  void RotationModeBtnClicked();
  // The level selector and the friends' game over the home screen.
  void LevelSelectorClicked();
  void PlayWithFriendsClicked();
  // The member record's refresh whenever the home screen becomes touchable again. A stand-in:
  // the member record is kept fresh by the member replies, so it asks for nothing yet.
  void DoUpdateMemberData();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};
