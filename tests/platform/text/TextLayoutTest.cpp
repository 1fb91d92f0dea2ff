// Text layout over the Noto faces: measurement, wrapping, line limits, alignment and fallbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Utf8.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::LaidOutText;
using platform::TextAlignment;
using platform::TextLayout;
using platform::TextStyle;
using Strings = std::vector<std::string>;

TextStyle Style(int size = 24) {
  TextStyle s;
  s.size = size;
  return s;
}

float Width(const std::string& text, const TextStyle& style = Style()) {
  return TextLayout::Measure(text, style).x;
}

class TextLayoutTest : public testing::Test {
 protected:
  testing_support::TestEngine engine;
};

TEST_F(TextLayoutTest, WidthsComeFromTheFaceMetrics) {
  float narrow = Width("iiii"), wide = Width("WWWW");
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, 2 * narrow) << "proportional advances, not a fixed stand-in";
  // Advances scale with the font size, so doubling the size doubles the width within rounding.
  EXPECT_NEAR(Width("Kolvisa", Style(48)), 2 * Width("Kolvisa", Style(24)), 0.01);

  LaidOutText one = TextLayout::Layout("Kolvisa", Style(24));
  EXPECT_GT(one.lineHeight, 24.0f);
  EXPECT_LT(one.lineHeight, 24.0f * 1.6f);
  EXPECT_GT(one.ascent, 0.0f);
  EXPECT_LT(one.ascent, one.lineHeight);
  EXPECT_FLOAT_EQ(one.size.y, one.lineHeight);
  EXPECT_EQ(one.lines, Strings{"Kolvisa"});
}

TEST_F(TextLayoutTest, MarkedUpTextMeasuresAsThePlainText) {
  TextStyle wrapped = Style();
  // The cast cuts the fraction, so one is added to keep the limit above the measured width: 100.7
  // becomes 101, not 100. "coins" then has to wrap, which shows that tags do not count when lines
  // are broken.
  wrapped.maxWidth = static_cast<int>(Width("Sami won 500")) + 1;
  for (const TextStyle& style : {Style(), wrapped}) {
    LaidOutText marked = TextLayout::Layout("[fcc472]Sami[-] won [00ff00]500[-] coins", style);
    LaidOutText plain = TextLayout::Layout("Sami won 500 coins", style);
    EXPECT_EQ(marked.size, plain.size);
    EXPECT_EQ(marked.lines, plain.lines);
  }
  TextStyle literal = Style();
  literal.markup = false;
  EXPECT_GT(Width("[fcc472]Sami[-]", literal), Width("Sami")) << "without markup the brackets are text";
}

TEST_F(TextLayoutTest, GlyphsCarryTheirRunColour) {
  LaidOutText t = TextLayout::Layout("a[ff0000]b[-]c", Style());
  ASSERT_EQ(t.glyphs.size(), 3u);
  EXPECT_FALSE(t.glyphs[0].hasColor);
  EXPECT_TRUE(t.glyphs[1].hasColor);
  EXPECT_EQ(t.glyphs[1].color, (platform::Color{1, 0, 0, 1}));
  EXPECT_FALSE(t.glyphs[2].hasColor);
  // The second glyph starts exactly where the first ends, so a colour tag leaves no gap.
  EXPECT_FLOAT_EQ(t.glyphs[1].position.x, t.glyphs[0].advance);
}

struct WrapCase {
  const char* text;
  const char* fitsOneLine;  // maxWidth is this text's width
  Strings lines;
};

// Takes the engine from TextLayoutTest and adds only the parameter interface; TestWithParam would
// bring in a second testing::Test base.
class TextWrap : public TextLayoutTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrap, BreaksAtSpacesOrInsideLongWords) {
  const WrapCase& c = GetParam();
  TextStyle style = Style();
  // Measured from the case's own text, so the break points hold for the metrics of the loaded
  // face.
  style.maxWidth = static_cast<int>(Width(c.fitsOneLine)) + 1;
  LaidOutText t = TextLayout::Layout(c.text, style);
  EXPECT_EQ(t.lines, c.lines);
  EXPECT_LE(t.size.x, static_cast<float>(style.maxWidth));
  float lines = static_cast<float>(c.lines.size());
  EXPECT_FLOAT_EQ(t.size.y, lines * t.lineHeight);
  EXPECT_FALSE(t.truncated);
}

// Spaces at a break are dropped, even two in a row, but a space at the very end of the text is
// kept. A word wider than the limit starts on a new line and is then cut between letters, as in
// "go", "abcde", "fghij". An empty paragraph still takes a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrap,
    testing::Values(WrapCase{"Hello world", "Hello world", {"Hello world"}},
                    WrapCase{"Hello world", "Hello worl", {"Hello", "world"}},
                    WrapCase{"one two three four", "one two", {"one two", "three", "four"}},
                    WrapCase{"one  two", "one", {"one", "two"}},
                    WrapCase{"abcdefghij", "abcde", {"abcde", "fghij"}},
                    WrapCase{"go abcdefghij", "abcde", {"go", "abcde", "fghij"}},
                    WrapCase{"a\n\nb", "ab", {"a", "", "b"}},
                    WrapCase{"wrapped words\nnext", "wrapped", {"wrapped", "words", "next"}},
                    WrapCase{"trailing space ", "trailing", {"trailing", "space "}}));

TEST_F(TextLayoutTest, MaxLinesKeepsTheFirstLinesAndSaysSo) {
  TextStyle style = Style();
  style.maxWidth = static_cast<int>(Width("three")) + 1;
  style.spacingY = 4;
  style.maxLines = 2;
  LaidOutText t = TextLayout::Layout("one two three four", style);
  EXPECT_EQ(t.lines, (Strings{"one", "two"}));
  EXPECT_TRUE(t.truncated);
  // The spacing goes between lines only, so two lines carry one gap of 4.
  EXPECT_FLOAT_EQ(t.size.y, 2 * t.lineHeight + 4);
  // Glyphs of the dropped lines must be gone too, or they would be drawn below the box.
  for (const auto& g : t.glyphs) EXPECT_LT(g.line, 2);

  // The text needs four lines, so a limit of exactly four is not a truncation.
  style.maxLines = 4;
  LaidOutText all = TextLayout::Layout("one two three four", style);
  EXPECT_FALSE(all.truncated);
  EXPECT_EQ(all.lines.size(), 4u);
}

TEST_F(TextLayoutTest, SpacingWidensLinesAndSeparatesThem) {
  TextStyle spaced = Style();
  spaced.spacingX = 3;
  spaced.spacingY = 5;
  // Four letters have three gaps: the extra 3 is not added after the last letter.
  EXPECT_FLOAT_EQ(Width("abcd", spaced), Width("abcd") + 3 * 3);
  LaidOutText two = TextLayout::Layout("ab\ncd", spaced);
  EXPECT_FLOAT_EQ(two.size.y, 2 * two.lineHeight + 5);
  ASSERT_EQ(two.glyphs.size(), 4u);
  // Glyphs 0 and 2 are a and c, the first letters of the two lines; y grows downwards.
  EXPECT_FLOAT_EQ(two.glyphs[2].position.y - two.glyphs[0].position.y, two.lineHeight + 5);
  EXPECT_FLOAT_EQ(two.glyphs[0].position.y, two.ascent) << "baseline of the first line";
}

TEST_F(TextLayoutTest, AlignmentOffsetsEachLineInTheBox) {
  TextStyle style = Style();
  style.maxWidth = 400;
  float lineWidth = Width("short");
  // Captures style by reference and sets the alignment on each call, so the order of the checks
  // below does not matter.
  auto firstX = [&](TextAlignment a) {
    style.alignment = a;
    return TextLayout::Layout("short", style).glyphs.front().position.x;
  };
  EXPECT_FLOAT_EQ(firstX(TextAlignment::Left), 0);
  // The box is the full maxWidth, not the width of the line: the free space is 400 minus the line,
  // and half of it goes to the left.
  EXPECT_FLOAT_EQ(firstX(TextAlignment::Center), (400 - lineWidth) / 2);
  EXPECT_FLOAT_EQ(firstX(TextAlignment::Right), 400 - lineWidth);

  // Without a wrap width the box is the widest line.
  TextStyle free = Style();
  free.alignment = TextAlignment::Right;
  LaidOutText t = TextLayout::Layout("a\nwider line", free);
  const auto& a = t.glyphs.front();
  // The first glyph is the short line "a", which must end where the wider second line ends.
  EXPECT_FLOAT_EQ(a.position.x + a.advance, t.size.x);
}

TEST_F(TextLayoutTest, JustifiedLinesFillTheWidthExceptEachParagraphsLast) {
  TextStyle style = Style();
  style.maxWidth = static_cast<int>(Width("aaa bbb ccc")) + 1;
  style.alignment = TextAlignment::Justified;
  LaidOutText t = TextLayout::Layout("aaa bb c ddd eee", style);
  ASSERT_GE(t.lines.size(), 2u);
  float lastOfFirst = 0, lastOfFinal = 0;
  for (const auto& g : t.glyphs) {
    // The glyphs of this Latin text come left to right, so the last one written for a line gives
    // its right edge.
    if (g.line == 0) lastOfFirst = g.position.x + g.advance;
    if (g.line == static_cast<int>(t.lines.size()) - 1) lastOfFinal = g.position.x + g.advance;
  }
  EXPECT_NEAR(lastOfFirst, static_cast<float>(style.maxWidth), 0.01);
  // The last line of a paragraph keeps its natural width, as stretching a few words across the box
  // would tear them apart.
  EXPECT_NEAR(lastOfFinal, Width(t.lines.back()), 0.01);
}

TEST_F(TextLayoutTest, ArabicTakesTheArabicFace) {
  // "مرحبا" in its base letters and the lam-alef presentation form the shaper emits.
  for (const char* arabic : {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\xef\xbb\xbb"}) {
    LaidOutText t = TextLayout::Layout(arabic, Style());
    ASSERT_FALSE(t.glyphs.empty());
    for (const auto& g : t.glyphs) {
      EXPECT_EQ(g.font, "NotoSansArabic-Regular") << std::hex << g.codepoint;
      EXPECT_GT(g.advance, 0) << std::hex << g.codepoint;
    }
    EXPECT_GT(t.size.x, 0);
  }
  LaidOutText mixed = TextLayout::Layout("A\xd9\x85", Style());
  ASSERT_EQ(mixed.glyphs.size(), 2u);
  EXPECT_EQ(mixed.glyphs[0].font, "NotoSans-Regular");
  EXPECT_EQ(mixed.glyphs[1].font, "NotoSansArabic-Regular");

  // A style that names an Arabic face keeps it for Arabic letters instead of falling back to the
  // Sans one.
  TextStyle naskh = Style();
  naskh.font = "NotoNaskhArabic-Regular";
  LaidOutText n = TextLayout::Layout("\xd9\x85", naskh);
  ASSERT_EQ(n.glyphs.size(), 1u);
  EXPECT_EQ(n.glyphs[0].font, "NotoNaskhArabic-Regular");
}

// Text set without the shaper (a term put into a label as it is) is drawn joined all the same,
// and a shaped text is drawn as it was shaped.
TEST_F(TextLayoutTest, ArabicIsDrawnJoinedWhetherOrNotItWasShapedBefore) {
  const std::string logical = "\xd9\x84\xd8\xa7\xd8\xb9\xd8\xa8\xd9\x8a\xd9\x86";  // "لاعبين"
  const std::string shaped = platform::ArabicShaper::Shape(logical);
  // If shaping changed nothing, the comparisons below would hold without proving that Layout joins
  // letters.
  ASSERT_NE(shaped, logical);
  const auto codepoints = [](const LaidOutText& t) {
    std::u32string out;
    for (const auto& g : t.glyphs) out.push_back(static_cast<char32_t>(g.codepoint));
    return out;
  };
  const LaidOutText plain = TextLayout::Layout(logical, Style());
  const LaidOutText ready = TextLayout::Layout(shaped, Style());
  EXPECT_EQ(codepoints(plain), codepoints(ready));
  // Base Arabic letters lie in the U+0600 block, so a value from U+FE70 up shows that the letter
  // was replaced by its joined form.
  for (const auto& g : plain.glyphs)
    EXPECT_GE(g.codepoint, 0xFE70u) << std::hex << g.codepoint << " is a presentation form";
  EXPECT_FLOAT_EQ(plain.size.x, ready.size.x);
  // Coloured runs are shaped each on its own.
  const LaidOutText coloured = TextLayout::Layout("[ff0000]" + logical + "[-]", Style());
  EXPECT_EQ(codepoints(coloured), codepoints(ready));
}

// A vowel mark sits over the middle of its letter and takes no room: "لُعبت" is as wide as "لعبت".
TEST_F(TextLayoutTest, AVowelMarkIsDrawnOverItsLetterAndTakesNoRoom) {
  const std::string marked = "\xd9\x84\xd9\x8f\xd8\xb9\xd8\xa8\xd8\xaa";  // lam, damma, ain, beh, teh
  const std::string bare = "\xd9\x84\xd8\xb9\xd8\xa8\xd8\xaa";
  const LaidOutText t = TextLayout::Layout(marked, Style());
  EXPECT_FLOAT_EQ(t.size.x, TextLayout::Layout(bare, Style()).size.x);
  // The glyph count stands for "not found", so the first assertion below fails if the mark was
  // lost.
  std::size_t mark = t.glyphs.size();
  for (std::size_t i = 0; i < t.glyphs.size(); ++i)
    if (t.glyphs[i].codepoint == 0x064F) mark = i;
  ASSERT_LT(mark, t.glyphs.size());
  // Also guards the index mark - 1 used for the letter before it.
  ASSERT_GT(mark, 0u) << "drawn after its letter";
  const platform::GlyphPlacement& lam = t.glyphs[mark - 1];
  EXPECT_GE(lam.codepoint, 0xFE70u) << "the lam, shaped";
  platform::GlyphBitmap ink;
  // The size has to be the default of Style(), or the bitmap offsets would not fit the positions
  // from the layout.
  ASSERT_TRUE(TextLayout::RasterizeGlyph(t.glyphs[mark].font, 0x064F, 24, ink));
  // Measures the visible ink and not the advance: left is the offset from the pen position to the
  // bitmap's edge, and half the bitmap's width leads to its centre.
  const float middle =
      t.glyphs[mark].position.x + static_cast<float>(ink.left) + static_cast<float>(ink.width) / 2;
  // The bitmap covers whole pixels, so its centre can only match the middle of the letter to about
  // a pixel.
  EXPECT_NEAR(middle, lam.position.x + lam.advance / 2, 1.5f);
}

// The glyphs of one line, left to right.
std::vector<platform::GlyphPlacement> LineGlyphs(const LaidOutText& t, int line) {
  std::vector<platform::GlyphPlacement> out;
  for (const auto& g : t.glyphs)
    if (g.line == line) out.push_back(g);
  return out;
}

struct RtlWrapCase {
  const char* name;
  TextAlignment alignment;
  bool flushRight;  // else centred
};

class RightToLeftWrap : public testing::TestWithParam<RtlWrapCase> {
 protected:
  testing_support::TestEngine engine;
};

TEST_P(RightToLeftWrap, KeepsTheFirstWordsOnTheTopLineDrawnFromTheRight) {
  // "Do you want to leave the game now", shaped in reading order as the fix gives it.
  const std::string first = platform::ArabicShaper::Shape("هل تريد الخروج");
  const std::string second = platform::ArabicShaper::Shape("من اللعبة الآن");
  TextStyle style = Style();
  // The wider of the two halves sets the limit, so neither half has to break inside itself.
  style.maxWidth = static_cast<int>(std::max(Width(first), Width(second))) + 2;
  // Makes sure that the first word of the second half does not fit behind the first half;
  // otherwise the break would fall elsewhere and the expected lines would be wrong.
  ASSERT_GT(Width(first + " " + platform::ArabicShaper::Shape("من")), static_cast<float>(style.maxWidth));
  style.alignment = GetParam().alignment;
  const LaidOutText t = TextLayout::Layout(first + " " + second, style);
  ASSERT_EQ(t.lines, (Strings{first, second})) << "lines in reading order, top line first";
  // The UTF-32 form has one element per letter, so its ends can be compared directly with glyph
  // codepoints.
  const std::u32string firstLogical = platform::ArabicShaper::Shape(std::u32string(U"هل تريد الخروج"));
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const auto glyphs = LineGlyphs(t, line);
    ASSERT_FALSE(glyphs.empty());
    // Strictly growing x proves that the glyphs come left to right, which the edges taken from
    // back() and front() below depend on.
    for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_GT(glyphs[i].position.x, glyphs[i - 1].position.x);
    const float right = glyphs.back().position.x + glyphs.back().advance;
    const float left = glyphs.front().position.x;
    if (GetParam().flushRight) {
      EXPECT_NEAR(right, static_cast<float>(style.maxWidth), 0.01) << "flush with the start side";
    } else {
      // Centred means that the gap on the left equals the gap on the right.
      EXPECT_NEAR(left, static_cast<float>(style.maxWidth) - right, 0.01);
    }
  }
  const auto top = LineGlyphs(t, 0);
  EXPECT_EQ(top.back().codepoint, static_cast<std::uint32_t>(firstLogical.front()))
      << "the first letter is drawn rightmost";
  // The last letter in reading order is drawn leftmost, so the line as a whole is reversed and not
  // only its words.
  EXPECT_EQ(top.front().codepoint, static_cast<std::uint32_t>(firstLogical.back()));
}

// Left means the start side of the paragraph, which for right-to-left text is the right edge.
// Left, Right and Justified therefore share one expectation and only Center differs.
INSTANTIATE_TEST_SUITE_P(Alignments, RightToLeftWrap,
                         testing::Values(RtlWrapCase{"Left", TextAlignment::Left, true},
                                         RtlWrapCase{"Right", TextAlignment::Right, true},
                                         RtlWrapCase{"Justified", TextAlignment::Justified, true},
                                         RtlWrapCase{"Center", TextAlignment::Center, false}),
                         [](const testing::TestParamInfo<RtlWrapCase>& param) {
                           // GoogleTest appends this to the test's name, so the names must be
                           // unique and made of letters, digits or underscores.
                           return std::string(param.param.name);
                         });

TEST_F(TextLayoutTest, DisplayOrderMirrorsBracketsAndKeepsLatinParagraphsLeftToRight) {
  struct Case {
    std::u32string text;
    std::u32string drawn;  // left to right
  };
  const Case cases[] = {
      // "(online)": the brackets swap sides and mirror, so the text reads "(online)" from the right.
      {U"(\uFEE3\uFE98\uFEBC\uFEDE)", U"(\uFEDE\uFEBC\uFE98\uFEE3)"},
      // Latin first: a left-to-right paragraph; only the Arabic word turns round.
      {U"Hi \uFEE3\uFEAE", U"Hi \uFEAE\uFEE3"},
      // Digits after Arabic read left to right, left of the word.
      {U"\uFEFB 25", U"25 \uFEFB"},
      {U"Plain 42", U"Plain 42"},
  };
  for (const Case& c : cases) {
    std::string utf8;
    // The cases spell out presentation forms by codepoint, while Layout takes UTF-8 bytes.
    for (char32_t cp : c.text) platform::AppendUtf8(utf8, cp);
    const LaidOutText t = TextLayout::Layout(utf8, Style());
    std::u32string drawn;
    for (const auto& g : t.glyphs) drawn.push_back(static_cast<char32_t>(g.codepoint));
    EXPECT_EQ(drawn, c.drawn) << utf8;
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(t.lines[0], utf8) << "the line's text stays in reading order";
  }
}

TEST_F(TextLayoutTest, DirectionMarksTakeNoRoom) {
  // U+200F right-to-left mark and U+FEFF, which the shaper may leave behind.
  EXPECT_FLOAT_EQ(Width("ab\xe2\x80\x8f\xef\xbb\xbf"), Width("ab"));
  // The mark is also removed from the line's text, not merely drawn with no width.
  EXPECT_EQ(TextLayout::Layout("ab\xe2\x80\x8f", Style()).lines, Strings{"ab"});
}

TEST_F(TextLayoutTest, EmptyTextHasNoLines) {
  LaidOutText t = TextLayout::Layout("", Style());
  EXPECT_TRUE(t.lines.empty());
  EXPECT_EQ(t.size, (platform::Vector2{0, 0}));
  // A colour tag pair around nothing leaves no text, so it gives no line either, not one empty
  // line.
  EXPECT_EQ(TextLayout::Layout("[ff0000][-]", Style()).lines.size(), 0u);
}

TEST_F(TextLayoutTest, AnUnknownFaceIsLoggedOnceAndReplaced) {
  platform::ConsoleCapture console;
  for (const char* name : {"NoSuchFace", "../../etc/passwd", ""}) {
    TextStyle style = Style();
    style.font = name;
    // Each name is measured twice so that a message logged on every use would be counted twice
    // below. The width equals that of the default face, which takes the place of the unknown one.
    EXPECT_FLOAT_EQ(Width("Kolvisa", style), Width("Kolvisa")) << name;
    EXPECT_FLOAT_EQ(Width("Kolvisa", style), Width("Kolvisa")) << name;
  }
  EXPECT_EQ(console.Count("\"NoSuchFace\" could not be loaded"), 1);
  // A name with path parts is rejected as a name, with a message different from that of a face
  // that fails to load.
  EXPECT_EQ(console.Count("\"../../etc/passwd\" is not a font name"), 1);
}

TEST_F(TextLayoutTest, MalformedUtf8IsLoggedAndShownAsReplacement) {
  platform::ConsoleCapture console;
  // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that the end of the text cuts
  // short. Each gives one U+FFFD, so three glyphs come out of three bytes.
  LaidOutText t = TextLayout::Layout("a\xff\xc3", Style());
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "malformed UTF-8"));
  ASSERT_EQ(t.glyphs.size(), 3u);
  EXPECT_EQ(t.glyphs[1].codepoint, 0xFFFDu);
  EXPECT_EQ(t.glyphs[2].codepoint, 0xFFFDu);
  // The line's text carries the replacements as well, EF BF BD being U+FFFD in UTF-8, so lines and
  // glyphs agree.
  EXPECT_EQ(t.lines, Strings{"a\xef\xbf\xbd\xef\xbf\xbd"});
}

}  // namespace
