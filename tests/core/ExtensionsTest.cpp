// The shared helpers: amount labels, Unix times, weeks, numerals, callbacks and enum names.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Extensions.h"

namespace {

using namespace std::chrono;

// Checks small helpers that need no engine, scene or fixture. Most tests walk a table of inputs
// and expected results and print the input when a case fails. The tables hold the values on both
// sides of a limit, such as the change of unit in an amount or the turn of a week, so moving a
// limit breaks a case.
TEST(StringExtFormatDenominations, IntLabels) {
  // Amounts below 10,000, and negative ones of any size, are written in full. The unit is chosen
  // before rounding, so 999999 becomes 999.999 and then "1000k", not "1M". Below 100 units two
  // decimals are kept (56780 gives 56.78k), from 100 on only one (123456 gives 123.5k), and
  // trailing zeros are dropped.
  const std::pair<int, const char*> cases[] = {
      {0, "0"},
      {9999, "9,999"},
      {-5000, "-5,000"},
      {-2000000, "-2,000,000"},
      {10000, "10k"},
      {56780, "56.78k"},
      {99999, "100k"},
      {100000, "100k"},
      {250000, "250k"},
      {123456, "123.5k"},
      {999999, "1000k"},
      {1000000, "1M"},
      {1500000, "1.5M"},
      {12345678, "12.35M"},
      {99999999, "100M"},
      {100000000, "100M"},
      {234567891, "234.6M"},
      {2147483647, "2147.5M"},
  };
  for (const auto& [num, text] : cases) EXPECT_EQ(StringExt::FormatDenominations(num), text) << num;
}

TEST(StringExtFormatDenominations, LongLabelsAddBillions) {
  // The long version goes on to B from 1,000,000,000, where the int version stays with M. Billions
  // keep two decimals even above 100: 1234567890123 gives 1234.57B.
  const std::pair<long, const char*> cases[] = {
      {9999L, "9,999"},    {-5000L, "-5,000"},     {56780L, "56.78k"},
      {1500000L, "1.5M"},  {234567891L, "234.6M"}, {999999999L, "1000M"},
      {1000000000L, "1B"}, {2500000000L, "2.5B"},  {1234567890123L, "1234.57B"},
  };
  for (const auto& [num, text] : cases) EXPECT_EQ(StringExt::FormatDenominations(num), text) << num;
}

TEST(StringExtFormatAmount, GroupsThousandsWithCommas) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},          {999, "999"},      {1000, "1,000"},        {2500, "2,500"},
      {25000, "25,000"}, {-5000, "-5,000"}, {1234567, "1,234,567"}, {2147483648LL, "2,147,483,648"},
  };
  // ReadAmount is the way back from FormatAmount, so each pair is checked in both directions.
  for (const auto& [num, text] : cases) {
    EXPECT_EQ(StringExt::FormatAmount(num), text) << num;
    EXPECT_EQ(StringExt::ReadAmount(text), num) << text;
  }
  // Reading is strict: groups of the wrong size, a comma at either end, a plus sign, spaces, unit
  // letters and empty text give no value rather than a partial one.
  for (const char* other : {"", "2500x", "25,00", "2,5000", ",500", "1,000,", "10k", "+5", "1 000"})
    EXPECT_EQ(StringExt::ReadAmount(other), std::nullopt) << other;
}

TEST(StringExtToThousand, WritesTheShortestQuotientAboveAThousand) {
  // The K starts above 1000, not at it: 1000 stays "1000" and 1001 becomes "1.001K". Negative
  // numbers stay plain, without commas.
  const std::pair<int, const char*> cases[] = {
      {0, "0"},       {999, "999"},   {1000, "1000"}, {1001, "1.001K"}, {1234, "1.234K"},
      {1500, "1.5K"}, {2500, "2.5K"}, {20000, "20K"}, {22500, "22.5K"}, {-3000, "-3000"},
  };
  for (const auto& [num, text] : cases) EXPECT_EQ(StringExt::ToThousand(num), text) << num;
}

TEST(DateTimeExt, UnixTimesRoundTrip) {
  // Times before 1970 are negative and must survive the way there and back as well.
  const long millis[] = {0L, 1L, -1L, 1700000000123L, -62135596800000L, 253402300799999L};
  for (long x : millis) {
    EXPECT_EQ(DateTimeExt::ToUnixTimeMilliseconds(DateTimeExt::UnixMilliSecondsToDateTime(x)), x) << x;
  }
  EXPECT_EQ(DateTimeExt::UnixSecondsToDateTime(86400), platform::DateTime(sys_days(1970y / 1 / 2)));
  EXPECT_EQ(DateTimeExt::ToUnixTime(DateTimeExt::UnixSecondsToDateTime(1700000000L)), 1700000000L);
}

TEST(DateTimeExt, SecondsRoundHalfToEven) {
  // A tie goes to the even second: 1500 ms is 1.5 and gives 2, 2500 ms is 2.5 and also gives 2,
  // while 2501 ms is past the tie and gives 3. The result can therefore lie after the time itself.
  const std::pair<long, long> cases[] = {{1499, 1}, {1500, 2},   {2500, 2},
                                         {2501, 3}, {-1500, -2}, {-2500, -2}};
  for (const auto& [ms, s] : cases)
    EXPECT_EQ(DateTimeExt::ToUnixTime(DateTimeExt::UnixMilliSecondsToDateTime(ms)), s) << ms;
}

TEST(DateTimeExtensions, NextWeekdayKeepsTimeOfDay) {
  // 2026-01-07 is a Wednesday.
  const platform::DateTime wednesday = sys_days(2026y / 1 / 7) + hours(15) + minutes(20);
  // A day that already has the wanted weekday is returned as it is, so the step is 0 to 6 days and
  // not a full week.
  EXPECT_EQ(DateTimeExtensions::GetNextWeekday(wednesday, Wednesday), wednesday);
  EXPECT_EQ(DateTimeExtensions::GetNextWeekday(wednesday, Tuesday), wednesday + days(6));
  EXPECT_EQ(DateTimeExtensions::GetNextWeekday(wednesday, Thursday), wednesday + days(1));
  EXPECT_EQ(DateTimeExtensions::GetNextWeekday(wednesday, Sunday), wednesday + days(4));
}

TEST(DateTimeExtensions, WeeksStartOnMondayFromJanuaryFirst) {
  struct Case {
    sys_days day;
    int weekOfYear;
    int weekOfMonth;
  };
  // 2026-01-01 is a Thursday; 2024-01-01 a Monday.
  const Case cases[] = {
      {sys_days(2026y / 1 / 1), 1, 1}, {sys_days(2026y / 1 / 4), 1, 1}, {sys_days(2026y / 1 / 5), 2, 2},
      {sys_days(2026y / 2 / 1), 5, 1}, {sys_days(2026y / 2 / 2), 6, 2}, {sys_days(2026y / 12 / 31), 53, 5},
      {sys_days(2024y / 1 / 7), 1, 1}, {sys_days(2024y / 1 / 8), 2, 2}, {sys_days(2024y / 3 / 31), 13, 5},
  };
  // Week 1 ends with the first Sunday, however short it is: in 2026 it has four days, and Monday
  // January 5 opens week 2. Months count the same way, so Sunday February 1 is week 5 of the year
  // but week 1 of its month, and the next day moves both on by one.
  for (const auto& c : cases) {
    // The late hour shows that the time of day does not push a date into the next week.
    const platform::DateTime t = c.day + hours(23);
    EXPECT_EQ(DateTimeExtensions::GetWeekOfYear(t), c.weekOfYear) << c.day.time_since_epoch().count();
    EXPECT_EQ(DateTimeExtensions::GetWeekOfMonth(t), c.weekOfMonth) << c.day.time_since_epoch().count();
  }
}

TEST(IntExtToRoman, GreedyNumerals) {
  // Pairs such as CM and IV count as values of their own: 1994 is M, CM, XC, IV. Zero gives an
  // empty text and does not throw.
  const std::pair<int, const char*> cases[] = {{0, ""},           {1, "I"},         {4, "IV"},
                                               {9, "IX"},         {14, "XIV"},      {40, "XL"},
                                               {1994, "MCMXCIV"}, {2026, "MMXXVI"}, {3999, "MMMCMXCIX"}};
  for (const auto& [n, roman] : cases) EXPECT_EQ(IntExt::ToRoman(n), roman) << n;
}

TEST(IntExtToRoman, RefusesOutOfRange) {
  for (int n : {-1, 4000, 100000}) {
    try {
      IntExt::ToRoman(n);
      // Reached only when nothing was thrown.
      ADD_FAILURE() << n;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "insert value betwheen 1 and 3999");
    }
  }
}

// Adds a field to the base, so that a typed handler can prove it received the Tip itself.
struct Tip : EventArgs {
  int id = 0;
};

TEST(CallbackHelper, CallsPresentCallbacksAndSkipsAbsentOnes) {
  std::vector<std::string> calls;
  CallbackHelper::Invoke(std::function<void()>([&] { calls.push_back("none"); }));
  CallbackHelper::Invoke(
      std::function<void(const std::string&)>([&](const std::string& s) { calls.push_back(s); }), "one");
  CallbackHelper::Invoke(std::function<void(int, std::string)>(
                             [&](int n, const std::string& s) { calls.push_back(std::to_string(n) + s); }),
                         2, "two");
  // Only the address matters: the handler must get the sender pointer unchanged.
  int sender = 0;
  CallbackHelper::Invoke(EventHandler([&](void* from, const EventArgs&) {
                           calls.push_back(from == &sender ? "event" : "wrong sender");
                         }),
                         &sender, EventArgs{});
  Tip tip;
  tip.id = 5;
  CallbackHelper::Invoke(
      TypedEventHandler<Tip>([&](void*, const Tip& t) { calls.push_back("tip" + std::to_string(t.id)); }),
      &sender, tip);
  EXPECT_EQ(calls, (std::vector<std::string>{"none", "one", "2two", "event", "tip5"}));

  // Calling an empty std::function throws std::bad_function_call, so these lines pass simply by
  // returning.
  CallbackHelper::Invoke(std::function<void()>());
  CallbackHelper::Invoke(std::function<void(int)>(), 1);
  CallbackHelper::Invoke(std::function<void(int, int)>(), 1, 2);
  CallbackHelper::Invoke(EventHandler(), nullptr, EventArgs{});
  CallbackHelper::Invoke(TypedEventHandler<Tip>(), nullptr, tip);
}

TEST(ListExtGetRandomElement, StaysInRangeAndReachesEveryElement) {
  const std::vector<int> list{10, 20, 30};
  std::set<int> seen;
  // With even draws, the chance that 300 of them miss one of three elements is far too small to
  // make the test unsteady.
  for (int i = 0; i < 300; ++i) seen.insert(ListExt::GetRandomElement(list));
  EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
  EXPECT_EQ(ListExt::GetRandomElement(std::vector<std::string>{"only"}), "only");
  // An empty list has nothing to return, so it throws instead of giving a default value.
  EXPECT_THROW(ListExt::GetRandomElement(std::vector<int>{}), std::out_of_range);
}

// The gap before 7 makes a member's value differ from its position in the list.
enum class Suit { None, Hearts, Spades = 7 };
// Stands in the namespace of Suit, so that argument-dependent lookup can find it from a template
// defined earlier. A new member needs an entry here as well.
constexpr auto EnumNames(Suit) {
  return std::array{std::pair{Suit::None, "None"}, std::pair{Suit::Hearts, "Hearts"},
                    std::pair{Suit::Spades, "Spades"}};
}

TEST(EnumExtensionsTryParse, AcceptsExactMemberNamesOnly) {
  const std::pair<const char*, Suit> good[] = {
      {"None", Suit::None}, {"Hearts", Suit::Hearts}, {"Spades", Suit::Spades}};
  for (const auto& [text, member] : good) {
    Suit out = Suit::Hearts;
    EXPECT_TRUE(EnumExtensions::TryParse(Suit{}, text, out)) << text;
    EXPECT_EQ(out, member) << text;
  }
  for (const char* text : {"hearts", "HEARTS", "7", "1", "", " Hearts", "Clubs"}) {
    // Starts as Spades so that the reset shows: a failed parse sets the result to Suit{}, which is
    // None, and does not leave the old value.
    Suit out = Suit::Spades;
    EXPECT_FALSE(EnumExtensions::TryParse(Suit{}, text, out)) << text;
    EXPECT_EQ(out, Suit{}) << text;
  }
}

}  // namespace
