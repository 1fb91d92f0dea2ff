// Text forms of bytes (hex, Base64) and UTF-8 <-> UTF-16 conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;

enum class HexCase { Lower, Upper };

std::string ToHex(const Bytes& bytes, HexCase letters = HexCase::Lower);
// Either case; nothing for an odd length or a character that is not a hex digit.
std::optional<Bytes> FromHex(std::string_view text);

enum class Base64Alphabet {
  Standard,  // '+' and '/'
  UrlSafe,   // '-' and '_'
};
enum class Base64Padding { With, Without };

std::string Base64Encode(std::string_view bytes, Base64Alphabet alphabet = Base64Alphabet::Standard,
                         Base64Padding padding = Base64Padding::With);
std::string Base64Encode(const Bytes& bytes, Base64Alphabet alphabet = Base64Alphabet::Standard,
                         Base64Padding padding = Base64Padding::With);
// Takes text with or without padding. Nothing for a character outside the alphabet (whitespace
// included), misplaced or excess '=', an impossible length or unused bits that are not zero.
std::optional<Bytes> Base64Decode(std::string_view text, Base64Alphabet alphabet = Base64Alphabet::Standard);

// Malformed UTF-8 and lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The length the game counts: UTF-16 code units, so a character beyond U+FFFF counts two.
std::size_t Utf16Length(std::string_view utf8);

}  // namespace platform
