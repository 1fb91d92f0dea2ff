/*
 * Turns nodes of a server reply into C++ values, throwing on what a field cannot take. A handler
 * parses the text first, then reads members by key: the At readers fetch through Required, which
 * looks up through Find, and hand the value to the matching converter. Int, Long and Text go
 * through the value's text, so a number sent as a string still reads, while the Json readers
 * insist on the JSON kind itself. The Lenient readers and DateIfPresent leave the field alone when
 * there is no value. No state is kept here, and pointers and references returned by the lookups
 * point into the caller's JSON tree.
 */
#include "net/parse/ReplyReading.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/records/RecordJson.h"
#include "net/parse/ParseManager.h"
#include "net/rest/ParseHelper.h"
#include "platform/text/OneLine.h"

namespace reply_reading {

namespace {

// Text that did not parse gets its own wording, since a discarded value has no JSON kind worth
// naming in a message.
std::string Kind(const nlohmann::json& value) {
  return value.is_discarded() ? std::string("no JSON") : std::string(value.type_name());
}

// Being [[noreturn]], it lets a reader end on a refusal without a dummy return value. The
// offending text is cut to 40 bytes to keep the exception message short, and the quoted part is
// dropped when there is no text to show.
[[noreturn]] void Refuse(std::string_view expected, const nlohmann::json& value) {
  std::string shown = ParseHelper::NodeText(value);
  if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
  throw ReplyFormatError("expected " + std::string(expected) + ", found " + Kind(value) +
                         (shown.empty() ? std::string() : " \"" + shown + "\""));
}

}  // namespace

nlohmann::json Parse(std::string_view text) {
  return ParseHelper::ParseNodes(text);
}

// The key alone decides: {"Error": null} counts as an error answer too.
bool IsErrorAnswer(const nlohmann::json& node) {
  return node.is_object() && node.contains("Error");
}

// A key holding JSON null still gives a non-null pointer, so callers that treat null as absent
// must test is_null() themselves. The pointer is valid while the object lives unchanged.
const nlohmann::json* Find(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// A wrong container and a missing key get different messages, which tells a changed reply shape
// from a dropped field. JSON null passes as present; the converter applied next decides about it.
// The reference points into the object, so do not pass a temporary and keep the result.
const nlohmann::json& Required(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) Refuse("an object with \"" + std::string(key) + "\"", object);
  const nlohmann::json* value = Find(object, key);
  if (!value) throw ReplyFormatError("the key \"" + std::string(key) + "\" is missing");
  return *value;
}

std::int32_t IntAt(const nlohmann::json& object, std::string_view key) {
  return Int(Required(object, key));
}

std::int64_t LongAt(const nlohmann::json& object, std::string_view key) {
  return Long(Required(object, key));
}

float SingleAt(const nlohmann::json& object, std::string_view key) {
  return Single(Required(object, key));
}

bool FlagAt(const nlohmann::json& object, std::string_view key) {
  return Flag(Required(object, key));
}

std::string TextAt(const nlohmann::json& object, std::string_view key) {
  return Text(Required(object, key));
}

platform::DateTime ServerDateAt(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json& value = Required(object, key);
  // Null must be handled before the text is taken, so that the conversion sees "no date" rather
  // than the text form of a null.
  if (value.is_null()) return GameManager::ConvertStringToDate(std::nullopt);
  if (value.is_structured()) Refuse("a server date under \"" + std::string(key) + "\"", value);
  return GameManager::ConvertStringToDate(Text(value));
}

// Hands back the same node, so the check can sit inside an expression; the second argument serves
// the message alone.
const nlohmann::json& AsObject(const nlohmann::json& value, std::string_view what) {
  if (!value.is_object()) Refuse("an object for " + std::string(what), value);
  return value;
}

const nlohmann::json& AsList(const nlohmann::json& value, std::string_view what) {
  if (!value.is_array()) Refuse("a list for " + std::string(what), value);
  return value;
}

const nlohmann::json& RequiredObject(const nlohmann::json& object, std::string_view key) {
  return AsObject(Required(object, key), "\"" + std::string(key) + "\"");
}

const nlohmann::json& RequiredList(const nlohmann::json& object, std::string_view key) {
  return AsList(Required(object, key), "\"" + std::string(key) + "\"");
}

// Objects, lists and null are refused by kind before their text is taken, so the error names what
// was found instead of complaining about unparsable digits.
std::int32_t Int(const nlohmann::json& value) {
  if (value.is_object() || value.is_array() || value.is_null()) Refuse("an integer", value);
  return ParseManager::ParseInt(ParseHelper::NodeText(value));
}

std::int64_t Long(const nlohmann::json& value) {
  if (value.is_object() || value.is_array() || value.is_null()) Refuse("an integer", value);
  return ParseManager::ParseInt64(ParseHelper::NodeText(value));
}

float Single(const nlohmann::json& value) {
  // JSON numbers skip the text route. The range is checked while the value is still a double,
  // because converting a double beyond float's range is undefined behaviour: 1e39 throws here.
  if (value.is_number()) {
    const double number = value.get<double>();
    if (std::fabs(number) > std::numeric_limits<float>::max()) {
      throw std::overflow_error("Value was either too large or too small for a Single");
    }
    return static_cast<float>(number);
  }
  if (!value.is_string()) Refuse("a number", value);
  const std::string text = value.get<std::string>();
  // std::from_chars accepts neither leading spaces nor a plus sign, so both are stripped from the
  // view first; the string itself stays intact for the messages.
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '+')) digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The end check refuses trailing characters: "1.5x" parses as 1.5 but stops before the x.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    Refuse("a number", value);
  // std::from_chars also reads "inf" and "nan". NaN compares false with any limit, so the range
  // test alone would let it through.
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
    throw std::overflow_error("Value was either too large or too small for a Single: \"" + text + "\"");
  }
  return static_cast<float>(number);
}

// Numbers are refused, so 1 and 0 do not stand for true and false. The trimming works on a view
// into the JSON string and removes spaces, not tabs or line breaks.
bool Flag(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (!value.is_string()) Refuse("True or False", value);
  std::string_view word = value.get_ref<const std::string&>();
  while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
  while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
  if (record_json::EqualsIgnoringCase(word, "true")) return true;
  if (record_json::EqualsIgnoringCase(word, "false")) return false;
  Refuse("True or False", value);
}

// Does no check of its own; use TextField where an object or a list must not end up as text.
std::string Text(const nlohmann::json& value) {
  return ParseHelper::NodeText(value);
}

std::string TextField(const nlohmann::json& value) {
  if (value.is_object() || value.is_array()) {
    throw ReplyFormatError(std::string("expected a text, found ") + value.type_name());
  }
  return Text(value);
}

// Reads in 64 bits and then narrows, so 3000000000 throws std::overflow_error instead of wrapping
// to a negative number.
std::int32_t JsonInt(const nlohmann::json& value) {
  const std::int64_t number = JsonLong(value);
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    throw std::overflow_error("Value was either too large or too small for an Int32: " + value.dump());
  }
  return static_cast<std::int32_t>(number);
}

// The library's parser stores non-negative integers as unsigned and negative ones as signed, so
// both branches are everyday cases: 5 takes the second, -5 the first. 5.0 is a floating-point
// number and is refused.
std::int64_t JsonLong(const nlohmann::json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw std::overflow_error("Value was either too large or too small for an Int64: " + value.dump());
    }
    return static_cast<std::int64_t>(number);
  }
  Refuse("a JSON integer", value);
}

std::string JsonString(const nlohmann::json& value) {
  if (!value.is_string()) Refuse("a JSON string", value);
  return value.get<std::string>();
}

bool JsonBool(const nlohmann::json& value) {
  if (!value.is_boolean()) Refuse("a JSON boolean", value);
  return value.get<bool>();
}

// The text lookup decides whether there is anything to write, and its text is then dropped. The
// typed read that follows sets the field, and its own result is ignored because an unreadable
// value still counts as written.
bool LenientInt(const nlohmann::json* data, std::string_view key, std::int32_t& field) {
  std::string text;
  if (!ParseHelper::TryGetStringValue(data, key, text)) return false;
  ParseHelper::TryGetIntValue(data, key, field);
  return true;
}

bool LenientLong(const nlohmann::json* data, std::string_view key, std::int64_t& field) {
  std::string text;
  if (!ParseHelper::TryGetStringValue(data, key, text)) return false;
  ParseHelper::TryGetLongValue(data, key, field);
  return true;
}

bool LenientFlag(const nlohmann::json* data, std::string_view key, bool& field) {
  std::string text;
  if (!ParseHelper::TryGetStringValue(data, key, text)) return false;
  ParseHelper::TryGetBoolValue(data, key, field);
  return true;
}

std::string LenientText(const nlohmann::json* data, std::string_view key) {
  std::string text;
  ParseHelper::TryGetStringValue(data, key, text);
  return text;
}

void DateIfPresent(const nlohmann::json& object, std::string_view key, platform::DateTime& field) {
  const nlohmann::json* value = Find(object, key);
  // The field is assigned after the conversion returns, so a date that throws leaves the old value
  // in place. ServerDateAt differs on null: it returns the default date there.
  if (value && !value->is_null()) field = GameManager::ConvertStringToDate(ParseHelper::NodeText(*value));
}

std::string Excerpt(std::string_view reply) {
  constexpr std::size_t kShown = 200;
  // The limit counts bytes: 200 are returned whole, while 201 become the first 200 plus "...".
  return reply.size() <= kShown ? std::string(reply) : std::string(reply.substr(0, kShown)) + "...";
}

std::string LineExcerpt(std::string_view reply) {
  return platform::OneLine(reply, 200);
}

}  // namespace reply_reading
