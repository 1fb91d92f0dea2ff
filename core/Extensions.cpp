/*
 * Formats amounts and Roman numerals, converts between Unix times and millisecond date-times, and
 * works out weekdays and week numbers, keeping no state between calls. Both widths of amount label
 * share one ladder of ranges. ReadAmount checks its result by formatting it again, and the week of
 * the month is the difference of two weeks of the year.
 */
#include "core/Extensions.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "core/IntegerText.h"
#include "platform/engine/Clock.h"

namespace {

// Long is the wider of the two overloads; both share its ranges up to 10^8.
std::string FormatDenomination(std::int64_t num, bool withBillions) {
  const auto value = static_cast<double>(num);
  // The limits are tested in rising order, so a negative number of any size stops here and is
  // shown in full.
  if (num < 10000) return platform::FormatNumber(num, "#,0");
  // Two decimals below 100,000 and one from there on: 56,780 gives "56.78k" and 567,800 gives
  // "567.8k".
  if (num < 100000) return platform::FormatNumber(value / 1000, "0.##k");
  if (num < 1000000) return platform::FormatNumber(value / 1000, "0.#k");
  if (num < 100000000) return platform::FormatNumber(value / 1000000, "0.##M");
  // The int overload stays in millions: 2,000,000,000 is "2000M" there and "2B" for long.
  if (!withBillions || num <= 999999999) return platform::FormatNumber(value / 1000000, "0.#M");
  return platform::FormatNumber(value / 1000000000, "0.##B");
}

// The denominator must be positive. Division truncates toward zero, so a negative remainder is
// first turned into a floor: -1500 over 1000 starts as q -1, r -500, becomes q -2, r 500, and the
// tie stays on the even -2.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t q = numerator / denominator;
  std::int64_t r = numerator % denominator;
  if (r < 0) {
    r += denominator;
    --q;
  }
  if (2 * r > denominator || (2 * r == denominator && q % 2 != 0)) ++q;
  return q;
}

}  // namespace

std::string StringExt::FormatDenominations(int num) {
  return FormatDenomination(num, false);
}

std::string StringExt::FormatDenominations(long num) {
  return FormatDenomination(num, true);
}

std::string StringExt::FormatAmount(std::int64_t num) {
  return platform::FormatNumber(num, "#,0");
}

std::optional<std::int64_t> StringExt::ReadAmount(std::string_view text) {
  std::string digits(text);
  std::erase(digits, ',');
  const std::optional<std::int64_t> value = IntegerText::Parse<std::int64_t>(digits);
  // Formatting again refuses misplaced commas: "1,0000" parses as 10000, which would be written
  // "10,000".
  if (!value || FormatAmount(*value) != text) return std::nullopt;
  return value;
}

std::string StringExt::ToThousand(int sum) {
  const double thousands = static_cast<double>(sum) / 1000.0;
  // Zero and negative sums leave here too, in full.
  if (thousands <= 1) return std::to_string(sum);
  char buffer[32];
  const auto written = std::to_chars(std::begin(buffer), std::end(buffer), thousands);
  return std::string(buffer, written.ptr) + "K";
}

platform::DateTime DateTimeExt::UnixSecondsToDateTime(long unixTime) {
  return platform::DateTime(std::chrono::seconds(unixTime));
}

platform::DateTime DateTimeExt::UnixMilliSecondsToDateTime(long unixTime) {
  return platform::DateTime(std::chrono::milliseconds(unixTime));
}

platform::DateTime DateTimeExt::UtcNow() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow());
}

long DateTimeExt::ToUnixTimeMilliseconds(platform::DateTime date) {
  // The date-time holds whole milliseconds, so there is nothing left to round.
  return static_cast<long>(date.time_since_epoch().count());
}

long DateTimeExt::ToUnixTime(platform::DateTime date) {
  // Ties show the rule: 1500 ms gives 2 and 2500 ms gives 2 as well.
  return static_cast<long>(RoundHalfEven(date.time_since_epoch().count(), 1000));
}

platform::DateTime DateTimeExtensions::GetNextWeekday(platform::DateTime start, DayOfWeek day) {
  // A floor, not a cast, so that instants before 1970 also fall on their own day. From a
  // Wednesday, Monday is then 5 days on and Wednesday 0.
  const auto midnight = std::chrono::floor<std::chrono::days>(start);
  const DayOfWeek current{midnight};
  // weekday subtraction is already taken modulo 7.
  return start + std::chrono::days((day - current).count());
}

int DateTimeExtensions::GetWeekOfYear(platform::DateTime time) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time)};
  return platform::FirstDayWeekOfYear(date, std::chrono::Monday);
}

int DateTimeExtensions::GetWeekOfMonth(platform::DateTime time) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(time)};
  const std::chrono::year_month_day first{date.year(), date.month(), std::chrono::day{1}};
  // In a month that starts on a Saturday, the 1st and 2nd are week 1 and Monday the 3rd begins
  // week 2.
  return GetWeekOfYear(time) - platform::FirstDayWeekOfYear(first, std::chrono::Monday) + 1;
}

std::string IntExt::ToRoman(int number) {
  if (number < 0 || number >= 4000) throw std::out_of_range("insert value betwheen 1 and 3999");
  static constexpr std::pair<int, const char*> kNumerals[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string out;
  // The values must stay in falling order, with the subtractive pairs among them: 1994 takes M,
  // CM, XC and IV, giving "MCMXCIV".
  for (const auto& [value, letters] : kNumerals) {
    while (number >= value) {
      out += letters;
      number -= value;
    }
  }
  return out;
}

std::string StringExt::ToLowerAscii(std::string text) {
  // Bytes of multi-byte UTF-8 characters lie outside A to Z, so other scripts pass through whole.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string StringExt::ToUpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}
