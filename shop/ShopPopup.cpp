/*
 * Builds a dialog from a given layout, starts its slide in and hands it to the caller, who then
 * sets the texts with Show. Close tells the listeners, starts the slide out and leaves the removal
 * to DestroyAfterAnim.
 */
#include "shop/ShopPopup.h"

#include <string>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "ui/dialogs/DialogueSlide.h"

ShopPopup* ShopPopup::Open(std::string_view layout, std::string_view owner) {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning("[" + std::string(owner) +
                               "] no UI root tagged \"DialogueUI\"; nothing shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate(layout, root);
  if (!instance) {
    platform::Console::Error("[" + std::string(owner) + "] the layout \"" + std::string(layout) +
                             "\" did not load");
    return nullptr;
  }
  auto* popup = instance->GetComponent<ShopPopup>();
  if (!popup) {
    platform::Console::Error("[" + std::string(owner) + "] the layout \"" + std::string(layout) +
                             "\" has no ShopPopup");
    // Removes the loaded object, which nobody could fill or close without the component.
    platform::Destroy(instance);
    return nullptr;
  }
  DialogueSlide::In(popup->bg.get(), popup->dialogueParent.get());
  return popup;
}

std::string ShopPopup::Term(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

void ShopPopup::Awake() {
  if (CloseLbl) CloseLbl->SetText(Term("CLOSE"));
  if (!CloseBtn) {
    platform::Console::Warning("[ShopPopup] " + object().name() + " has no close button");
    // Such a dialog stays until its owner calls Close.
    return;
  }
  const platform::Ref<ShopPopup> self(this);
  CloseBtn->onClick.Add([self] {
    if (!self) return;
    GameManager::PlayClickSound();
    self->Close();
  });
}

// Takes finished texts, so keys have to go through Term first. A label missing from the layout is
// skipped.
void ShopPopup::Show(const std::string& title, const std::string& line) {
  if (TitleLbl) TitleLbl->SetText(title);
  if (LineLbl) LineLbl->SetText(line);
}

void ShopPopup::Close() {
  if (closing_ || object().IsMarkedForDestroy()) return;
  // Set before the event, so a listener that calls Close again returns at once and the event is
  // not raised twice.
  closing_ = true;
  // Raised before the slide out starts, while the dialog and its fields can still be used.
  OnClosed.Raise();
  DialogueSlide::Out(bg.get(), object());
}

void ShopPopup::DestroyAfterAnim() {
  if (!object().IsMarkedForDestroy()) platform::Destroy(&object());
}

REGISTER_COMPONENT(ShopPopup, bg, dialogueParent, TitleLbl, LineLbl, CloseBtn, CloseLbl);
