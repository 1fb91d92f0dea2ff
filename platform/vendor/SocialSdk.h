// The social network's SDK, as far as the game uses it: its app events (a name and text
// parameters).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class SocialSdk {
 public:
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  virtual ~SocialSdk() = default;
  virtual void LogAppEvent(std::string name, Parameters parameters = {}) = 0;

  // Nothing reaches a social network from here: the local one appends each event to
  // "social-events.jsonl" in the data directory.
  static std::shared_ptr<SocialSdk> MakeLocal();
};

}  // namespace platform
