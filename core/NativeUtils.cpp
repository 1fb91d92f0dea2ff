/*
 * Forwards each request to the platform's native bridge through WithBridge, which fetches the
 * bridge anew for every call and, when there is none, logs a warning and drops the request without
 * telling the caller.
 */
#include "core/NativeUtils.h"

#include <memory>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/vendor/NativeBridge.h"
#include "platform/vendor/Vendor.h"

namespace {

// The bridge is held only for the call, so it is let go also when the call fails.
template <typename Call>
void WithBridge(const char* what, Call&& call) {
  const std::shared_ptr<platform::NativeBridge> bridge = platform::Vendor<platform::NativeBridge>::Get();
  if (!bridge) {
    platform::Console::Warning(std::string("[NativeUtils] no native bridge; ") + what + " is dropped");
    return;
  }
  std::forward<Call>(call)(*bridge);
}

}  // namespace

void NativeUtils::CallEmail(std::string Title, std::string Message, std::string Recipent, std::string Data) {
  // Capturing by reference and moving the arguments out works because WithBridge runs the lambda
  // at most once and before it returns; a deferred call would find the parameters gone.
  WithBridge("the e-mail", [&](platform::NativeBridge& bridge) {
    bridge.SendEmail(std::move(Title), std::move(Message), std::move(Recipent), std::move(Data));
  });
}

void NativeUtils::CallSMS(std::string Message, std::string Recipent) {
  WithBridge("the SMS", [&](platform::NativeBridge& bridge) {
    bridge.SendSms(std::move(Message), std::move(Recipent));
  });
}

void NativeUtils::GetPhoto(std::string gameObj, std::string funcName) {
  WithBridge("the image picker", [&](platform::NativeBridge& bridge) {
    bridge.ImagePicker(std::move(gameObj), std::move(funcName));
  });
}
