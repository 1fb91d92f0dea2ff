// Text lists: wrapping paragraphs into a label, the paragraph limit and scrolling.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/TextList.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Label;
using platform::SceneObject;
using platform::TextList;
using platform::TextListStyle;
using Strings = std::vector<std::string>;

// Checks how paragraphs added to a list become the lines of a label, and which of those lines a
// scroll position shows. Make builds a parent object holding the list and a child holding the
// label, then links them, so a test can read the result from either end: VisibleLines on the list,
// layout on the label. The label pointer is shared by the fixture and moves to the newest list
// with each call of Make. Scroll value 0 is the top and 1 the bottom.
class TextListTest : public testing::Test {
 protected:
  // A list over a label `lines` lines high and wide enough for short paragraphs.
  TextList& Make(int lines, TextListStyle style = TextListStyle::Text) {
    SceneObject& o = SceneObject::Create("Chat");
    label = &SceneObject::Create("Lines", &o).AddComponent<Label>();
    float lineHeight = platform::TextLayout::Layout("x", label->style()).lineHeight;
    // The cast drops the fraction, so one unit is added to keep the last line inside: three lines
    // of 20.5 make 61.5, cut to 61, then 62.
    label->SetDimensions(300, static_cast<int>(lineHeight * static_cast<float>(lines)) + 1);
    label->SetOverflow(platform::Overflow::ClampContent);
    auto& list = o.AddComponent<TextList>();
    list.textLabel = label;
    list.style = style;
    return list;
  }
  // Both ends are included, so 1 to 4 adds four paragraphs, each short enough for one line.
  void AddNumbered(TextList& list, int from, int to) {
    for (int i = from; i <= to; ++i) list.Add("line " + std::to_string(i));
  }

  // Borrowed from the scene object that holds it, so the fixture does not delete it.
  Label* label = nullptr;
  testing_support::TestEngine engine;
};

TEST_F(TextListTest, ParagraphsWrapAtTheLabelWidthAndTheFirstLinesShow) {
  TextList& list = Make(3);
  list.Add("short");
  list.Add("a long paragraph that cannot fit on one line of this list");
  list.Add("last");
  // The middle paragraph takes at least two lines, so the total is at least 1 + 2 + 1 = 4.
  EXPECT_GT(list.lineCount(), 3);
  EXPECT_EQ(list.visibleLineCount(), 3);
  Strings shown = list.VisibleLines();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "short");
  EXPECT_EQ(label->layout().lines.size(), 3u);
  EXPECT_FALSE(label->layout().truncated) << "the label gets only what it can show";
  for (const auto& line : label->layout().lines)
    EXPECT_LE(platform::TextLayout::Measure(line, label->style()).x, 300);

  // With more lines than the three on show, the bottom position ends on "last", and one step back
  // must push it out of view.
  list.SetScrollValue(1);
  EXPECT_EQ(list.VisibleLines().back(), "last");
  list.Scroll(-1);
  EXPECT_NE(list.VisibleLines().back(), "last");
}

TEST_F(TextListTest, OldParagraphsGoBeyondTheHistory) {
  TextList& list = Make(10);
  list.paragraphHistory = 3;
  AddNumbered(list, 1, 5);
  EXPECT_EQ(list.paragraphs().size(), 3u);
  EXPECT_EQ(list.paragraphs().front(), "line 3");
  EXPECT_EQ(label->processedText(), "line 3\nline 4\nline 5");
  list.Clear();
  EXPECT_EQ(label->Text(), "");
  EXPECT_EQ(list.lineCount(), 0);
}

TEST_F(TextListTest, ChatFollowsTheNewestLineOnlyWhileAtTheBottom) {
  TextList& list = Make(2, TextListStyle::Chat);
  AddNumbered(list, 1, 4);
  EXPECT_EQ(list.VisibleLines(), (Strings{"line 3", "line 4"}));
  list.SetScrollValue(0);
  list.Add("line 5");
  EXPECT_EQ(list.VisibleLines(), (Strings{"line 1", "line 2"})) << "reading back stays put";
  list.SetScrollValue(1);
  list.Add("line 6");
  EXPECT_EQ(list.VisibleLines(), (Strings{"line 5", "line 6"}));

  TextList& text = Make(2, TextListStyle::Text);
  AddNumbered(text, 1, 4);
  EXPECT_EQ(text.VisibleLines(), (Strings{"line 1", "line 2"}));
}

TEST_F(TextListTest, DraggingUpShowsLaterLines) {
  TextList& list = Make(2);
  AddNumbered(list, 1, 6);
  float step = label->layout().lineHeight + label->spacingY();
  list.OnPointerDrag({0, 2 * step});
  EXPECT_EQ(list.VisibleLines(), (Strings{"line 3", "line 4"}));
  // Far more than the list can scroll back, so the value must stop at 0 rather than go negative.
  list.OnPointerDrag({0, -100 * step});
  EXPECT_FLOAT_EQ(list.scrollValue(), 0);
}

TEST_F(TextListTest, ColoursSurviveWrapping) {
  TextList& list = Make(4);
  list.Add("[ff0000]a red paragraph long enough to wrap onto a second line[-] then plain");
  ASSERT_GE(list.lineCount(), 2);
  const auto& glyphs = label->layout().glyphs;
  ASSERT_FALSE(glyphs.empty());
  EXPECT_TRUE(glyphs.front().hasColor);
  // Starts false so that a second line without a coloured glyph fails the test.
  bool secondLineRed = false;
  for (const auto& g : glyphs)
    if (g.line == 1 && g.hasColor) secondLineRed = g.color == platform::Color{1, 0, 0, 1};
  EXPECT_TRUE(secondLineRed);
  EXPECT_FALSE(glyphs.back().hasColor);
}

// A list's lines go to its label in reading order, so a wrapped right-to-left paragraph, its
// brackets and colours are drawn as a label of the same width draws the paragraph itself.
TEST_F(TextListTest, ARightToLeftParagraphIsDrawnAsALabelDrawsIt) {
  const std::string paragraph =
      "\u0627\u0646\u0636\u0645 [00ff00]Zed[-] \u0625\u0644\u0649 \u0627\u0644\u063A\u0631\u0641\u0629 "
      "(\u0661\u0662) \u0645\u0639 \u0627\u0644\u0623\u0635\u062F\u0642\u0627\u0621 \u0641\u064A "
      "\u0627\u0644\u063A\u0631\u0641\u0629 \u0627\u0644\u062E\u0627\u0635\u0629";
  TextList& list = Make(6);
  list.Add(paragraph);
  ASSERT_GE(list.lineCount(), 2) << "the paragraph wraps";
  Label& alone = SceneObject::Create("Alone").AddComponent<Label>();
  // Equal size and overflow give both labels the same room, so their line breaks can be compared.
  alone.SetDimensions(label->width(), label->height());
  alone.SetOverflow(platform::Overflow::ClampContent);
  alone.SetText(paragraph);
  // Compares line, code point and whether a colour is set, in glyph order. Positions and the
  // colour values themselves are left out.
  auto drawn = [](const Label& l) {
    std::vector<std::tuple<int, std::uint32_t, bool>> out;
    for (const auto& g : l.layout().glyphs) out.emplace_back(g.line, g.codepoint, g.hasColor);
    return out;
  };
  EXPECT_EQ(drawn(*label), drawn(alone));
}

}  // namespace
