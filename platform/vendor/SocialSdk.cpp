/*
 * Turns an app event into a JSON object with its text values under "parameters" and hands it to
 * the event journal.
 */
#include "platform/vendor/SocialSdk.h"

#include <nlohmann/json.hpp>

#include "platform/vendor/EventJournal.h"
#include "platform/vendor/Vendor.h"

namespace platform {
namespace {

class LocalSocialSdk final : public SocialSdk {
 public:
  void LogAppEvent(std::string name, Parameters parameters) override {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    // Made an object up front, so an event without parameters carries {} rather than null.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A repeated key keeps its first place but takes the last value: a=1, b=2, a=3 gives a=3, b=2.
    for (const auto& [key, value] : parameters) params[key] = value;
    fields["parameters"] = std::move(params);
    JournalEvent("social-events.jsonl", "SocialSdk", name, fields, "app event " + VendorOneLine(name, 40));
  }
};

}  // namespace

std::shared_ptr<SocialSdk> SocialSdk::MakeLocal() {
  return std::make_shared<LocalSocialSdk>();
}

}  // namespace platform
