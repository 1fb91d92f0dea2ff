// Headless sound: what the source keeps of each play, on the game clock.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/media/AudioSource.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::AudioClip;
using platform::AudioSource;
using platform::ConsoleCapture;
using platform::Resources;
using platform::SceneObject;
using platform::Time;
using testing_support::TestEngine;

// Plays clips on a source and reads back its record of plays, with start, duration and volume,
// instead of listening to real sound. Time moves only when a test steps the engine, so whether
// something is still playing follows from the clip length and the steps taken. Starting, stopping
// or disabling the source can shorten an entry already in the record, so several tests read the
// same entry's duration after such a call.
constexpr double kEps = 1e-9;
// The duration recorded for a looping play until something stops it.
constexpr double kForever = std::numeric_limits<double>::infinity();

struct AudioSourceTest : ::testing::Test {
  // Members are built in the order they are declared, so the engine exists before the source is
  // created and the clips are loaded.
  TestEngine engine;
  AudioSource& source = SceneObject::Create("Speaker").AddComponent<AudioSource>();
  std::shared_ptr<const AudioClip> click = Resources::Load<AudioClip>("Clips/Click");  // 1.25 s
  std::shared_ptr<const AudioClip> theme = Resources::Load<AudioClip>("Clips/Theme");  // 30 s
};

TEST_F(AudioSourceTest, OneShotsKeepStartLengthAndScaledVolume) {
  ASSERT_TRUE(click);
  source.SetVolume(0.8);
  engine.Step(1);
  double first = Time::time();
  source.PlayOneShot(click, 0.5);
  EXPECT_TRUE(source.isPlaying());
  engine.Step(0.5);
  source.PlayOneShot(click);
  ASSERT_EQ(source.played().size(), 2u);
  const auto& a = source.played()[0];
  EXPECT_EQ(a.clip, "Click");
  EXPECT_TRUE(a.oneShot);
  EXPECT_NEAR(a.start, first, kEps);
  EXPECT_NEAR(a.duration, 1.25, kEps);
  // The volume of the source times that of the shot: 0.8 x 0.5 = 0.4. The second shot gives no
  // volume of its own and keeps 0.8.
  EXPECT_NEAR(a.volume, 0.4, kEps);
  EXPECT_NEAR(source.played()[1].volume, 0.8, kEps);
  // The second shot began 0.5 s after the first and ends at 1.75 s. This step reaches 1.8 s, past
  // both.
  engine.Step(1.3);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, MusicPlaysItsLengthOrLoopsUntilStopped) {
  ASSERT_TRUE(theme);
  source.clip = theme;
  source.Play();
  engine.Step(29);
  EXPECT_TRUE(source.isPlaying());
  // Brings the total to 31 s, past the clip's 30 s, so the music ends by itself without a call to
  // Stop.
  engine.Step(2);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_NEAR(source.played().back().duration, 30, kEps);

  source.loop = true;
  double start = Time::time();
  source.Play();
  EXPECT_EQ(source.played().back().duration, kForever);
  engine.Step(75);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(source.played().back().loop);
  // Stopping replaces the endless duration with the time really played, about 75 s here.
  EXPECT_NEAR(source.played().back().duration, Time::time() - start, kEps);
}

TEST_F(AudioSourceTest, PlayRestartsTheMusicAndCutsThePreviousPlayShort) {
  source.clip = theme;
  source.Play();
  engine.Step(3);
  // Taken before the second Play, which ends the first entry at this same moment. The full length
  // would have been 30 s.
  double cut = Time::time() - source.played()[0].start;
  source.Play();
  ASSERT_EQ(source.played().size(), 2u);
  EXPECT_NEAR(source.played()[0].duration, cut, kEps);
  EXPECT_NEAR(source.played()[1].start, Time::time(), kEps);
}

TEST_F(AudioSourceTest, MutedPlaysAreKeptSilentAndVolumeIsClamped) {
  source.mute = true;
  source.PlayOneShot(click, 1);
  // A muted play still gets an entry, with volume 0 in place of the requested 1.
  EXPECT_EQ(source.played().back().volume, 0);
  source.mute = false;
  source.SetVolume(3);
  // Volumes outside 0 to 1 are brought back to the nearest end, so 3 becomes 1 and -1 becomes 0.
  EXPECT_EQ(source.volume(), 1);
  source.SetVolume(-1);
  EXPECT_EQ(source.volume(), 0);
}

TEST_F(AudioSourceTest, MissingClipIsLoggedAndNothingPlays) {
  ConsoleCapture capture;
  source.PlayOneShot(nullptr);
  source.Play();
  EXPECT_TRUE(source.played().empty());
  EXPECT_FALSE(source.isPlaying());
  // One message for the null one-shot and one for the music, whose clip was not set.
  EXPECT_EQ(capture.Count("without a clip"), 2);
}

TEST_F(AudioSourceTest, DisablingStopsTheMusic) {
  source.clip = theme;
  source.loop = true;
  source.Play();
  engine.Step(2);
  source.SetEnabled(false);
  EXPECT_FALSE(source.isPlaying());
  // The loop was endless when it started, so a duration below 3 s shows that disabling closed the
  // entry as Stop does.
  EXPECT_LT(source.played().back().duration, 3);
}

}  // namespace
