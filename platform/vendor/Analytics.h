// The game-analytics SDK: design, resource, business, progression, error and ad events and two
// custom dimensions. Nothing is sent before Initialize succeeds. Calls return at once; failures
// stay inside the SDK.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class ResourceFlowType { Undefined = 0, Source = 1, Sink = 2 };
enum class ErrorSeverity { Undefined = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Critical = 5 };
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
enum class AdAction { Undefined = 0, Clicked = 1, Show = 2, FailedShow = 3, RewardReceived = 4 };
enum class AdType {
  Undefined = 0,
  Video = 1,
  RewardedVideo = 2,
  Playable = 3,
  Interstitial = 4,
  OfferWall = 5,
  Banner = 6
};

// Member names, as log lines write them ("Source", "Warning", ...).
std::string_view Name(ResourceFlowType flow);
std::string_view Name(ErrorSeverity severity);
std::string_view Name(ProgressionStatus status);
std::string_view Name(AdAction action);
std::string_view Name(AdType type);

class Analytics {
 public:
  virtual ~Analytics() = default;
  // With the game key and secret of the AnalyticsGameKey and AnalyticsSecretKey settings; false
  // when either is missing.
  virtual bool Initialize() = 0;
  virtual void AddDesignEvent(std::string eventId) = 0;
  virtual void AddDesignEvent(std::string eventId, float value) = 0;
  virtual void AddResourceEvent(ResourceFlowType flow, std::string currency, float amount,
                                std::string itemType, std::string itemId) = 0;
  // `amount` in cents of the ISO `currency`.
  virtual void AddBusinessEvent(std::string currency, int amount, std::string itemType, std::string itemId,
                                std::string cartType, std::string receipt, std::string signature) = 0;
  // `progression02` and `progression03` may be empty; a third name needs a second.
  virtual void AddProgressionEvent(ProgressionStatus status, std::string progression01,
                                   std::string progression02 = "", std::string progression03 = "",
                                   std::optional<int> score = std::nullopt) = 0;
  virtual void AddErrorEvent(ErrorSeverity severity, std::string message) = 0;
  virtual void AddAdEvent(AdAction action, AdType type, std::string adSdkName, std::string adPlacement) = 0;
  virtual void SetCustomDimension01(std::string value) = 0;
  virtual void SetCustomDimension02(std::string value) = 0;

  // No analytics service is reachable from here: the local one checks each event as the service
  // would and appends it to "analytics.jsonl" in the data directory.
  static std::shared_ptr<Analytics> MakeLocal();
};

}  // namespace platform
