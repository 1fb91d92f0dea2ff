// Records name their JSON fields once, in declaration order:
//   struct ItemsBO { int ProductId = 0; std::string Attribute; JSON_FIELDS(ItemsBO, ProductId, Attribute) };
// The list serves both the case-blind reader and the engine writer of RecordJson.h, so the two
// forms cannot drift apart. This header stays light: it only builds a tuple of member pointers.
#pragma once

#include <string_view>
#include <tuple>

template <typename Record, typename Field>
struct JsonField {
  std::string_view name;
  Field Record::*member;
};

template <typename Record, typename Field>
constexpr JsonField<Record, Field> MakeJsonField(std::string_view name, Field Record::*member) {
  return {name, member};
}

// A bounded preprocessor loop: each rescan level multiplies the number of arguments handled, and
// four levels of four cover 256 fields.
#define KOLVISA_JSON_PARENS ()
#define KOLVISA_JSON_EXPAND(...) \
  KOLVISA_JSON_EXPAND3(KOLVISA_JSON_EXPAND3(KOLVISA_JSON_EXPAND3(KOLVISA_JSON_EXPAND3(__VA_ARGS__))))
#define KOLVISA_JSON_EXPAND3(...) \
  KOLVISA_JSON_EXPAND2(KOLVISA_JSON_EXPAND2(KOLVISA_JSON_EXPAND2(KOLVISA_JSON_EXPAND2(__VA_ARGS__))))
#define KOLVISA_JSON_EXPAND2(...) \
  KOLVISA_JSON_EXPAND1(KOLVISA_JSON_EXPAND1(KOLVISA_JSON_EXPAND1(KOLVISA_JSON_EXPAND1(__VA_ARGS__))))
#define KOLVISA_JSON_EXPAND1(...) __VA_ARGS__
#define KOLVISA_JSON_MORE(type, ...) \
  __VA_OPT__(KOLVISA_JSON_EXPAND(KOLVISA_JSON_MORE_STEP(type, __VA_ARGS__)))
#define KOLVISA_JSON_MORE_STEP(type, field, ...) \
  , MakeJsonField(#field, &type::field)          \
        __VA_OPT__(KOLVISA_JSON_MORE_AGAIN KOLVISA_JSON_PARENS(type, __VA_ARGS__))
#define KOLVISA_JSON_MORE_AGAIN() KOLVISA_JSON_MORE_STEP

// A template, so the tuple is only built where a record is read or written: as a plain member its
// body (and the tuple's overloads for every field) would be compiled in every file that includes
// the record.
#define JSON_FIELDS(type, first, ...)                                            \
  template <typename KolvisaJsonSelf = type>                                     \
  static constexpr auto JsonFields() {                                           \
    return std::make_tuple(MakeJsonField(#first, &KolvisaJsonSelf::first)        \
                               KOLVISA_JSON_MORE(KolvisaJsonSelf, __VA_ARGS__)); \
  }

// A record whose fields are declared with JSON_FIELDS.
template <typename T>
concept JsonRecord = requires {
  T::JsonFields();
};
