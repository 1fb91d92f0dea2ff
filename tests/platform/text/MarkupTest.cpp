// Colour markup in label texts: which brackets are colour runs and which are text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/TextLayout.h"

namespace {

using platform::Color;
using platform::ColorRun;
using platform::Markup;

// Fixes how Markup::Parse splits a label text into colour runs and how Markup::Strip leaves only
// the text. A bracket with six or eight hex digits opens a colour, [-] returns to the enclosing
// one, and other brackets stay text. The parse cases list the exact runs expected, so neighbouring
// text of one colour has to be merged and empty runs dropped.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kNone{};

struct ParseCase {
  const char* text;
  std::vector<ColorRun> runs;
};

class MarkupParse : public testing::TestWithParam<ParseCase> {};

TEST_P(MarkupParse, GivesTheColourRuns) {
  const ParseCase& c = GetParam();
  std::vector<ColorRun> runs = Markup::Parse(c.text);
  // Stops the test on a mismatch, since the loop reads both vectors with the same index.
  ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text << " run " << i;
    EXPECT_EQ(runs[i].hasColor, c.runs[i].hasColor) << c.text << " run " << i;
    // The colour of an uncoloured run is left unchecked, as hasColor says it does not apply.
    if (c.runs[i].hasColor) {
      EXPECT_NEAR(runs[i].color.r, c.runs[i].color.r, 1e-6) << c.text << " run " << i;
      EXPECT_NEAR(runs[i].color.g, c.runs[i].color.g, 1e-6) << c.text << " run " << i;
      EXPECT_NEAR(runs[i].color.b, c.runs[i].color.b, 1e-6) << c.text << " run " << i;
      EXPECT_NEAR(runs[i].color.a, c.runs[i].color.a, 1e-6) << c.text << " run " << i;
    }
  }
}

// Colours nest: in the a to e case the first [-] returns to red for d and the second to no colour
// for e. Eight digits carry alpha last, so 80 gives 128 / 255. Five or seven digits, or a letter
// that is not hex, leave the bracket as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupParse,
    testing::Values(ParseCase{"plain", {{"plain", false, kNone}}},
                    ParseCase{"[ff0000]red[-] rest", {{"red", true, kRed}, {" rest", false, kNone}}},
                    ParseCase{"[FF0000]upper[-]", {{"upper", true, kRed}}},
                    ParseCase{"a[ff0000]b[00ff00]c[-]d[-]e",
                              {{"a", false, kNone},
                               {"b", true, kRed},
                               {"c", true, kGreen},
                               {"d", true, kRed},
                               {"e", false, kNone}}},
                    ParseCase{"[ff000080]half[-]", {{"half", true, {1, 0, 0, 128.0f / 255.0f}}}},
                    ParseCase{"[fcc472]Sami[-] sent 500",
                              {{"Sami", true, {252 / 255.0f, 196 / 255.0f, 114 / 255.0f, 1}},
                               {" sent 500", false, kNone}}},
                    ParseCase{"[ff0000]never closed", {{"never closed", true, kRed}}},
                    ParseCase{"[-]stray close", {{"stray close", false, kNone}}},
                    ParseCase{"[ff0000][-]empty run", {{"empty run", false, kNone}}},
                    ParseCase{"[ff0000]a[-][ff0000]b[-]", {{"ab", true, kRed}}},
                    ParseCase{"[b]bold[/b]", {{"[b]bold[/b]", false, kNone}}},
                    ParseCase{"[ff00zz]x", {{"[ff00zz]x", false, kNone}}},
                    ParseCase{"[12345]x[1234567]", {{"[12345]x[1234567]", false, kNone}}},
                    ParseCase{"[ff0000", {{"[ff0000", false, kNone}}},
                    ParseCase{"a[]b[", {{"a[]b[", false, kNone}}}, ParseCase{"", {}}));

TEST(Markup, StripKeepsOnlyTheText) {
  EXPECT_EQ(Markup::Strip("[ff0000]Sami[-] won [00ff00]500[-] coins"), "Sami won 500 coins");
  // A stray [-] vanishes but the spaces on both sides of it stay, hence the two spaces in a row.
  EXPECT_EQ(Markup::Strip("[x] and [-] and [ff000080][-]"), "[x] and  and ");
  EXPECT_EQ(Markup::Strip("\xd9\x85[00ff00]\xd8\xb1[-]"), "\xd9\x85\xd8\xb1") << "UTF-8 is passed through";
}

}  // namespace
