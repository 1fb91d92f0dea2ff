// Integers from outside text are read strictly: the whole text, an optional '-', ASCII digits,
// within the type; anything else is refused rather than read in part.
#include "core/IntegerText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Runs hand-written tables of texts through Parse, IsWellFormed and StartsOutOfRange. The first
// table asks for two widths and for the form, which keeps form and range apart: proper digits too
// large for both types are still well formed. The later tests take narrower and unsigned types,
// texts judged by their leading number, and views that end before their buffer does.
TEST(IntegerTextTest, ReadsOnlyWholeDecimalIntegersWithinTheType) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> int32;
    std::optional<std::int64_t> int64;
    bool wellFormed;
  };
  const std::optional<std::int32_t> no32;
  const std::optional<std::int64_t> no64;
  for (const Case& c : {
           Case{"0", 0, 0, true},
           Case{"-0", 0, 0, true},
           Case{"42", 42, 42, true},
           Case{"-17", -17, -17, true},
           Case{"007", 7, 7, true},
           Case{"-007", -7, -7, true},
           Case{"2147483647", 2147483647, 2147483647, true},
           Case{"-2147483648", INT32_MIN, -2147483648LL, true},
           Case{"2147483648", no32, 2147483648LL, true},
           Case{"-2147483649", no32, -2147483649LL, true},
           Case{"9223372036854775807", no32, INT64_MAX, true},
           Case{"-9223372036854775808", no32, INT64_MIN, true},
           Case{"9223372036854775808", no32, no64, true},
           Case{"99999999999999999999999", no32, no64, true},
           Case{"", no32, no64, false},
           Case{"-", no32, no64, false},
           Case{"+", no32, no64, false},
           Case{"+1", no32, no64, false},
           Case{"--1", no32, no64, false},
           Case{"-+1", no32, no64, false},
           Case{" 1", no32, no64, false},
           Case{"1 ", no32, no64, false},
           Case{"1 2", no32, no64, false},
           Case{"\t1", no32, no64, false},
           Case{"12abc", no32, no64, false},
           Case{"1.0", no32, no64, false},
           Case{"1e3", no32, no64, false},
           Case{"0x1A", no32, no64, false},
           Case{"1,000", no32, no64, false},
           Case{std::string("1\0", 2), no32, no64, false},
           Case{"\xd9\xa3", no32, no64, false},      // ARABIC-INDIC DIGIT THREE
           Case{"1\xd9\xa3", no32, no64, false},     // a digit then one
           Case{"\xef\xbc\x93", no32, no64, false},  // FULLWIDTH DIGIT THREE
           Case{"\xdb\xb5", no32, no64, false},      // EXTENDED ARABIC-INDIC DIGIT FIVE
       }) {
    // The added quotes make an empty text and leading or trailing blanks visible in a failure
    // message.
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(IntegerText::Parse<std::int32_t>(c.text), c.int32);
    EXPECT_EQ(IntegerText::Parse<std::int64_t>(c.text), c.int64);
    // Form does not depend on range: "9223372036854775808" is one above INT64_MAX, so both parses
    // give nothing, yet it is well formed.
    EXPECT_EQ(IntegerText::IsWellFormed(c.text), c.wellFormed);
  }
}

TEST(IntegerTextTest, NarrowAndUnsignedTypesKeepTheirOwnRange) {
  EXPECT_EQ(IntegerText::Parse<std::int16_t>("32767"), std::int16_t{32767});
  EXPECT_EQ(IntegerText::Parse<std::int16_t>("32768"), std::nullopt);
  EXPECT_EQ(IntegerText::Parse<std::uint16_t>("65535"), std::uint16_t{65535});
  EXPECT_EQ(IntegerText::Parse<std::uint16_t>("65536"), std::nullopt);
  // A sign in front of an unsigned type is refused, not wrapped round to 4294967295.
  EXPECT_EQ(IntegerText::Parse<std::uint32_t>("-1"), std::nullopt);
  EXPECT_EQ(IntegerText::Parse<std::uint64_t>("18446744073709551615"), UINT64_MAX);
}

TEST(IntegerTextTest, ATextStartingWithANumberBeyondTheTypeIsOutOfRangeWhateverFollows) {
  struct Case {
    const char* text;
    bool int32;
    bool int64;
  };
  // Only the leading number counts here. "-2147483649x" is one below the int32 minimum, so it is
  // out of range there but not for int64, and the x changes nothing. "+99999999999" gives false
  // because a plus sign does not begin a number.
  for (const Case& c : {Case{"2147483648", true, false}, Case{"-2147483649x", true, false},
                        Case{"99999999999999999999 ", true, true}, Case{"2147483647", false, false},
                        Case{"12abc", false, false}, Case{"abc", false, false}, Case{"", false, false},
                        Case{"-", false, false}, Case{"+99999999999", false, false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IntegerText::StartsOutOfRange<std::int32_t>(c.text), c.int32);
    EXPECT_EQ(IntegerText::StartsOutOfRange<std::int64_t>(c.text), c.int64);
  }
}

TEST(IntegerTextTest, ReadsOnlyTheViewItIsGivenNotTheTextAfterIt) {
  const std::string text = "12345";
  // The view "12" has no terminator and is followed by '3' in the buffer, so a reader that ran on
  // to the end of the string would return 12345.
  EXPECT_EQ(IntegerText::Parse<int>(std::string_view(text).substr(0, 2)), 12);
  // This view is empty although its pointer stands on the '2'.
  EXPECT_EQ(IntegerText::Parse<int>(std::string_view(text).substr(1, 0)), std::nullopt);
}

}  // namespace
