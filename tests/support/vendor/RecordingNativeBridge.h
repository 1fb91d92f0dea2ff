// A native-bridge double: records each call; the network check answers `connectivity`.
#pragma once

#include <string>

#include "platform/vendor/NativeBridge.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Records every bridge call with its arguments in parameter order and performs none of them, so no
// mail, message or picker is opened.
class RecordingNativeBridge final : public platform::NativeBridge, public CallRecorder {
 public:
  void SendEmail(std::string subject, std::string body, std::string recipient,
                 std::string attachment) override {
    Record("SendEmail", {subject, body, recipient, attachment});
  }
  void SendSms(std::string message, std::string recipient) override {
    Record("SendSms", {message, recipient});
  }
  void ImagePicker(std::string sceneObject, std::string method) override {
    Record("ImagePicker", {sceneObject, method});
  }
  int CheckNetworkConnectivity() override {
    Record("CheckNetworkConnectivity");
    return connectivity;
  }

  // Returned unchanged by the network check, so a test sets it before running the code that asks.
  int connectivity = 2;
};

}  // namespace testing_support
