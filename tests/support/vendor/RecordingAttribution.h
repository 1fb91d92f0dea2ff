// An attribution double: records each call; a tracking request is answered with `answer` on the
// vendor thread, as the SDK answers on its own.
#pragma once

#include <functional>
#include <string>

#include "platform/vendor/Attribution.h"
#include "platform/vendor/VendorThread.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Stands in for the attribution SDK: events and ad revenue become text arguments, and the tracking
// permission lives in two fields. `status` is what a query returns now, and `answer` is what the
// next request will turn it into.
class RecordingAttribution final : public platform::Attribution, public CallRecorder {
 public:
  void TrackEvent(const platform::AttributionEvent& event) override {
    // A missing revenue is recorded as empty text, so the currency stays the third argument either
    // way.
    Record("TrackEvent", {event.token, event.revenue ? std::to_string(*event.revenue) : "", event.currency});
  }
  void TrackAdRevenue(const platform::AdRevenue& ad) override {
    Record("TrackAdRevenue",
           {ad.source, std::to_string(ad.revenue), ad.currency, ad.adRevenueUnit, ad.adRevenueNetwork});
  }
  platform::TrackingAuthorizationStatus GetTrackingAuthorizationStatus() override {
    Record("GetTrackingAuthorizationStatus");
    return status;
  }
  void RequestTrackingAuthorization(
      std::function<void(platform::TrackingAuthorizationStatus)> done) override {
    Record("RequestTrackingAuthorization");
    // The new status is visible to queries as soon as the request returns, before the callback has
    // run and even when `done` is empty.
    status = answer;
    if (done) platform::VendorThread::Post([done = std::move(done), a = answer] { done(a); });
  }

  platform::TrackingAuthorizationStatus status = platform::TrackingAuthorizationStatus::NotDetermined;
  platform::TrackingAuthorizationStatus answer = platform::TrackingAuthorizationStatus::Authorized;
};

}  // namespace testing_support
