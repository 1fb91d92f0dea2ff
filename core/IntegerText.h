// The one reading of an integer from outside text (server replies, frames, stored files,
// settings, scripts). It is strict: the whole text, an optional '-', ASCII decimal digits, within
// the type's range. A lenient reader (blanks, a '+') trims its own allowances first and calls it.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

class IntegerText {
 public:
  IntegerText() = delete;

  // An optional '-' and one or more ASCII digits, whatever their size: when Parse refuses such a
  // text, the number is beyond the type.
  static constexpr bool IsWellFormed(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return false;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  }

  template <std::integral Int>
  requires(!std::same_as<Int, bool>) static std::optional<Int> Parse(std::string_view text) {
    if (!IsWellFormed(text)) return std::nullopt;
    Int value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
  }

  // Whether the text starts with an integer beyond the type, whatever follows it: such a text
  // is reported as out of range rather than as no integer.
  template <std::integral Int>
  requires(!std::same_as<Int, bool>) static bool StartsOutOfRange(std::string_view text) {
    std::size_t length = !text.empty() && text.front() == '-' ? 1 : 0;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
    const std::string_view lead = text.substr(0, length);
    return IsWellFormed(lead) && !Parse<Int>(lead);
  }
};
