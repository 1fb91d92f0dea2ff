// The strict reading of reply nodes shared by the reply handlers. Every reader throws on a value
// it cannot take: ReplyFormatError for a wrong kind, a missing required key or a text that is not
// a number or flag (the failures that end the request), std::overflow_error for a number beyond
// its field (logged by the parser's filter).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/text/Format.h"

class ReplyFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

namespace reply_reading {

// The reply's JSON; a discarded value for text that is not JSON or is nested deeper than any
// reply (ParseHelper::ParseNodes).
nlohmann::json Parse(std::string_view text);
// True for an object holding the key "Error".
bool IsErrorAnswer(const nlohmann::json& node);
// The value under the exact key, or null when the node is not an object or lacks the key.
const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);
// The value under the exact key; ReplyFormatError when it is missing or `object` is no object.
const nlohmann::json& Required(const nlohmann::json& object, std::string_view key);
const nlohmann::json& RequiredObject(const nlohmann::json& object, std::string_view key);
const nlohmann::json& RequiredList(const nlohmann::json& object, std::string_view key);
// A JSON value that must be an object or a list.
const nlohmann::json& AsObject(const nlohmann::json& value, std::string_view what);
const nlohmann::json& AsList(const nlohmann::json& value, std::string_view what);

// Numbers and flags read through the value's text (ParseHelper::NodeText).
std::int32_t Int(const nlohmann::json& value);
std::int64_t Long(const nlohmann::json& value);
float Single(const nlohmann::json& value);
// "True" or "False" in any letter case.
bool Flag(const nlohmann::json& value);
std::string Text(const nlohmann::json& value);
// A text field of a record: a string, number or flag by its text; an object or a list is refused.
std::string TextField(const nlohmann::json& value);

// The same under a required key of an object.
std::int32_t IntAt(const nlohmann::json& object, std::string_view key);
std::int64_t LongAt(const nlohmann::json& object, std::string_view key);
float SingleAt(const nlohmann::json& object, std::string_view key);
bool FlagAt(const nlohmann::json& object, std::string_view key);
std::string TextAt(const nlohmann::json& object, std::string_view key);
// A server date ("/Date(ms)/") under a required key, read as GameManager::ConvertStringToDate
// reads it (null gives its default); an object or a list is refused.
platform::DateTime ServerDateAt(const nlohmann::json& object, std::string_view key);

// JSON kinds read as they are, without the text form: a JSON integer, a JSON string, a JSON
// boolean.
std::int32_t JsonInt(const nlohmann::json& value);
std::int64_t JsonLong(const nlohmann::json& value);
std::string JsonString(const nlohmann::json& value);
bool JsonBool(const nlohmann::json& value);

// Lenient field updates through ParseHelper, for the readers that never refuse a value: a missing
// or empty value leaves the field as it is, a value that does not read gives 0 or false. True
// when the field was written.
bool LenientInt(const nlohmann::json* data, std::string_view key, std::int32_t& field);
bool LenientLong(const nlohmann::json* data, std::string_view key, std::int64_t& field);
bool LenientFlag(const nlohmann::json* data, std::string_view key, bool& field);
// The value's text; the empty text when it is missing.
std::string LenientText(const nlohmann::json* data, std::string_view key);
// A server date ("/Date(ms)/") under the key, when present and not null; otherwise the field
// stays. A date that does not read throws as GameManager::ConvertStringToDate does.
void DateIfPresent(const nlohmann::json& object, std::string_view key, platform::DateTime& field);

// The first characters of a reply for a log line.
std::string Excerpt(std::string_view reply);
// The same kept on one console line: line breaks, control bytes and broken UTF-8 escaped.
std::string LineExcerpt(std::string_view reply);

}  // namespace reply_reading
