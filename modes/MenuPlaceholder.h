// A screen the home screen opens whose own layout is not built yet: its name, an optional line
// (the shop's tab) and a close button. Closing destroys it and gives the home screen back: shown
// and touchable again.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

class MenuPlaceholder : public platform::Component {
 public:
  // Set in the layout.
  platform::Ref<platform::Button> CloseBtn;
  platform::Ref<platform::Label> DetailLbl;

  // The localised text of `key` on the detail line.
  void ShowDetail(const std::string& key);
  void Close();

 protected:
  void Start() override;
};
