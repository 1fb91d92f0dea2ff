/*
 * Forwards the help desk's named callbacks to static events. Awake subscribes one handler to the
 * desk; OnCallback then keeps the callbacks addressed to this object, finds the method name in a
 * table and runs the matching member, which raises its event. Arguments pass through as text,
 * except the survey's, which is parsed into a map first. OnDestroy ends the subscription with the
 * token Awake stored.
 */
#include "services/HelpDeskEventManager.h"

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"

namespace {

using Relay = void (HelpDeskEventManager::*)(const std::string&);

struct Callback {
  std::string_view method;
  Relay relay;
};

// Names are compared exactly, case included. A relay method without an entry here is not reached
// by OnCallback.
constexpr Callback kCallbacks[] = {
    {"helpDeskSessionBegan", &HelpDeskEventManager::helpDeskSessionBegan},
    {"helpDeskSessionEnded", &HelpDeskEventManager::helpDeskSessionEnded},
    {"alertToRateAppAction", &HelpDeskEventManager::alertToRateAppAction},
    {"didReceiveNotificationCount", &HelpDeskEventManager::didReceiveNotificationCount},
    {"didReceiveInAppNotificationCount", &HelpDeskEventManager::didReceiveInAppNotificationCount},
    {"newConversationStarted", &HelpDeskEventManager::newConversationStarted},
    {"userRepliedToConversation", &HelpDeskEventManager::userRepliedToConversation},
    {"userCompletedCustomerSatisfactionSurvey",
     &HelpDeskEventManager::userCompletedCustomerSatisfactionSurvey},
};

// type_name() gives the JSON kind, such as "array" for [1]; text that did not parse has none, so
// it gets its own wording.
const char* JsonKind(const nlohmann::json& node) {
  return node.is_discarded() ? "not JSON" : node.type_name();
}

}  // namespace

void HelpDeskEventManager::Awake() {
  SingletonBase::Awake();
  // A duplicate leaves before desk_ is set, so it hears nothing and has nothing to remove in
  // OnDestroy.
  if (IsDuplicate()) return;
  desk_ = platform::Vendor<platform::HelpDesk>::Get();
  if (!desk_) return;
  // The handler holds a Ref instead of the bare pointer and asks it for the object at each
  // callback; a null answer drops the callback.
  platform::Ref<HelpDeskEventManager> self(this);
  callbackToken_ = desk_->OnCallback.Add([self](const platform::HelpDeskCallback& callback) {
    if (HelpDeskEventManager* relay = self.get()) relay->OnCallback(callback);
  });
}

void HelpDeskEventManager::OnDestroy() {
  if (desk_) desk_->OnCallback.Remove(callbackToken_);
  SingletonBase::OnDestroy();
}

void HelpDeskEventManager::OnCallback(const platform::HelpDeskCallback& callback) {
  // Callbacks for another object (the game manager's unread count) are not the relay's.
  if (callback.target != object().name()) return;
  // The first match ends the search; an unknown name is dropped without a log line.
  for (const Callback& known : kCallbacks)
    if (known.method == callback.method) {
      (this->*known.relay)(callback.argument);
      return;
    }
}

void HelpDeskEventManager::helpDeskSessionBegan(const std::string& message) {
  OnHelpDeskSessionBegan.Raise(message);
}

void HelpDeskEventManager::helpDeskSessionEnded(const std::string& message) {
  OnHelpDeskSessionEnded.Raise(message);
}

void HelpDeskEventManager::alertToRateAppAction(const std::string& result) {
  OnAlertToRateAppAction.Raise(result);
}

void HelpDeskEventManager::didReceiveNotificationCount(const std::string& count) {
  OnDidReceiveNotificationCount.Raise(count);
}

void HelpDeskEventManager::didReceiveInAppNotificationCount(const std::string& count) {
  OnDidReceiveInAppNotificationCount.Raise(count);
}

void HelpDeskEventManager::newConversationStarted(const std::string& message) {
  OnNewConversationStarted.Raise(message);
}

void HelpDeskEventManager::userRepliedToConversation(const std::string& newMessage) {
  OnUserRepliedToConversation.Raise(newMessage);
}

void HelpDeskEventManager::userCompletedCustomerSatisfactionSurvey(const std::string& json) {
  // The last argument turns parse exceptions off: malformed text becomes a discarded value, which
  // is_object() refuses just as it refuses a valid 3 or [1].
  const nlohmann::json node = nlohmann::json::parse(json, nullptr, false);
  if (!node.is_object()) {
    // The player's answers may be in it: only its kind is shown.
    platform::Console::Warning(std::string("[HelpDeskEventManager] the satisfaction survey's result is ") +
                               JsonKind(node) + ", not a JSON object; it is passed on without answers");
    // Subscribers still learn that a survey came in. Null differs from the empty map that {}
    // produces.
    OnUserCompletedCustomerSatisfactionSurvey.Raise(nullptr);
    return;
  }
  SurveyResult result;
  for (const auto& [key, value] : node.items()) result.emplace(key, value);
  // The map lives on this stack frame, so the pointer is good only during Raise; a subscriber that
  // needs the answers later must copy them.
  OnUserCompletedCustomerSatisfactionSurvey.Raise(&result);
}

REGISTER_COMPONENT(HelpDeskEventManager);
