/*
 * Checks attribution events and ad revenue records, journals those that pass and refuses the rest
 * with a reason. It also plays the tracking authorisation: the constructor takes the starting
 * status from one setting, and a request settles an undecided status from another. That status is
 * the only state kept between calls and is guarded by a mutex after construction. Events and ad
 * revenue are accepted whatever the status is.
 */
#include "platform/vendor/Attribution.h"

#include <cmath>
#include <mutex>

#include "platform/settings/Settings.h"
#include "platform/vendor/EventJournal.h"
#include "platform/vendor/Vendor.h"
#include "platform/vendor/VendorThread.h"

namespace platform {

// These texts are also the words StatusSetting accepts, so changing one changes which settings are
// valid.
std::string_view Name(TrackingAuthorizationStatus status) {
  switch (status) {
    case TrackingAuthorizationStatus::Restricted:
      return "restricted";
    case TrackingAuthorizationStatus::Denied:
      return "denied";
    case TrackingAuthorizationStatus::Authorized:
      return "authorized";
    case TrackingAuthorizationStatus::NotDetermined:
      break;
  }
  return "not_determined";
}

namespace {

constexpr std::string_view kService = "Attribution";
constexpr std::string_view kFile = "analytics.jsonl";

// Exactly six ASCII characters: "abc123" passes, while "ABC123" and "abc12" do not.
bool IsToken(std::string_view token) {
  if (token.size() != 6) return false;
  for (char c : token)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Tests the form only, not a list of currencies: "USD" passes, and so would "QQQ", but "usd" does
// not.
bool IsIsoCurrency(std::string_view code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

std::string Shown(std::string_view text) {
  std::string out(text.substr(0, 60));
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// Formats through JSON to get short digits: 1.5 reads "1.5", where std::to_string would give
// "1.500000".
std::string Amount(double revenue) {
  nlohmann::ordered_json j = revenue;
  return j.dump();
}

// A setting that names a status; anything else is not determined, with the reason in `why`.
TrackingAuthorizationStatus StatusSetting(std::string_view name, std::string& why) {
  const std::string value = Settings::Text(name);
  // A setting of not_determined matches here and leaves `why` empty, so a valid choice is told
  // apart from the fallback below, which returns the same status.
  for (auto s : {TrackingAuthorizationStatus::NotDetermined, TrackingAuthorizationStatus::Restricted,
                 TrackingAuthorizationStatus::Denied, TrackingAuthorizationStatus::Authorized})
    if (value == Name(s)) return s;
  why = " (" + std::string(name) + " should be not_determined, restricted, denied or authorized)";
  return TrackingAuthorizationStatus::NotDetermined;
}

class LocalAttribution final : public Attribution {
 public:
  LocalAttribution() {
    std::string why;
    // No lock is needed yet, because no other thread can hold the object during construction.
    status_ = StatusSetting("TrackingAuthorizationStatus", why);
    if (!why.empty()) VendorLog(kService, "tracking authorisation starts not_determined" + why);
  }

  void TrackEvent(const AttributionEvent& event) override {
    if (!IsToken(event.token))
      return JournalRefused(kService, "event refused: its token is not 6 lower-case letters or digits");
    nlohmann::ordered_json fields{{"token", event.token}};
    // The token names the event in the journal only, as the service keeps it: never on the console.
    std::string summary = "event";
    // Presence decides, not the amount: a revenue of 0 still needs a currency, and a currency
    // alone is refused.
    if (event.revenue) {
      // NaN < 0 is false, so the sign test alone would let NaN through; isfinite catches it and
      // infinity.
      if (!std::isfinite(*event.revenue) || *event.revenue < 0)
        return JournalRefused(kService, "event refused: revenue must be a number of 0 or more");
      if (!IsIsoCurrency(event.currency))
        return JournalRefused(kService, "event refused: currency must be an ISO code");
      fields["revenue"] = *event.revenue;
      fields["currency"] = event.currency;
      summary += " with revenue " + Amount(*event.revenue) + " " + event.currency;
    } else if (!event.currency.empty()) {
      return JournalRefused(kService, "event refused: a currency without a revenue");
    }
    JournalEvent(kFile, kService, "event", fields, summary);
  }

  void TrackAdRevenue(const AdRevenue& ad) override {
    if (ad.source.empty()) return JournalRefused(kService, "ad revenue refused: no source");
    if (!std::isfinite(ad.revenue) || ad.revenue < 0)
      return JournalRefused(kService, "ad revenue refused: revenue must be a number of 0 or more");
    if (!IsIsoCurrency(ad.currency))
      return JournalRefused(kService, "ad revenue refused: currency must be an ISO code");
    // Unit and network are not checked and may be empty. Shown shortens the network in the summary
    // only; the field keeps the full text.
    JournalEvent(
        kFile, kService, "ad_revenue",
        {{"source", ad.source},
         {"revenue", ad.revenue},
         {"currency", ad.currency},
         {"adRevenueUnit", ad.adRevenueUnit},
         {"adRevenueNetwork", ad.adRevenueNetwork}},
        "ad revenue " + Amount(ad.revenue) + " " + ad.currency + " from " + Shown(ad.adRevenueNetwork));
  }

  TrackingAuthorizationStatus GetTrackingAuthorizationStatus() override {
    // Held across both lines, so the status logged is the one returned.
    std::lock_guard lock(mutex_);
    VendorLog(kService, "tracking authorisation is " + std::string(Name(status_)));
    return status_;
  }

  void RequestTrackingAuthorization(std::function<void(TrackingAuthorizationStatus)> done) override {
    TrackingAuthorizationStatus answer;
    std::string why;
    {
      // Testing, settling and copying happen under one lock, so two simultaneous requests cannot
      // settle the status differently. If the answer setting says "denied", the first request
      // stores Denied and later ones return it without reading the setting. A start of
      // "authorized" means the setting is not read at all, while an answer of not_determined
      // leaves the question open for the next request.
      std::lock_guard lock(mutex_);
      // Asked once: a settled status is the answer from then on, as on the device.
      if (status_ == TrackingAuthorizationStatus::NotDetermined)
        status_ = StatusSetting("TrackingAuthorizationAnswer", why);
      answer = status_;
    }
    JournalEvent(kFile, kService, "tracking_authorization",
                 {{"status", static_cast<int>(answer)}, {"statusName", Name(answer)}},
                 "tracking authorisation request answered " + std::string(Name(answer)) + why);
    // Runs outside the lock, with the copied answer, so the callback gets the same status that was
    // journaled.
    if (done) VendorThread::Post([done = std::move(done), answer] { done(answer); });
  }

 private:
  std::mutex mutex_;
  TrackingAuthorizationStatus status_ = TrackingAuthorizationStatus::NotDetermined;
};

}  // namespace

// Each call creates a separate object with its own status, so a request settled on one does not
// settle another.
std::shared_ptr<Attribution> Attribution::MakeLocal() {
  return std::make_shared<LocalAttribution>();
}

}  // namespace platform
