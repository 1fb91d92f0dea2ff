/*
 * Checks the text encodings in both directions: bytes to hex and Base64 and back, and UTF-8 to
 * UTF-16 and back. Expected values are written out as literals, so an encoder and decoder that
 * share a mistake cannot hide it from each other; only the sweep over byte values relies on the
 * round trip alone. The two families treat bad input differently. Hex and Base64 decoding give
 * nullopt for it, while the UTF conversions carry on and put U+FFFD in its place.
 */
#include "platform/crypto/Encoding.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using platform::Base64Alphabet;
using platform::Base64Padding;
using platform::Bytes;

// Built from a view, so a literal passed here ends at its first NUL; data holding zero bytes is
// written as a Bytes list instead.
Bytes Of(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

TEST(Hex, EitherCaseOutAndInRoundTrips) {
  EXPECT_EQ(platform::ToHex(Of("foobar")), "666f6f626172");
  EXPECT_EQ(platform::ToHex(Of("foobar"), platform::HexCase::Upper), "666F6F626172");  // RFC 4648 base16
  EXPECT_EQ(platform::ToHex(Bytes{0x00, 0xAB, 0xFF}), "00abff");
  EXPECT_EQ(platform::FromHex("00aBfF"), (Bytes{0x00, 0xAB, 0xFF}));
  // Empty text is valid hex: the result is present and holds no bytes, which differs from the
  // nullopt of a refusal.
  EXPECT_EQ(platform::FromHex(""), Bytes{});
}

TEST(Hex, RefusesOddLengthAndNonDigits) {
  // "0g", "0x12" and "1-" have an even length, so a length check alone would let them through.
  for (const char* bad : {"abc", "0g", "0x12", " 12", "1-"})
    EXPECT_EQ(platform::FromHex(bad), std::nullopt) << bad;
}

// RFC 4648 section 10.
TEST(Base64, MatchesPublishedVectorsBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(platform::Base64Encode(std::string_view(plain)), encoded);
    EXPECT_EQ(platform::Base64Decode(encoded), Of(plain)) << encoded;
    std::string bare(encoded);
    // Strips the padding: "Zg==" has its last other character at index 1, so erasing from 2 leaves
    // "Zg". For the empty string npos + 1 wraps to 0 and nothing is erased.
    bare.erase(bare.find_last_not_of('=') + 1);
    EXPECT_EQ(
        platform::Base64Encode(std::string_view(plain), Base64Alphabet::Standard, Base64Padding::Without),
        bare);
    EXPECT_EQ(platform::Base64Decode(bare), Of(plain)) << "unpadded " << bare;
  }
}

TEST(Base64, UrlSafeAlphabetUsesDashAndUnderscore) {
  // These 24 bits split into the sextets 62, 63, 62, 63, the two values on which the alphabets
  // differ.
  const Bytes high{0xFB, 0xFF, 0xBF};
  EXPECT_EQ(platform::Base64Encode(high), "+/+/");
  EXPECT_EQ(platform::Base64Encode(high, Base64Alphabet::UrlSafe), "-_-_");
  // Sixteen bits give the sextets 62, 63 and 1111 filled up with two zero bits, which is 60 or
  // "8"; one pad completes the group.
  const Bytes two{0xFB, 0xFF};
  EXPECT_EQ(platform::Base64Encode(two, Base64Alphabet::UrlSafe), "-_8=");
  EXPECT_EQ(platform::Base64Encode(two, Base64Alphabet::UrlSafe, Base64Padding::Without), "-_8");
  EXPECT_EQ(platform::Base64Decode("-_8", Base64Alphabet::UrlSafe), two);
  EXPECT_EQ(platform::Base64Decode("-_8=", Base64Alphabet::UrlSafe), two);
  EXPECT_EQ(platform::Base64Decode("-_8="), std::nullopt) << "URL-safe text is not standard Base64";
  EXPECT_EQ(platform::Base64Decode("+/8=", Base64Alphabet::UrlSafe), std::nullopt);
}

TEST(Base64, RefusesBadInput) {
  // In "Zh==" the second character is 33, binary 100001. One byte uses only its top two bits, so
  // the low four must be zero, and here they are not.
  const char* bad[] = {
      "Z",          // a lone character cannot carry a byte
      "Zg=",        // padding that does not complete a group
      "Zg===",      // too much padding
      "====",       // padding only
      "Z===",       // three pads
      "Zm=9",       // padding inside
      "Zm9v Yg==",  // whitespace
      "Zm9v\nYg==",
      "Zh==",  // unused bits set: "Zg==" is the one spelling of "f"
      "Zm9=",  // likewise for two bytes
      "Zm9vYg==Zm9v",
      "Zm9v*",
  };
  for (const char* text : bad) EXPECT_EQ(platform::Base64Decode(text), std::nullopt) << text;
}

TEST(Base64, AllByteValuesRoundTripInBothAlphabets) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  // The lengths leave each remainder modulo 3, at the short end and again at the long one (254,
  // 255 and 256 leave 2, 0 and 1).
  for (std::size_t n : {0u, 1u, 2u, 3u, 254u, 255u, 256u}) {
    Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    for (auto alphabet : {Base64Alphabet::Standard, Base64Alphabet::UrlSafe}) {
      for (auto padding : {Base64Padding::With, Base64Padding::Without}) {
        // The decoder is told the alphabet but not the padding; it has to accept both forms.
        EXPECT_EQ(platform::Base64Decode(platform::Base64Encode(part, alphabet, padding), alphabet), part)
            << n;
      }
    }
  }
}

TEST(Utf16, ConvertsBmpAndSupplementaryCharacters) {
  // "a", e acute, Arabic alef, euro sign, G clef (beyond U+FFFF).
  const std::string utf8 = "a\xC3\xA9\xD8\xA7\xE2\x82\xAC\xF0\x9D\x84\x9E";
  const std::u16string utf16 = u"a\u00E9\u0627\u20AC\U0001D11E";
  EXPECT_EQ(platform::Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(platform::Utf16ToUtf8(utf16), utf8);
  // Four characters take one unit each and the clef takes the surrogate pair D834 DD1E, hence 6.
  EXPECT_EQ(platform::Utf16Length(utf8), 6u) << "the clef counts as two units";
  EXPECT_EQ(platform::Utf16Length(""), 0u);
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xFF escape.
  EXPECT_EQ(platform::Utf8ToUtf16("a\xFF"
                                  "b"),
            u"a\uFFFDb");
  // These are the first two bytes of the three-byte euro sign; the expected text has one
  // replacement for each of them.
  EXPECT_EQ(platform::Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD") << "a cut-off sequence";
  // The high surrogate is followed by an ordinary character, which must survive and not be
  // swallowed as its second half. The closing 0 ends the text.
  const char16_t lone_high[] = {u'x', 0xD834, u'y', 0};
  EXPECT_EQ(platform::Utf16ToUtf8(lone_high), "x\xEF\xBF\xBDy");
  const char16_t lone_low[] = {0xDD1E, 0};
  EXPECT_EQ(platform::Utf16ToUtf8(lone_low), "\xEF\xBF\xBD");
  // Here the text ends right after the high surrogate, so there is no next unit to look at.
  const char16_t trailing_high[] = {u'z', 0xD834, 0};
  EXPECT_EQ(platform::Utf16ToUtf8(trailing_high), "z\xEF\xBF\xBD");
}

}  // namespace
