/*
 * Keeps three maps of text values: defaults, last fetched and active. A fetch fills the second
 * from a web address or a file, activation copies it over the third, and readings look in the
 * active map before the defaults. Fetches begin on the main thread and completions are handed to
 * the vendor thread, while one mutex guards the maps for callers on other threads. A fetch that
 * fails leaves all three maps and the cache time untouched.
 */
#include "platform/vendor/RemoteConfig.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Files.h"
#include "platform/text/Ascii.h"
#include "platform/vendor/Vendor.h"
#include "platform/vendor/VendorThread.h"

namespace platform {
namespace {

constexpr std::string_view kService = "RemoteConfig";
constexpr double kTimeoutSeconds = 30;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The length is compared first because a string_view need not end in a null.
  return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// Query and user parts may carry tokens: a log line shows neither.
std::string Printable(std::string_view address) {
  std::string out(address.substr(0, address.find_first_of("?#")));
  // Cuts at the first '?' or '#', so the query and the fragment both go.
  const auto scheme = out.find("://");
  if (scheme != std::string::npos) {
    const auto hostStart = scheme + 3;
    // An '@' marks a user part only before the first slash of the path: after the scheme,
    // "u:p@host/a" becomes "host/a", while "host/a@b" stays whole.
    const auto at = out.find('@', hostStart);
    const auto slash = out.find('/', hostStart);
    if (at != std::string::npos && (slash == std::string::npos || at < slash))
      out.erase(hostStart, at + 1 - hostStart);
  }
  return out;
}

// Brings each kind of default to the text form that the typed readings parse back: true becomes
// "true", 7 becomes "7" and 0.5 becomes "0.5".
std::string TextOf(const RemoteConfigDefault& value) {
  struct Visitor {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      std::array<char, 64> buffer{};
      // to_chars writes the shortest text that reads back as the same double and uses '.' in every
      // locale, as from_chars in AsDouble expects.
      auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), d);
      return ec == std::errc() ? std::string(buffer.data(), end) : std::string("0");
    }
  };
  return std::visit(Visitor{}, value);
}

using Values = std::map<std::string, std::string>;

// Either values or an error. An empty JSON object still counts as values, so it is a successful
// fetch of 0 keys.
struct Parsed {
  std::optional<Values> values;
  std::string error;
};

Parsed ParseBody(const std::string& body) {
  // With exceptions turned off, broken JSON comes back as a discarded value.
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded()) return {std::nullopt, "the answer is not JSON"};
  if (!json.is_object()) return {std::nullopt, "the answer is not a JSON object"};
  Values values;
  // {"a":"x","b":3,"c":null,"d":[1,2]} gives "x", "3", "" and "[1,2]". Strings are taken out with
  // get because dump would keep their quotes.
  for (const auto& [key, value] : json.items()) {
    if (value.is_string())
      values[key] = value.get<std::string>();
    else if (value.is_null())
      values[key] = "";
    else
      values[key] = value.dump();
  }
  return {std::move(values), {}};
}

// The cache age is measured on this clock. Without an engine the time is 0.
double EngineNow() {
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->clock().Now() : 0.0;
}

RemoteConfigResult Faulted(std::string failure) {
  RemoteConfigResult r;
  r.faulted = true;
  r.failure = std::move(failure);
  return r;
}

// Only posts, so it may be called with the mutex held: the callback runs on the vendor thread and
// can call back into this object once the lock is free.
void Deliver(const RemoteConfig::Done& done, RemoteConfigResult result) {
  if (done) VendorThread::Post([done, result = std::move(result)] { done(result); });
}

// Must be owned by a shared_ptr, as MakeLocal does, because fetches call shared_from_this.
class LocalRemoteConfig final : public RemoteConfig, public std::enable_shared_from_this<LocalRemoteConfig> {
 public:
  void SetDefaults(std::map<std::string, RemoteConfigDefault> defaults) override {
    // The texts are built before the lock is taken, so readers wait only for the swap of the maps.
    Values texts;
    for (const auto& [key, value] : defaults) texts[key] = TextOf(value);
    std::lock_guard lock(mutex_);
    defaults_ = std::move(texts);
    VendorLog(kService, "defaults set for " + std::to_string(defaults_.size()) + " keys");
  }

  void Fetch(double cacheAgeSeconds, Done done) override {
    StartFetch(cacheAgeSeconds, false, std::move(done));
  }

  void Activate(Done done) override {
    RemoteConfigResult result;
    {
      std::lock_guard lock(mutex_);
      // The flag and the key count in the log line are taken under one lock, so they describe the
      // same activation.
      result.activated = ActivateLocked();
      VendorLog(kService, result.activated ? "activated " + std::to_string(active_.size()) + " fetched keys"
                                           : std::string("nothing new to activate"));
    }
    Deliver(done, std::move(result));
  }

  void FetchAndActivate(Done done, double cacheAgeSeconds) override {
    StartFetch(cacheAgeSeconds, true, std::move(done));
  }

  RemoteConfigValue GetValue(const std::string& key) override {
    std::lock_guard lock(mutex_);
    RemoteConfigValue value;
    // A key present in the active map wins even when its text is empty, so a null from the server
    // hides the default.
    if (auto it = active_.find(key); it != active_.end())
      value = RemoteConfigValue(it->second, RemoteConfigSource::Remote);
    else if (auto d = defaults_.find(key); d != defaults_.end())
      value = RemoteConfigValue(d->second, RemoteConfigSource::Default);
    // The source only: values may be long JSON texts.
    static constexpr std::array<const char*, 3> kSources{"none", "default", "remote"};
    // The names are indexed by the enum's value and must keep the order None, Default, Remote.
    VendorLog(kService, "value of " + key + ": " + kSources[static_cast<std::size_t>(value.source())]);
    return value;
  }

  std::vector<std::string> Keys() override {
    std::lock_guard lock(mutex_);
    // The set drops keys found in both maps and gives the sorted order.
    std::set<std::string> keys;
    for (const auto& [key, value] : active_) keys.insert(key);
    for (const auto& [key, value] : defaults_) keys.insert(key);
    VendorLog(kService, std::to_string(keys.size()) + " keys");
    return {keys.begin(), keys.end()};
  }

 private:
  // Requests and the engine clock belong to the main thread; callers may be on any thread (the
  // game asks for the next fetch from a completion).
  void StartFetch(double cacheAgeSeconds, bool activate, Done done) {
    // The copy of the pointer keeps this object alive until the posted work has run.
    auto self = shared_from_this();
    // Mutable so that the callback can be moved on out of the capture.
    auto begin = [self, cacheAgeSeconds, activate, done = std::move(done)]() mutable {
      self->BeginOnMain(cacheAgeSeconds, activate, std::move(done));
    };
    if (MainThread::IsCurrent())
      begin();
    else
      MainThread::Post(std::move(begin));
  }

  void BeginOnMain(double cacheAgeSeconds, bool activate, Done done) {
    const double now = EngineNow();
    {
      std::lock_guard lock(mutex_);
      // An age of 0 or less always fetches. With the last success at 100 s and an age of 3600, a
      // call at 3699 s is served from the cache and one at 3700 s fetches again.
      if (lastSuccess_ && cacheAgeSeconds > 0 && now - *lastSuccess_ < cacheAgeSeconds) {
        RemoteConfigResult result;
        std::string line = "served " + std::to_string(fetched_.size()) + " cached keys, fetched " +
                           std::to_string(static_cast<long long>(now - *lastSuccess_)) + " s ago";
        if (activate) {
          // A cached answer can still activate: after a plain Fetch, FetchAndActivate within the
          // age makes those values active without a request.
          result.activated = ActivateLocked();
          line += result.activated ? ", activated" : ", nothing new to activate";
        }
        VendorLog(kService, line);
        Deliver(done, std::move(result));
        return;
      }
    }
    const std::string address = Settings::Text("RemoteConfigUrl");
    if (address.empty()) {
      // Failures known before any request also go through Finish, so they are logged and delivered
      // like the others.
      Finish(address, activate, done, Faulted("no RemoteConfigUrl is set"), {}, now);
      return;
    }
    if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://") ||
        StartsWithNoCase(address, "file://")) {
      HttpOptions options;
      options.timeoutSeconds = kTimeoutSeconds;
      options.headers["Accept"] = "application/json";
      auto self = shared_from_this();
      // Captures the owning pointer, so the object outlives the request. The cache time is the
      // moment of the answer, not that of the call.
      options.onDone = [self, address, activate, done = std::move(done)](const HttpRequest& r) {
        self->Finish(address, activate, done, Outcome(r), r.ok() ? r.body() : std::string(), EngineNow());
      };
      Http::Get(address, std::move(options));
      return;
    }
    // Another scheme is refused here so that it is not taken for a file path below.
    if (address.find("://") != std::string::npos) {
      Finish(address, activate, done, Faulted("RemoteConfigUrl must be http://, https://, file:// or a path"),
             {}, now);
      return;
    }
    // The file is read within this call, so the values are in place when it returns on the main
    // thread; the callback still comes later.
    auto text = Files::ReadText(address);
    Finish(address, activate, done, text ? RemoteConfigResult{} : Faulted("the file could not be read"),
           text.value_or(std::string()), now);
  }

  static RemoteConfigResult Outcome(const HttpRequest& r) {
    // Tested first because an abort also shows as an error text, and it must be reported as
    // cancelled, not faulted.
    if (r.error() == "aborted") {
      RemoteConfigResult result;
      result.cancelled = true;
      result.failure = "the request was aborted";
      return result;
    }
    if (r.timedOut()) return Faulted("no answer in time");
    if (!r.error().empty()) return Faulted(r.error());
    // A status below 400 passes here. If such a request is still not ok, its body is handed on
    // empty and ParseBody turns it into a fault.
    if (r.status() >= 400) return Faulted("the server answered " + std::to_string(r.status()));
    return {};
  }

  // Common end of every fetch that was not served from the cache. The body is parsed only when the
  // transfer succeeded.
  void Finish(const std::string& address, bool activate, const Done& done, RemoteConfigResult result,
              const std::string& body, double now) {
    if (result.succeeded()) {
      Parsed parsed = ParseBody(body);
      if (parsed.values) {
        std::lock_guard lock(mutex_);
        // Replaces the whole map, so keys the server no longer sends disappear. They stay visible
        // in the active map until the next activation.
        fetched_ = std::move(*parsed.values);
        pending_ = true;
        // Set only on success, so a failed fetch does not hold back the next attempt.
        lastSuccess_ = now;
        std::string line = "fetched " + std::to_string(fetched_.size()) + " keys from " + Printable(address);
        if (activate) {
          // Always true here, as pending_ has just been set under the same lock.
          result.activated = ActivateLocked();
          line += ", activated";
        }
        VendorLog(kService, line);
        Deliver(done, std::move(result));
        return;
      }
      // A body that could not be used turns a good transfer into a fault, which then takes the
      // failure path below.
      result = Faulted(parsed.error);
    }
    VendorLog(kService, "fetch from " + (address.empty() ? std::string("nowhere") : Printable(address)) +
                            " failed, values unchanged: " + result.failure);
    Deliver(done, std::move(result));
  }

  // The caller must hold mutex_, which is not recursive, so locking again here would deadlock.
  bool ActivateLocked() {
    if (!pending_) return false;
    // A copy, not a move: fetched_ still serves the cached answers and their key count.
    active_ = fetched_;
    pending_ = false;
    return true;
  }

  std::mutex mutex_;
  Values defaults_;
  Values fetched_;
  Values active_;
  // True from a successful fetch until its activation, even when the new values equal the active
  // ones.
  bool pending_ = false;
  // Engine time of the last successful fetch; empty before the first, which turns the cache off.
  std::optional<double> lastSuccess_;
};

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) {
    // The sizes must match, so "tr" is not accepted as a start of "true".
    return w.size() == text.size() && strncasecmp(w.data(), text.data(), w.size()) == 0;
  });
}

}  // namespace

bool RemoteConfigValue::AsBool() const {
  const auto text = platform::TrimAsciiSpace(text_);
  // Only the true words need a list, as any other text, the false words included, reads as false.
  return IsOneOf(text, {"1", "true", "t", "yes", "y", "on"});
}

double RemoteConfigValue::AsDouble() const {
  const auto text = platform::TrimAsciiSpace(text_);
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes a leading '-' but no '+', so the plus is skipped by hand.
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  // The number must use up the whole text: " 2.5 " gives 2.5 after trimming, while "2.5x" and the
  // empty text give 0.
  return ec == std::errc() && end == last && first != last ? value : 0.0;
}

std::int64_t RemoteConfigValue::AsInt64() const {
  const auto text = platform::TrimAsciiSpace(text_);
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  // "42" gives 42. "4.2" gives 0 because parsing stops at the point, and a number too large for 64
  // bits gives 0 through the error code.
  return ec == std::errc() && end == last && first != last ? value : 0;
}

std::shared_ptr<RemoteConfig> RemoteConfig::MakeLocal() {
  return std::make_shared<LocalRemoteConfig>();
}

}  // namespace platform
