// Outside text shown in a log line stays on one line, shows its control characters and broken
// UTF-8 as escapes, and is cut at a character boundary.
#include "platform/text/OneLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vendor/Vendor.h"

namespace {

using namespace std::string_literals;

TEST(OneLineTest, ControlCharactersAndBrokenUtf8BecomeEscapes) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain text, kept", "plain text, kept"},
      {"two\nlines\r\tand a tab", R"(two\nlines\r\tand a tab)"},
      {"nul \0 escape \x1b[2J bell \x07 delete \x7f"s, R"(nul \x00 escape \x1B[2J bell \x07 delete \x7F)"},
      {"C1 \xc2\x85 control", R"(C1 \u0085 control)"},
      {"lone \xff and \x80 bytes", R"(lone \xFF and \x80 bytes)"},
      {"cut short \xd8", R"(cut short \xD8)"},
      {"\xd8\xb9\xd9\x84\xd9\x8a \xef\xbf\xbd kept", "\xd8\xb9\xd9\x84\xd9\x8a \xef\xbf\xbd kept"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::OneLine(c.text), c.shown) << c.text;
}

TEST(OneLineTest, LongTextIsCutAtACharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t shown;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef..."},
      // The two-byte letter that would cross the bound is left out whole.
      {"abcde\xd8\xb9z", 6, "abcde..."},
      {"abcd\xd8\xb9z", 6, "abcd\xd8\xb9..."},
      {std::string(5000, 'a'), 160, std::string(160, 'a') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::OneLine(c.text, c.shown), c.expected) << c.text;
}

TEST(OneLineTest, VendorLinesUseTheSameEscapes) {
  EXPECT_EQ(platform::VendorOneLine("a\nb\x1b"), R"(a\nb\x1B)");
  EXPECT_EQ(platform::VendorQuoted(std::string(200, 'n')), "\"" + std::string(160, 'n') + "...\"");
}

}  // namespace
