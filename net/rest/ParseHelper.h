// Typed look-ups in a parsed JSON object that never throw: a missing key, a missing or empty
// value and a value that does not read all give false. Values are read through their text form
// (NodeText), as the services send numbers and flags either way.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "core/Extensions.h"

class ParseHelper {
 public:
  // A value's text: a string as it is, a number in its invariant decimal form, "True" or "False"
  // for a flag, the empty text for null, the JSON text of an object or a list.
  static std::string NodeText(const nlohmann::json& value);

  static bool TryGetStringValue(const nlohmann::json* data, std::string_view key, std::string& value);
  static bool TryGetIntValue(const nlohmann::json* data, std::string_view key, int& value);
  static bool TryGetLongValue(const nlohmann::json* data, std::string_view key, std::int64_t& value);
  static bool TryGetFloatValue(const nlohmann::json* data, std::string_view key, float& value);
  // "true" or "false" in any letter case, else an integer, non-zero meaning true.
  static bool TryGetBoolValue(const nlohmann::json* data, std::string_view key, bool& value);
  // `value` points at the stored value whenever the key exists (null otherwise); true only when
  // that value's text is not empty.
  static bool TryGetObjectValue(const nlohmann::json* data, std::string_view key,
                                const nlohmann::json*& value);
  // An integer gives the value of that number, named or not; any other text the member whose
  // name matches ignoring case.
  template <NamedEnum E>
  static bool TryGetEnumValue(const nlohmann::json* data, std::string_view key, E& value) {
    std::string text;
    if (!TryGetStringValue(data, key, text)) return false;
    std::int64_t number = 0;
    if (ParseLong(text, number)) {
      // A number the enumeration's type cannot hold names no value of it.
      using Underlying = std::underlying_type_t<E>;
      if (!Holds<Underlying>(number)) return false;
      value = static_cast<E>(static_cast<Underlying>(number));
      return true;
    }
    if (const std::optional<E> named = EnumExtensions::FromNameIgnoringCase<E>(text)) {
      value = *named;
      return true;
    }
    return false;
  }
  // `nodes` = the root object of a non-empty JSON text, else absent. True when it is set and has
  // no "Error" key.
  static bool TryGetNodeDictionary(std::string_view text, std::optional<nlohmann::json>& nodes);

  // No reply nests deeper than this; writing out a deeper value would exhaust the stack.
  static constexpr int kMaxDepth = 64;
  // The reply's JSON, or a discarded value for text that is not JSON or nests deeper than
  // kMaxDepth. Never throws.
  static nlohmann::json ParseNodes(std::string_view text);

 private:
  static bool ParseLong(std::string_view text, std::int64_t& value);
  template <typename Int>
  static constexpr bool Holds(std::int64_t number) {
    if constexpr (std::is_signed_v<Int>) {
      return number >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
             number <= static_cast<std::int64_t>(std::numeric_limits<Int>::max());
    } else {
      return number >= 0 && static_cast<std::uint64_t>(number) <= std::numeric_limits<Int>::max();
    }
  }
};
