/*
 * Writes numbers, dates and time spans as text from patterns in the .NET style, and reads dates
 * and spans back. Numbers take one path: the value becomes decimal Digits, FormatDigits chooses
 * between a standard and a custom pattern, and Compose rounds, pads and groups. FormatComposite
 * sends its numeric arguments down that same path. FormatDate and ParseDate share one tokenizer,
 * so a pattern splits into the same pieces in both directions. A bad placeholder is reported to
 * the console and kept in the output, while the parsers return no value unless the whole text
 * fits.
 */
#include "platform/text/Format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Console.h"

namespace platform {

namespace {

using namespace std::chrono;

// Unsigned decimal digits split at the point, before any grouping or padding.
struct Digits {
  bool negative = false;
  // Empty stands for zero before the point: FromDouble and FromInteger strip leading zeros, and
  // Compose pads back as many as the pattern wants.
  std::string integer;
  std::string fraction;
};

void StripLeadingZeros(std::string& s) {
  auto first = s.find_first_not_of('0');
  s = first == std::string::npos ? std::string() : s.substr(first);
}

bool IsZero(const Digits& d) {
  return d.integer.find_first_not_of('0') == std::string::npos &&
         d.fraction.find_first_not_of('0') == std::string::npos;
}

// Rounds half away from zero to `places` fraction digits, carrying into the integer part.
void RoundTo(Digits& d, std::size_t places) {
  // A fraction that is already short enough stays as it is; Compose adds any missing zeros.
  if (d.fraction.size() <= places) return;
  // Looks at the decimal digits, not the binary value: 1.005 arrives from FromDouble as exactly
  // 1.005 and becomes 1.01 at two places.
  const bool up = d.fraction[places] >= '5';
  d.fraction.resize(places);
  if (!up) return;
  // Joined into one string so that a carry can cross the point: 9.996 at two places is 999 here,
  // turns to 000, gains a leading 1 and splits into 10 and 00.
  std::string all = d.integer + d.fraction;
  int i = static_cast<int>(all.size()) - 1;
  for (; i >= 0; --i) {
    if (all[i] == '9') {
      all[i] = '0';
    } else {
      ++all[i];
      break;
    }
  }
  // Also reached when there is no digit left to raise: 0.7 at zero places has an empty string here
  // and becomes 1.
  if (i < 0) all.insert(all.begin(), '1');
  d.integer = all.substr(0, all.size() - places);
  d.fraction = all.substr(all.size() - places);
}

// Fifteen significant digits, as the invariant culture formats a double.
Digits FromDouble(double v) {
  Digits d;
  d.negative = std::signbit(v);
  std::array<char, 64> buf{};
  std::snprintf(buf.data(), buf.size(), "%.14e", std::fabs(v));
  std::string text(buf.data());
  const auto e = text.find('e');
  // The text is one digit, the point, fourteen digits and the exponent, so cutting by position
  // leaves fifteen bare digits.
  std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);
  const int exponent = std::atoi(text.c_str() + e + 1);
  // How many digits stand before the point. 1234.5 has exponent 3, so four digits go to the
  // integer; 0.05 has exponent -2, so point is -1 and one zero goes ahead of the digits in the
  // fraction.
  const int point = exponent + 1;
  const int n = static_cast<int>(mantissa.size());
  if (point <= 0) {
    d.integer = "";
    d.fraction = std::string(static_cast<std::size_t>(-point), '0') + mantissa;
  } else if (point >= n) {
    d.integer = mantissa + std::string(static_cast<std::size_t>(point - n), '0');
  } else {
    d.integer = mantissa.substr(0, static_cast<std::size_t>(point));
    d.fraction = mantissa.substr(static_cast<std::size_t>(point));
  }
  StripLeadingZeros(d.integer);
  return d;
}

Digits FromInteger(std::int64_t v) {
  Digits d;
  d.negative = v < 0;
  // Negated as unsigned, because the smallest 64-bit integer has no positive counterpart and
  // negating it as signed would overflow.
  const std::uint64_t magnitude =
      d.negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  d.integer = std::to_string(magnitude);
  StripLeadingZeros(d.integer);
  return d;
}

std::string Group(const std::string& integer) {
  std::string out;
  const std::size_t n = integer.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the digits still to come make whole groups of three: 1234567 gets
    // one with six digits left and one with three left.
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(integer[i]);
  }
  return out;
}

std::string Compose(Digits d, std::size_t minInt, std::size_t minFrac, std::size_t maxFrac, bool grouping) {
  RoundTo(d, maxFrac);
  while (d.fraction.size() > minFrac && d.fraction.back() == '0') d.fraction.pop_back();
  while (d.fraction.size() < minFrac) d.fraction.push_back('0');
  StripLeadingZeros(d.integer);
  if (d.integer.size() < minInt) d.integer.insert(0, minInt - d.integer.size(), '0');
  std::string out = grouping ? Group(d.integer) : d.integer;
  if (!d.fraction.empty()) out += "." + d.fraction;
  // A value that rounds to zero is written without a sign.
  if (d.negative && !IsZero(d)) out.insert(out.begin(), '-');
  return out;
}

// Finds the fewest significant digits that read back as the same double, trying one digit, then
// two, and so on. Seventeen are enough for any double, so that count needs no test.
std::string Shortest(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  std::array<char, 64> buf{};
  int precision = 1;
  for (; precision < 17; ++precision) {
    std::snprintf(buf.data(), buf.size(), "%.*e", precision - 1, v);
    if (std::strtod(buf.data(), nullptr) == v) break;
  }
  // Written again because a loop that runs out leaves the sixteen-digit text in the buffer.
  std::snprintf(buf.data(), buf.size(), "%.*e", precision - 1, v);
  const int exponent = std::atoi(std::strchr(buf.data(), 'e') + 1);
  // Plain notation within the range the invariant culture writes that way.
  if (exponent >= -5 && exponent < 15) {
    // Keeps the same significant digits in plain notation: 0.1 has precision 1 and exponent -1, so
    // one decimal; 1500 has precision 2 and exponent 3, which would be negative and is held at
    // none.
    std::snprintf(buf.data(), buf.size(), "%.*f", std::max(0, precision - 1 - exponent), v);
  }
  std::string out(buf.data());
  for (char& c : out) {
    if (c == 'e') c = 'E';
  }
  // Negative zero comes out of snprintf with its sign.
  if (out == "-0") out = "0";
  return out;
}

// "N2", "F0", "D5": a letter and an optional precision of up to two digits.
bool IsStandard(std::string_view format, char& letter, int& precision) {
  if (format.empty() || format.size() > 3) return false;
  // Clearing this bit turns a lower-case ASCII letter into its capital, so "n2" works like "N2".
  letter = static_cast<char>(format[0] & ~0x20);
  if (letter != 'N' && letter != 'F' && letter != 'D' && letter != 'G') return false;
  // -1 tells the caller that no precision was given, which differs from an explicit 0: "F" writes
  // two decimals and "F0" none.
  precision = -1;
  if (format.size() > 1) {
    precision = 0;
    for (char c : format.substr(1)) {
      if (c < '0' || c > '9') return false;
      precision = precision * 10 + (c - '0');
    }
  }
  return true;
}

struct CustomToken {
  char kind;  // '0', '#', '.', ',', '%', or 'L' for literal text
  std::string text;
};

// Reads the pattern up to its first unquoted ';', so only the first section is split here. Quoted
// text becomes one literal, and an unclosed quote runs to the end of the pattern. A backslash
// makes the next character literal, and one at the very end is dropped.
std::vector<CustomToken> TokenizeCustom(std::string_view format) {
  std::vector<CustomToken> tokens;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == ';') break;
    if (c == '\'' || c == '"') {
      const auto end = format.find(c, i + 1);
      const auto stop = end == std::string_view::npos ? format.size() : end;
      tokens.push_back({'L', std::string(format.substr(i + 1, stop - i - 1))});
      i = stop;
    } else if (c == '\\') {
      if (i + 1 < format.size()) tokens.push_back({'L', std::string(1, format[++i])});
    } else if (c == '0' || c == '#' || c == '.' || c == ',' || c == '%') {
      tokens.push_back({c, std::string(1, c)});
    } else {
      tokens.push_back({'L', std::string(1, c)});
    }
  }
  return tokens;
}

// Works in two passes over the tokens. The first finds the outermost digit placeholders; the
// second counts what they ask for and gathers the literal text around them. Compose then writes
// the number from those counts.
std::string FormatCustom(Digits d, double scale, bool isDouble, double value, std::string_view format) {
  const auto tokens = TokenizeCustom(format);
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
    if (tokens[i].kind == '0' || tokens[i].kind == '#') {
      if (first < 0) first = i;
      last = i;
    }
  }
  std::string prefix, suffix;
  bool percent = false, seenPoint = false, grouping = false, placeholderSeen = false;
  std::size_t minInt = 0, minFrac = 0, maxFrac = 0, intPlaceholders = 0, scaleCommas = 0;
  bool zeroSeen = false;
  for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
    const auto& t = tokens[i];
    if (t.kind == '%') percent = true;
    const bool inside = first >= 0 && i >= first && i <= last;
    const bool pointAfter = t.kind == '.' && first >= 0 && i > last && !seenPoint;
    if (t.kind == 'L' || t.kind == '%' || (!inside && !pointAfter && t.kind != ',')) {
      (first < 0 || i < first ? prefix : suffix) += t.text;
      continue;
    }
    if (t.kind == '.') {
      if (!seenPoint) seenPoint = true;
      continue;
    }
    if (t.kind == ',') {
      // Only a comma that follows a placeholder and precedes the point has a meaning; others are
      // ignored.
      if (seenPoint || !placeholderSeen) continue;
      // A comma before the point with no placeholder after it scales by a thousand.
      bool placeholderFollows = false;
      // Looks ahead as far as the point. In "#,##0" placeholders follow, so the comma groups and
      // 1234567 gives 1,234,567. In "0,," none follow, so the two commas divide by a million and
      // the same value gives 1.
      for (int j = i + 1; j < static_cast<int>(tokens.size()) && tokens[j].kind != '.'; ++j) {
        if (tokens[j].kind == '0' || tokens[j].kind == '#') placeholderFollows = true;
      }
      if (placeholderFollows) {
        grouping = true;
      } else {
        ++scaleCommas;
      }
      continue;
    }
    placeholderSeen = true;
    if (!seenPoint) {
      ++intPlaceholders;
      if (t.kind == '0') zeroSeen = true;
      // From the first '0' on, each integer placeholder forces a digit, '#' included: "#0#" asks
      // for at least two.
      if (zeroSeen) ++minInt;
    } else {
      ++maxFrac;
      // The last '0' after the point sets the least number of decimals: "0.0#" has minFrac 1 and
      // maxFrac 2, so 2 is written 2.0 and 2.25 stays 2.25.
      if (t.kind == '0') minFrac = maxFrac;
    }
  }
  double factor = scale * (percent ? 100.0 : 1.0) / std::pow(1000.0, static_cast<double>(scaleCommas));
  // Scaling goes through the double, so an integer shown as a percentage or in thousands is
  // limited to fifteen significant digits. Without scaling the digits passed in are used
  // untouched.
  if (factor != 1.0) d = FromDouble(isDouble ? value * factor : static_cast<double>(value) * factor);
  if (first < 0) return prefix + suffix;
  std::string number = Compose(d, minInt, minFrac, maxFrac, grouping);
  std::string sign;
  // The minus sign moves ahead of the literal text: -5 with "$0" gives -$5.
  if (!number.empty() && number[0] == '-') {
    sign = "-";
    number.erase(0, 1);
  }
  return sign + prefix + number + suffix;
}

// The text after the first unquoted ';', which writes negative numbers without their sign.
std::string_view NegativeSection(std::string_view format) {
  char quote = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\\') {
      ++i;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      auto rest = format.substr(i + 1);
      return rest.substr(0, rest.find(';'));
    }
  }
  // With nothing to return, the caller uses the first section and the number keeps its minus sign.
  return {};
}

// The digits and the value describe the same number. The digits are exact for an integer, while
// the value feeds Shortest and the scaling in FormatCustom. An empty format is handled first, then
// the standard letters, and whatever remains is read as a custom pattern.
std::string FormatDigits(const Digits& d, bool isDouble, double value, std::string_view format) {
  char letter = 0;
  int precision = 0;
  if (format.empty()) return isDouble ? Shortest(value) : Compose(d, 1, 0, 0, false);
  if (IsStandard(format, letter, precision)) {
    switch (letter) {
      case 'N':
        return Compose(d, 1, precision < 0 ? 2 : precision, precision < 0 ? 2 : precision, true);
      case 'F':
        return Compose(d, 1, precision < 0 ? 2 : precision, precision < 0 ? 2 : precision, false);
      case 'D':
        if (isDouble) {
          Console::Error("FormatNumber: 'D' needs an integer; wrote the number plainly");
          return Shortest(value);
        }
        return Compose(d, precision < 0 ? 1 : static_cast<std::size_t>(precision), 0, 0, false);
      default:
        return isDouble ? Shortest(value) : Compose(d, 1, 0, 0, false);
    }
  }
  const auto negativeSection = NegativeSection(format);
  if (d.negative && !negativeSection.empty()) {
    Digits magnitude = d;
    magnitude.negative = false;
    // Both copies of the number turn positive, since FormatCustom may build its digits afresh from
    // the value.
    return FormatCustom(magnitude, 1.0, isDouble, -value, negativeSection);
  }
  return FormatCustom(d, 1.0, isDouble, value, format);
}

// ---- Dates -------------------------------------------------------------------------------

constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
// Sunday comes first because FormatDate indexes this table with weekday::c_encoding, where Sunday
// is 0.
constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

struct DateToken {
  char letter;  // 0 for literal text
  int count;
  std::string text;
};

bool IsPatternLetter(char c) {
  return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 'f' ||
         c == 't';
}

// A run of one letter becomes a single token whose count selects the form, so "MMM" is one token
// of three. Quoted and escaped text turns into literals, which keeps letters such as 'd' from
// being read as date parts.
std::vector<DateToken> TokenizeDate(std::string_view pattern) {
  std::vector<DateToken> tokens;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (IsPatternLetter(c)) {
      std::size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      tokens.push_back({c, static_cast<int>(j - i), {}});
      i = j;
    } else if (c == '\'' || c == '"') {
      const auto end = pattern.find(c, i + 1);
      const auto stop = end == std::string_view::npos ? pattern.size() : end;
      tokens.push_back({0, 0, std::string(pattern.substr(i + 1, stop - i - 1))});
      i = stop + 1;
    } else if (c == '\\' && i + 1 < pattern.size()) {
      tokens.push_back({0, 0, std::string(1, pattern[i + 1])});
      i += 2;
    } else if (c == '%') {
      // The percent sign writes nothing itself.
      ++i;
    } else {
      tokens.push_back({0, 0, std::string(1, c)});
      ++i;
    }
  }
  return tokens;
}

// The width covers the digits alone, without the sign: -5 at width 3 gives -005.
std::string Padded(long long v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

struct Fields {
  // These values stand for whatever the pattern leaves out: a pattern with only hours and minutes
  // yields a time on 1 January of year 1.
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  int pm = -1;  // -1 when no designator was read
};

// Takes as many digits as it can up to maxDigits, and moves pos only on success. With limits 1 and
// 2, "123" gives 12 and leaves the 3 for the next token.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                              std::size_t maxDigits) {
  std::size_t n = 0;
  int value = 0;
  while (n < maxDigits && pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9') {
    value = value * 10 + (text[pos + n] - '0');
    ++n;
  }
  if (n < minDigits) return std::nullopt;
  pos += n;
  return value;
}

// Gives the index in the table, counted from 0, and the match is case-sensitive. pos moves only
// past matched text, so it can reach the end but not pass it, which substr needs.
std::optional<int> ReadName(std::string_view text, std::size_t& pos, const char* const* names, int count,
                            bool abbreviated) {
  for (int i = 0; i < count; ++i) {
    std::string name = abbreviated ? std::string(names[i], 3) : std::string(names[i]);
    if (text.substr(pos, name.size()) == name) {
      pos += name.size();
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string FormatNumber(double value, std::string_view format) {
  // These have no decimal digits for FromDouble to split, so they are written as words whatever
  // the format says.
  if (std::isnan(value) || std::isinf(value)) return Shortest(value);
  return FormatDigits(FromDouble(value), true, value, format);
}

std::string FormatNumber(std::int64_t value, std::string_view format) {
  return FormatDigits(FromInteger(value), false, static_cast<double>(value), format);
}

std::string FormatComposite(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}')
        ++i;
      else
        Console::Error("Format: a lone '}' in \"" + std::string(format) + "\"");
      out.push_back('}');
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      ++i;
      continue;
    }
    // The first '}' ends the placeholder, so a format text inside it cannot contain one.
    const auto close = format.find('}', i);
    const std::string_view item =
        close == std::string_view::npos ? format.substr(i) : format.substr(i + 1, close - i - 1);
    // Reports the problem, copies the placeholder unchanged and moves i to its end so that the
    // loop goes on after it. An unclosed one takes the rest of the format with it, opening brace
    // included.
    auto keepAsWritten = [&](const std::string& why) {
      Console::Error("Format: " + why + " in \"" + std::string(format) + "\"");
      out += close == std::string_view::npos ? std::string(item) : "{" + std::string(item) + "}";
      i = close == std::string_view::npos ? format.size() : close;
    };
    if (close == std::string_view::npos) {
      keepAsWritten("an unclosed '{'");
      continue;
    }
    // Split at the colon before looking for a comma, so that in "{0:#,##0}" the comma belongs to
    // the number format and is not taken for an alignment.
    const auto colon = item.find(':');
    const std::string_view head = item.substr(0, colon);
    const std::string_view formatText =
        colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
    const auto comma = head.find(',');
    const std::string_view indexText = head.substr(0, comma);
    std::size_t index = 0;
    // The index has to fill its whole part: from_chars stops at a blank or a letter, so "{0 }" and
    // "{a}" are both malformed.
    auto [end, ec] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    if (ec != std::errc() || end != indexText.data() + indexText.size() || indexText.empty()) {
      keepAsWritten("a malformed placeholder {" + std::string(item) + "}");
      continue;
    }
    int alignment = 0;
    if (comma != std::string_view::npos) {
      std::string_view alignText = head.substr(comma + 1);
      while (!alignText.empty() && alignText.front() == ' ') alignText.remove_prefix(1);
      auto [aend, aec] = std::from_chars(alignText.data(), alignText.data() + alignText.size(), alignment);
      if (aec != std::errc() || aend != alignText.data() + alignText.size()) {
        keepAsWritten("a malformed alignment in {" + std::string(item) + "}");
        continue;
      }
    }
    if (index >= args.size()) {
      keepAsWritten("no argument for {" + std::string(item) + "}");
      continue;
    }
    // A string argument goes in as it is and any format text is ignored; the numeric kinds go
    // through FormatNumber.
    std::string text = std::visit(
        [&](const auto& v) -> std::string {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            return v;
          } else {
            return FormatNumber(v, formatText);
          }
        },
        args[index].value());
    std::size_t width = 0;
    // Counts UTF-8 characters by skipping continuation bytes, so an accented letter stored in two
    // bytes takes one column. With 42, "{0,5}" puts three blanks in front and "{0,-5}" three
    // behind.
    for (unsigned char b : text) {
      if ((b & 0xC0) != 0x80) ++width;
    }
    const std::size_t wanted = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
    if (width < wanted) {
      if (alignment > 0)
        text.insert(0, wanted - width, ' ');
      else
        text.append(wanted - width, ' ');
    }
    out += text;
    i = close;
  }
  return out;
}

std::string FormatDate(DateTime when, std::string_view pattern) {
  // floor rounds towards the past, which keeps the time of day from going negative before 1970:
  // one millisecond before 1970 is 31 December 1969, 23:59:59.999.
  const auto day = floor<days>(when);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> time{when - day};
  const int hour = static_cast<int>(time.hours().count());
  const int weekday = static_cast<int>(std::chrono::weekday{day}.c_encoding());
  const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  const int year = static_cast<int>(ymd.year());
  std::string out;
  for (const auto& t : TokenizeDate(pattern)) {
    switch (t.letter) {
      case 'y':
        out += t.count <= 2 ? Padded(year % 100, t.count) : Padded(year, t.count);
        break;
      case 'M':
        out += t.count <= 2   ? Padded(month, t.count)
               : t.count == 3 ? std::string(kMonths[month - 1], 3)
                              : std::string(kMonths[month - 1]);
        break;
      case 'd':
        out += t.count <= 2   ? Padded(static_cast<unsigned>(ymd.day()), t.count)
               : t.count == 3 ? std::string(kDays[weekday], 3)
                              : std::string(kDays[weekday]);
        break;
      case 'H':
        out += Padded(hour, std::min(t.count, 2));
        break;
      case 'h':
        // On the twelve-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        out += Padded(hour % 12 == 0 ? 12 : hour % 12, std::min(t.count, 2));
        break;
      case 'm':
        out += Padded(time.minutes().count(), std::min(t.count, 2));
        break;
      case 's':
        out += Padded(time.seconds().count(), std::min(t.count, 2));
        break;
      case 'f': {
        // Builds seven fraction digits and cuts them to the count without rounding: 45
        // milliseconds is 0450000, so "ff" writes 04.
        std::string ms = Padded(time.subseconds().count(), 3) + "0000";
        out += ms.substr(0, static_cast<std::size_t>(std::min(t.count, 7)));
        break;
      }
      case 't':
        out += t.count == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
        break;
      default:
        out += t.text;
    }
  }
  return out;
}

// Walks the pattern's tokens and the text side by side and gives up at the first part that does
// not fit. Ranges are checked only at the end, when all the fields are known.
std::optional<DateTime> ParseDate(std::string_view text, std::string_view pattern) {
  Fields f;
  std::size_t pos = 0;
  for (const auto& t : TokenizeDate(pattern)) {
    std::optional<int> v;
    const std::size_t exact = static_cast<std::size_t>(t.count);
    switch (t.letter) {
      case 0:
        if (text.substr(pos, t.text.size()) != t.text) return std::nullopt;
        pos += t.text.size();
        // Literal text sets no value, so it has to skip the check for a missing one after the
        // switch.
        continue;
      case 'y':
        // A single 'y' takes one or two digits; longer runs take exactly their count. With up to
        // two letters the year falls in the 2000s, so 24 means 2024.
        v = ReadNumber(text, pos, t.count == 1 ? 1 : exact, t.count == 1 ? 2 : exact);
        if (v && t.count <= 2) *v += 2000;
        if (v) f.year = *v;
        break;
      case 'M':
        if (t.count >= 3) {
          v = ReadName(text, pos, kMonths.data(), 12, t.count == 3);
          if (v) ++*v;
        } else {
          v = ReadNumber(text, pos, exact, 2);
        }
        if (v) f.month = *v;
        break;
      case 'd':
        if (t.count >= 3) {
          // The name must be a weekday from the table, but it sets no field; only a numeric day
          // does.
          v = ReadName(text, pos, kDays.data(), 7, t.count == 3);
        } else {
          v = ReadNumber(text, pos, exact, 2);
          if (v) f.day = *v;
        }
        break;
      case 'H':
      case 'h':
        v = ReadNumber(text, pos, std::min<std::size_t>(exact, 2), 2);
        if (v) f.hour = *v;
        if (v && t.letter == 'h' && (*v < 1 || *v > 12)) return std::nullopt;
        break;
      case 'm':
        v = ReadNumber(text, pos, std::min<std::size_t>(exact, 2), 2);
        if (v) f.minute = *v;
        break;
      case 's':
        v = ReadNumber(text, pos, std::min<std::size_t>(exact, 2), 2);
        if (v) f.second = *v;
        break;
      case 'f':
        v = ReadNumber(text, pos, exact, exact);
        if (v) {
          int ms = *v;
          // Brings the fraction to milliseconds whatever its length: 5 read with one 'f' becomes
          // 500, and 1234567 read with seven becomes 123.
          for (int n = t.count; n < 3; ++n) ms *= 10;
          for (int n = t.count; n > 3; --n) ms /= 10;
          f.millisecond = ms;
        }
        break;
      case 't': {
        const std::string_view am = t.count == 1 ? "A" : "AM", pm = t.count == 1 ? "P" : "PM";
        if (text.substr(pos, am.size()) == am) {
          f.pm = 0;
          pos += am.size();
          v = 0;
        } else if (text.substr(pos, pm.size()) == pm) {
          f.pm = 1;
          pos += pm.size();
          v = 1;
        }
        break;
      }
      default:
        break;
    }
    if (!v) return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  // Waits until the tokens are done because the designator may stand before the hour. The
  // remainder turns 12 into 0 first, so 12 AM is hour 0 and 12 PM is hour 12.
  if (f.pm >= 0) f.hour = f.hour % 12 + (f.pm == 1 ? 12 : 0);
  const year_month_day ymd{year{f.year}, month{static_cast<unsigned>(f.month)},
                           day{static_cast<unsigned>(f.day)}};
  // ok() turns down days the month does not have, such as 30 February.
  if (!ymd.ok() || f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;
  return DateTime{sys_days{ymd}} + hours{f.hour} + minutes{f.minute} + seconds{f.second} +
         milliseconds{f.millisecond};
}

std::optional<DateTime> ParseJsonDate(std::string_view text) {
  constexpr std::string_view kOpen = "/Date(", kClose = ")/";
  // The length test comes first: it keeps the two markers from overlapping and the subtraction
  // below from wrapping around on short text.
  if (text.size() < kOpen.size() + kClose.size() || text.substr(0, kOpen.size()) != kOpen ||
      text.substr(text.size() - kClose.size()) != kClose) {
    return std::nullopt;
  }
  std::string_view inner = text.substr(kOpen.size(), text.size() - kOpen.size() - kClose.size());
  std::int64_t ms = 0;
  auto [end, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), ms);
  if (ec != std::errc() || end == inner.data()) return std::nullopt;
  std::string_view rest(end, static_cast<std::size_t>(inner.data() + inner.size() - end));
  // An offset must be a sign and four digits, but it does not shift the result: "/Date(0+0200)/"
  // is still the very start of 1970.
  if (!rest.empty()) {
    if (rest.size() != 5 || (rest[0] != '+' && rest[0] != '-')) return std::nullopt;
    for (char c : rest.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
    }
  }
  return DateTime{milliseconds{ms}};
}

// Accepts a date alone or with a time after 'T' or a blank; seconds, fraction and offset are
// optional. The two helpers advance pos only when they match, which is what lets an optional part
// be tried and passed over.
std::optional<DateTime> ParseIsoDate(std::string_view text) {
  std::size_t pos = 0;
  auto digits = [&](std::size_t count) -> std::optional<int> {
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text[pos + i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos += count;
    return value;
  };
  auto literal = [&](char c) {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  const auto y = digits(4);
  if (!y || !literal('-')) return std::nullopt;
  const auto mo = digits(2);
  if (!mo || !literal('-')) return std::nullopt;
  const auto d = digits(2);
  if (!d) return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return std::nullopt;
  milliseconds timeOfDay{0};
  if (literal('T') || literal(' ')) {
    const auto h = digits(2);
    if (!h || !literal(':')) return std::nullopt;
    const auto mi = digits(2);
    if (!mi) return std::nullopt;
    int s = 0;
    if (literal(':')) {
      const auto sec = digits(2);
      if (!sec) return std::nullopt;
      s = *sec;
    }
    if (*h > 23 || *mi > 59 || s > 59) return std::nullopt;
    int ms = 0;
    if (literal('.')) {
      // The scale runs 100, 10, 1 and then 0, so digits past the third are consumed without
      // effect: .1239 gives 123 milliseconds.
      int scale = 100, count = 0;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ms += (text[pos] - '0') * scale;
        scale /= 10;
        ++pos;
        ++count;
      }
      if (count == 0) return std::nullopt;
    }
    timeOfDay = hours{*h} + minutes{*mi} + seconds{s} + milliseconds{ms};
  }
  milliseconds offset{0};
  // 'Z' leaves the offset at zero, and so does text with no zone at all, which is therefore read
  // as UTC.
  if (literal('Z')) {
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const bool negative = text[pos++] == '-';
    const auto oh = digits(2);
    if (!oh) return std::nullopt;
    // The result is ignored on purpose, since both +02:00 and +0200 are accepted.
    literal(':');
    const auto om = digits(2);
    if (!om || *oh > 23 || *om > 59) return std::nullopt;
    offset = hours{*oh} + minutes{*om};
    if (negative) offset = -offset;
  }
  if (pos != text.size()) return std::nullopt;
  // Subtracting the offset turns local time into UTC: 12:00+02:00 becomes 10:00.
  return DateTime{sys_days{date}.time_since_epoch() + timeOfDay - offset};
}

// Reads an optional minus sign and days, then hours, minutes, seconds and an optional fraction.
// The helpers cut what they match from the front of text, so anything left at the end means the
// form was wrong.
std::optional<milliseconds> ParseTimeSpan(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  auto number = [&](std::size_t minDigits, std::size_t maxDigits) -> std::optional<std::int64_t> {
    std::size_t n = 0;
    std::int64_t value = 0;
    while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9') {
      value = value * 10 + (text[n] - '0');
      ++n;
    }
    if (n < minDigits) return std::nullopt;
    text.remove_prefix(n);
    return value;
  };
  auto literal = [&](char c) {
    if (!text.empty() && text.front() == c) {
      text.remove_prefix(1);
      return true;
    }
    return false;
  };
  // Whether this is days or hours shows only in the next character: a '.' makes it days, as in
  // 1.02:03:04, and a ':' makes it hours. Hours stop at 23 either way, so a full day has to be
  // written as 1.00:00:00.
  auto first = number(1, 8);
  if (!first) return std::nullopt;
  std::int64_t days = 0, h = 0;
  if (literal('.')) {
    days = *first;
    auto hour = number(1, 2);
    if (!hour) return std::nullopt;
    h = *hour;
  } else {
    h = *first;
  }
  if (!literal(':')) return std::nullopt;
  auto m = number(2, 2);
  if (!m || !literal(':')) return std::nullopt;
  auto s = number(2, 2);
  if (!s) return std::nullopt;
  std::int64_t ms = 0;
  if (literal('.')) {
    std::int64_t scale = 100;
    std::size_t n = 0;
    // Up to seven digits are taken, of which three count; an eighth stays in text and fails the
    // final check.
    while (!text.empty() && text.front() >= '0' && text.front() <= '9' && n < 7) {
      ms += (text.front() - '0') * scale;
      scale /= 10;
      text.remove_prefix(1);
      ++n;
    }
    if (n == 0) return std::nullopt;
  }
  if (!text.empty() || h > 23 || *m > 59 || *s > 59) return std::nullopt;
  milliseconds span = days * 24h + hours{h} + minutes{*m} + seconds{*s} + milliseconds{ms};
  // The sign covers the whole span: -1.02:00:00 is minus 26 hours.
  return negative ? -span : span;
}

// Takes off the largest unit first and leaves the rest for the next. 93784005 milliseconds give 1
// day, 2 hours, 3 minutes, 4 seconds and 5 milliseconds, written 1.02:03:04.0050000. Days and the
// fraction are left out when zero.
std::string FormatTimeSpan(milliseconds span) {
  const bool negative = span < 0ms;
  if (negative) span = -span;
  const auto days = duration_cast<std::chrono::days>(span);
  span -= days;
  const auto h = duration_cast<hours>(span);
  span -= h;
  const auto m = duration_cast<minutes>(span);
  span -= m;
  const auto s = duration_cast<seconds>(span);
  span -= s;
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%s", negative ? "-" : "");
  if (days.count() > 0)
    n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), "%lld.",
                       static_cast<long long>(days.count()));
  n += std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), "%02lld:%02lld:%02lld",
                     static_cast<long long>(h.count()), static_cast<long long>(m.count()),
                     static_cast<long long>(s.count()));
  if (span.count() > 0)
    std::snprintf(buffer + n, sizeof buffer - static_cast<std::size_t>(n), ".%03lld0000",
                  static_cast<long long>(span.count()));
  return buffer;
}

// Week 1 is the one holding 1 January, however few of its days fall in the year. In 2025 that day
// is a Wednesday, so with weeks from Monday the offset is 2: 5 January gives (4 + 2) / 7 + 1 = 1,
// and 6 January starts week 2.
int FirstDayWeekOfYear(year_month_day date, weekday firstDay) {
  const sys_days jan1{date.year() / January / 1};
  const int dayOfYear = static_cast<int>((sys_days{date} - jan1).count());
  const int offset = static_cast<int>((weekday{jan1} - firstDay).count());
  return (dayOfYear + offset) / 7 + 1;
}

IsoWeek IsoWeekOfYear(year_month_day date) {
  const sys_days d{date};
  // The Thursday of the date's week decides the year the week belongs to.
  const int isoWeekday = static_cast<int>(weekday{d}.iso_encoding());
  // Monday is 1 and Sunday 7, so this moves at most three days either way. Monday 30 December 2024
  // leads to Thursday 2 January 2025, and the date belongs to week 1 of 2025.
  const sys_days thursday = d + days{4 - isoWeekday};
  const year_month_day thursdayDate{thursday};
  const sys_days jan1{thursdayDate.year() / January / 1};
  return {static_cast<int>(thursdayDate.year()), static_cast<int>((thursday - jan1).count()) / 7 + 1};
}

}  // namespace platform
