// The immediate-mode overlay keeps only the current frame's drawings, and bounds what one frame
// may hold.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Console.h"
#include "platform/engine/Overlay.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Overlay;
using platform::OverlayDrawing;
using platform::SceneObject;
using testing_support::TestEngine;

// Draws the frame number every frame, and once from Start.
struct FramePainter : platform::Component {
  // Counts down once per Update and draws nothing from zero on. The default is far more than the
  // frames run here, so drawing stops only when a test sets it to 0.
  int framesToDraw = 1000;
  void Start() override { Overlay::Text({0, 0}, "started"); }
  void Update() override {
    if (framesToDraw-- <= 0) return;
    std::string frame = "frame " + std::to_string(platform::Time::frameCount());
    Overlay::Box({10, 20}, {200, 30}, platform::Color::Black(), frame);
    Overlay::Text({12, 24}, frame, platform::Color::White(), 18);
  }
};

TEST(Overlay, KeepsOnlyWhatThisFrameDrew) {
  TestEngine engine;
  auto& painter = SceneObject::Create("Painter").AddComponent<FramePainter>();
  engine.RunFrames(1);
  auto first = Overlay::Drawings();
  // The text from Start comes first, then the box and the text from Update, in the order of the
  // calls. Start runs once, so later frames hold two drawings.
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].text, "started") << "what Start drew belongs to its frame";
  EXPECT_EQ(first[1].kind, OverlayDrawing::Kind::Box);
  EXPECT_EQ(first[1].size.x, 200);
  EXPECT_EQ(first[2].kind, OverlayDrawing::Kind::Text);
  EXPECT_EQ(first[2].fontSize, 18);

  engine.RunFrames(4);
  auto fifth = Overlay::Drawings();
  ASSERT_EQ(fifth.size(), 2u);
  // The first frame has number 1, so after 1 + 4 frames the painter writes 5.
  EXPECT_EQ(fifth[0].text, "frame 5");
  EXPECT_TRUE(Overlay::Contains("frame 5"));
  EXPECT_FALSE(Overlay::Contains("frame 4"));
  EXPECT_FALSE(Overlay::Contains("started"));

  painter.framesToDraw = 0;
  engine.RunFrames(1);
  EXPECT_TRUE(Overlay::Drawings().empty()) << "a frame that draws nothing shows nothing";
}

TEST(Overlay, DrawingsOutsideTheFrameLoopLastUntilTheNextFrame) {
  TestEngine engine;
  engine.RunFrames(2);
  // No frame is running at this point, so the text stays until the next one begins and drops it.
  Overlay::Text({5, 5}, "between frames");
  EXPECT_TRUE(Overlay::Contains("between frames"));
  engine.RunFrames(1);
  EXPECT_FALSE(Overlay::Contains("between frames"));
}

TEST(Overlay, LongTextsAreCutAtACharacterAndAFrameHoldsABoundedNumber) {
  TestEngine engine;
  platform::ConsoleCapture console;
  // Two-byte letters: the cut must not split one.
  std::string arabic;
  for (int i = 0; i < 200; ++i) arabic += "\xD8\xB3";
  // The leading one-byte letter puts every two-byte letter at an odd offset, so an even limit
  // falls in the middle of one. With a limit of 8, for example, the cut would step back to 7
  // bytes: the x and three whole letters.
  Overlay::Text({0, 0}, "x" + arabic);
  const std::string shown = Overlay::Drawings().front().text;
  EXPECT_EQ(shown.size(), Overlay::kMaxTextBytes - 1);
  EXPECT_EQ(shown, "x" + arabic.substr(0, Overlay::kMaxTextBytes - 2));
  EXPECT_EQ(console.Count("cut at"), 1);

  // Ten boxes too many: the surplus is dropped, and a single line reports it rather than one per
  // box.
  for (std::size_t i = 0; i < Overlay::kMaxDrawingsPerFrame + 10; ++i) Overlay::Box({0, 0}, {1, 1}, {});
  EXPECT_EQ(Overlay::Drawings().size(), Overlay::kMaxDrawingsPerFrame);
  EXPECT_EQ(console.Count("drawings in one frame"), 1);
  // The limit applies to one frame, so after a new frame there is room again and the count starts
  // from nothing.
  engine.RunFrames(1);
  Overlay::Box({0, 0}, {1, 1}, {});
  EXPECT_EQ(Overlay::Drawings().size(), 1u);
}

}  // namespace
