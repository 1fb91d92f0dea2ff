#include "shop/RewardPopup.h"

#include <string>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "ui/dialogs/DialogueSlide.h"

namespace {

constexpr const char* kLayout = "MenusPrefab/RewardPopup";
constexpr const char* kTitleKey = "REWARD_POPUP_TITLE";
constexpr const char* kCollectKey = "REWARD_COLLECT";

// Translated and, in Arabic, shaped: the labels draw what they are given.
std::string Shown(const char* key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

void SetText(const platform::Ref<platform::Label>& label, const std::string& text) {
  if (label) label->SetText(text);
}

}  // namespace

RewardPopup* RewardPopup::CreatePopup(RewardBO::RewardType type, int amount, int productId,
                                      bool /*levelUpWindow*/, const GameDataBO* /*unlockedRoom*/,
                                      bool /*mayDouble*/) {
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root) {
    platform::Console::Warning("[RewardPopup] no UI root tagged \"DialogueUI\"; no reward popup shown");
    return nullptr;
  }
  platform::SceneObject* instance = platform::Resources::Instantiate(kLayout, root);
  if (!instance) return nullptr;
  auto* popup = instance->GetComponent<RewardPopup>();
  if (!popup) {
    platform::Console::Error(std::string("[RewardPopup] the layout \"") + kLayout + "\" has no RewardPopup");
    platform::Destroy(instance);
    return nullptr;
  }
  popup->Show(type, amount, productId);
  DialogueSlide::In(popup->bg.get(), popup->dialogueParent.get());
  return popup;
}

const char* RewardPopup::RewardNameKey(RewardBO::RewardType type) {
  switch (type) {
    case RewardBO::RewardType::Crystals:
      return "REWARD_NAME_CRYSTALS";
    case RewardBO::RewardType::VIP:
      return "REWARD_NAME_VIP";
    case RewardBO::RewardType::Coins:
      return "REWARD_NAME_COINS";
    case RewardBO::RewardType::Sheesha:
      return "REWARD_NAME_SHEESHA";
    case RewardBO::RewardType::Taunts:
      return "REWARD_NAME_TAUNTS";
    case RewardBO::RewardType::Mutliple:
      return "REWARD_NAME_MULTIPLE";
  }
  return "REWARD_NAME_MULTIPLE";
}

void RewardPopup::Awake() {
  if (!CollectButton) {
    platform::Console::Warning("[RewardPopup] no collect button; only its owner can close it");
    return;
  }
  platform::Ref<RewardPopup> self(this);
  CollectButton->onClick.Add([self] {
    if (!self) return;
    GameManager::PlayClickSound();
    self->ClosePopup();
  });
}

void RewardPopup::Show(RewardBO::RewardType type, int shownAmount, int product) {
  rewardType = type;
  amount = shownAmount;
  productId = product;
  SetText(TitleLbl, Shown(kTitleKey));
  SetText(RewardNameLbl, Shown(RewardNameKey(type)));
  SetText(AmountLbl, StringExt::FormatDenominations(shownAmount));
  SetText(CollectLbl, Shown(kCollectKey));
}

void RewardPopup::ClosePopup() {
  if (closing_ || IsMarkedForDestroy()) return;
  closing_ = true;
  DialogueSlide::Out(bg.get(), object());
}

void RewardPopup::DestroyAfterAnim() {
  if (!object().IsMarkedForDestroy()) platform::Destroy(&object());
}

REGISTER_COMPONENT(RewardPopup, bg, dialogueParent, TitleLbl, RewardNameLbl, AmountLbl, CollectButton,
                   CollectLbl);
