// What the core and the network layer ask of the screens built above them: the home screen, the
// friendly room, the arena, the login screen, the tutorial, the in-game menu and the settings
// screen.
#pragma once

#include <string_view>

#include "platform/engine/Routine.h"

namespace platform {
class Button;
class SceneObject;
}  // namespace platform

struct Items;

class ScreensLink {
 public:
  static constexpr std::string_view kName = "ScreensLink";
  virtual ~ScreensLink() = default;

  // Whether voice chat is on in the friendly room (FriendlyScreen::VOICE_CHAT_ENABLED).
  virtual bool VoiceChatEnabled() = 0;
  virtual void SetVoiceChatEnabled(bool enabled) = 0;
  // Destroys the open friendly room; false when none is open.
  virtual bool DestroyFriendlyScreen() = 0;
  // The first-game tutorial's start routine (TutorialManager::XStart), run on the game manager.
  virtual platform::Routine TutorialStart() = 0;
  // Starts the login screen's intro animation on the login screen in the scene.
  virtual void LoginScreenStartAnimation() = 0;
  // Sets GameSelectionScreen::shouldHandleConnection: whether the home screen connects the game
  // socket when it opens.
  virtual void SetHomeScreenConnect(bool connect) = 0;
  // ArenaScreen::UpdateData on the arena screen in the scene; nothing when there is none.
  virtual void UpdateArenaScreen() = 0;
  // PremiumScreen::Reinit on the VIP rooms' screen in the scene; nothing when there is none.
  virtual void ReinitPremiumScreen() = 0;
  // ArenaScreen::EnableDescription on the arena screen in the scene; nothing when there is none.
  virtual void EnableArenaDescription(bool enable) = 0;
  // The scene objects of the open in-game menu (InGameSettingsScreen::InstanceGo) and the open
  // settings screen (SettingScreen::InstanceGo); null while closed.
  virtual platform::SceneObject* InGameSettingsScreenGo() = 0;
  virtual platform::SceneObject* SettingScreenGo() = 0;
  // The live home screen's promotion button (GameSelectionScreen::INSTANCE's PromoDealBtn); null
  // without a home screen or without the button.
  virtual platform::Button* PromoDealButton() = 0;
  // The live home screen's openers (GameSelectionScreen on the object tagged
  // "GameSelectionScreen"); each false, doing nothing, without a home screen.
  virtual bool HomeScreenOpenShop(std::string_view shopName) = 0;
  virtual bool HomeScreenOpenLeague() = 0;
  virtual bool HomeScreenOpenLeaderboard() = 0;
  virtual bool HomeScreenRotationMode() = 0;
  // GameSelectionScreen::LevelSelectorClicked and PlayWithFriendsClicked.
  virtual bool HomeScreenLevelSelector() = 0;
  virtual bool HomeScreenPlayWithFriends() = 0;
  // GameSelectionScreen::DoUpdateMemberData on the home screen found in or below `screen`.
  virtual void HomeScreenUpdateMemberData(platform::SceneObject& screen) = 0;
  // NotificationCenter::Instance is set; destroys it; NotificationCenter::hideNotificaiton(item),
  // which also serves a notification centre closed just before.
  virtual bool NotificationCenterOpen() = 0;
  virtual void CloseNotificationCenter() = 0;
  virtual void HideNotification(const Items& item) = 0;
  // FriendlyScreen::OnSetGameType on the open friendly room (FriendlyScreen::INSTANCE) with the
  // host's game length as the frame wrote it; false, doing nothing, while no room is open.
  virtual bool FriendlyRoomSetGameType(std::string_view gameLength) = 0;
};
