// The non-throwing look-ups in parsed replies: every value is read through its text, and a missing
// key, a missing or empty value and a text that does not read all give false.
#include "net/rest/ParseHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/records/MemberRecords.h"

namespace {

using nlohmann::json;

// One object holding each value under test by name.
const json& Data() {
  // Parsed on the first call and kept for the whole run, so a stored value has the same address at
  // every call. The object test compares pointers and relies on that.
  static const json data = json::parse(R"({
    "text": "Nadia", "empty": "", "null": null, "int": 12, "intText": " -7 ", "plus": "+3",
    "float": 1.5, "floatText": " 2.25 ", "comma": "1,5", "word": "abc", "big": 3000000000,
    "huge": "99999999999999999999", "maxLong": "9223372036854775807", "flag": true,
    "upper": "TRUE", "lower": " false ", "one": "1", "zero": 0, "yes": "yes", "object": {"a": 1},
    "list": [1, 2], "nested": {}, "hex": "0x10", "blank": "   ",
    "enumNumber": "4", "enumName": "fb_member", "enumUnnamed": 42, "enumUnknown": "nobody",
    "twoSigns": "+-3", "floatTwoSigns": "+-2.5", "enumBeyond": "4294967298"
  })");
  return data;
}

// A failed look-up still writes its output: "before" has to turn into "" for the empty, null and
// missing rows. "blank" counts as found because three spaces are text, although the number readers
// below refuse the same value.
TEST(ParseHelperText, GivesTheValueTextOnlyWhenThereIsOne) {
  struct Case {
    const char* key;
    bool found;
    const char* text;
  };
  // The text of a flag is "True" with a capital, not JSON's "true", and objects and lists come
  // back as compact JSON without spaces.
  for (const Case& c : {Case{"text", true, "Nadia"}, Case{"int", true, "12"}, Case{"float", true, "1.5"},
                        Case{"flag", true, "True"}, Case{"object", true, R"({"a":1})"},
                        Case{"list", true, "[1,2]"}, Case{"blank", true, "   "}, Case{"empty", false, ""},
                        Case{"null", false, ""}, Case{"missing", false, ""}}) {
    std::string value = "before";
    EXPECT_EQ(ParseHelper::TryGetStringValue(&Data(), c.key, value), c.found) << c.key;
    EXPECT_EQ(value, c.text) << c.key;
  }
  std::string value = "before";
  EXPECT_FALSE(ParseHelper::TryGetStringValue(nullptr, "text", value));
  EXPECT_EQ(value, "");
  // The array holds the string "text" as an element, but the look-up goes by key, so a root that
  // is not an object gives false just as a null root does.
  const json list = json::array({"text"});
  EXPECT_FALSE(ParseHelper::TryGetStringValue(&list, "text", value));
}

TEST(ParseHelperText, StandsInForAContainerTooDeepToWriteOut) {
  constexpr int kDepth = 100000;
  const json data =
      json::parse("{\"deep\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + ",\"shallow\":[[1]]}");
  std::string value;
  EXPECT_TRUE(ParseHelper::TryGetStringValue(&data, "deep", value));
  EXPECT_EQ(value, "[...]");
  EXPECT_TRUE(ParseHelper::TryGetStringValue(&data, "shallow", value));
  EXPECT_EQ(value, "[[1]]");
  // The integer reader goes through the same text; "[...]" is no number, so the call fails and the
  // 5 is overwritten with 0.
  int number = 5;
  EXPECT_FALSE(ParseHelper::TryGetIntValue(&data, "deep", number));
  EXPECT_EQ(number, 0);
}

// Both widths read the same text and differ only in range: 3000000000 is above the 32-bit limit of
// 2147483647 but fits in 64 bits, while the twenty nines fit in neither. Out-of-range values fail
// instead of wrapping, and 1.5 fails instead of being cut to 1.
TEST(ParseHelperNumbers, ReadInvariantIntegersAndRefuseAnythingElse) {
  struct Case {
    const char* key;
    bool isInt;
    int intValue;
    bool isLong;
    std::int64_t longValue;
  };
  // Spaces around the digits and a single leading plus are accepted. "+-3" guards the plus
  // handling: a reader that merely dropped the plus and went on would return -3.
  for (const Case& c :
       {Case{"int", true, 12, true, 12}, Case{"intText", true, -7, true, -7}, Case{"plus", true, 3, true, 3},
        Case{"big", false, 0, true, 3000000000LL}, Case{"maxLong", false, 0, true, INT64_MAX},
        Case{"huge", false, 0, false, 0}, Case{"float", false, 0, false, 0}, Case{"word", false, 0, false, 0},
        Case{"hex", false, 0, false, 0}, Case{"flag", false, 0, false, 0}, Case{"empty", false, 0, false, 0},
        Case{"blank", false, 0, false, 0}, Case{"twoSigns", false, 0, false, 0},
        Case{"missing", false, 0, false, 0}}) {
    // 99 is the expected result of no row, so a call that left its output untouched would show up;
    // failure has to write 0.
    int intValue = 99;
    std::int64_t longValue = 99;
    EXPECT_EQ(ParseHelper::TryGetIntValue(&Data(), c.key, intValue), c.isInt) << c.key;
    EXPECT_EQ(intValue, c.intValue) << c.key;
    EXPECT_EQ(ParseHelper::TryGetLongValue(&Data(), c.key, longValue), c.isLong) << c.key;
    EXPECT_EQ(longValue, c.longValue) << c.key;
  }
}

// The comma row must fail whole: neither 15, with the comma taken as a group separator, nor 1,
// with reading stopped at the comma, is accepted. An integer such as 12 reads as 12.0.
TEST(ParseHelperNumbers, ReadFloatsWithAPointOnly) {
  struct Case {
    const char* key;
    bool found;
    float value;
  };
  for (const Case& c : {Case{"float", true, 1.5f}, Case{"floatText", true, 2.25f}, Case{"int", true, 12.0f},
                        Case{"comma", false, 0}, Case{"word", false, 0}, Case{"floatTwoSigns", false, 0},
                        Case{"twoSigns", false, 0}, Case{"missing", false, 0}}) {
    float value = 99;
    EXPECT_EQ(ParseHelper::TryGetFloatValue(&Data(), c.key, value), c.found) << c.key;
    EXPECT_FLOAT_EQ(value, c.value) << c.key;
  }
}

// A non-zero integer is true, so 12 gives true and 0 gives false. 1.5 is neither an integer nor
// one of the two words and is refused.
TEST(ParseHelperFlags, TakeTrueOrFalseInAnyCaseOrAnIntegerAndNothingElse) {
  struct Case {
    const char* key;
    bool found;
    bool value;
  };
  for (const Case& c : {Case{"flag", true, true}, Case{"upper", true, true}, Case{"lower", true, false},
                        Case{"one", true, true}, Case{"zero", true, false}, Case{"int", true, true},
                        Case{"yes", false, false}, Case{"float", false, false}, Case{"empty", false, false},
                        Case{"missing", false, false}}) {
    // Starts as the opposite of the expected value, so every row proves a write: "missing" starts
    // as true and must come back false.
    bool value = !c.value;
    EXPECT_EQ(ParseHelper::TryGetBoolValue(&Data(), c.key, value), c.found) << c.key;
    EXPECT_EQ(value, c.value) << c.key;
  }
}

// The pointer and the answer are separate results: null and "" are stored values, so the pointer
// is set while the answer is false. Callers that test only the pointer would take them for found.
TEST(ParseHelperObjects, PointAtAnyStoredValueButAnswerTrueOnlyForOneWithText) {
  struct Case {
    const char* key;
    bool found;
    bool pointed;
  };
  for (const Case& c : {Case{"object", true, true}, Case{"list", true, true}, Case{"int", true, true},
                        Case{"nested", true, true}, Case{"null", false, true}, Case{"empty", false, true},
                        Case{"missing", false, false}}) {
    // Starts on a valid address, so the missing key has to clear the pointer itself.
    const json* value = &Data();
    EXPECT_EQ(ParseHelper::TryGetObjectValue(&Data(), c.key, value), c.found) << c.key;
    EXPECT_EQ(value != nullptr, c.pointed) << c.key;
    // The const operator[] must not be used with an absent key, so the comparison runs only when a
    // value was found. It also shows that the result points into the document and is no copy,
    // hence valid only while the document lives.
    if (value) {
      EXPECT_EQ(value, &Data()[c.key]) << c.key;
    }
  }
}

TEST(ParseHelperEnums, TakeANumberNamedOrNotOrANameInAnyCase) {
  using A = MemberBO::AccountType;
  struct Case {
    const char* key;
    bool found;
    A value;
  };
  // 42 has no name in the enum and is still accepted as a number. 4294967298 is 2^32 + 2, which
  // would become 2 if cut to 32 bits, so it has to be refused before the conversion.
  for (const Case& c : {Case{"enumNumber", true, A::GUEST}, Case{"enumName", true, A::FB_MEMBER},
                        Case{"enumUnnamed", true, static_cast<A>(42)}, Case{"enumUnknown", false, A::NONE},
                        Case{"enumBeyond", false, A::NONE}, Case{"twoSigns", false, A::NONE},
                        Case{"empty", false, A::NONE}, Case{"missing", false, A::NONE}}) {
    A value = A::NONE;
    EXPECT_EQ(ParseHelper::TryGetEnumValue(&Data(), c.key, value), c.found) << c.key;
    EXPECT_EQ(value, c.value) << c.key;
  }
}

TEST(ParseHelperNodes, GiveTheRootObjectAndRefuseAnErrorAnswer) {
  struct Case {
    const char* text;
    bool accepted;
    bool nodes;
  };
  // The error answer is refused but its nodes are still handed over, so a caller can read the
  // message from them. Lists, bare values, cut-off text and plain words leave no nodes at all.
  for (const Case& c : {Case{R"({"Id":1})", true, true}, Case{R"({"Error":{"Message":"x"}})", false, true},
                        Case{"[1,2]", false, false}, Case{"", false, false}, Case{"{\"Id\":", false, false},
                        Case{"Failed", false, false}, Case{"42", false, false}, Case{"null", false, false}}) {
    // Starts filled, so the rows without nodes prove that the call empties it.
    std::optional<json> nodes = json::object();
    EXPECT_EQ(ParseHelper::TryGetNodeDictionary(c.text, nodes), c.accepted) << c.text;
    EXPECT_EQ(nodes.has_value(), c.nodes) << c.text;
  }
}

}  // namespace
