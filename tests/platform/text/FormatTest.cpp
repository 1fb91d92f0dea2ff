// Invariant composite formats, numeric format strings and date patterns.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/text/Format.h"

namespace {

using platform::DateTime;
using platform::FormatArg;
using namespace std::chrono;

// Pins the text that FormatComposite, FormatNumber and FormatDate write and what ParseDate and
// ParseJsonDate accept. Tables of cases feed the parameterized fixtures, while the plain tests
// cover wide integers, extreme doubles and malformed input. A bad composite placeholder stays in
// the output and logs an error, and a date that cannot be read gives nullopt. The date tests share
// kWhen, one fixed instant with a millisecond part, as the known value to write and compare with.
struct CompositeCase {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

class FormatComposite : public testing::TestWithParam<CompositeCase> {};

TEST_P(FormatComposite, WritesInvariantText) {
  platform::ConsoleCapture capture;
  EXPECT_EQ(platform::FormatComposite(GetParam().format, GetParam().args), GetParam().expected);
  // A well-formed format must also stay silent; the malformed placeholders have a test of their
  // own.
  EXPECT_TRUE(capture.Lines().empty());
}

// Alignment is a minimum width: {0,5} puts three spaces before "ab" and {1,-4} puts three after
// "7". Zeros in a format are a minimum too, so 123 under 00 keeps all its digits. Doubled braces
// give literal ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatComposite,
    testing::Values(CompositeCase{"{0}", {5}, "5"}, CompositeCase{"{0} coins", {-12}, "-12 coins"},
                    CompositeCase{"{0:00}", {5}, "05"}, CompositeCase{"{0:00}:{1:00}", {3, 7}, "03:07"},
                    CompositeCase{"{0:00}", {123}, "123"}, CompositeCase{"{0:N0}", {1234567}, "1,234,567"},
                    CompositeCase{"{0:N0}", {1234.5}, "1,235"},
                    CompositeCase{"{0:N2}", {1234.5678}, "1,234.57"}, CompositeCase{"{0:N0}", {-999}, "-999"},
                    CompositeCase{"{1} {0}", {"a", "b"}, "b a"},
                    CompositeCase{"{0,5}|{1,-4}|", {"ab", 7}, "   ab|7   |"},
                    CompositeCase{"{{0}} {0}", {1}, "{0} 1"}, CompositeCase{"{0}", {true}, "True"},
                    CompositeCase{"{0}{1}", {'x', 2}, "x2"}, CompositeCase{"{0:0.#k}", {1.25}, "1.3k"},
                    CompositeCase{"{0}", {0.5}, "0.5"},
                    CompositeCase{"no placeholders", {}, "no placeholders"}));

struct NumberCase {
  double value;
  const char* format;
  const char* expected;
};

class FormatNumberCases : public testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumberCases, MatchesInvariantCulture) {
  EXPECT_EQ(platform::FormatNumber(GetParam().value, GetParam().format), GetParam().expected);
}

// A comma between digit places groups by thousands, but a trailing comma divides by 1000, so
// "#,0," takes 1234567 to 1234.567 and writes 1,235. A percent sign multiplies by 100. The section
// after a semicolon takes negative values and drops their minus sign, so -1234.5 becomes
// (1,234.50). Quoted text is literal, even when its closing quote is missing.
INSTANTIATE_TEST_SUITE_P(Custom, FormatNumberCases,
                         testing::Values(NumberCase{1234567, "#,0", "1,234,567"}, NumberCase{0, "#,0", "0"},
                                         NumberCase{-1234, "#,0", "-1,234"},
                                         NumberCase{999.5, "#,0", "1,000"}, NumberCase{2.5, "0.##", "2.5"},
                                         NumberCase{2, "0.##", "2"}, NumberCase{2.345, "0.##", "2.35"},
                                         NumberCase{2.344, "0.##", "2.34"}, NumberCase{0.001, "0.##", "0"},
                                         NumberCase{-1.5, "0.##", "-1.5"}, NumberCase{1.25, "0.#k", "1.3k"},
                                         NumberCase{12, "0.#k", "12k"}, NumberCase{1.96, "0.#k", "2k"},
                                         NumberCase{0.5, "0.00", "0.50"}, NumberCase{7, "000", "007"},
                                         NumberCase{1234567, "#,0,", "1,235"}, NumberCase{0.256, "0%", "26%"},
                                         NumberCase{0, "#", ""}, NumberCase{0.5, "#.##", ".5"},
                                         NumberCase{5, "'#'0", "#5"},
                                         NumberCase{-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
                                         NumberCase{1234.5, "#,##0.00;(#,##0.00)", "1,234.50"},
                                         NumberCase{-3, "0;'minus '0", "minus 3"}, NumberCase{1.5, "0.", "2"},
                                         NumberCase{5, "'abc", "abc"}, NumberCase{5, "", "5"}));

// Halves round away from zero, 2.5 to 3 and -2.5 to -3, not to the even neighbour. F and N without
// a precision write two decimals. An empty format keeps enough digits to tell 0.1 + 0.2 from 0.3,
// and negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Standard, FormatNumberCases,
                         testing::Values(NumberCase{2.5, "F0", "3"}, NumberCase{-2.5, "F0", "-3"},
                                         NumberCase{1.5, "F", "1.50"}, NumberCase{1234.5, "N", "1,234.50"},
                                         NumberCase{0.1 + 0.2, "", "0.30000000000000004"},
                                         NumberCase{1e20, "", "1E+20"}, NumberCase{-0.0, "", "0"},
                                         NumberCase{100, "G", "100"}));

TEST(FormatNumber, IntegersKeepEveryDigit) {
  // This is 2^53 + 1, which a double cannot hold: a detour through double would end in 992.
  EXPECT_EQ(platform::FormatNumber(std::int64_t{9007199254740993}, "N0"), "9,007,199,254,740,993");
  EXPECT_EQ(platform::FormatNumber(std::int64_t{7}, "D3"), "007");
  EXPECT_EQ(platform::FormatNumber(std::int64_t{-7}, "D3"), "-007");
  // The smallest int64 has no positive counterpart in its type, so negating it before writing the
  // digits would overflow.
  EXPECT_EQ(platform::FormatNumber(std::int64_t{INT64_MIN}, ""), "-9223372036854775808");
}

TEST(FormatNumber, ExtremeValuesAndPrecisionsStayWhole) {
  const std::string huge = platform::FormatNumber(1e300, "#,0");
  // 1e300 has 301 integer digits; after the leading 1 come 100 groups of three, each with a comma
  // before it.
  EXPECT_EQ(huge.size(), 301u + 100u);
  EXPECT_EQ(huge.substr(0, 6), "1,000,");
  EXPECT_EQ(platform::FormatNumber(1e-300, "0.##"), "0");
  // 0.125 is exact in binary and fills three decimals, which leaves 96 zeros to reach 99.
  EXPECT_EQ(platform::FormatNumber(0.125, "F99"), "0.125" + std::string(96, '0'));
  EXPECT_EQ(platform::FormatNumber(std::nan(""), "0.##"), "NaN");
  EXPECT_EQ(platform::FormatNumber(-HUGE_VAL, "N0"), "-Infinity");
}

TEST(FormatComposite, MalformedPlaceholdersAreKeptAndLogged) {
  struct Bad {
    const char* format;
    const char* expected;
  };
  // Only argument 0 is passed, so {5} is out of range, while the other formats are broken in their
  // syntax.
  for (const auto& bad : {Bad{"{0", "{0"}, Bad{"a {5} b", "a {5} b"}, Bad{"{x}", "{x}"},
                          Bad{"{0,z}", "{0,z}"}, Bad{"}", "}"}, Bad{"{}", "{}"}}) {
    // A fresh capture for each case keeps the error of one from satisfying the check of the next.
    platform::ConsoleCapture capture;
    EXPECT_EQ(platform::FormatComposite(bad.format, {1}), bad.expected) << bad.format;
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "Format")) << bad.format;
  }
}

// 2023-11-14 22:13:20.123 UTC, a Tuesday.
const DateTime kWhen{milliseconds{1700000000123}};

struct DateCase {
  const char* pattern;
  const char* text;
};

class FormatDates : public testing::TestWithParam<DateCase> {};

TEST_P(FormatDates, WritesAndReadsBack) {
  EXPECT_EQ(platform::FormatDate(kWhen, GetParam().pattern), GetParam().text);
  const auto read = platform::ParseDate(GetParam().text, GetParam().pattern);
  ASSERT_TRUE(read.has_value());
  // The texts are compared, not the instants, because a pattern without seconds or without a date
  // cannot give kWhen back.
  EXPECT_EQ(platform::FormatDate(*read, GetParam().pattern), GetParam().text);
}

// HH counts 24 hours and a single h counts 12, so 22 becomes 10 with PM. Quoted text and a
// character after a backslash are copied as they are, which is why "\\h" writes the letter h.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDates,
    testing::Values(DateCase{"yyyy-MM-ddTHH:mm:ss", "2023-11-14T22:13:20"},
                    DateCase{"MM/dd/yyyy HH:mm:ss", "11/14/2023 22:13:20"},
                    DateCase{"yyyy-MM-ddTHH:mm:ss.fff", "2023-11-14T22:13:20.123"},
                    DateCase{"dddd, MMMM d yyyy h:mm tt", "Tuesday, November 14 2023 10:13 PM"},
                    DateCase{"ddd d MMM yy", "Tue 14 Nov 23"}, DateCase{"'at' HH\\hmm", "at 22h13"}));

TEST(ParseDate, ReadsTheExactInstant) {
  EXPECT_EQ(platform::ParseDate("2023-11-14T22:13:20", "yyyy-MM-ddTHH:mm:ss"), DateTime{seconds{1700000000}});
  EXPECT_EQ(platform::ParseDate("02/29/2024 00:00:00", "MM/dd/yyyy HH:mm:ss"),
            DateTime{sys_days{2024y / February / 29}});
  // An instant before 1970 is a negative count from the epoch and must still be read exactly.
  EXPECT_EQ(platform::ParseDate("01/01/1960 12:00:00", "MM/dd/yyyy HH:mm:ss"),
            DateTime{sys_days{1960y / January / 1}} + hours{12});
}

TEST(ParseDate, RefusesTextThatDoesNotFitThePattern) {
  // Values out of range, such as month 13, 29 February in a common year or hour 24, are refused,
  // and so are missing seconds, leftover text such as Z, and one digit where MM wants two.
  for (const char* text :
       {"2023-13-01T00:00:00", "2023-02-29T00:00:00", "2023-11-14T24:00:00", "2023-11-14T22:13",
        "2023-11-14T22:13:20Z", "2023-1-14T22:13:20", "", "abcd-11-14T22:13:20"}) {
    EXPECT_EQ(platform::ParseDate(text, "yyyy-MM-ddTHH:mm:ss"), std::nullopt) << text;
  }
}

TEST(ParseJsonDate, ReadsMillisecondsSinceTheEpoch) {
  EXPECT_EQ(platform::ParseJsonDate("/Date(1700000000123)/"), kWhen);
  // The offset is accepted but does not move the instant, since the milliseconds already count
  // from the UTC epoch.
  EXPECT_EQ(platform::ParseJsonDate("/Date(1700000000123+0300)/"), kWhen);
  EXPECT_EQ(platform::ParseJsonDate("/Date(-86400000)/"), DateTime{sys_days{1969y / December / 31}});
  // An offset of two digits and a leading plus sign are refused along with missing digits and
  // missing delimiters.
  for (const char* bad :
       {"/Date()/", "/Date(12a)/", "Date(1)", "/Date(1+03)/", "/Date(1", "", "/Date(+5)/"}) {
    EXPECT_EQ(platform::ParseJsonDate(bad), std::nullopt) << bad;
  }
}

}  // namespace
