/*
 * Offers English or Arabic and carries out the choice. Awake wires the buttons to actions that end
 * in ChangeLanguage, which switches the language, passes it to analytics, saves, hides this object
 * and then raises OnLanguageSelected. OnStartAnimation only scales the buttons, so the wiring does
 * not depend on it.
 */
#include "account/LanguageBG.h"

#include <string>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/tween/Tween.h"
#include "services/GAManager.h"

namespace {

// Looks only at the first child, not at deeper ones or later siblings, so the caption must stay
// first under the button.
platform::Label* Caption(platform::Button& button) {
  const auto& children = button.object().children();
  return children.empty() ? nullptr : children.front()->GetComponent<platform::Label>();
}

}  // namespace

void LanguageBG::Awake() {
  platform::Ref<LanguageBG> self(this);
  if (_englishButton) {
    _englishButton->onClick.Add([self] {
      if (self) self->EnglishButtonAction();
    });
  } else {
    platform::Console::Warning("[LanguageBG] no English button; English cannot be chosen");
  }
  // Returning here skips only the Arabic wiring; an English button is already bound by now.
  if (!_arabicButton) {
    platform::Console::Warning("[LanguageBG] no Arabic button; Arabic cannot be chosen");
    return;
  }
  _arabicButton->onClick.Add([self] {
    if (self) self->ArabicButtonAction();
  });
  // The word is Arabic whatever the interface language is, so it is always shaped here.
  if (platform::Label* caption = Caption(*_arabicButton)) {
    caption->SetText(platform::ArabicShaper::Shape(platform::Localization::Get("arabic_lang")));
  } else {
    platform::Console::Warning("[LanguageBG] the Arabic button has no caption under it");
  }
}

void LanguageBG::OnStartAnimation() {
  // With either button missing, neither is touched, so the remaining one keeps its size and stays
  // usable.
  if (!_englishButton || !_arabicButton) {
    platform::Console::Warning("[LanguageBG] a language button is missing; no entrance animation");
    return;
  }
  platform::Transform& english = _englishButton->object().transform();
  platform::Transform& arabic = _arabicButton->object().transform();
  // Tweens left from an earlier run are stopped first, or they could go on writing the scales set
  // to zero below.
  platform::Tweens::Kill(english);
  platform::Tweens::Kill(arabic);
  english.SetLocalScale({0, 0, 0});
  arabic.SetLocalScale({0, 0, 0});
  // One sequence: the Arabic button's grow is delayed by the English one's length.
  platform::Tweens::Scale(english, 1.0f, kGrowSeconds);
  // With kGrowSeconds at 0.4, Arabic stays at zero until 0.4 s and reaches full size at 0.8 s.
  platform::Tweens::Scale(arabic, 1.0f, kGrowSeconds).SetDelay(kGrowSeconds);
}

void LanguageBG::EnglishButtonAction() {
  ChangeLanguage(UserPrefs::LangTypeEnum::EN);
}

void LanguageBG::ArabicButtonAction() {
  ChangeLanguage(UserPrefs::LangTypeEnum::AR);
}

void LanguageBG::ChangeLanguage(UserPrefs::LangTypeEnum lang) {
  GameManager::PlayClickSound();
  if (lang == UserPrefs::LangTypeEnum::AR) {
    GAManager::DesignEvent("GUI:LoginScreen:LanguageBtn:AR");
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
    GAManager::SetLanguage(UserPrefs::LangTypeEnum::AR);
  } else {
    GAManager::DesignEvent("GUI:LoginScreen:LanguageBtn:EN");
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    GAManager::SetLanguage(UserPrefs::LangTypeEnum::EN);
  }
  // Saved before the event, so the choice is stored whatever the listener does next.
  UserPrefs::Save();
  object().SetActive(false);
  if (OnLanguageSelected.HasSubscribers()) OnLanguageSelected.Raise();
}

REGISTER_COMPONENT(LanguageBG, _englishButton, _arabicButton);
