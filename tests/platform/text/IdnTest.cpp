// International domain names to ASCII.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Console.h"
#include "platform/text/Idn.h"

namespace {

// Checks IdnToAscii on UTF-8 names: a label with non-ASCII letters becomes xn-- and its Punycode
// form, label by label, and a plain ASCII name comes back unchanged. A name that cannot be
// converted gives nullopt and an error line.
struct IdnCase {
  const char* input;
  const char* ascii;
};

class IdnToAsciiCases : public testing::TestWithParam<IdnCase> {};

TEST_P(IdnToAsciiCases, GivesPunycode) {
  EXPECT_EQ(platform::IdnToAscii(GetParam().input), std::string(GetParam().ascii));
}

// The first literal is split in two because the c of "cher" is a hex digit and would otherwise be
// read as part of the \xBC escape.
INSTANTIATE_TEST_SUITE_P(Names, IdnToAsciiCases,
                         testing::Values(IdnCase{"b\xC3\xBC"
                                                 "cher.example",
                                                 "xn--bcher-kva.example"},
                                         IdnCase{"m\xC3\xBCnchen.de", "xn--mnchen-3ya.de"},
                                         IdnCase{
                                             "\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88",
                                             "xn--r8jz45g.xn--zckzah"},
                                         IdnCase{"plain.example.com", "plain.example.com"},
                                         // Non-transitional: sharp s is kept, not mapped to "ss".
                                         IdnCase{"fa\xC3\x9F.de", "xn--fa-hia.de"}));

TEST(IdnToAscii, InvalidNamesAreRefusedWithALogLine) {
  // A DNS label holds at most 63 bytes, so 64 is the first length that is too long.
  const std::string longLabel(64, 'a');
  // The explicit length 3 keeps the NUL inside the last name; built from the bare literal, the
  // string would end after "a".
  for (const std::string& bad :
       {longLabel + ".example", std::string("bad\xFF.example"), std::string("a\0b", 3)}) {
    platform::ConsoleCapture capture;
    EXPECT_EQ(platform::IdnToAscii(bad), std::nullopt);
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "IdnToAscii"));
  }
}

}  // namespace
