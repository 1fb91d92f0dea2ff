/*
 * Stateless byte-wise helpers that cut, fold, encode and clean text, plus one reading of the wall
 * clock. LoggedPath builds on PathOf; the other functions stand alone. PathOf returns a view into
 * its argument, so the caller's buffer must outlive the result, while the others return values of
 * their own.
 */
#include "devserver/Text.h"

#include <chrono>

namespace devserver {

std::string_view PathOf(std::string_view target) {
  // Without a '?' find gives npos, which substr clamps to the end, so the whole target comes back;
  // "/a?b=1" gives "/a".
  return target.substr(0, target.find('?'));
}

std::string LoggedPath(std::string_view target) {
  constexpr std::size_t kMaxLoggedPath = 160;
  const std::string_view path = PathOf(target);
  if (path.size() <= kMaxLoggedPath) return std::string(path);
  // A path of 161 bytes becomes 163: its first 160 and three dots.
  return std::string(path.substr(0, kMaxLoggedPath)) + "...";
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each started group of three, so 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 because size() - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // Plain char may be signed; without the casts a byte from 0x80 up would spread sign bits over
    // its neighbours.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  // One or two bytes remain; the single byte "A" (65) gives "QQ==".
  if (const std::size_t left = bytes.size() - i; left > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may have fill. A '=' anywhere else reaches value(), yields -1 and
    // rejects the text.
    const int fill = last ? (text[i + 3] == '=' ? (text[i + 2] == '=' ? 2 : 1) : 0) : 0;
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int digit = k >= 4 - static_cast<std::size_t>(fill) ? 0 : value(text[i + k]);
      if (digit < 0) return std::nullopt;
      v = v << 6 | static_cast<unsigned>(digit);
    }
    out += static_cast<char>((v >> 16) & 255);
    if (fill < 2) out += static_cast<char>((v >> 8) & 255);
    if (fill < 1) out += static_cast<char>(v & 255);
  }
  return out;
}

std::string FrameField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Replaced rather than dropped, so the neighbouring words stay apart; bytes from 0x80 up pass
    // unchanged.
    out += (c == ',' || c == '*' || c == ';' || byte < 0x20 || byte == 0x7f) ? ' ' : c;
  }
  const std::size_t first = out.find_first_not_of(' ');
  // With nothing but spaces, substr at npos would throw.
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string Join(const std::vector<std::string>& fields, std::size_t from, char separator) {
  std::string out;
  for (std::size_t i = from; i < fields.size(); ++i) {
    if (i > from) out += separator;
    out += fields[i];
  }
  return out;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace devserver
