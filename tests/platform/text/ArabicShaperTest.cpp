// Arabic joining, presentation forms, lam-alef ligatures and display order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/ArabicShaper.h"

namespace {

using platform::ArabicShaper;

struct ShapeCase {
  const char* name;
  std::u32string logical;
  std::u32string shaped;
  std::u32string visual;
};

class ArabicShaping : public testing::TestWithParam<ShapeCase> {};

TEST_P(ArabicShaping, GivesKnownPresentationFormsAndDisplayOrder) {
  const auto& c = GetParam();
  EXPECT_EQ(ArabicShaper::Shape(c.logical), c.shaped);
  EXPECT_EQ(ArabicShaper::Shape(c.shaped), c.shaped) << "shaping a shaped text changes nothing";
  EXPECT_EQ(ArabicShaper::ToVisual(c.logical), c.visual);
  // Laid out as one line, the shaped text is drawn in the same order as the whole text reordered.
  const auto display = ArabicShaper::ToDisplayLines(c.shaped, {{0, c.shaped.size()}});
  std::u32string drawn;
  for (std::size_t i : display.order) drawn.push_back(display.glyphs[i]);
  EXPECT_EQ(drawn, c.visual);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ArabicShaping,
    testing::Values(
        // Muhammad: initial meem, medial hah, medial meem, final dal.
        ShapeCase{"Muhammad", U"\u0645\u062D\u0645\u062F", U"\uFEE3\uFEA4\uFEE4\uFEAA",
                  U"\uFEAA\uFEE4\uFEA4\uFEE3"},
        // Salam: the lam-alef after a joining seen becomes the final ligature, with no placeholder left.
        ShapeCase{"Salam", U"\u0633\u0644\u0627\u0645", U"\uFEB3\uFEFC\uFEE1", U"\uFEE1\uFEFC\uFEB3"},
        // La alone: the isolated ligature.
        ShapeCase{"La", U"\u0644\u0627", U"\uFEFB", U"\uFEFB"},
        // Marhaba: reh does not join forward, so hah starts a new joined group.
        ShapeCase{"Marhaba", U"\u0645\u0631\u062D\u0628\u0627", U"\uFEE3\uFEAE\uFEA3\uFE92\uFE8E",
                  U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
        ShapeCase{"SingleLetter", U"\u0628", U"\uFE8F", U"\uFE8F"}, ShapeCase{"Empty", U"", U"", U""}),
    [](const testing::TestParamInfo<ShapeCase>& param) { return std::string(param.param.name); });

TEST(ArabicShaper, EmbeddedLatinAndDigitsKeepTheirOrder) {
  // "Marhaba ABC 123" in a right-to-left paragraph.
  EXPECT_EQ(ArabicShaper::ToVisual(std::u32string(U"\u0645\u0631\u062D\u0628\u0627 ABC 123")),
            U"ABC 123 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3");
  // Digits after Arabic: the number reads left to right, left of the word.
  EXPECT_EQ(ArabicShaper::ToVisual(std::u32string(U"\u0644\u0627 25")), U"25 \uFEFB");
}

TEST(ArabicShaper, EachLineOfAWrappedParagraphIsReorderedOnItsOwn) {
  // Two words on two lines: each line turns round by itself, and the lines keep their order.
  const std::u32string paragraph = U"\uFEE3\uFEAE AB \uFE8F\uFEA4";
  const auto display = ArabicShaper::ToDisplayLines(paragraph, {{0, 2}, {3, 5}, {6, 8}});
  EXPECT_TRUE(display.rightToLeft);
  EXPECT_EQ(display.order, (std::vector<std::size_t>{1, 0, 2, 3, 4, 5, 7, 6}));
  EXPECT_FALSE(ArabicShaper::ToDisplayLines(U"Hi \uFEE3", {{0, 4}}).rightToLeft) << "Latin first";
  EXPECT_TRUE(ArabicShaper::NeedsReordering(U"a\u200F"));
  EXPECT_FALSE(ArabicShaper::NeedsReordering(U"Plain (42)"));
  // A bracket in a right-to-left run is drawn mirrored.
  EXPECT_EQ(ArabicShaper::ToDisplayLines(U"(\uFEE3)", {{0, 3}}).glyphs, U")\uFEE3(");
}

TEST(ArabicShaper, LatinOnlyTextIsUntouched) {
  EXPECT_EQ(ArabicShaper::ToVisual(std::string("Hello 42"), false), "Hello 42");
  EXPECT_EQ(ArabicShaper::Shape(std::string("Hello")), "Hello");
}

TEST(ArabicShaper, Utf8RoundTripAndMalformedInput) {
  EXPECT_EQ(ArabicShaper::ToVisual(std::string("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85")),
            "\xEF\xBB\xA1\xEF\xBB\xBC\xEF\xBA\xB3");
  // A stray continuation byte reads as U+FFFD and does not stop the rest.
  EXPECT_EQ(ArabicShaper::Shape(std::string("a\x80"
                                            "b")),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(ArabicShaper::ContainsArabic("x \xD8\xB3"));
  EXPECT_FALSE(ArabicShaper::ContainsArabic("plain 123"));
}

}  // namespace
