// Labels: natural sizes from the font, the overflow modes, markup, colours and layout values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Color;
using platform::Label;
using platform::Overflow;
using platform::SceneObject;
using platform::TextLayout;
using platform::TextStyle;
using Strings = std::vector<std::string>;

// Checks labels against the text layout they are built on: expected natural sizes come from
// calling TextLayout directly with a plain style, not from pixel numbers written here. The fixture
// gives a test its own engine and two ways to build a label, one that leaves the size open and one
// that sets a box and an overflow mode before the text. Tests then change one property and read
// size, lines or glyphs straight back, so the label has to lay itself out again inside the setter.
// Frames are run just where anchors must be applied. The last two tests build their labels from
// layout resources instead.
constexpr const char* kLong = "Sami joined the table and sat down to play";

// Differs from a default TextStyle in its size alone. The default of 24 matches the font size of a
// label that was given none, so measuring with Plain() equals what such a label shows; changing
// either default breaks the size comparisons below.
TextStyle Plain(int size = 24) {
  TextStyle s;
  s.size = size;
  return s;
}

class LabelTest : public testing::Test {
 protected:
  // No dimensions and no overflow are set, so the label sizes itself to its text. A null parent
  // puts it at the top of the scene.
  Label& Make(const std::string& text, SceneObject* parent = nullptr) {
    auto& label = SceneObject::Create("Label", parent).AddComponent<Label>();
    label.SetText(text);
    return label;
  }
  // A label of a fixed size with the given overflow.
  Label& Sized(const std::string& text, int w, int h, Overflow overflow) {
    // Starts empty so that the box and the overflow mode are in place before the real text is laid
    // out. Under ResizeFreely the given size does not survive that layout.
    Label& label = Make("");
    label.SetDimensions(w, h);
    label.SetOverflow(overflow);
    label.SetText(text);
    return label;
  }

  // Google Test builds a new fixture for each test, so the engine is running before the body
  // creates its first object and outlives the references held there.
  testing_support::TestEngine engine;
};

TEST_F(LabelTest, AnUnsizedLabelTakesTheNaturalSizeOfItsText) {
  Label& label = Make("Kolvisa");
  platform::Vector2 natural = TextLayout::Measure("Kolvisa", Plain());
  EXPECT_EQ(label.width(), static_cast<int>(std::ceil(natural.x)));
  EXPECT_EQ(label.height(), static_cast<int>(std::ceil(natural.y)));
  EXPECT_EQ(label.naturalSize(), natural);

  int before = label.width();
  label.SetText("Kolvisa Kolvisa");
  EXPECT_GT(label.width(), before);
  label.SetFontSize(48);
  // 48 is twice the size used by Plain(), so the width should double too. naturalSize() is
  // compared because width() is already rounded up.
  EXPECT_NEAR(label.naturalSize().x, 2 * TextLayout::Measure("Kolvisa Kolvisa", Plain()).x, 0.5);

  // Empty text collapses the box to nothing; it neither keeps the last size nor reserves the
  // height of one line.
  label.SetText("");
  EXPECT_EQ(label.width(), 0);
  EXPECT_EQ(label.height(), 0);
}

TEST_F(LabelTest, MarkupIsKeptInTextAndReadForDrawing) {
  Label& marked = Make("[fcc472]Sami[-] won");
  Label& plain = Make("Sami won");
  EXPECT_EQ(marked.Text(), "[fcc472]Sami[-] won");
  EXPECT_EQ(marked.processedText(), "Sami won");
  EXPECT_EQ(marked.width(), plain.width()) << "the tags take no room";
  // "Sami won" gives 8 glyphs, so the space counts as one. Glyph 0 is the S inside the colour tag
  // and glyph 5 is the w after the closing [-].
  ASSERT_EQ(marked.layout().glyphs.size(), 8u);
  EXPECT_TRUE(marked.layout().glyphs[0].hasColor);
  EXPECT_FALSE(marked.layout().glyphs[5].hasColor);

  // With markup off the tags are ordinary characters: 19 are shown instead of 8, so the label must
  // be laid out again and grow wider.
  marked.SetMarkup(false);
  EXPECT_EQ(marked.processedText(), "[fcc472]Sami[-] won");
  EXPECT_GT(marked.width(), plain.width());
}

// The handler is added after Make, so the first text "a" is not reported. Setting "bb" twice fires
// once, while the tagged "bb" fires again although it draws the same letters: the raw text is
// compared, not the processed one.
TEST_F(LabelTest, TextChangedFiresOncePerChangeWithTheNewText) {
  Label& label = Make("a");
  Strings seen;
  int widthSeen = -1;
  label.onTextChanged.Add([&](const std::string& t) {
    seen.push_back(t);
    widthSeen = label.width();
  });
  label.SetText("bb");
  label.SetText("bb");
  label.SetText("[ff0000]bb[-]");
  EXPECT_EQ(seen, (Strings{"bb", "[ff0000]bb[-]"}));
  EXPECT_EQ(widthSeen, label.width()) << "handlers see the new layout";
}

// The 50 x 10 box given here has no effect in this mode. Lines break at the newlines in the text
// and nowhere else, and both dimensions follow the result.
TEST_F(LabelTest, ResizeFreelyNeverWrapsAndTakesTheNaturalSize) {
  Label& label = Sized(kLong, 50, 10, Overflow::ResizeFreely);
  EXPECT_EQ(label.layout().lines, Strings{kLong});
  EXPECT_EQ(label.width(), static_cast<int>(std::ceil(TextLayout::Measure(kLong, Plain()).x)));
  label.SetText("line one\nline two");
  EXPECT_EQ(label.layout().lines.size(), 2u);
  EXPECT_EQ(label.height(), static_cast<int>(std::ceil(label.naturalSize().y)));
}

// Width is the input and height the result: the starting height of 10 is replaced by that of the
// wrapped lines, rounded up.
TEST_F(LabelTest, ResizeHeightWrapsAtTheWidthAndFitsTheHeight) {
  Label& label = Sized(kLong, 150, 10, Overflow::ResizeHeight);
  EXPECT_EQ(label.width(), 150);
  const auto& t = label.layout();
  ASSERT_GT(t.lines.size(), 2u);
  EXPECT_LE(t.size.x, 150);
  EXPECT_EQ(label.height(), static_cast<int>(std::ceil(t.size.y)));

  // 1000 is wide enough for the whole sentence, so the height must also fall back to one line.
  label.SetWidth(1000);
  EXPECT_EQ(label.layout().lines.size(), 1u) << "a wider box rewraps";
  EXPECT_EQ(label.height(), static_cast<int>(std::ceil(label.layout().lineHeight)));
}

// Checks the chosen size from both sides: it fits the box, and the next size up does not. Without
// the second half a label that always shrank to 1 would pass.
TEST_F(LabelTest, ShrinkContentUsesTheLargestFontThatFits) {
  Label& label = Sized(kLong, 200, 40, Overflow::ShrinkContent);
  EXPECT_EQ(label.width(), 200);
  EXPECT_EQ(label.height(), 40) << "the box stays";
  int size = label.finalFontSize();
  EXPECT_LT(size, 24);
  EXPECT_GE(size, 1);
  EXPECT_LE(label.naturalSize().y, 40);
  EXPECT_LE(label.naturalSize().x, 200);
  EXPECT_FALSE(label.layout().truncated);

  // The copy keeps the label's other style settings and raises only the size. If the label settled
  // on 17, then 18 must come out higher than 40 or lose text.
  TextStyle bigger = label.style();
  bigger.size = size + 1;
  platform::LaidOutText next = TextLayout::Layout(kLong, bigger);
  EXPECT_TRUE(next.size.y > 40 || next.truncated) << "one size up would not fit";

  // Shrinking starts again from the requested size for each text. fontSize() keeps the request of
  // 24; finalFontSize() is what was drawn.
  label.SetText("Hi");
  EXPECT_EQ(label.finalFontSize(), 24) << "text that fits keeps its size";
  EXPECT_EQ(label.fontSize(), 24);
}

TEST_F(LabelTest, ShrinkContentHonoursMaxLines) {
  Label& label = Sized(kLong, 200, 400, Overflow::ShrinkContent);
  EXPECT_EQ(label.finalFontSize(), 24) << "tall enough at full size";
  // In a 200 x 400 box the wrapped sentence fits at 24. A limit of one line counts as not fitting,
  // so the font shrinks until the sentence stands on one line instead of being cut.
  label.SetMaxLines(1);
  EXPECT_LT(label.finalFontSize(), 24);
  EXPECT_EQ(label.layout().lines.size(), 1u);
  EXPECT_FALSE(label.layout().truncated);
}

TEST_F(LabelTest, ClampContentDropsTheLinesThatDoNotFit) {
  const float lineHeight = TextLayout::Layout("x", Plain()).lineHeight;
  // Room for two lines and 2 to spare, not for a third: a line height of 28.5 would give 57 + 2 =
  // 59, where three lines need 85.5.
  Label& label = Sized(kLong, 150, static_cast<int>(2 * lineHeight) + 2, Overflow::ClampContent);
  EXPECT_EQ(label.layout().lines.size(), 2u);
  EXPECT_TRUE(label.layout().truncated);
  EXPECT_EQ(label.finalFontSize(), 24);
  EXPECT_EQ(label.height(), static_cast<int>(2 * lineHeight) + 2);

  // A line is shown whole or not at all, so a box 2 short of one line leaves no lines and no
  // glyphs.
  label.SetHeight(static_cast<int>(lineHeight) - 2);
  EXPECT_TRUE(label.layout().lines.empty()) << "not even one line fits";
  EXPECT_TRUE(label.layout().glyphs.empty());

  // The layout is made again from the full text, so lines dropped earlier come back once there is
  // room.
  label.SetHeight(1000);
  EXPECT_FALSE(label.layout().truncated);
}

TEST_F(LabelTest, AnAnchoredLabelKeepsTheAnchorsWidth) {
  auto& frame = SceneObject::Create("Frame");
  frame.AddComponent<platform::Widget>().SetDimensions(300, 200);
  Label& label = Make(kLong, &frame);
  // Insets of 10 at both sides of a 300 wide frame leave 280. The label wraps at that width, where
  // an unanchored one would widen to its text.
  label.SetAnchor(frame, 10, 10, -10, -10);
  EXPECT_EQ(label.width(), 280);
  EXPECT_LE(label.naturalSize().x, 280);
  EXPECT_GT(label.layout().lines.size(), 1u);
  // New text must not bring the natural width back; the frame gives the anchors a chance to act
  // again before the width is read.
  label.SetText(std::string(kLong) + " again");
  engine.RunFrames(1);
  EXPECT_EQ(label.width(), 280);

  // Tied by one side only, a label is placed, not sized.
  Label& placed = Make("Coins", &frame);
  placed.leftAnchor = {&frame, 0, 5};
  placed.SetText("Coins: 1,250,000");
  engine.RunFrames(1);
  EXPECT_EQ(placed.width(), static_cast<int>(std::ceil(TextLayout::Measure("Coins: 1,250,000", Plain()).x)));
  EXPECT_EQ(placed.layout().lines.size(), 1u);
}

TEST_F(LabelTest, GlyphColoursMixMarkupLabelColourGradientAndAlpha) {
  auto& parent = SceneObject::Create("Parent");
  // Alpha is inherited by multiplying: 0.5 here times the label's own 1 gives the 0.5 expected in
  // the colours below.
  parent.AddComponent<platform::Widget>().SetAlpha(0.5f);
  Label& label = Make("a[00ff00]b[-]", &parent);
  label.SetColor({1, 0, 0, 1});
  const auto& glyphs = label.layout().glyphs;
  ASSERT_EQ(glyphs.size(), 2u);

  auto [aTop, aBottom] = label.GlyphColors(glyphs[0]);
  EXPECT_EQ(aTop, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(aTop, aBottom);
  // Markup replaces the label's colour instead of tinting it, since red times green would give
  // black. The inherited alpha still applies.
  EXPECT_EQ(label.GlyphColors(glyphs[1]).first, (Color{0, 1, 0, 0.5f})) << "markup colour wins";

  // The gradient multiplies the label's colour: the bottom is red 1 x 0.5 = 0.5, with alpha 1 x
  // 0.5 from the parent. White at the top changes nothing.
  label.SetGradient({1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
  auto [top, bottom] = label.GlyphColors(glyphs[0]);
  EXPECT_EQ(top, (Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(bottom, (Color{0.5f, 0, 0, 0.5f}));
  label.SetGradientEnabled(false);
  EXPECT_EQ(label.GlyphColors(glyphs[0]).second, (Color{1, 0, 0, 0.5f}));
}

TEST_F(LabelTest, LayoutValuesConfigureTheLabel) {
  SceneObject* o = platform::Resources::Instantiate("Controls/Label");
  ASSERT_NE(o, nullptr);
  auto* label = o->GetComponent<Label>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Text(), "[fcc472]Sami[-] joined the table and sat down");
  EXPECT_EQ(label->fontSize(), 30);
  EXPECT_EQ(label->overflow(), Overflow::ResizeHeight);
  EXPECT_EQ(label->alignment(), platform::TextAlignment::Center);
  EXPECT_EQ(label->maxLines(), 2);
  EXPECT_FLOAT_EQ(label->spacingY(), 3);
  EXPECT_EQ(label->depth(), 4);
  EXPECT_EQ(label->color(), (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(label->width(), 240);
  // At size 30 in a width of 240 the sentence needs more than the two lines allowed, so it is cut,
  // and the height is that of the lines kept.
  EXPECT_EQ(label->layout().lines.size(), 2u);
  EXPECT_TRUE(label->layout().truncated);
  EXPECT_EQ(label->height(), static_cast<int>(std::ceil(label->layout().size.y)));
  const auto& first = label->layout().glyphs.front();
  EXPECT_GT(first.position.x, 0) << "centred in the 240 box";
}

TEST_F(LabelTest, BadLayoutValuesAreLoggedAndTheLabelStillShows) {
  // The messages are logged while the object is being built, so the capture has to exist before
  // Instantiate is called.
  platform::ConsoleCapture console;
  SceneObject* o = platform::Resources::Instantiate("Controls/BadLabel");
  ASSERT_NE(o, nullptr);
  auto* label = o->GetComponent<Label>();
  // Numbers out of range are replaced by the nearest usable ones, -5 by 1 and -2 by 0, and an
  // unknown font name still leaves a label with a width.
  EXPECT_EQ(label->fontSize(), 1);
  EXPECT_EQ(label->maxLines(), 0);
  EXPECT_TRUE(console.Contains("font size -5"));
  EXPECT_TRUE(console.Contains("maxLines -2"));
  EXPECT_TRUE(console.Contains("\"NoSuchFont\""));
  EXPECT_GT(label->width(), 0);
  EXPECT_EQ(label->processedText(), "Still shown");

  // A bad overflow is not replaced like the numbers above: the whole object fails to build and the
  // caller gets null.
  EXPECT_EQ(platform::Resources::Instantiate("Controls/BadOverflow"), nullptr);
  EXPECT_TRUE(console.Contains("Sideways"));
}

}  // namespace
