// The in-game menu of the table: what the table is (type, prize, entry fee, game id, build
// version), closing the menu, leaving the game after a confirmation, the sound, music and
// vibration switches and a problem report through the help desk. The table adds it as
// "MenusPrefab/InGameSettingScreen" under itself, with its own colliders off.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
class Label;
class Sprite;
}  // namespace platform

class InGameSettingsScreen : public platform::Component {
 public:
  static constexpr std::string_view kSwitchOff = "Kolvisa-Settings_4";
  static constexpr std::string_view kSwitchOn = "Kolvisa-Settings_4a";
  static constexpr std::string_view kCoinIcon = "coin_small";
  static constexpr std::string_view kCrystalIcon = "james";
  static constexpr std::string_view kLeagueIcon = "LeaguePointsIconSmall";
  // Where the prize group sits without and with the entry fee beside it.
  static constexpr float kPrizeAloneX = -20;
  static constexpr float kPrizeBesideFeeX = -92;

  // The scene object of the open menu; empty while it is closed. The screenshot of a support
  // conversation hides it and shows it again.
  static inline platform::Ref<platform::SceneObject> InstanceGo;
  FRESH_PER_TEST(InstanceGo);

  // Set in the layout.
  platform::Ref<platform::Label> gameTypeLbl;
  platform::Ref<platform::Label> prizeLbl;
  platform::Ref<platform::Label> betLbl;
  platform::Ref<platform::Label> gameIdValLbl;
  platform::Ref<platform::Sprite> prizeSprite;
  platform::Ref<platform::SceneObject> prizeHolder;
  platform::Ref<platform::Button> SoundBtn;
  platform::Ref<platform::Button> MusicBtn;
  platform::Ref<platform::Button> VibrateBtn;
  // The switches' captions; never changed.
  platform::Ref<platform::Label> SoundLbl;
  platform::Ref<platform::Label> MusicLbl;
  platform::Ref<platform::Button> reportBugBtn;
  platform::Ref<platform::Button> QuitGameButton;
  platform::Ref<platform::Button> QuitBtn;
  platform::Ref<platform::Label> versionLbl;

  // The switch look, on every state of the button and on its own picture.
  static void AssignSprites(platform::Button* button, bool off);
  // The table's type, prize, entry fee and game id from the game being played.
  void AssignGameDetails();

  void QuitBtnClicked();
  void QuitGameBtnClicked();
  // The leave confirmation's answers.
  void YesClicked();
  void NoClicked();
  void SoundbtnClicked();
  void MusicbtnClicked();
  void VibratebtnClicked();
  void ReportBtnClicked();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // The prize text and its icon (none for a reward named by its description).
  void AssignPrize();
  void AssignFee();
  void SetPrizeIcon(std::string_view sprite);
  platform::SceneObject* SceneRoot() const;
};
