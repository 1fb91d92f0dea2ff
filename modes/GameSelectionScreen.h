// The home screen. This holds what the rest of the client relies on: the live-table record and
// language it sets up when it starts, the first game connection after a login, and whether it is
// shown, and the promotion button the promotion registry brings in; it has no room buttons yet.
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

  // Opens the shop over the home screen on the tab named `shopName`; an empty name takes the
  // name of the button just pressed.
  void OpenShopScreen(std::string_view shopName);
  void OpenLeagueScreen();
  void OpenLeaderboardScreen();
  // Opens the arena, or tells why it cannot.
  void RotationModeBtnClicked();
  void DoUpdateMemberData();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};
