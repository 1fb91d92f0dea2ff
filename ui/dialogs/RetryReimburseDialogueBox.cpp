/*
 * Builds the reimbursement notice from its layout, fills in its text and takes it down again.
 * CreateDialogue hands the new notice to its caller, who sets the text with DialogueShow; Awake
 * ties the close button to DestroyDialogue. Closing takes two steps: DestroyDialogue marks the
 * notice as closing and starts the slide out, and DestroyAfterAnim destroys the object.
 */
#include "ui/dialogs/RetryReimburseDialogueBox.h"

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "ui/dialogs/DialogueSlide.h"

namespace {

constexpr const char* kLayout = "RetryReimburseDialogueBox";
constexpr const char* kDescriptionKey = "SUBS_RETRY_REIMB_POPUP_DESC";

// The name of the first sheesha item whose id reads as productID, in the interface language.
std::string ItemName(std::string_view productID) {
  // Without an item list the name stays empty and the rest of the text is still shown.
  if (!UserPrefs::ShishaItems) return {};
  const bool english = UserPrefs::LangType == UserPrefs::LangTypeEnum::EN;
  // Ids are compared as decimal text: "12" finds item 12, while "012" finds nothing.
  for (const ClosetItemsBO& item : *UserPrefs::ShishaItems)
    if (std::to_string(item.Id) == productID) return english ? item.Name : item.Name_AR;
  return {};
}

}  // namespace

RetryReimburseDialogueBox* RetryReimburseDialogueBox::CreateDialogue() {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning(
        "[RetryReimburseDialogueBox] no UI root tagged \"DialogueUI\"; no notice shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate(kLayout, root);
  if (!instance) return nullptr;
  auto* notice = instance->GetComponent<RetryReimburseDialogueBox>();
  if (!notice) {
    platform::Console::Error(std::string("[RetryReimburseDialogueBox] the layout \"") + kLayout +
                             "\" has no RetryReimburseDialogueBox");
    // Without its component the instance has nothing that could fill or close it, so it must not
    // stay under the root.
    platform::Destroy(instance);
    return nullptr;
  }
  DialogueSlide::In(notice->bg.get(), notice->dialogueParent.get());
  return notice;
}

void RetryReimburseDialogueBox::Awake() {
  platform::SceneObject* close = dialogueParent ? dialogueParent->Find("CloseButton") : nullptr;
  auto* button = close ? close->GetComponent<platform::Button>() : nullptr;
  if (!button) {
    platform::Console::Warning("[RetryReimburseDialogueBox] no close button; only its owner can close it");
    return;
  }
  // The click handler holds a checked reference, since the notice may be gone when it runs.
  platform::Ref<RetryReimburseDialogueBox> self(this);
  button->onClick.Add([self] {
    if (!self) return;
    GameManager::PlayClickSound();
    self->DestroyDialogue();
  });
}

void RetryReimburseDialogueBox::DialogueShow(std::string_view coins, std::string_view /*crystals*/,
                                             std::string_view productID) {
  if (!lblDesc) {
    platform::Console::Warning("[RetryReimburseDialogueBox] no text label; the notice stays empty");
    return;
  }
  const std::string text =
      platform::Format(platform::Localization::Get(kDescriptionKey), coins, ItemName(productID));
  // The label draws what it is given: Arabic is shaped and reordered here.
  lblDesc->SetText(GameManager::ArabicFix(text));
}

void RetryReimburseDialogueBox::DestroyDialogue() {
  // A second click must not start a second slide; the mark covers a notice that other code is
  // already destroying. closing_ is never set back, so a closed notice cannot be reused.
  if (closing_ || IsMarkedForDestroy()) return;
  closing_ = true;
  DialogueSlide::Out(bg.get(), object());
}

void RetryReimburseDialogueBox::DestroyAfterAnim() {
  if (!object().IsMarkedForDestroy()) platform::Destroy(&object());
}

REGISTER_COMPONENT(RetryReimburseDialogueBox, bg, dialogueParent, lblDesc);
