// Texts by code for a language picker; no texts are defined, so every lookup is empty.
#pragma once

#include <string>

#include "platform/engine/Component.h"

class TextProvider : public platform::Component {
 public:
  enum class TextEnum {};

  static std::string locateEN(TextEnum text);
  static std::string locateAR(TextEnum text);
};
