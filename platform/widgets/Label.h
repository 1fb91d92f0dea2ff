// A text on screen.
#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace platform {

// Holds the text only; fonts, colours, markup and layout are not there yet.
class Label : public Component {
 public:
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace platform
