// Headless video: events and time over the clip's length on the game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Scene.h"
#include "platform/media/VideoPlayer.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::SceneObject;
using platform::VideoPlayer;
using testing_support::TestEngine;

// Drives one player through prepare, play, skip and failure on a clock that the tests advance by
// hand with engine.Step. The fixture's handlers append a word for each event to one list, and
// comparing the whole list checks the order of events and that none comes twice.
constexpr double kEps = 1e-9;

struct VideoPlayerTest : ::testing::Test {
  TestEngine engine;
  // Initialised after engine, since members are built in declaration order, and only a reference:
  // the fixture does not own the component.
  VideoPlayer& player = SceneObject::Create("Screen").AddComponent<VideoPlayer>();
  std::vector<std::string> events;

  void SetUp() override {
    player.prepared.Add([this](VideoPlayer&) { events.push_back("prepared"); });
    player.started.Add([this](VideoPlayer&) { events.push_back("started"); });
    player.finished.Add([this](VideoPlayer&) { events.push_back("finished"); });
    player.errorReceived.Add([this](VideoPlayer&, const std::string&) { events.push_back("error"); });
  }
};

TEST_F(VideoPlayerTest, PlaysForTheClipLengthThenFinishesOnce) {
  player.SetClip("Clips/Intro");  // 2 s
  player.Prepare();
  EXPECT_TRUE(player.isPrepared());
  player.Play();
  EXPECT_TRUE(player.isPlaying());
  engine.Step(1);
  EXPECT_NEAR(player.time(), 1, 0.05);
  EXPECT_TRUE(player.isPlaying());
  // The steps add up to 2.1 s, past the 2 s clip, yet time() must read 2 and not 2.1.
  engine.Step(1.1);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_NEAR(player.time(), 2, kEps);
  engine.Step(1);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "finished"}));
}

TEST_F(VideoPlayerTest, PlayPreparesWhenNeededAndSkipFinishesAtOnce) {
  player.SetClip("Clips/Intro");
  player.Play();
  engine.Step(0.5);
  player.Skip();
  EXPECT_FALSE(player.isPlaying());
  EXPECT_NEAR(player.time(), 2, kEps);
  // A second skip, after the end, must not add another "finished".
  player.Skip();
  engine.Step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"prepared", "started", "finished"}));
}

TEST_F(VideoPlayerTest, MissingOrMalformedClipRaisesAnErrorAndNeverStarts) {
  for (const char* path : {"Clips/NoSuchVideo", "Clips/NoLength", ""}) {
    ConsoleCapture capture;
    // The player and the list are shared by all three paths, so without this the second pass would
    // still hold the first one's "error".
    events.clear();
    player.SetClip(path);
    player.Play();
    engine.Step(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"error"})) << path;
    EXPECT_FALSE(player.isPrepared()) << path;
    EXPECT_FALSE(player.isPlaying()) << path;
    EXPECT_TRUE(capture.Contains("cannot be prepared")) << path;
  }
}

}  // namespace
