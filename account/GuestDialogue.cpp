/*
 * Sets up the guest prompt for one of two situations and acts on its buttons. Awake reads
 * UserPrefs::isInGame to choose the message and the visible buttons, and binds just those. A click
 * passes the pressed object's name to btnClicked, which picks the branch, sends an analytics event
 * with the holder's name and ends in Close. Close sets removing_, which makes btnClicked ignore
 * later clicks.
 */
#include "account/GuestDialogue.h"

#include <string>

#include "account/FacebookManager.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/GAManager.h"

namespace {

constexpr const char* kLoadingLayout = "GamePlay/Loading";

void SetText(const platform::Ref<platform::Label>& label, const char* key) {
  if (label) label->SetText(GameManager::ArabicFix(platform::Localization::Get(key)));
}

// The caption is the first label under the button.
void SetCaption(const platform::Ref<platform::Button>& button, const char* key) {
  if (!button) return;
  if (auto* label = button->object().GetComponentInChildren<platform::Label>(true))
    label->SetText(GameManager::ArabicFix(platform::Localization::Get(key)));
}

void Show(const platform::Ref<platform::Button>& button, bool shown) {
  if (button) button->object().SetActive(shown);
}

}  // namespace

void GuestDialogue::Awake() {
  SetText(TitleLbl, "TXT_GUEST_DIALOGUE_TITLE");
  SetText(MsgLbl, UserPrefs::isInGame ? "TXT_GUEST_DIALOGUE_MSG_IN_GAME" : "TXT_GUEST_DIALOGUE_MSG");
  SetCaption(FbConnect, "TXT_GUEST_FB_CONNECT");
  SetCaption(KolvisaAccount, "TXT_GUEST_KOLVISA_ACCOUNT");
  SetCaption(QuitBtn, "QUIT");
  // Decided once, at creation: a prompt that is already open does not follow a later change of
  // isInGame.
  if (UserPrefs::isInGame) {
    Show(KolvisaAccount, false);
    Show(FbConnect, false);
    Show(QuitBtn, true);
    Bind(QuitBtn);
  } else {
    Show(QuitBtn, false);
    Show(KolvisaAccount, true);
    Show(FbConnect, true);
    Bind(KolvisaAccount);
    Bind(FbConnect);
  }
  Bind(CloseBtn);
}

void GuestDialogue::Bind(const platform::Ref<platform::Button>& button) {
  if (!button) {
    platform::Console::Warning("[GuestDialogue] a button of the prompt is missing from its layout");
    return;
  }
  platform::Ref<GuestDialogue> self(this);
  // The name is read at the click, not at binding, so renaming a button's object changes which
  // branch it takes.
  button->onClick.Add([self, pressed = button] {
    if (self && pressed) self->btnClicked(pressed->object().name());
  });
}

std::string GuestDialogue::HolderName() const {
  const platform::SceneObject* holder = object().parent();
  // Without a parent the name is empty, and the Facebook event becomes "GUI::FbBtn-Connect".
  return holder ? holder->name() : std::string();
}

void GuestDialogue::btnClicked(std::string_view buttonName) {
  // A second click could otherwise start another login or upgrade screen while the prompt is being
  // removed. IsMarkedForDestroy also covers a removal begun outside Close.
  if (removing_ || IsMarkedForDestroy()) return;
  GameManager::PlayClickSound();
  const std::string holder = HolderName();
  if (buttonName == "FbConnect") {
    GAManager::DesignEvent("GUI:" + holder + ":FbBtn-Connect");
    if (platform::SceneObject* parent = object().parent()) {
      // The overlay hangs under the holder, not the prompt, so destroying the prompt does not take
      // it along.
      if (platform::SceneObject* loading = platform::Resources::Instantiate(kLoadingLayout, parent))
        loading->SetName("Loading");
    }
    // Must be set before the login starts: after a failure, FacebookManager::okClick reads it and
    // changes to the login screen only if it is false.
    UserPrefs::AssociateFB = true;
    if (FacebookManager* facebook = FacebookManager::Instance()) facebook->ConnectViaFacbook();
    Close();
  } else if (buttonName == "KolvisaAccount") {
    GAManager::DesignEvent("GUI:" + holder + ":GuestDialogue:KolvisaAccount-Connect");
    platform::SceneObject* parent = object().parent();
    if (!parent || !platform::Resources::Instantiate(kUpgradeLayout, parent))
      platform::Console::Warning("[GuestDialogue] the account upgrade \"" + std::string(kUpgradeLayout) +
                                 "\" could not be shown; the prompt closes");
    Close();
  } else if (buttonName == "QuitBtn" || buttonName == "CloseButton") {
    GAManager::DesignEvent("GUI:" + holder + ":GuestDialogue:" + std::string(buttonName));
    Close();
  }
}

void GuestDialogue::Close() {
  removing_ = true;
  platform::Destroy(&object());
}

REGISTER_COMPONENT(GuestDialogue, FbConnect, KolvisaAccount, QuitBtn, CloseBtn, TitleLbl, MsgLbl);
