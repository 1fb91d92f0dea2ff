// A browser double: records each address and answers `accept`.
#pragma once

#include <string>
#include <vector>

#include "platform/vendor/Browser.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

class RecordingBrowser final : public platform::Browser, public CallRecorder {
 public:
  bool OpenUrl(std::string address) override {
    Record("OpenUrl", {address});
    if (accept) opened.push_back(std::move(address));
    return accept;
  }

  bool accept = true;
  std::vector<std::string> opened;
};

}  // namespace testing_support
