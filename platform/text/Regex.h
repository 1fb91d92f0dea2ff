// Regular expressions (ECMAScript syntax) on bounded input: libstdc++'s matcher recurses per
// character and can overflow the stack on long text, so longer input is refused with a log line
// and treated as not matching.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Regex {
 public:
  static constexpr std::size_t kDefaultMaxInput = 4096;

  // A malformed pattern is logged and matches nothing.
  explicit Regex(std::string_view pattern, bool ignoreCase = false, std::size_t maxInput = kDefaultMaxInput);

  bool valid() const { return static_cast<bool>(impl_); }
  std::size_t maxInput() const { return maxInput_; }

  // The whole text matches.
  bool Matches(std::string_view text) const;
  // Some part of the text matches.
  bool Search(std::string_view text) const;
  // The groups of the first match, the whole match first.
  std::optional<std::vector<std::string>> Find(std::string_view text) const;
  // Every match replaced ("$1" names a group); refused input comes back unchanged.
  std::string Replace(std::string_view text, std::string_view replacement) const;

 private:
  struct Impl;
  bool Accept(std::string_view text) const;

  std::string pattern_;
  std::size_t maxInput_;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace platform
