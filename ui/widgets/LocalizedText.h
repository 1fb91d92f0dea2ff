// A label whose text is a localisation term: set when it starts and again whenever the
// interface language changes, shaped for display when the text is Arabic.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

class LocalizedText : public platform::Component {
 public:
  std::string key;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Apply();
  std::uint64_t version_ = 0;
};
