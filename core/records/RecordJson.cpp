/*
 * Converts JSON nodes into single field values and builds the error texts for those that do not
 * fit. ParseDocument makes the tree, FindKey picks a field's node, and the reader for the field's
 * type either returns a complete value or throws through Refuse or Overflow. Numbers sent as text
 * pass through NumberFromText first and then meet the same range checks as plain ones. DateText
 * and Dump serve the opposite direction, from record to text.
 */
#include "core/records/RecordJson.h"

#include <charconv>
#include <cmath>

#include "core/IntegerText.h"

namespace record_json {
namespace {

std::string Describe(const nlohmann::json& node) {
  switch (node.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::string: {
      std::string text = node.get_ref<const std::string&>();
      // The cut counts bytes and may split a UTF-8 character; the replace handler below then
      // writes a substitute character, where the default would throw inside the error report.
      if (text.size() > 40) text = text.substr(0, 40) + "...";
      return "the text " +
             nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    default:
      return node.dump();
  }
}

// A number written as text, as far as it is one: integers exactly, anything else as a double.
std::optional<nlohmann::json> NumberFromText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  const std::string_view withSign = text.front() == '+' ? text.substr(1) : text;
  // The first test stops "+-5", which would otherwise lose its plus and be read as -5. It goes on
  // to from_chars, which accepts no leading plus, and is refused.
  if (digits.front() != '-' && IntegerText::IsWellFormed(withSign)) {
    if (const std::optional<std::int64_t> value = IntegerText::Parse<std::int64_t>(withSign))
      return nlohmann::json(*value);
    // Too many digits for 64 bits: still a number, just a huge one.
    return nlohmann::json(text.front() == '-' ? -HUGE_VAL : HUGE_VAL);
  }
  std::string clean(text);
  double value = 0;
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (ec == std::errc::result_out_of_range)
    return nlohmann::json(clean.front() == '-' ? -HUGE_VAL : HUGE_VAL);
  // The whole text must be consumed, so "12abc" is no number. from_chars also accepts "inf" and
  // "nan", which the finite test turns away.
  if (ec != std::errc() || end != clean.data() + clean.size() || !std::isfinite(value)) return std::nullopt;
  return nlohmann::json(value);
}

}  // namespace

// Recurses to the root first, so the text grows from left to right. The parents are borrowed
// pointers and must still be alive when this runs.
std::string Path::Text() const {
  std::string prefix = parent ? parent->Text() : std::string();
  if (index >= 0) return prefix + "[" + std::to_string(index) + "]";
  if (key.empty()) return prefix;
  return prefix.empty() ? std::string(key) : prefix + "." + std::string(key);
}

void Refuse(const Path& path, std::string_view expected, const nlohmann::json& found) {
  const std::string where = path.Text();
  throw RecordReadError((where.empty() ? std::string("the document") : where) + ": expected " +
                        std::string(expected) + ", found " + Describe(found));
}

void Overflow(const Path& path, const nlohmann::json& found) {
  const std::string where = path.Text();
  throw RecordOverflowError((where.empty() ? std::string("the document") : where) + ": " + Describe(found) +
                            " is too large for its field");
}

std::int64_t ReadInteger(const nlohmann::json& node, const Path& path, std::int64_t min, std::int64_t max) {
  const nlohmann::json* number = &node;
  std::optional<nlohmann::json> parsed;
  if (node.is_string()) {
    parsed = NumberFromText(node.get_ref<const std::string&>());
    if (!parsed) Refuse(path, "an integer", node);
    number = &*parsed;
  }
  // This test comes first because is_number_integer is also true for unsigned values, and reading
  // one above the signed 64-bit maximum as signed would wrap to a negative number.
  if (number->is_number_unsigned()) {
    const auto value = number->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(max)) Overflow(path, node);
    return static_cast<std::int64_t>(value);
  }
  if (number->is_number_integer()) {
    const auto value = number->get<std::int64_t>();
    if (value < min || value > max) Overflow(path, node);
    return value;
  }
  if (number->is_number_float()) {
    const double value = number->get<double>();
    // 3.0 passes as 3 and 3.5 is refused. Infinity, which NumberFromText returns for too many
    // digits, skips this test so that it ends as an overflow, not as a wrong kind.
    if (std::isfinite(value) && value != std::trunc(value)) Refuse(path, "an integer", node);
    // The bounds as doubles: max rounds up to a power of two, which is already out of range.
    if (!(value >= static_cast<double>(min) && value < static_cast<double>(max) + 1.0)) Overflow(path, node);
    return static_cast<std::int64_t>(value);
  }
  Refuse(path, "an integer", node);
}

double ReadNumber(const nlohmann::json& node, const Path& path) {
  if (node.is_number()) return node.get<double>();
  if (node.is_string()) {
    if (auto parsed = NumberFromText(node.get_ref<const std::string&>())) {
      const double value = parsed->get<double>();
      if (!std::isfinite(value)) Overflow(path, node);
      return value;
    }
  }
  Refuse(path, "a number", node);
}

bool ReadBool(const nlohmann::json& node, const Path& path) {
  if (node.is_boolean()) return node.get<bool>();
  // Any nonzero integer counts as true, 2 and -1 included.
  if (node.is_number_integer() || node.is_number_unsigned()) return node.get<std::int64_t>() != 0;
  if (node.is_string()) {
    const std::string& text = node.get_ref<const std::string&>();
    if (EqualsIgnoringCase(text, "true")) return true;
    if (EqualsIgnoringCase(text, "false")) return false;
  }
  Refuse(path, "true or false", node);
}

std::string ReadText(const nlohmann::json& node, const Path& path) {
  if (node.is_string()) return node.get<std::string>();
  if (node.is_null()) return {};
  if (node.is_boolean()) return node.get<bool>() ? "True" : "False";
  if (node.is_number()) return node.dump();
  Refuse(path, "a text", node);
}

platform::DateTime ReadDate(const nlohmann::json& node, const Path& path) {
  if (node.is_string()) {
    const std::string& text = node.get_ref<const std::string&>();
    if (auto date = platform::ParseJsonDate(text)) return *date;
    if (auto date = platform::ParseIsoDate(text)) return *date;
  }
  // Null ends here too; an optional date takes its null in the Read template, before this function
  // is called.
  Refuse(path, "a date", node);
}

std::chrono::milliseconds ReadSpan(const nlohmann::json& node, const Path& path) {
  if (node.is_string()) {
    if (auto span = platform::ParseTimeSpan(node.get_ref<const std::string&>())) return *span;
  }
  Refuse(path, "a duration", node);
}

const nlohmann::json* FindKey(const nlohmann::json& object, std::string_view name) {
  // Trying the exact key first makes {"ID": 1, "Id": 2} give 2 for "Id". The loop below runs in
  // the object's sorted key order, not in document order. The result points into the object and
  // lasts only as long as it does.
  if (auto exact = object.find(name); exact != object.end()) return &*exact;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (EqualsIgnoringCase(it.key(), name)) return &*it;
  }
  return nullptr;
}

std::string DateText(platform::DateTime date) {
  return platform::FormatDate(date, "yyyy-MM-dd'T'HH:mm:ss.fff'Z'");
}

nlohmann::json ParseDocument(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& failure) {
    // Rethrown so that malformed text and values of the wrong kind reach the caller as one
    // exception type.
    throw RecordReadError(std::string("not a JSON document: ") + failure.what());
  }
}

std::string Dump(const nlohmann::ordered_json& node) {
  // The -1 keeps everything on one line, and invalid UTF-8 in a field is replaced instead of
  // making the whole write throw.
  return node.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace record_json
