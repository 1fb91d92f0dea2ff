// A clipboard double: keeps the text and records each call.
#pragma once

#include <string>

#include "platform/vendor/Clipboard.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

class RecordingClipboard final : public platform::Clipboard, public CallRecorder {
 public:
  std::string GetText() override {
    Record("GetText");
    return text;
  }
  void SetText(std::string value) override {
    Record("SetText", {value});
    text = std::move(value);
  }

  std::string text;
};

}  // namespace testing_support
