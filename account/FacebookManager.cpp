#include "account/FacebookManager.h"

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/UIRoot.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

constexpr std::string_view kDeferredAppLinkKey = "fb_deferredapplink";
constexpr std::string_view kNoSdk = "no Facebook SDK on this device";

void DestroyLoadingOverlay() {
  if (platform::SceneObject* loading = platform::Scene::FindWithTag("Loading"))
    platform::Scene::Destroy(loading);
}

// The caller blocked its own screen while the login ran; every UI root is given its input back,
// since the manager does not know which screen that was.
bool EnableUIRootColliders() {
  bool any = false;
  for (platform::UIRoot* root : platform::UIRoot::list()) {
    if (!root || root->object().IsMarkedForDestroy()) continue;
    GameManager::EnableColliders(&root->object(), true);
    any = true;
  }
  return any;
}

void ChangeState(GameManager::GameState state) {
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(state);
}

}  // namespace

void FacebookManager::ConnectViaFacbook() {
  // The SDK's login result, as it would arrive without an SDK to log in with.
  GameManager::addDataToString("[FB] LoginCallback: " + std::string(kNoSdk) + " | ", true);
  ErrorAndExit(kLoginResultErrorCode, "FacebookManager.ConnectViaFacbook: " + std::string(kNoSdk));
}

void FacebookManager::SendFBCampaingDeepLink() {
  const std::string link = platform::Prefs::GetString(kDeferredAppLinkKey);
  GameManager::addDataToString("[FACEBOOK] FBCampaingDeepLink result = " + link, true);
  if (link.empty()) return;
  // The reply's parser logs the answer and deletes the stored link.
  StartRoutine(NetworkManager::RequestWithBody(Constants::SEND_REFERRAL_INFO, link, UserPrefs::MemberId()));
}

void FacebookManager::ErrorAndExit(int code, std::string_view context) {
  // No stack trace is at hand; the failing step names itself instead.
  GameManager::addDataToString(
      "Facebook error [" + std::to_string(code) + "] received, exiting. Stacktrace:\n" + std::string(context),
      true);
  DestroyLoadingOverlay();
  ShowDialogue("FAILED", "FB_NOT_CONNECT");
  if (GameManager::CurrentGameState() != GameManager::GameState::GAMESELECTIONSCREEN)
    ChangeState(GameManager::GameState::LOGINSCREEN);
}

void FacebookManager::ShowDialogue(std::string_view titleKey, std::string_view textKey) {
  if (!EnableUIRootColliders()) {
    platform::Console::Warning("[FacebookManager] no UI root; the failure dialog is not shown");
    return;
  }
  GenericDialogueBox* box =
      GenericDialogueBox::ShowLocalized(titleKey, textKey, {GenericDialogueBox::ButtonType::OK});
  if (!box) return;
  box->object().SetName("DialogueBox");
  platform::Ref<FacebookManager> self(this);
  auto answered = [self](GenericDialogueBox&) {
    if (FacebookManager* manager = self.get()) manager->okClick();
  };
  box->OKClickEvent.Add(answered);
  box->QuitClickEvent.Add(answered);
}

void FacebookManager::okClick() {
  DestroyLoadingOverlay();
  EnableUIRootColliders();
  if (!UserPrefs::AssociateFB) ChangeState(GameManager::GameState::LOGINSCREEN);
}

REGISTER_COMPONENT(FacebookManager);
