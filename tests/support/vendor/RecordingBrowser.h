// A browser double: records each address that passed the browser's check and answers `accept`.
#pragma once

#include <string>
#include <vector>

#include "platform/vendor/Browser.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

class RecordingBrowser final : public platform::Browser, public CallRecorder {
 public:
  bool accept = true;
  std::vector<std::string> opened;

 protected:
  bool Open(std::string address) override {
    Record("OpenUrl", {address});
    if (accept) opened.push_back(std::move(address));
    return accept;
  }
};

}  // namespace testing_support
