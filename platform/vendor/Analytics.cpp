/*
 * Checks analytics events and hands the accepted ones to the event journal as structured records,
 * each with a short summary. An event call passes Ready, then any checks of its own arguments, and
 * goes through Journal to JournalEvent; one that fails its checks leaves a reason through
 * JournalRefused and no record. Initialize must have succeeded before events get past Ready. The
 * Name overloads supply the words that stand beside the enum numbers in the records. One mutex
 * guards what the calls share: the initialised flag and the set of event kinds already reported as
 * dropped.
 */
#include "platform/vendor/Analytics.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "platform/settings/Settings.h"
#include "platform/vendor/EventJournal.h"

namespace platform {

// Undefined leaves the switch by break and so shares the final return with a value outside the
// enum, such as one cast from an integer. The other overloads work the same way.
std::string_view Name(ResourceFlowType flow) {
  switch (flow) {
    case ResourceFlowType::Source:
      return "Source";
    case ResourceFlowType::Sink:
      return "Sink";
    case ResourceFlowType::Undefined:
      break;
  }
  return "Undefined";
}

std::string_view Name(ErrorSeverity severity) {
  switch (severity) {
    case ErrorSeverity::Debug:
      return "Debug";
    case ErrorSeverity::Info:
      return "Info";
    case ErrorSeverity::Warning:
      return "Warning";
    case ErrorSeverity::Error:
      return "Error";
    case ErrorSeverity::Critical:
      return "Critical";
    case ErrorSeverity::Undefined:
      break;
  }
  return "Undefined";
}

std::string_view Name(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
    case ProgressionStatus::Undefined:
      break;
  }
  return "Undefined";
}

std::string_view Name(AdAction action) {
  switch (action) {
    case AdAction::Clicked:
      return "Clicked";
    case AdAction::Show:
      return "Show";
    case AdAction::FailedShow:
      return "FailedShow";
    case AdAction::RewardReceived:
      return "RewardReceived";
    case AdAction::Undefined:
      break;
  }
  return "Undefined";
}

std::string_view Name(AdType type) {
  switch (type) {
    case AdType::Video:
      return "Video";
    case AdType::RewardedVideo:
      return "RewardedVideo";
    case AdType::Playable:
      return "Playable";
    case AdType::Interstitial:
      return "Interstitial";
    case AdType::OfferWall:
      return "OfferWall";
    case AdType::Banner:
      return "Banner";
    case AdType::Undefined:
      break;
  }
  return "Undefined";
}

namespace {

constexpr std::string_view kService = "Analytics";
constexpr std::string_view kFile = "analytics.jsonl";

// Outside text inside a console line: one line, bounded.
std::string Shown(std::string_view text) {
  // The limit counts bytes: a text of 80 is shown whole, one of 81 becomes its first 80 and three
  // dots. This changes a copy for the summary; the record gets the caller's string as it came.
  std::string out(text.substr(0, 80));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return text.size() > 80 ? out + "..." : out;
}

// Tests the shape alone, three capital ASCII letters: USD passes and so does ZZZ, while usd and US
// fail.
bool IsIsoCurrency(std::string_view code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

class LocalAnalytics final : public Analytics {
 public:
  // Both settings are read on each call, so a failed call can be repeated once they are set. A
  // failure returns before the flag is touched and leaves it as it was.
  bool Initialize() override {
    std::lock_guard lock(mutex_);
    // Only whether they are set: the key and the secret never reach a log or the record.
    const bool haveKey = !Settings::Text("AnalyticsGameKey").empty();
    const bool haveSecret = !Settings::Text("AnalyticsSecretKey").empty();
    if (!haveKey || !haveSecret) {
      const std::string missing = !haveKey && !haveSecret ? "AnalyticsGameKey and AnalyticsSecretKey"
                                  : !haveKey              ? "AnalyticsGameKey"
                                                          : "AnalyticsSecretKey";
      JournalRefused(kService, "not initialised: " + missing + " not set");
      return false;
    }
    initialized_ = true;
    JournalEvent(kFile, kService, "initialize", nlohmann::ordered_json::object(), "initialised");
    return true;
  }

  void AddDesignEvent(std::string eventId) override {
    if (!Ready("design event")) return;
    if (eventId.empty()) return JournalRefused(kService, "design event refused: empty event id");
    Journal("design", {{"eventId", eventId}}, "design event " + Shown(eventId));
  }

  void AddDesignEvent(std::string eventId, float value) override {
    if (!Ready("design event")) return;
    if (eventId.empty()) return JournalRefused(kService, "design event refused: empty event id");
    // JSON has no form for NaN or the infinities, and the library would write them as null.
    if (!std::isfinite(value)) return JournalRefused(kService, "design event refused: value is not a number");
    Journal("design", {{"eventId", eventId}, {"value", value}},
            "design event " + Shown(eventId) + " with a value");
  }

  void AddResourceEvent(ResourceFlowType flow, std::string currency, float amount, std::string itemType,
                        std::string itemId) override {
    if (!Ready("resource event")) return;
    // Naming the two accepted values, rather than excluding Undefined, also turns away an integer
    // cast to the enum that matches neither.
    if (flow != ResourceFlowType::Source && flow != ResourceFlowType::Sink)
      return JournalRefused(kService, "resource event refused: flow must be Source or Sink");
    if (currency.empty() || itemType.empty() || itemId.empty())
      return JournalRefused(kService, "resource event refused: currency, item type and item id are needed");
    // The finite test is needed beside the comparison, because NaN < 0 is false and would slip
    // through. The direction comes from the flow, not from a sign.
    if (!std::isfinite(amount) || amount < 0)
      return JournalRefused(kService, "resource event refused: amount must be a number of 0 or more");
    Journal("resource",
            {{"flow", static_cast<int>(flow)},
             {"flowName", Name(flow)},
             {"currency", currency},
             {"amount", amount},
             {"itemType", itemType},
             {"itemId", itemId}},
            "resource event " + std::string(Name(flow)) + " " + Shown(currency) + " " + Shown(itemId));
  }

  void AddBusinessEvent(std::string currency, int amount, std::string itemType, std::string itemId,
                        std::string cartType, std::string receipt, std::string signature) override {
    if (!Ready("business event")) return;
    // This check also lets the summary print the currency without Shown: three letters can hold no
    // line break.
    if (!IsIsoCurrency(currency))
      return JournalRefused(kService, "business event refused: currency must be an ISO code such as USD");
    if (itemType.empty() || itemId.empty())
      return JournalRefused(kService, "business event refused: item type and item id are needed");
    // Sizes only: a receipt proves a purchase and could be replayed by whoever reads the record.
    Journal("business",
            {{"currency", currency},
             {"amount", amount},
             {"itemType", itemType},
             {"itemId", itemId},
             {"cartType", cartType},
             {"receiptBytes", receipt.size()},
             {"signatureBytes", signature.size()}},
            "business event " + currency + " " + std::to_string(amount) + " " + Shown(itemId));
  }

  void AddProgressionEvent(ProgressionStatus status, std::string progression01, std::string progression02,
                           std::string progression03, std::optional<int> score) override {
    if (!Ready("progression event")) return;
    if (status == ProgressionStatus::Undefined)
      return JournalRefused(kService, "progression event refused: status must be Start, Complete or Fail");
    // Names fill from the left without gaps: world1 alone or world1 and level2 is accepted, but
    // world1, an empty second name and boss is refused.
    if (progression01.empty() || (progression02.empty() && !progression03.empty()))
      return JournalRefused(kService, "progression event refused: names must fill 01, then 02, then 03");
    nlohmann::ordered_json fields{
        {"status", static_cast<int>(status)}, {"statusName", Name(status)}, {"progression01", progression01}};
    // Empty names are left out of the record instead of being written as blank strings. The score
    // is tested for presence, so a score of 0 is still recorded.
    if (!progression02.empty()) fields["progression02"] = progression02;
    if (!progression03.empty()) fields["progression03"] = progression03;
    if (score) fields["score"] = *score;
    Journal("progression", fields,
            "progression event " + std::string(Name(status)) + " " + Shown(progression01));
  }

  void AddErrorEvent(ErrorSeverity severity, std::string message) override {
    if (!Ready("error event")) return;
    if (severity == ErrorSeverity::Undefined)
      return JournalRefused(kService, "error event refused: severity is Undefined");
    // The length only: error texts can carry addresses and member data.
    Journal(
        "error",
        {{"severity", static_cast<int>(severity)}, {"severityName", Name(severity)}, {"message", message}},
        "error event " + std::string(Name(severity)) + " of " + std::to_string(message.size()) + " bytes");
  }

  void AddAdEvent(AdAction action, AdType type, std::string adSdkName, std::string adPlacement) override {
    if (!Ready("ad event")) return;
    if (action == AdAction::Undefined || type == AdType::Undefined)
      return JournalRefused(kService, "ad event refused: action and type must be defined");
    Journal(
        "ad",
        {{"action", static_cast<int>(action)},
         {"actionName", Name(action)},
         {"adType", static_cast<int>(type)},
         {"adTypeName", Name(type)},
         {"adSdkName", adSdkName},
         {"adPlacement", adPlacement}},
        "ad event " + std::string(Name(action)) + " " + std::string(Name(type)) + " " + Shown(adPlacement));
  }

  void SetCustomDimension01(std::string value) override { Dimension("customDimension01", std::move(value)); }
  void SetCustomDimension02(std::string value) override { Dimension("customDimension02", std::move(value)); }

 private:
  // The gate for the event methods, true once Initialize has succeeded. The lock ends on return,
  // so an accepted event is journaled outside it.
  bool Ready(std::string_view what) {
    std::lock_guard lock(mutex_);
    // Named once a kind: a client without keys would otherwise write a line for every event,
    // two for every failed attempt of a request.
    if (!initialized_ && droppedKinds_.emplace(what).second) {
      JournalRefused(kService,
                     std::string(what) + " dropped: not initialised; later ones are dropped unlogged");
    }
    return initialized_;
  }

  // `which` serves three times: as the kind for Ready, as the event name and as the start of the
  // summary. The value is not kept in this object.
  void Dimension(std::string_view which, std::string value) {
    if (!Ready(which)) return;
    Journal(which, {{"value", value}}, std::string(which) + " = " + Shown(value));
  }

  static void Journal(std::string_view event, const nlohmann::ordered_json& fields,
                      const std::string& summary) {
    JournalEvent(kFile, kService, event, fields, summary);
  }

  std::mutex mutex_;
  bool initialized_ = false;
  std::set<std::string, std::less<>> droppedKinds_;
};

}  // namespace

// Each call makes a separate object that starts uninitialised and has its own set of dropped
// kinds, though they all journal under the same file name.
std::shared_ptr<Analytics> Analytics::MakeLocal() {
  return std::make_shared<LocalAnalytics>();
}

}  // namespace platform
