// A game-analytics double: records each call with its arguments as text.
#pragma once

#include <optional>
#include <string>

#include "platform/vendor/Analytics.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Turns analytics calls into entries of the CallRecorder it inherits, so a test reads them with
// Calls() or reacts through onCall. Numbers and enum values become text, and the arguments keep
// the order of the parameters. Nothing is sent anywhere, and events are recorded whether or not
// Initialize was called.
class RecordingAnalytics final : public platform::Analytics, public CallRecorder {
 public:
  bool Initialize() override {
    Record("Initialize");
    return initializes;
  }
  void AddDesignEvent(std::string eventId) override { Record("AddDesignEvent", {eventId}); }
  void AddDesignEvent(std::string eventId, float value) override {
    // Has the same name as the overload without a value, so the argument count tells them apart.
    // std::to_string writes six decimals: 1.5 is recorded as "1.500000".
    Record("AddDesignEvent", {eventId, std::to_string(value)});
  }
  void AddResourceEvent(platform::ResourceFlowType flow, std::string currency, float amount,
                        std::string itemType, std::string itemId) override {
    Record("AddResourceEvent",
           {std::string(platform::Name(flow)), currency, std::to_string(amount), itemType, itemId});
  }
  void AddBusinessEvent(std::string currency, int amount, std::string itemType, std::string itemId,
                        std::string cartType, std::string receipt, std::string signature) override {
    Record("AddBusinessEvent",
           {currency, std::to_string(amount), itemType, itemId, cartType, receipt, signature});
  }
  void AddProgressionEvent(platform::ProgressionStatus status, std::string progression01,
                           std::string progression02, std::string progression03,
                           std::optional<int> score) override {
    // A missing score is recorded as an empty string, which keeps five arguments in the entry and
    // differs from a score of 0, recorded as "0".
    Record("AddProgressionEvent", {std::string(platform::Name(status)), progression01, progression02,
                                   progression03, score ? std::to_string(*score) : ""});
  }
  void AddErrorEvent(platform::ErrorSeverity severity, std::string message) override {
    Record("AddErrorEvent", {std::string(platform::Name(severity)), message});
  }
  void AddAdEvent(platform::AdAction action, platform::AdType type, std::string adSdkName,
                  std::string adPlacement) override {
    Record("AddAdEvent",
           {std::string(platform::Name(action)), std::string(platform::Name(type)), adSdkName, adPlacement});
  }
  void SetCustomDimension01(std::string value) override { Record("SetCustomDimension01", {value}); }
  void SetCustomDimension02(std::string value) override { Record("SetCustomDimension02", {value}); }

  // What Initialize returns. Set it to false to play a failed start; the call is recorded all the
  // same.
  bool initializes = true;
};

}  // namespace testing_support
