// The remote-configuration service: in-app defaults, a fetch of the server's values with a cache
// age, activation of what was fetched, and typed readings of a key.
//
// Every value is kept as text. Readings convert it:
// - bool: "1", "true", "t", "yes", "y", "on" are true; "0", "false", "f", "no", "n", "off" and
//   the empty text are false; case and surrounding blanks do not matter; any other text is false.
// - double: the whole text as a decimal number ('.' as the point), else 0.
// - 64-bit integer: the whole text as a decimal whole number in range, else 0.
// A key that neither the server nor the defaults define reads as "", false, 0 and 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

enum class RemoteConfigSource { None, Default, Remote };

class RemoteConfigValue {
 public:
  RemoteConfigValue() = default;
  RemoteConfigValue(std::string text, RemoteConfigSource source) : text_(std::move(text)), source_(source) {}

  const std::string& AsText() const { return text_; }
  bool AsBool() const;
  double AsDouble() const;
  std::int64_t AsInt64() const;
  RemoteConfigSource source() const { return source_; }

 private:
  std::string text_;
  RemoteConfigSource source_ = RemoteConfigSource::None;
};

// How a request ended. As the service's own tasks report it, `completed` holds for every request
// that ended, faulted and cancelled ones included.
struct RemoteConfigResult {
  bool completed = true;
  bool cancelled = false;
  bool faulted = false;
  std::string failure;     // empty unless faulted or cancelled
  bool activated = false;  // Activate, FetchAndActivate: fetched values became the active ones

  bool succeeded() const { return completed && !cancelled && !faulted; }
};

// A default as given: text, flag, number or whole number. Kept as its text.
using RemoteConfigDefault = std::variant<std::string, bool, double, std::int64_t>;

class RemoteConfig {
 public:
  using Done = std::function<void(const RemoteConfigResult&)>;

  // The usual minimum interval between two real fetches of the service.
  static constexpr double kDefaultCacheAgeSeconds = 12 * 60 * 60;

  virtual ~RemoteConfig() = default;

  // Replaces the defaults whole, at once.
  virtual void SetDefaults(std::map<std::string, RemoteConfigDefault> defaults) = 0;
  // Fetches the server's values without making them visible. Within `cacheAgeSeconds` of the last
  // successful fetch the values of that fetch serve again and nothing is requested.
  // `done` runs on the vendor thread.
  virtual void Fetch(double cacheAgeSeconds, Done done) = 0;
  // Makes the last fetched values the active ones; `activated` is false when nothing new was
  // fetched since the last activation. `done` runs on the vendor thread.
  virtual void Activate(Done done) = 0;
  virtual void FetchAndActivate(Done done, double cacheAgeSeconds = kDefaultCacheAgeSeconds) = 0;

  // The active value, else the default.
  virtual RemoteConfigValue GetValue(const std::string& key) = 0;
  // Keys of the active values and of the defaults, sorted.
  virtual std::vector<std::string> Keys() = 0;

  // Fetches a JSON object (key -> value) from the RemoteConfigUrl setting: an http:// or https://
  // address, a file:// address or a file path. Text values serve as they are; other JSON values as
  // their JSON text (null as the empty text).
  static std::shared_ptr<RemoteConfig> MakeLocal();
};

}  // namespace platform
