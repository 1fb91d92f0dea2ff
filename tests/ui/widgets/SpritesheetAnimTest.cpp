// The frame animation built from a layout, on the manual clock: which frames show, in what
// order and for how long.
#include "ui/widgets/SpritesheetAnim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Animator.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/widgets/Texture.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Plays a frame animation built from an in-memory layout and reads back the picture name its
// texture shows. The fixture writes five small pictures and makes their folder the resource root;
// a test then calls Build, starts the animation and lets the manual clock run. Watch samples the
// texture once a frame and merges equal neighbours into runs, which gives both the order of the
// frames and the time each stayed.
constexpr double kSpeed = 0.5;

struct Shown {
  std::string frame;
  double seconds = 0;
};

platform::AnimationEvent Calling(const char* function) {
  platform::AnimationEvent event;
  event.function = function;
  return event;
}

struct SpritesheetAnimTest : ::testing::Test {
  TestEngine engine;

  void SetUp() override {
    const auto root = engine.dataDir() / "resources";
    std::filesystem::create_directories(root / "Frames");
    for (int i = 0; i < 5; ++i) {
      platform::Image picture(2, 2);
      // Red goes 0, 40, 80, 120, 160, so the five pictures differ and the value stays inside a
      // byte.
      picture.SetPixel(0, 0, {static_cast<std::uint8_t>(40 * i), 0, 0, 255});
      std::ofstream(root / "Frames" / ("F" + std::to_string(i) + ".png"), std::ios::binary)
          << *picture.EncodePng();
    }
    // Layouts name the pictures relative to this root and without the extension: "Frames/F0"
    // stands for Frames/F0.png.
    platform::Resources::SetRoot(root);
  }

  // The component belongs to the instantiated scene object; the caller only borrows the reference.
  SpritesheetAnim& Build(int frames, bool loop) {
    nlohmann::json sprites = nlohmann::json::array();
    for (int i = 0; i < frames; ++i) sprites.push_back("Frames/F" + std::to_string(i));
    nlohmann::json layout = {
        {"name", "Anim"},
        {"components",
         {{{"type", "Texture"}, {"width", 2}, {"height", 2}},
          {{"type", "SpritesheetAnim"}, {"sprites", sprites}, {"speed", kSpeed}, {"loop", loop}}}}};
    SceneObject* object =
        platform::Resources::Instantiate(std::make_shared<platform::Layout>("Test/Anim", std::move(layout)));
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<SpritesheetAnim>();
  }

  // The frames the texture shows over `seconds`, each with how long it stayed.
  std::vector<Shown> Watch(const SpritesheetAnim& anim, double seconds) {
    std::vector<Shown> shown;
    for (double t = 0; t < seconds; t += TestEngine::kFrame) {
      engine.RunFrames(1);
      const std::string& frame = anim.image->pictureName();
      // Frames before the first picture are skipped, so they add no time to any run.
      if (frame.empty()) continue;
      // Only the last run is compared, so a picture that returns later opens a new entry: 3, 4, 3
      // stays three entries.
      if (shown.empty() || shown.back().frame != frame) shown.push_back({frame, 0});
      shown.back().seconds += TestEngine::kFrame;
    }
    return shown;
  }

  static std::vector<std::string> Frames(const std::vector<Shown>& shown) {
    std::vector<std::string> names;
    // Keeps the last character, "Frames/F3" giving "3", which is enough while frame numbers have
    // one digit.
    for (const Shown& s : shown) names.push_back(s.frame.substr(s.frame.size() - 1));
    return names;
  }
};

struct SequenceCase {
  const char* name;
  bool loop;
  std::vector<std::string> frames;
};

class SpritesheetAnimSequence : public SpritesheetAnimTest,
                                public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SpritesheetAnimSequence, FiveFramesRunAsTheLoopSays) {
  const SequenceCase& c = GetParam();
  SpritesheetAnim& anim = Build(5, c.loop);
  engine.RunFrames(1);
  EXPECT_TRUE(anim.image->pictureName().empty()) << "nothing shows before Play";
  anim.Play();
  // Watches one and a half steps longer than the expected list: 0.5 * (3 + 1.5) = 2.25 s for three
  // frames, 5.75 s for ten.
  const auto shown = Watch(anim, kSpeed * (static_cast<double>(c.frames.size()) + 1.5));
  // Must stop the test when it fails: the resize below would pad a short list with empty names,
  // and shown[i] would read past the end.
  ASSERT_GE(shown.size(), c.frames.size());
  std::vector<std::string> names = Frames(shown);
  names.resize(c.frames.size());
  EXPECT_EQ(names, c.frames);
  // The last expected frame is left out because its run may be cut by the window or, without a
  // loop, be held on.
  for (std::size_t i = 0; i + 1 < c.frames.size(); ++i)
    EXPECT_NEAR(shown[i].seconds, kSpeed, 2 * TestEngine::kFrame) << "frame " << i;
}

// Both orders begin at frame 1, not 0; frame 0 first appears when the ping-pong has come all the
// way back.
INSTANTIATE_TEST_SUITE_P(
    Loops, SpritesheetAnimSequence,
    ::testing::Values(SequenceCase{"Once", false, {"1", "2", "3"}},
                      SequenceCase{"PingPong", true, {"1", "2", "3", "4", "3", "2", "1", "0", "1", "2"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SpritesheetAnimTest, WithoutLoopItStopsOnTheFrameBeforeTheLast) {
  SpritesheetAnim& anim = Build(5, false);
  anim.Play();
  engine.Step(10);
  EXPECT_EQ(anim.image->pictureName(), "Frames/F3");
  EXPECT_FALSE(anim.isPlaying());
}

TEST_F(SpritesheetAnimTest, StopHoldsTheFrameWhicheverStepItIsIn) {
  SpritesheetAnim& anim = Build(5, true);
  anim.Play();
  // 3.1 s is six whole steps and a bit, which puts the ping-pong on its way back, at the seventh
  // frame of the order above.
  engine.Step(kSpeed * 6 + 0.1);
  // A copy, so that a later change of the texture's name cannot change the value it is compared
  // with.
  const std::string held = anim.image->pictureName();
  anim.Stop();
  EXPECT_FALSE(anim.isPlaying());
  engine.Step(5);
  EXPECT_EQ(anim.image->pictureName(), held);
}

TEST_F(SpritesheetAnimTest, PlayingAgainRunsOneAnimationNotTwo) {
  SpritesheetAnim& anim = Build(5, true);
  anim.Play();
  engine.Step(0.1);
  anim.Play();
  const auto shown = Watch(anim, kSpeed * 4);
  // Three runs are needed so that the second one is ended by a frame change and not by the end of
  // the window.
  ASSERT_GE(shown.size(), 3u);
  // A second animation left running beside the first would change the picture in between and
  // shorten this run.
  EXPECT_NEAR(shown[1].seconds, kSpeed, 2 * TestEngine::kFrame);
}

TEST_F(SpritesheetAnimTest, AnAnimationEventStartsIt) {
  SpritesheetAnim& anim = Build(5, false);
  // The event carries just a function name, and a true result means that a receiver took it.
  EXPECT_TRUE(platform::AnimationEvents::Send(anim.object(), Calling("Play")));
  engine.Step(0.1);
  EXPECT_EQ(anim.image->pictureName(), "Frames/F1");
  EXPECT_TRUE(platform::AnimationEvents::Send(anim.object(), Calling("Stop")));
  EXPECT_FALSE(anim.isPlaying());
}

TEST_F(SpritesheetAnimTest, ALoopOfOneFrameKeepsShowingIt) {
  SpritesheetAnim& anim = Build(1, true);
  anim.Play();
  // Six steps of 0.5 s, so the loop has to turn around repeatedly with nowhere else to go.
  engine.Step(3);
  EXPECT_EQ(anim.image->pictureName(), "Frames/F0");
  EXPECT_TRUE(anim.isPlaying());
}

TEST_F(SpritesheetAnimTest, NoFramesIsLoggedAndShowsNothing) {
  // Capturing starts before Build, so the warning is caught whether it comes from building or from
  // Play.
  platform::ConsoleCapture capture;
  SpritesheetAnim& anim = Build(0, true);
  anim.Play();
  engine.Step(1);
  EXPECT_TRUE(anim.image->pictureName().empty());
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "[SpritesheetAnim]"));
}

}  // namespace
