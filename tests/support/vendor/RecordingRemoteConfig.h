// A remote-configuration double: records each call and answers every request on the vendor
// thread with `nextResult`. Fetches put `serverValues` aside; activation makes them the active
// values. Tests set `active` directly to skip the round trip. Defaults other than text read as
// the empty text here.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/vendor/RemoteConfig.h"
#include "platform/vendor/VendorThread.h"
#include "tests/support/vendor/CallRecorder.h"

namespace testing_support {

// Stands in for remote configuration with values moving in two steps: a successful fetch copies
// `serverValues` into `fetched_`, and an activation copies that into `active`. `Answer` carries
// out both steps before it posts the callback, so the values have already changed when `done`
// runs. Reads prefer `active` over `defaults`.
class RecordingRemoteConfig final : public platform::RemoteConfig, public CallRecorder {
 public:
  void SetDefaults(std::map<std::string, platform::RemoteConfigDefault> values) override {
    Record("SetDefaults", {std::to_string(values.size())});
    std::lock_guard lock(mutex);
    defaults = std::move(values);
  }
  void Fetch(double cacheAgeSeconds, Done done) override {
    Record("Fetch", {std::to_string(cacheAgeSeconds)});
    Answer(std::move(done), false);
  }
  void Activate(Done done) override {
    Record("Activate");
    // The last argument turns the fetch step off, so this can only promote what an earlier fetch
    // put aside.
    Answer(std::move(done), true, false);
  }
  void FetchAndActivate(Done done, double cacheAgeSeconds) override {
    Record("FetchAndActivate", {std::to_string(cacheAgeSeconds)});
    Answer(std::move(done), true);
  }
  platform::RemoteConfigValue GetValue(const std::string& key) override {
    Record("GetValue", {key});
    std::lock_guard lock(mutex);
    if (auto it = active.find(key); it != active.end())
      return {it->second, platform::RemoteConfigSource::Remote};
    if (auto it = defaults.find(key); it != defaults.end()) {
      const auto* text = std::get_if<std::string>(&it->second);
      // A default that is not text still reports the Default source, which tells it apart from an
      // unknown key's empty value.
      return {text ? *text : std::string(), platform::RemoteConfigSource::Default};
    }
    return {};
  }
  std::vector<std::string> Keys() override {
    Record("Keys");
    std::lock_guard lock(mutex);
    std::set<std::string> keys;
    for (const auto& [key, value] : active) keys.insert(key);
    for (const auto& [key, value] : defaults) keys.insert(key);
    // The set merges keys found in both maps, so each appears once, in sorted order.
    return {keys.begin(), keys.end()};
  }

  // Public because tests reach the maps too; hold it when touching them while another thread may
  // be using the double.
  std::mutex mutex;
  std::map<std::string, std::string> serverValues;
  std::map<std::string, std::string> active;
  std::map<std::string, platform::RemoteConfigDefault> defaults;
  platform::RemoteConfigResult nextResult;

 private:
  void Answer(Done done, bool activate, bool fetch = true) {
    platform::RemoteConfigResult result;
    {
      std::lock_guard lock(mutex);
      result = nextResult;
      // A failed result changes nothing: earlier fetched and active values stay, and the callback
      // still gets the failure.
      if (result.succeeded()) {
        if (fetch) {
          fetched_ = serverValues;
          pending_ = true;
        }
        // After one fetch, a first activation copies the values and reports `activated`; a second
        // finds `pending_` false and leaves `active` alone, even if a test has edited it.
        if (activate && pending_) {
          active = fetched_;
          pending_ = false;
          result.activated = true;
        }
      }
    }
    // Posted after the lock is released, with its own copy of the result.
    if (done) platform::VendorThread::Post([done = std::move(done), result] { done(result); });
  }

  std::map<std::string, std::string> fetched_;
  bool pending_ = false;
};

}  // namespace testing_support
