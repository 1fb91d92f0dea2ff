// Invariant-culture formatting: composite formats ("{0}", "{1,-5:0.##}"), numeric format strings
// (standard "N0", "F2", "D3", and custom "00", "#,0", "0.##", "0.#k") and date patterns.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

class FormatArg {
 public:
  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) FormatArg(T v)
      : value_(static_cast<std::int64_t>(v)) {}
  template <typename T>
  requires std::is_floating_point_v<T> FormatArg(T v) : value_(static_cast<double>(v)) {}
  FormatArg(char v) : value_(std::string(1, v)) {}
  FormatArg(bool v) : value_(std::string(v ? "True" : "False")) {}
  FormatArg(std::string_view v) : value_(std::string(v)) {}
  FormatArg(const char* v) : value_(std::string(v)) {}
  FormatArg(std::string v) : value_(std::move(v)) {}

  const std::variant<std::int64_t, double, std::string>& value() const { return value_; }

 private:
  std::variant<std::int64_t, double, std::string> value_;
};

// A malformed placeholder or a missing argument is logged and its text is kept as written.
std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatComposite(format, std::vector<FormatArg>{FormatArg(args)...});
}

// A number with a standard or custom numeric format string; an empty format gives the shortest
// text that reads back as the same value. Halves round away from zero. A custom format's second
// ';' section writes negative numbers; a third (zero) section is not read, and literals between digit
// placeholders move after the number.
std::string FormatNumber(double value, std::string_view format);
std::string FormatNumber(std::int64_t value, std::string_view format);

using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Custom date patterns: yyyy yy MM M MMM MMMM dd d ddd dddd HH H hh h mm m ss s fff ff f tt,
// quoted literals and backslash escapes; any other character is written as is.
std::string FormatDate(DateTime when, std::string_view pattern);
// Reads text written with a pattern of the numeric fields above, exactly; nothing on a mismatch.
std::optional<DateTime> ParseDate(std::string_view text, std::string_view pattern);
// "/Date(1700000000000)/", optionally with a "+hhmm" or "-hhmm" offset that does not move the
// instant.
std::optional<DateTime> ParseJsonDate(std::string_view text);
// ISO 8601 "2024-03-01T08:30:00", optionally with a fraction of a second and "Z" or a "+hh:mm"
// offset (which moves the instant to UTC); without a zone the time is taken as UTC.
std::optional<DateTime> ParseIsoDate(std::string_view text);

// Durations in the standard "[-][d.]hh:mm:ss[.fffffff]" form; hours may take one digit.
std::optional<std::chrono::milliseconds> ParseTimeSpan(std::string_view text);
std::string FormatTimeSpan(std::chrono::milliseconds span);

// Week of the year whose week 1 holds January 1st and weeks start on `firstDay`.
int FirstDayWeekOfYear(std::chrono::year_month_day date, std::chrono::weekday firstDay);
struct IsoWeek {
  int year;
  int week;
};
// ISO 8601 week: weeks start on Monday, week 1 holds the year's first Thursday.
IsoWeek IsoWeekOfYear(std::chrono::year_month_day date);

}  // namespace platform
