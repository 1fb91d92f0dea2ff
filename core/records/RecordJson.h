// The two JSON forms of the records.
//
// The reader takes a whole record from a service reply: keys match field names without regard to
// case (an exact match wins), unknown keys are ignored, missing keys keep the defaults. It is all
// or nothing: a document it refuses leaves the target untouched. A number too large for its field
// is an overflow (RecordOverflowError); every other refusal is a RecordReadError. Numbers written
// as text are read as numbers, and numbers and flags read into text fields, as the services send
// them either way.
//
// The engine form writes a record's fields by name in declaration order, without blanks.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Extensions.h"
#include "core/records/JsonFields.h"
#include "platform/text/Ascii.h"
#include "platform/text/Format.h"

// A reply the reader refuses: malformed JSON or a value of the wrong kind.
class RecordReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number too large for the field that receives it.
class RecordOverflowError : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

namespace record_json {

// Where in the document a value sits, for the error text ("Wardrobe.Items[2].ProductId").
struct Path {
  const Path* parent = nullptr;
  std::string_view key;
  long index = -1;
  std::string Text() const;
};

[[noreturn]] void Refuse(const Path& path, std::string_view expected, const nlohmann::json& found);
[[noreturn]] void Overflow(const Path& path, const nlohmann::json& found);

std::int64_t ReadInteger(const nlohmann::json& node, const Path& path, std::int64_t min, std::int64_t max);
double ReadNumber(const nlohmann::json& node, const Path& path);
bool ReadBool(const nlohmann::json& node, const Path& path);
std::string ReadText(const nlohmann::json& node, const Path& path);
platform::DateTime ReadDate(const nlohmann::json& node, const Path& path);
// A span as "[-][d.]hh:mm:ss[.fffffff]" text.
std::chrono::milliseconds ReadSpan(const nlohmann::json& node, const Path& path);
// ASCII letters compared without regard to case.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return platform::EqualsIgnoringAsciiCase(a, b);
}
// The key an object holds for `name`: the exact one, else the first that differs only in case.
const nlohmann::json* FindKey(const nlohmann::json& object, std::string_view name);

// ISO 8601 UTC with milliseconds, the form ReadDate reads back.
std::string DateText(platform::DateTime date);

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsArray : std::false_type {};
template <typename T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <typename T>
void Read(const nlohmann::json& node, T& out, const Path& path);

template <JsonRecord T>
void ReadRecord(const nlohmann::json& node, T& out, const Path& path) {
  if (!node.is_object()) Refuse(path, "an object", node);
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              if (const nlohmann::json* value = FindKey(node, field.name)) {
                Read(*value, out.*(field.member), Path{&path, field.name});
              }
            }(),
            ...);
      },
      T::JsonFields());
}

template <typename E>
E ReadEnum(const nlohmann::json& node, const Path& path) {
  using U = std::underlying_type_t<E>;
  if constexpr (NamedEnum<E>) {
    if (node.is_string()) {
      const std::string& text = node.get_ref<const std::string&>();
      for (const auto& [member, name] : EnumNames(E{})) {
        if (EqualsIgnoringCase(name, text)) {
          return member;
        }
      }
    }
  }
  return static_cast<E>(
      ReadInteger(node, path, std::numeric_limits<U>::min(), std::numeric_limits<U>::max()));
}

template <typename T>
void Read(const nlohmann::json& node, T& out, const Path& path) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    out = node;
  } else if constexpr (IsOptional<T>::value) {
    if (node.is_null()) {
      out.reset();
    } else {
      typename T::value_type value{};
      Read(node, value, path);
      out = std::move(value);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    out = ReadBool(node, path);
  } else if constexpr (std::is_enum_v<T>) {
    out = ReadEnum<T>(node, path);
  } else if constexpr (std::is_integral_v<T>) {
    out =
        static_cast<T>(ReadInteger(node, path, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_floating_point_v<T>) {
    const double value = ReadNumber(node, path);
    if constexpr (std::is_same_v<T, float>) {
      if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) Overflow(path, node);
    }
    out = static_cast<T>(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = ReadText(node, path);
  } else if constexpr (std::is_same_v<T, platform::DateTime>) {
    out = ReadDate(node, path);
  } else if constexpr (std::is_same_v<T, std::chrono::milliseconds>) {
    out = ReadSpan(node, path);
  } else if constexpr (IsVector<T>::value) {
    out.clear();
    if (node.is_null()) return;
    if (!node.is_array()) Refuse(path, "an array", node);
    out.reserve(node.size());
    long index = 0;
    for (const auto& element : node) {
      typename T::value_type value{};
      Read(element, value, Path{&path, {}, index++});
      out.push_back(std::move(value));
    }
  } else if constexpr (IsArray<T>::value) {
    if (!node.is_array()) Refuse(path, "an array", node);
    if (node.size() > out.size()) Refuse(path, "at most " + std::to_string(out.size()) + " entries", node);
    long index = 0;
    for (const auto& element : node) {
      Read(element, out[static_cast<std::size_t>(index)], Path{&path, {}, index});
      ++index;
    }
  } else if constexpr (IsMap<T>::value) {
    out.clear();
    if (node.is_null()) return;
    if (!node.is_object()) Refuse(path, "an object", node);
    for (const auto& [key, element] : node.items()) {
      typename T::key_type mapKey{};
      if constexpr (std::is_same_v<typename T::key_type, std::string>) {
        mapKey = key;
      } else {
        Read(nlohmann::json(key), mapKey, Path{&path, key});
      }
      typename T::mapped_type value{};
      Read(element, value, Path{&path, key});
      out.emplace(std::move(mapKey), std::move(value));
    }
  } else if constexpr (JsonRecord<T>) {
    // A null record keeps a fresh one: these fields always hold a record.
    if (node.is_null()) {
      out = T{};
      return;
    }
    ReadRecord(node, out, path);
  } else {
    static_assert(sizeof(T) == 0, "no JSON reading for this type");
  }
}

template <typename T>
nlohmann::ordered_json ToEngine(const T& value) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    return nlohmann::ordered_json::parse(value.dump());
  } else if constexpr (IsOptional<T>::value) {
    return value ? ToEngine(*value) : nlohmann::ordered_json(nullptr);
  } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return nlohmann::ordered_json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return nlohmann::ordered_json(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_same_v<T, platform::DateTime>) {
    return nlohmann::ordered_json(DateText(value));
  } else if constexpr (std::is_same_v<T, std::chrono::milliseconds>) {
    return nlohmann::ordered_json(platform::FormatTimeSpan(value));
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& element : value) array.push_back(ToEngine(element));
    return array;
  } else if constexpr (IsMap<T>::value) {
    auto object = nlohmann::ordered_json::object();
    for (const auto& [key, element] : value) {
      if constexpr (std::is_same_v<typename T::key_type, std::string>) {
        object[key] = ToEngine(element);
      } else {
        object[std::to_string(key)] = ToEngine(element);
      }
    }
    return object;
  } else if constexpr (JsonRecord<T>) {
    auto object = nlohmann::ordered_json::object();
    std::apply(
        [&](const auto&... field) {
          ((object[std::string(field.name)] = ToEngine(value.*(field.member))), ...);
        },
        T::JsonFields());
    return object;
  } else {
    static_assert(sizeof(T) == 0, "no JSON writing for this type");
  }
}

nlohmann::json ParseDocument(std::string_view text);
std::string Dump(const nlohmann::ordered_json& node);

}  // namespace record_json

class RecordJson {
 public:
  // The whole record of a reply; throws RecordReadError or RecordOverflowError.
  template <typename T>
  static T Read(std::string_view text) {
    return FromNode<T>(record_json::ParseDocument(text));
  }
  template <typename T>
  static T FromNode(const nlohmann::json& node) {
    T value{};
    record_json::Read(node, value, record_json::Path{});
    return value;
  }
  // Replaces `out` only when the whole document reads; otherwise `out` keeps its value and
  // `error` (when given) says why.
  template <typename T>
  static bool TryRead(std::string_view text, T& out, std::string* error = nullptr) {
    try {
      out = Read<T>(text);
      return true;
    } catch (const std::exception& failure) {
      if (error) *error = failure.what();
      return false;
    }
  }
  // The engine form: fields by name in declaration order, no blanks.
  template <typename T>
  static std::string ToEngineJson(const T& value) {
    return record_json::Dump(record_json::ToEngine(value));
  }
};
