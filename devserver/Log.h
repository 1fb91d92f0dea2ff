// The development server's log: one line per event on standard error, each with its source, and
// the latest lines kept in memory so a test can look for what the server said.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

class Log {
 public:
  explicit Log(bool quiet = false) : quiet_(quiet) {}

  // Safe from any thread. `source` names the part that speaks: "rest", "game", "table 1001".
  void Line(std::string_view source, std::string_view text);

  std::vector<std::string> Lines() const;
  // Whether some kept line contains `text`.
  bool Contains(std::string_view text) const;

 private:
  static constexpr std::size_t kKept = 4000;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  bool quiet_;
};

}  // namespace devserver
