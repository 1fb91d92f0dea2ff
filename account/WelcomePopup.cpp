/*
 * Builds the welcome popup under the UI root, sets it to a waiting state and switches it to the
 * final amounts once the shared member record holds coins. CreatePopup instantiates the layout;
 * Awake fills the texts, binds the buttons and starts the routine that checks
 * UserPrefs::MemberInfo once a frame and hands the numbers to UpdateAmnts. Button callbacks and
 * the routine hold a Ref to the popup and test it before use, because either may run after the
 * popup is gone.
 */
#include "account/WelcomePopup.h"

#include <optional>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Browser.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "services/GAManager.h"
#include "services/RemoteConfigurationManager.h"

namespace {

// The waiting text stands until UpdateAmnts replaces it with the text of kMessageKey.
constexpr const char* kWaitingKey = "TXT_WELCOME_POPUP_WAITING";
constexpr const char* kMessageKey = "TXT_WELCOME_POPUP_MSG";
constexpr const char* kTitleKey = "TXT_WELCOME_POPUP_TITLE";
constexpr const char* kHowToPlayKey = "TXT_WELCOME_POPUP_HOW_TO_PLAY";

void Show(const platform::Ref<platform::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Runs the looked-up text through ArabicFix before it reaches a label, so callers pass keys and
// not finished text.
std::string Term(const char* key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

// A button's caption is the first label under it.
void SetCaption(const platform::Ref<platform::SceneObject>& holder, const char* key) {
  if (!holder) return;
  if (auto* label = holder->GetComponentInChildren<platform::Label>(true)) label->SetText(Term(key));
}

}  // namespace

WelcomePopup* WelcomePopup::CreatePopup() {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning("[WelcomePopup] no UI root tagged \"DialogueUI\"; no welcome popup shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate(kLayout, root);
  if (!instance) return nullptr;
  auto* popup = instance->GetComponent<WelcomePopup>();
  // A layout that builds without the component would leave a copy with no code to close it, so the
  // copy is destroyed before null is returned.
  if (!popup) {
    platform::Console::Error("[WelcomePopup] the layout \"" + std::string(kLayout) +
                             "\" has no WelcomePopup");
    platform::Destroy(instance);
    return nullptr;
  }
  return popup;
}

void WelcomePopup::Awake() {
  SetText(titleLbl, Term(kTitleKey));
  SetText(msgLbl, Term(kWaitingKey));
  SetCaption(okBtn, "OK");
  SetCaption(howToPlayBtn, kHowToPlayKey);
  SetText(coinsAmntLabel, "");
  SetText(crystalsAmntLabel, "");
  Show(coinsParent, false);
  Show(crystalsParent, false);
  Show(okBtn, false);
  Bind(okBtn, &WelcomePopup::OkPressed);
  // Bind warns about a missing holder; this test keeps a layout without the optional button from
  // logging that.
  if (howToPlayBtn) Bind(howToPlayBtn, &WelcomePopup::HowToPlayBtnClicked);
  StartRoutine(WaitForCoins());
}

void WelcomePopup::Bind(const platform::Ref<platform::SceneObject>& holder, void (WelcomePopup::*action)()) {
  auto* button = holder ? holder->GetComponent<platform::Button>() : nullptr;
  if (!button) {
    platform::Console::Warning("[WelcomePopup] a button of the popup is missing from its layout");
    return;
  }
  platform::Ref<WelcomePopup> self(this);
  button->onClick.Add([self, action] {
    if (self) (self.get()->*action)();
  });
}

// With the limit at 10 seconds, a routine begun at 100.0 offers OK on the first frame at or past
// 110.0, once, and keeps polling.
platform::Routine WelcomePopup::WaitForCoins() {
  platform::Ref<WelcomePopup> self(this);
  const double began = platform::Time::unscaledTime();
  bool okOffered = false;
  while (self) {
    // Looked up anew on each pass, so a member refresh between frames is seen.
    const MemberBO& member = UserPrefs::MemberInfo;
    // Only coins are waited for: 500 coins and 0 crystals end the wait and show 500 and 0, while 0
    // coins count as not yet known.
    if (member.GrapeLeaves > 0) {
      self->UpdateAmnts(member.GrapeLeaves, member.Crystals);
      co_return;
    }
    // A failed member refresh, or an account that starts without coins, must not leave the
    // player under a popup with no way out.
    if (!okOffered && platform::Time::unscaledTime() - began >= kOkAfterSeconds) {
      okOffered = true;
      Show(self->okBtn, true);
    }
    co_await platform::Frames{1};
  }
}

void WelcomePopup::UpdateAmnts(std::int64_t coins, int crystals) {
  Show(coinsParent, true);
  Show(crystalsParent, true);
  Show(okBtn, true);
  SetText(msgLbl, Term(kMessageKey));
  SetText(coinsAmntLabel, std::to_string(coins));
  SetText(crystalsAmntLabel, std::to_string(crystals));
  amountsShown_ = true;
}

void WelcomePopup::OkPressed() {
  // A second press while the popup is marked for destruction stops here, so the event is sent once
  // and the sign-up record is not reset again.
  if (IsMarkedForDestroy() || object().IsMarkedForDestroy()) return;
  GAManager::DesignEvent("GUI:WelcomPopUp:Ok");
  UserPrefs::SignUp = SignUpBO{};
  platform::Destroy(&object());
}

void WelcomePopup::HowToPlayBtnClicked() {
  const std::optional<HowToPlayConfig>& videos = RemoteConfigurationManager::HOW_TO_PLAY_CONFIG;
  if (!videos) {
    platform::Console::Log("[WelcomePopup] no how-to-play setting from remote configuration; nothing opened");
    return;
  }
  OpenHowToPlay(videos->video_url_en, videos->video_url_ar);
}

void WelcomePopup::OpenHowToPlay(const std::string& video_url_en, const std::string& video_url_ar) {
  const std::string* address = nullptr;
  switch (UserPrefs::LangType) {
    case UserPrefs::LangTypeEnum::AR:
      address = &video_url_ar;
      break;
    case UserPrefs::LangTypeEnum::EN:
      address = &video_url_en;
      break;
    case UserPrefs::LangTypeEnum::None:
      return;
  }
  if (address->empty()) {
    platform::Console::Warning("[WelcomePopup] the how-to-play setting has no address for this language");
    return;
  }
  auto browser = platform::Vendor<platform::Browser>::Get();
  if (!browser) {
    platform::Console::Warning("[WelcomePopup] no browser; the how-to-play video is not opened");
    return;
  }
  browser->OpenUrl(*address);
}

// These are the eight references the header marks as set in the layout; amountsShown_ is run-time
// state and is not listed.
REGISTER_COMPONENT(WelcomePopup, coinsAmntLabel, crystalsAmntLabel, coinsParent, crystalsParent, okBtn,
                   msgLbl, howToPlayBtn, titleLbl);
