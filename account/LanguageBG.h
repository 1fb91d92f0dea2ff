// The first-start language chooser of the login screen: two buttons, English and Arabic, shown in
// place of the login buttons while no interface language is set. The choice is stored at once and
// the chooser hides itself; the login screen listens to OnLanguageSelected to show what follows.
#pragma once

#include "core/UserPrefs.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
}

class LanguageBG : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::Button> _englishButton;
  platform::Ref<platform::Button> _arabicButton;

  // Raised after a choice, once the chooser is hidden.
  platform::Event<> OnLanguageSelected;

  // The entrance: both buttons shrink to nothing, then English grows back in 0.4 s and Arabic
  // after it in another 0.4 s. Run only when the intro video ends; a chooser shown later (after a
  // sign-out) keeps its buttons as they are.
  void OnStartAnimation();
  void EnglishButtonAction();
  void ArabicButtonAction();
  // Stores the language, switches the texts and analytics to it, hides the chooser and tells the
  // listener. None counts as English: the chooser never leaves the language unset.
  void ChangeLanguage(UserPrefs::LangTypeEnum lang);

  static constexpr double kGrowSeconds = 0.4;

 protected:
  void Awake() override;
};
