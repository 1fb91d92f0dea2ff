// The how-to-play and game-features popup: the popup base with the callers' own actions and an
// alternative look for each button, chosen by the configuration's button types.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs/BasePopup.h"

class HowToPlayPopup : public BasePopup {
 public:
  using Callbacks = std::vector<std::function<void()>>;

  // Run in order after the popup starts closing; callers may set them directly.
  Callbacks btn1Event;
  Callbacks btn2Event;
  // Set in the layout: the alternative buttons.
  platform::Ref<platform::Button> Btn1_2;
  platform::Ref<platform::Button> Btn2_2;
  // 0 shows the normal button, 1 the alternative one; any other value neither.
  int btn1Type = 0;
  int btn2Type = 0;

  void Init(std::string url, ButtonData btn1, ButtonData btn2, const std::string& display = {}) override;
  // With `b` the button types alone decide which buttons show; without it none does.
  void ToggleBtnsVisibility(bool b) override;
  void Button1Action() override;
  void Button2Action() override;

  void ChangeButtonType(int btn1Type, int btn2Type);
  void SetButtonEvents(Callbacks btn1Event, Callbacks btn2Event);

 private:
  static void Invoke(const Callbacks& callbacks);
};
