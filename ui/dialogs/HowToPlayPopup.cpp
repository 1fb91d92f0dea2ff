/*
 * Puts the callers' own callback lists behind the two buttons of the base popup and swaps each
 * button between two looks. Init prepares both looks from the same button data,
 * ToggleBtnsVisibility picks one by the stored type, and a press closes the popup before its list
 * runs through Invoke.
 */
#include "ui/dialogs/HowToPlayPopup.h"

#include <exception>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Texture.h"

void HowToPlayPopup::Init(std::string url, ButtonData btn1, ButtonData btn2, const std::string& display) {
  BasePopup::Init(std::move(url), std::move(btn1), std::move(btn2), display);
  // The parameters are moved from by now, so the alternative buttons take their data from the
  // members.
  SetupButton(Btn1_2.get(), Btn1_Data, true);
  SetupButton(Btn2_2.get(), Btn2_Data, false);
}

void HowToPlayPopup::ToggleBtnsVisibility(bool b) {
  BasePopup::ToggleBtnsVisibility(b);
  auto show = [](platform::Button* button, bool shown) {
    if (button) button->object().SetActive(shown);
  };
  // With `b` true and btn1Type 1, Btn1 is hidden and Btn1_2 shown.
  show(Btn1.get(), b && btn1Type == 0);
  show(Btn1_2.get(), b && btn1Type == 1);
  show(Btn2.get(), b && btn2Type == 0);
  show(Btn2_2.get(), b && btn2Type == 1);
}

void HowToPlayPopup::Button1Action() {
  ClosePopup();
  Invoke(btn1Event);
}

void HowToPlayPopup::Button2Action() {
  ClosePopup();
  Invoke(btn2Event);
}

// Only stores the types; the buttons change at the next ToggleBtnsVisibility.
void HowToPlayPopup::ChangeButtonType(int type1, int type2) {
  btn1Type = type1;
  btn2Type = type2;
}

void HowToPlayPopup::SetButtonEvents(Callbacks event1, Callbacks event2) {
  btn1Event = std::move(event1);
  btn2Event = std::move(event2);
}

void HowToPlayPopup::Invoke(const Callbacks& callbacks) {
  // A copy: a callback may change the popup's lists or destroy the popup.
  const Callbacks snapshot(callbacks.begin(), callbacks.end());
  for (const auto& callback : snapshot) {
    if (!callback) continue;
    // Each callback has its own try, so one that throws does not stop those after it.
    try {
      callback();
    } catch (const std::exception& e) {
      platform::Console::Error(std::string("[HowToPlayPopup] a button action failed: ") + e.what());
    } catch (...) {
      platform::Console::Error("[HowToPlayPopup] a button action failed");
    }
  }
}

REGISTER_COMPONENT(HowToPlayPopup, Btn1, Btn2, PopupImage, FadeBG, Btn1_2, Btn2_2, btn1Type, btn2Type);
