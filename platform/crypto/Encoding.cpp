/*
 * Converts bytes to and from hex and Base64, and text between UTF-8 and UTF-16. The two kinds of
 * input fail differently: the hex and Base64 decoders reject the whole text at the first bad
 * character, while the UTF conversions put a replacement character in place of what they can't
 * read and go on. The functions share no state, and empty input gives an empty result, not a
 * failure.
 */
#include "platform/crypto/Encoding.h"

#include "platform/text/Utf8.h"

namespace platform {

namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* Base64Table(Base64Alphabet alphabet) {
  return alphabet == Base64Alphabet::Standard
             ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
             : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

int Base64Value(char c, Base64Alphabet alphabet) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  bool standard = alphabet == Base64Alphabet::Standard;
  if (c == (standard ? '+' : '-')) return 62;
  if (c == (standard ? '/' : '_')) return 63;
  return -1;
}

}  // namespace

std::string ToHex(const Bytes& bytes, HexCase letters) {
  const char* digits = letters == HexCase::Lower ? kLowerDigits : kUpperDigits;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

std::optional<Bytes> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = HexValue(text[i]);
    int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return out;
}

std::string Base64Encode(std::string_view bytes, Base64Alphabet alphabet, Base64Padding padding) {
  const char* table = Base64Table(alphabet);
  std::string out;
  // Rounds up to whole groups of four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended where
  // char is signed, which would spoil the other bytes of the group.
  auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  std::size_t i = 0;
  // Three bytes form 24 bits, read as four 6-bit indexes from the top: "Man" is 0x4D616E, giving
  // 19, 22, 5, 46 and so "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += table[(group >> shift) & 0x3F];
  }
  std::size_t rest = bytes.size() - i;
  // One left-over byte gives two characters and two "=", two give three characters and one "=".
  // The missing bits are zero, as Base64Decode demands: "M" becomes "TQ==".
  if (rest > 0) {
    std::uint32_t group = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
    out += table[(group >> 18) & 0x3F];
    out += table[(group >> 12) & 0x3F];
    if (rest == 2) out += table[(group >> 6) & 0x3F];
    if (padding == Base64Padding::With) out.append(3 - rest, '=');
  }
  return out;
}

std::string Base64Encode(const Bytes& bytes, Base64Alphabet alphabet, Base64Padding padding) {
  return Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), alphabet,
                      padding);
}

std::optional<Bytes> Base64Decode(std::string_view text, Base64Alphabet alphabet) {
  std::size_t length = text.size();
  // Padding is taken off only when it completes a group of four. "TQ==" loses both signs, but in
  // "TQ=" the "=" stays and is refused below as a character outside the alphabet.
  if (length % 4 == 0 && length > 0) {
    std::size_t pads = text[length - 1] == '=' ? (text[length - 2] == '=' ? 2 : 1) : 0;
    length -= pads;
  }
  std::string_view body = text.substr(0, length);
  // A single character beyond the full groups carries 6 bits, too few for a byte.
  if (body.size() % 4 == 1) return std::nullopt;
  Bytes out;
  out.reserve(body.size() * 3 / 4);
  std::uint32_t group = 0;
  int bits = 0;
  for (char c : body) {
    int value = Base64Value(c, alphabet);
    if (value < 0) return std::nullopt;
    // At most 12 bits are pending after this step, so the mask drops only bits already written
    // out.
    group = (group << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(group >> bits));
    }
  }
  // Left-over bits must be zero, so each byte string has exactly one spelling.
  if (bits > 0 && (group & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = DecodeUtf8(utf8, i);
    // Beyond U+FFFF a character needs a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
    // upper bits give 0xD83D and lower ten bits 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    std::uint32_t unit = utf16[i];
    // The bounds test comes before the look at the next unit, so a high surrogate at the very end
    // falls through to the replacement branch.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u));
      // The low half was used up with the high one; without this step it would be read again as a
      // lone surrogate.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacementCharacter);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  // Uses the same decoder and the same limit as Utf8ToUtf16, so the count matches that function's
  // result, malformed input included, without building the string.
  for (std::size_t i = 0; i < utf8.size();) units += DecodeUtf8(utf8, i) >= 0x10000 ? 2 : 1;
  return units;
}

}  // namespace platform
