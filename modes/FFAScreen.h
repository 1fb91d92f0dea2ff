// The casual preparation screen, a child of the home screen: it plays in the first casual room
// only, shows that room's fee and prize, lets the player pick a single game or a game to 31, shows
// the worn sheesha with a way to the sheesha store, invites VIP members over to the VIP rooms, and
// starts the game after the coin check and perhaps a chest offer. Everything it decides goes into
// the game settings the table reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class Button;
class Label;
class Sprite;
}  // namespace platform

class GenericDialogueBox;

class FFAScreen : public platform::Component {
 public:
  static constexpr std::string_view kLayout = "MenusPrefab/FFAScreen";
  static constexpr std::string_view kTag = "FFAScreen";
  // Set in the layout.
  platform::Ref<platform::Button> PlayBtn, QuitBtn, ShishaSelector;
  // The win-target buttons, named "31" and "0", each with a child "Selector" marking the choice.
  platform::Ref<platform::Button> btn31, btnAny;
  platform::Ref<platform::Label> entryFee, prizeFee, playFee, playLabel;
  platform::Ref<platform::Sprite> SheshaSelected;
  // The first atlas holds the empty place "sheesha_empty"; the second holds it too and the
  // sheesha pictures named by product id.
  std::string FirstGenericAtlas = "FFAFirst";
  std::string SecondGenericAtlas = "FFASecond";

  void PlayBtnClicked();
  void QuitBtnClicked();
  void ShishaSelectorClicked();
  // By the pressed button's name: "31" or "0"; any other name changes nothing.
  void WinScoreBtnClicked(std::string_view buttonName);
  // The sheesha `pID`, or the empty place when none is worn.
  void SheshaSelector(int pID, bool Equiped);
  // Hands the first casual room to the table and removes the whole home layout.
  void StartGame();
  // For a VIP member: the invitation over to the VIP rooms.
  void CheckVipAccess();
  void YesVipClicked(GenericDialogueBox& dialog);

 protected:
  void Start() override;

 private:
  void BindButtons();
  void ShowSelector(const platform::Ref<platform::Button>& button, bool shown);

  bool starting_ = false;
};
