// Small stateless helpers shared by many screens: amount labels, Unix times, weekday arithmetic,
// null-safe callbacks, random picks, enum names and the table colours.
#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/crypto/Random.h"
#include "platform/engine/Math.h"
#include "platform/text/Format.h"

class StringExt {
 public:
  // The number formats of every amount and count a player reads, in one place.
  // Compact amount labels: "9,999", "56.78k", "1.5M", "2.5B" (long only).
  static std::string FormatDenominations(int num);
  static std::string FormatDenominations(long num);
  // The whole number with "," between thousands: "25,000", "-5,000". Amounts and counts shown in
  // full, also those for which no shorter form is asked.
  static std::string FormatAmount(std::int64_t num);
  // The number of a text FormatAmount wrote; nothing for any other text.
  static std::optional<std::int64_t> ReadAmount(std::string_view text);
  // The VIP rooms' fee: thousands in the shortest form with "K" above 1000 ("1.5K", "20K"), the
  // number itself up to 1000.
  static std::string ToThousand(int sum);
  // ASCII letters lowered or raised; every other byte as it is.
  static std::string ToLowerAscii(std::string text);
  static std::string ToUpperAscii(std::string text);
};

using DayOfWeek = std::chrono::weekday;

// 0001-01-01 00:00 UTC, the earliest date-time: what the server's records hold for "no date yet".
inline constexpr platform::DateTime MinimumDateTime{
    std::chrono::sys_days{std::chrono::year{1} / std::chrono::January / 1}};

// Date-times are UTC instants with whole milliseconds.
class DateTimeExt {
 public:
  // The wall clock's UTC time to the millisecond, the precision of the records' dates.
  static platform::DateTime UtcNow();
  static platform::DateTime UnixSecondsToDateTime(long unixTime);
  static platform::DateTime UnixMilliSecondsToDateTime(long unixTime);
  static long ToUnixTimeMilliseconds(platform::DateTime date);
  // Whole seconds, a half going to the even neighbour.
  static long ToUnixTime(platform::DateTime date);
};

class DateTimeExtensions {
 public:
  // The first instant on or after `start` that falls on `day`, at the same time of day.
  static platform::DateTime GetNextWeekday(platform::DateTime start, DayOfWeek day);
  // Week 1 holds January 1st; weeks start on Monday.
  static int GetWeekOfYear(platform::DateTime time);
  static int GetWeekOfMonth(platform::DateTime time);
};

class IntExt {
 public:
  // Empty for 0; std::out_of_range for negative values and 4000 or more.
  static std::string ToRoman(int number);
};

// Any payload of a standard event handler.
struct EventArgs {
  virtual ~EventArgs() = default;
};
using EventHandler = std::function<void(void* sender, const EventArgs& e)>;
template <typename TEventArgs>
using TypedEventHandler = std::function<void(void* sender, const TEventArgs& e)>;

// Calls a callback when one is set; an empty callback is not an error.
class CallbackHelper {
 public:
  static void Invoke(const std::function<void()>& callback) {
    if (callback) callback();
  }
  template <typename T>
  static void Invoke(const std::function<void(T)>& callback, std::type_identity_t<T> arg) {
    if (callback) callback(std::forward<T>(arg));
  }
  template <typename T1, typename T2>
  static void Invoke(const std::function<void(T1, T2)>& callback, std::type_identity_t<T1> arg1,
                     std::type_identity_t<T2> arg2) {
    if (callback) callback(std::forward<T1>(arg1), std::forward<T2>(arg2));
  }
  static void Invoke(const EventHandler& handler, void* sender, const EventArgs& e) {
    if (handler) handler(sender, e);
  }
  template <typename TEventArgs>
  static void Invoke(const TypedEventHandler<TEventArgs>& handler, void* sender, const TEventArgs& e) {
    if (handler) handler(sender, e);
  }
};

class ListExt {
 public:
  // Uniform over the list; std::out_of_range for an empty list.
  template <typename T>
  static T GetRandomElement(const std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("GetRandomElement of an empty list");
    const auto last = static_cast<std::int64_t>(list.size()) - 1;
    return list[static_cast<std::size_t>(platform::RandomInt(0, last))];
  }
};

// An enum opts in to TryParse with a function found by argument-dependent look-up:
//   constexpr auto EnumNames(Suit) { return std::array{std::pair{Suit::Hearts, "Hearts"}, ...}; }
// returning pairs of member and exact name.
template <typename T>
concept NamedEnum = std::is_enum_v<T> && requires(T value) {
  {*std::begin(EnumNames(value))};
};

class EnumExtensions {
 public:
  // Exact, case-sensitive member names only; numbers are refused. On failure returnValue is
  // the zero value.
  template <NamedEnum T>
  static bool TryParse(T /*theEnum*/, std::string_view valueToParse, T& returnValue) {
    for (const auto& [member, name] : EnumNames(T{})) {
      if (std::string_view(name) == valueToParse) {
        returnValue = member;
        return true;
      }
    }
    returnValue = T{};
    return false;
  }
  // The member whose name matches ignoring the case of ASCII letters; absent when none does.
  template <NamedEnum T>
  static std::optional<T> FromNameIgnoringCase(std::string_view text) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& [member, name] : EnumNames(T{})) {
      const std::string_view candidate(name);
      if (candidate.size() == text.size() &&
          std::equal(candidate.begin(), candidate.end(), text.begin(),
                     [&](char a, char b) { return lower(a) == lower(b); })) {
        return member;
      }
    }
    return std::nullopt;
  }
  // The first listed name of the value; a value without a name gives its number in decimal.
  template <NamedEnum T>
  static std::string GetName(T value) {
    for (const auto& [member, name] : EnumNames(T{})) {
      if (member == value) return std::string(name);
    }
    return std::to_string(static_cast<std::underlying_type_t<T>>(value));
  }
};

class GameColours {
 public:
  static inline constexpr platform::Color Team1{0.18f, 0.541f, 0.729f, 1.0f};
  static inline constexpr platform::Color Team2{0.784f, 0.2196f, 0.1529f, 1.0f};
  static inline constexpr platform::Color RedSuit{0.784f, 0.2196f, 0.1529f, 1.0f};
  static inline constexpr platform::Color BlackSuit{0.05f, 0.05f, 0.05f, 1.0f};
};
