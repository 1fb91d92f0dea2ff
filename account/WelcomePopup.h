// The popup over the home screen right after a new account is created: it waits until the new
// member's coins are known, then shows the coins and crystals the account begins with. It never
// holds the player: after kOkAfterSeconds without coins it offers OK beside the waiting text, and
// coins that come later still fill the amounts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace platform {
class Label;
class SceneObject;
}  // namespace platform

class WelcomePopup : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::Label> coinsAmntLabel;
  platform::Ref<platform::Label> crystalsAmntLabel;
  platform::Ref<platform::SceneObject> coinsParent;
  platform::Ref<platform::SceneObject> crystalsParent;
  // The OK button's object; its Button is bound to OkPressed.
  platform::Ref<platform::SceneObject> okBtn;
  platform::Ref<platform::Label> msgLbl;
  // The how-to-play button's object, bound to HowToPlayBtnClicked; the layout may leave it out.
  platform::Ref<platform::SceneObject> howToPlayBtn;
  platform::Ref<platform::Label> titleLbl;

  static constexpr std::string_view kLayout = "MenusPrefab/WelcomePopup";
  static constexpr double kOkAfterSeconds = 10.0;

  // A new popup under the first UI root tagged "DialogueUI". Null, with a log line, when there is
  // no such root or the layout does not build.
  static WelcomePopup* CreatePopup();

  // Reports the OK, forgets the finished registration (a fresh sign-up record) and destroys the
  // popup.
  void OkPressed();
  // Opens the remote-configured how-to-play video of the player's language; nothing without a
  // language or a remote setting.
  void HowToPlayBtnClicked();
  // The same with the two addresses given: the Arabic one for Arabic, the English one for
  // English, nothing without a language. Empty or refused addresses open nothing.
  void OpenHowToPlay(const std::string& video_url_en, const std::string& video_url_ar);
  // Shows the amounts as plain integers, the groups around them, OK and the welcome text.
  void UpdateAmnts(std::int64_t coins, int crystals);

  bool amountsShown() const { return amountsShown_; }

 protected:
  void Awake() override;

 private:
  platform::Routine WaitForCoins();
  void Bind(const platform::Ref<platform::SceneObject>& holder, void (WelcomePopup::*action)());

  bool amountsShown_ = false;
};
