// The small layout components: sprites sized or placed after label text, grid cells sized to
// the screen, a widget dropped, a label shaped for right-to-left, and the empty text provider.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Console.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/TestEngine.h"
#include "ui/widgets/DynamicHorizontalGrid.h"
#include "ui/widgets/RemoveAnchor.h"
#include "ui/widgets/RtlFix.h"
#include "ui/widgets/SpriteFitter.h"
#include "ui/widgets/SpriteToTextStick.h"
#include "ui/widgets/TextProvider.h"

namespace {

using nlohmann::json;
using platform::SceneObject;
using testing_support::TestEngine;

// Builds small scenes, by hand or from JSON layouts, runs a few frames and checks what the layout
// components did to their sprites, grids and labels. The components act at start or some frames
// later, so the tests compare values before and after counted frames. Build moves the JSON into a
// shared Layout and returns the instantiated root, which callers check for null before using it.
// Where a log line is expected, the console capture is created before Build, so messages from
// instantiation are caught as well.
SceneObject* Build(json layout) {
  return platform::Resources::Instantiate(
      std::make_shared<platform::Layout>("Test/Helper", std::move(layout)));
}

// The left anchor becomes 5 plus characters times label height divided by 4, with the fraction
// cut. "abc" at height 30 gives 90 / 4 = 22, plus 5 = 27. PixelOffset is not set here, so the 5 is
// the component's own default.
TEST(SpriteToTextStickTest, StaysAQuarterLabelHeightPerCharacterAfterTheText) {
  TestEngine engine;
  struct Case {
    std::string text;
    int labelHeight;
    int left;
  };
  // The two ten-letter rows must agree: counting the bytes of the Arabic one would give 5 + 20 x
  // 30 / 4 = 155 instead of 80. The empty text leaves the bare offset of 5.
  const Case cases[] = {
      {"ABCDEFGHIJ", 30, 80},                                                    // 5 + 10 x 30 / 4
      {"\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631", 30, 80},  // ten letters, twenty bytes
      {"", 30, 5},
      {"abc", 30, 27},    // 90 / 4 truncated
      {"hello", 25, 36},  // 125 / 4 truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SceneObject& holder = SceneObject::Create("Holder");
    auto& label = SceneObject::Create("Label", &holder).AddComponent<platform::Label>();
    label.SetDimensions(400, c.labelHeight);
    // A placeholder text is in place for the first frame, in which the component notes the
    // sprite's width; the case's text then arrives as a change.
    label.SetText("x");
    auto& icon = SceneObject::Create("Icon", &holder).AddComponent<platform::Sprite>();
    icon.SetDimensions(20, 20);
    // Both anchors hang on the holder, 20 apart. The component must move them together, since
    // moving the left one alone would change the sprite's width.
    icon.leftAnchor = {platform::Ref<SceneObject>(&holder), 0, 0, false};
    icon.rightAnchor = {platform::Ref<SceneObject>(&holder), 0, 20, false};
    auto& stick = icon.object().AddComponent<SpriteToTextStick>();
    stick.TargetLabel = &label;
    engine.RunFrames(1);
    EXPECT_EQ(stick._spriteWidth, 20);
    EXPECT_EQ(stick._currentLeftAnchors, 0);

    label.SetText(c.text);
    engine.RunFrames(1);
    EXPECT_EQ(icon.leftAnchor.absolute, c.left);
    EXPECT_EQ(icon.rightAnchor.absolute, c.left + 20);
    EXPECT_EQ(icon.width(), 20);
    // The anchor numbers could be right while the sprite stays put, so the resulting rectangle is
    // checked too. The holder sits at the origin, which makes world x equal to the anchor value.
    EXPECT_NEAR(icon.worldRect().xMin, static_cast<float>(c.left), 1e-3);
    // The holder takes its label and icon with it, and the frame lets them go before the next case
    // builds its own.
    platform::Destroy(&holder);
    engine.RunFrames(1);
  }
}

// TargetLabel is given by object name and must resolve to the sibling "Label". The offset of 2
// replaces the default, which would give 45 here.
TEST(SpriteToTextStickTest, ReadsItsLabelAndOffsetFromALayout) {
  TestEngine engine;
  SceneObject* o =
      Build({{"name", "Row"},
             {"children",
              {{{"name", "Label"}, {"components", {{{"type", "Label"}, {"width", 300}, {"height", 40}}}}},
               {{"name", "Icon"},
                {"components",
                 {{{"type", "Sprite"}, {"width", 16}, {"height", 16}},
                  {{"type", "SpriteToTextStick"}, {"TargetLabel", "Label"}, {"PixelOffset", 2}}}}}}}});
  ASSERT_NE(o, nullptr);
  o->Find("Label")->GetComponent<platform::Label>()->SetText("four");
  engine.RunFrames(2);
  EXPECT_EQ(o->Find("Icon")->GetComponent<platform::Sprite>()->leftAnchor.absolute, 42);  // 2 + 4 x 40 / 4
}

// The new width must arrive between the second and the fourth frame after the text change, which
// puts the tenth of a second between 0.067 s and 0.133 s.
TEST(SpriteFitterTest, SpriteTakesTheLabelWidthPlusThirtyATenthOfASecondAfterAChange) {
  TestEngine engine;
  SceneObject* o = Build(
      {{"name", "Badge"},
       {"components", {{{"type", "Sprite"}, {"width", 10}, {"height", 40}}, {{"type", "SpriteFitter"}}}},
       {"children",
        {{{"name", "Text"}, {"components", {{{"type", "Label"}, {"overflow", "ResizeFreely"}}}}}}}});
  ASSERT_NE(o, nullptr);
  auto* sprite = o->GetComponent<platform::Sprite>();
  auto* label = o->Find("Text")->GetComponent<platform::Label>();
  engine.RunFrames(1);
  const auto& fitter = *o->GetComponent<SpriteFitter>();
  EXPECT_EQ(fitter._sprite.get(), sprite);
  EXPECT_EQ(fitter._label.get(), label);

  label->SetText("A much longer text than before");
  // Guards the test itself: the label has to grow with its text, so that the expected width, above
  // 70, cannot be mistaken for the initial 10.
  ASSERT_GT(label->width(), 40);
  engine.RunFrames(2);  // 0.067 s
  EXPECT_EQ(sprite->width(), 10);
  engine.RunFrames(2);  // 0.133 s
  EXPECT_EQ(sprite->width(), label->width() + 30);

  // The second change makes the text shorter, to show that the sprite shrinks as well as grows.
  const int wide = sprite->width();
  label->SetText("Hi");
  engine.Step(0.2);
  EXPECT_EQ(sprite->width(), label->width() + 30);
  EXPECT_LT(sprite->width(), wide);
}

TEST(SpriteFitterTest, WithoutALabelItLogsAndKeepsTheWidth) {
  TestEngine engine;
  platform::ConsoleCapture console;
  SceneObject* o = Build(
      {{"name", "Badge"},
       {"components", {{{"type", "Sprite"}, {"width", 10}, {"height", 40}}, {{"type", "SpriteFitter"}}}}});
  ASSERT_NE(o, nullptr);
  engine.RunFrames(3);
  EXPECT_TRUE(console.Contains("[SpriteFitter]"));
  EXPECT_EQ(o->GetComponent<platform::Sprite>()->width(), 10);
}

// The cell width is the screen's virtual width divided by the cell count, plus the padding. For
// 1280 x 720 the adjustment is 1080 / 720 = 1.5, the virtual width 1920, and 1920 / 4 + 10 = 490.
// For 2400 x 1080 it is 2400 / 5 + 2 = 482.
TEST(DynamicHorizontalGridTest, CellsSpanTheScreenOneFrameAfterStart) {
  struct Case {
    int w, h, cells;
    float padding, cellWidth;
  };
  // The root keeps 1080 virtual pixels of height: its adjustment is 1080 / the screen height.
  for (const Case& c :
       {Case{1280, 720, 4, 10, 490}, Case{1920, 1080, 3, 0, 640}, Case{2400, 1080, 5, 2, 482}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    TestEngine engine;
    // The size is set before the layout is built, so the root starts with the right adjustment.
    platform::Screen::SetSize(c.w, c.h);
    SceneObject* o =
        Build({{"name", "Root"},
               {"components", {{{"type", "UIRoot"}}}},
               {"children",
                {{{"name", "Cells"},
                  {"components",
                   {{{"type", "Grid"}, {"cellWidth", 100}},
                    {{"type", "DynamicHorizontalGrid"}, {"numberOfCells", c.cells}, {"padding", c.padding}}}},
                  {"children", {{{"name", "A"}}, {{"name", "B"}}}}}}}});
    ASSERT_NE(o, nullptr);
    auto* grid = o->Find("Cells")->GetComponent<platform::Grid>();
    engine.RunFrames(1);
    // The first frame must leave the laid-out 100 alone; the change belongs to the second.
    EXPECT_FLOAT_EQ(grid->cellWidth, 100);
    engine.RunFrames(1);
    EXPECT_NEAR(grid->cellWidth, c.cellWidth, 1e-3);
    // "B" is the second child, so its x equals one cell width, which shows that the grid was laid
    // out again and not just given a new number.
    EXPECT_NEAR(o->Find("Cells/B")->transform().localPosition().x, c.cellWidth, 1e-3);
    EXPECT_EQ(o->Find("Cells")->GetComponent<DynamicHorizontalGrid>()->uiRoot.get(),
              o->GetComponent<platform::UIRoot>());
    // The screen size is static and outlives this round's engine, so the default is put back.
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }
}

// A cell count of 0 would be a division by zero, and a grid with no UIRoot above it has no virtual
// width to divide. Both keep their laid-out width, and the count of 2 after three frames means one
// message per grid, not one per frame.
TEST(DynamicHorizontalGridTest, NoCellsOrNoRootIsLoggedAndChangesNothing) {
  TestEngine engine;
  platform::ConsoleCapture console;
  SceneObject* o = Build({{"name", "Root"},
                          {"components", {{{"type", "UIRoot"}}}},
                          {"children",
                           {{{"name", "Cells"},
                             {"components",
                              {{{"type", "Grid"}, {"cellWidth", 100}},
                               {{"type", "DynamicHorizontalGrid"}, {"numberOfCells", 0}}}}}}}});
  SceneObject* bare =
      Build({{"name", "Bare"},
             {"components", {{{"type", "Grid"}, {"cellWidth", 70}}, {{"type", "DynamicHorizontalGrid"}}}}});
  ASSERT_NE(o, nullptr);
  ASSERT_NE(bare, nullptr);
  engine.RunFrames(3);
  EXPECT_FLOAT_EQ(o->Find("Cells")->GetComponent<platform::Grid>()->cellWidth, 100);
  EXPECT_FLOAT_EQ(bare->GetComponent<platform::Grid>()->cellWidth, 70);
  EXPECT_EQ(console.Count("[DynamicHorizontalGrid]"), 2);
}

TEST(RemoveAnchorTest, DropsTheWidgetOfItsObjectAtStart) {
  TestEngine engine;
  SceneObject* o =
      Build({{"name", "Spacer"}, {"components", {{{"type", "Sprite"}}, {{"type", "RemoveAnchor"}}}}});
  ASSERT_NE(o, nullptr);
  // The sprite is found through its Widget base, so the check after the frame covers the widget
  // whatever its concrete type. The RemoveAnchor component itself stays on the object.
  EXPECT_NE(o->GetComponent<platform::Widget>(), nullptr);
  engine.RunFrames(1);
  EXPECT_EQ(o->GetComponent<platform::Widget>(), nullptr);
  EXPECT_NE(o->GetComponent<RemoveAnchor>(), nullptr);
}

TEST(RtlFixTest, ShapesTheLabelTextAtStartWhateverTheLanguage) {
  struct Case {
    std::string text;
    bool changes;
  };
  for (const Case& c : {Case{"\u0645\u0631\u062D\u0628\u0627", true}, Case{"Play now", false}}) {
    SCOPED_TRACE(c.text);
    TestEngine engine;
    platform::ConsoleCapture console;
    SceneObject* o = Build(
        {{"name", "Title"}, {"components", {{{"type", "Label"}, {"text", c.text}}, {{"type", "RtlFix"}}}}});
    ASSERT_NE(o, nullptr);
    engine.RunFrames(1);
    const std::string shaped = platform::ArabicShaper::Shape(c.text);
    EXPECT_EQ(o->GetComponent<platform::Label>()->Text(), shaped);
    // Without this, a shaper that returned its input unchanged would pass the comparison above.
    // The Arabic word must come out different and the Latin text identical.
    EXPECT_EQ(shaped != c.text, c.changes);
    // Before and after, on the console.
    EXPECT_TRUE(console.Contains(c.text));
    EXPECT_TRUE(console.Contains(shaped));
  }
}

TEST(TextProviderTest, EveryLookupIsEmpty) {
  TestEngine engine;
  SceneObject* o = Build({{"name", "Texts"}, {"components", {{{"type", "TextProvider"}}}}});
  ASSERT_NE(o, nullptr);
  EXPECT_NE(o->GetComponent<TextProvider>(), nullptr);
  // TextEnum{} is the enum's zero value; it is looked up through both language functions, which
  // return empty strings and need no instance.
  EXPECT_EQ(TextProvider::locateEN(TextProvider::TextEnum{}), "");
  EXPECT_EQ(TextProvider::locateAR(TextProvider::TextEnum{}), "");
}

}  // namespace
