/*
 * Reads typed values out of JSON by first turning each value into text, so 5 and "5" give the same
 * number. The number and flag look-ups all go through TryGetStringValue and NodeText, and on
 * failure they overwrite the caller's variable with zero or false. ParseNodes bounds the nesting
 * before it parses, and TryGetNodeDictionary builds on it to tell a usable root object from an
 * error reply.
 */
#include "net/rest/ParseHelper.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/IntegerText.h"
#include "core/records/RecordJson.h"
#include "platform/text/Ascii.h"
#include "platform/text/Format.h"

namespace {

// The serializer recurses once per level, so a deep enough reply would overflow the stack; past
// this depth a container's text is a stand-in, which keeps it "not empty".
constexpr std::size_t kMaxTextDepth = 256;

// Walks with its own list instead of recursion, so the check itself cannot overflow the stack.
// Only objects and lists count as levels and the root is level 1: [[1]] is deeper than 1 but not
// deeper than 2.
bool DeeperThan(const nlohmann::json& value, std::size_t limit) {
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > limit) return true;
    for (const nlohmann::json& child : *node) {
      if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
  }
  return false;
}

}  // namespace

std::string ParseHelper::NodeText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "True" : "False";
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return platform::FormatNumber(value.get<double>(), "");
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return {};
    default:
      // Values from ParseNodes stay within kMaxDepth, so this concerns JSON that was built or
      // parsed elsewhere. An empty object or list still gives "{}" or "[]" and therefore counts as
      // not empty.
      if (DeeperThan(value, kMaxTextDepth)) return value.is_object() ? "{...}" : "[...]";
      return value.dump();
  }
}

bool ParseHelper::TryGetStringValue(const nlohmann::json* data, std::string_view key, std::string& value) {
  value.clear();
  if (!data || !data->is_object()) return false;
  const auto found = data->find(key);
  if (found == data->end() || found->is_null()) return false;
  value = NodeText(*found);
  return !value.empty();
}

// Accepts surrounding spaces and one leading plus, so " +42 " gives 42. The plus is removed by
// hand, which would turn "+-3" into a valid "-3" without the check before it. `value` is left
// alone on failure; the callers set their own zero.
bool ParseHelper::ParseLong(std::string_view text, std::int64_t& value) {
  text = platform::TrimAsciiSpace(text);
  // One sign only: "+-3" is no number.
  if (text.starts_with("+-")) return false;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::optional<std::int64_t> parsed = IntegerText::Parse<std::int64_t>(text);
  if (!parsed) return false;
  value = *parsed;
  return true;
}

// The range is checked in 64 bits before the cast: 3000000000 fails here with `value` 0, while
// TryGetLongValue accepts it.
bool ParseHelper::TryGetIntValue(const nlohmann::json* data, std::string_view key, int& value) {
  std::string text;
  std::int64_t parsed = 0;
  if (!TryGetStringValue(data, key, text) || !ParseLong(text, parsed) || parsed < INT32_MIN ||
      parsed > INT32_MAX) {
    value = 0;
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

bool ParseHelper::TryGetLongValue(const nlohmann::json* data, std::string_view key, std::int64_t& value) {
  std::string text;
  std::int64_t parsed = 0;
  if (!TryGetStringValue(data, key, text) || !ParseLong(text, parsed)) {
    value = 0;
    return false;
  }
  value = parsed;
  return true;
}

bool ParseHelper::TryGetFloatValue(const nlohmann::json* data, std::string_view key, float& value) {
  std::string text;
  value = 0;
  if (!TryGetStringValue(data, key, text)) return false;
  std::string_view digits = platform::TrimAsciiSpace(text);
  if (digits.starts_with("+-")) return false;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  float parsed = 0;
  // from_chars takes neither leading spaces nor a plus, hence the trimming above. It stops at the
  // first character it cannot use, so "1.5x" is caught by comparing `end`; it also reads "inf" and
  // "nan", which only the isfinite test turns away.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

// The return value says whether the text could be read, not what the flag is: "false" and "0"
// return true with `value` false, "2" returns true with `value` true, and "yes" returns false.
bool ParseHelper::TryGetBoolValue(const nlohmann::json* data, std::string_view key, bool& value) {
  std::string text;
  value = false;
  if (!TryGetStringValue(data, key, text)) return false;
  const std::string_view word = platform::TrimAsciiSpace(text);
  if (record_json::EqualsIgnoringCase(word, "true")) {
    value = true;
    return true;
  }
  if (record_json::EqualsIgnoringCase(word, "false")) return true;
  std::int64_t number = 0;
  if (!ParseLong(word, number)) return false;
  value = number != 0;
  return true;
}

bool ParseHelper::TryGetObjectValue(const nlohmann::json* data, std::string_view key,
                                    const nlohmann::json*& value) {
  value = nullptr;
  if (!data || !data->is_object()) return false;
  const auto found = data->find(key);
  if (found == data->end()) return false;
  // Points into `data`, so it is good only while that JSON lives unchanged. It is set before the
  // emptiness test: a key holding "" returns false and still leaves a non-null pointer.
  value = &*found;
  return !found->is_null() && !NodeText(*found).empty();
}

bool ParseHelper::TryGetNodeDictionary(std::string_view text, std::optional<nlohmann::json>& nodes) {
  nodes.reset();
  if (text.empty()) return false;
  nlohmann::json root = ParseNodes(text);
  if (!root.is_object()) return false;
  const bool isError = root.contains("Error");
  // Kept for an error reply too, so the caller can read its details after a false: {"Error":{}}
  // leaves `nodes` set, while [1] or broken text leaves it absent.
  nodes = std::move(root);
  return !isError;
}

nlohmann::json ParseHelper::ParseNodes(std::string_view text) {
  // Measured on the text before parsing: the parser's own callbacks cost a pass over the parent
  // for every closed object, which a long list makes quadratic.
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    // Brackets inside a string are text and must not count. An escaped quote does not end the
    // string, so in "a\"[" the bracket is still skipped.
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // 64 open levels pass and the 65th ends the scan before anything is parsed.
      if (++depth > kMaxDepth) return nlohmann::json(nlohmann::json::value_t::discarded);
    } else if (c == ']' || c == '}') {
      // Surplus closing brackets can take the count below zero and so let more opening ones
      // through, but the parser fails at the first surplus one anyway.
      --depth;
    }
  }
  // The last argument turns exceptions off: bad text gives a discarded value, which is not an
  // object, so TryGetNodeDictionary returns false for it.
  return nlohmann::json::parse(text, nullptr, false);
}
