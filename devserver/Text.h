// Small text and clock helpers of the development server.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// A whole decimal number of that type filling the text (an optional leading "-", no spaces), or none.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number out = 0;
  if (text.empty() || text.size() > 20) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}
inline std::optional<int> ParseInt(std::string_view text) {
  return ParseNumber<int>(text);
}
inline std::optional<std::int64_t> ParseInt64(std::string_view text) {
  return ParseNumber<std::int64_t>(text);
}

std::string Base64(std::string_view bytes);
// Standard Base64 with its "=" fill back to bytes; none for any other text.
std::optional<std::string> Base64Decode(std::string_view text);

// Outside text made fit to go out as one field of a frame: "," "*" ";" and control characters
// become spaces, and the ends are trimmed.
std::string FrameField(std::string_view text);

// ASCII letters made lower case; other bytes as they are.
std::string LowerAscii(std::string_view text);

// ASCII letters compared without case; other bytes exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

std::string Join(const std::vector<std::string>& fields, std::size_t from, char separator);

// A request target's path, without its query.
std::string_view PathOf(std::string_view target);
// A path as it may go into the log: never its query, and not longer than a line should be.
std::string LoggedPath(std::string_view target);

// Unix milliseconds of the wall clock.
std::int64_t NowMs();

}  // namespace devserver
