// The attribution SDK: events by the account's 6-character tokens, optionally with revenue, ad
// revenue records, and the platform's app-tracking authorisation.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct AttributionEvent {
  std::string token;
  std::optional<double> revenue;
  std::string currency;  // ISO code; only with a revenue
};

struct AdRevenue {
  std::string source;
  double revenue = 0;
  std::string currency;
  std::string adRevenueUnit;
  std::string adRevenueNetwork;
};

enum class TrackingAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

std::string_view Name(TrackingAuthorizationStatus status);

class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void TrackEvent(const AttributionEvent& event) = 0;
  virtual void TrackAdRevenue(const AdRevenue& adRevenue) = 0;
  virtual TrackingAuthorizationStatus GetTrackingAuthorizationStatus() = 0;
  // Asks the player once; `done` gets the answer on the SDK's own thread.
  virtual void RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> done) = 0;

  // Nothing reaches an attribution service from here: the local one checks each call and appends
  // it to "analytics.jsonl" in the data directory. The status starts as the
  // TrackingAuthorizationStatus setting and a request is answered with the
  // TrackingAuthorizationAnswer setting (each not_determined, restricted, denied or authorized).
  static std::shared_ptr<Attribution> MakeLocal();
};

}  // namespace platform
