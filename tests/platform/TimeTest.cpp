// Frame time, time scale and the wall clocks as the manual clock drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Time.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Clock;
using platform::Time;
using testing_support::TestEngine;

// Times are sums of many small steps and pick up rounding errors, so they are compared within this
// margin; frame counts are compared exactly.
constexpr double kEps = 1e-9;

// What Update saw in each frame.
struct FrameWatch : platform::Component {
  std::vector<std::int64_t> frames;
  std::vector<double> deltas;
  // Both lists grow together, so the same index in each belongs to the same frame.
  void Update() override {
    frames.push_back(Time::frameCount());
    deltas.push_back(Time::deltaTime());
  }
};

TEST(Time, FramesAdvanceEveryClockTogether) {
  TestEngine engine;
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0);
  EXPECT_EQ(Time::realtimeSinceStartup(), 0);
  // Added before the first frame runs, so the watch should have one entry for each of the 45
  // frames.
  auto& watch = platform::SceneObject::Create("Watch").AddComponent<FrameWatch>();
  engine.RunFrames(45);
  EXPECT_EQ(Time::frameCount(), 45);
  // 45 frames add up to 1.5 s, which makes one frame 1/30 s.
  EXPECT_NEAR(Time::time(), 1.5, kEps);
  EXPECT_NEAR(Time::unscaledTime(), 1.5, kEps);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5, kEps);
  EXPECT_NEAR(Time::deltaTime(), TestEngine::kFrame, kEps);
  EXPECT_NEAR(Time::unscaledDeltaTime(), TestEngine::kFrame, kEps);
  ASSERT_EQ(watch.frames.size(), 45u);
  for (std::size_t i = 0; i < watch.frames.size(); ++i) {
    // The first Update already reads 1, so the count must go up before components are updated.
    EXPECT_EQ(watch.frames[i], static_cast<std::int64_t>(i + 1));
    EXPECT_NEAR(watch.deltas[i], TestEngine::kFrame, kEps);
  }
}

TEST(Time, TimeScaleScalesOnlyGameTime) {
  struct Case {
    double set;
    double reads;
  };
  // A negative scale reads back as 0: setting -2 stops game time and does not run it backwards.
  const Case cases[] = {{1, 1}, {0.25, 0.25}, {3, 3}, {0, 0}, {-2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.set);
    // A new engine for each case starts the clocks from zero again, which the totals below depend
    // on.
    TestEngine engine;
    engine.RunFrames(30);
    Time::SetTimeScale(c.set);
    EXPECT_EQ(Time::timeScale(), c.reads);
    engine.RunFrames(30);
    // The first 30 frames give 1 s at normal speed and the next 30 give 1 s times the scale: 4 s
    // in all for scale 3, 1.25 s for 0.25, and 1 s for 0 or -2.
    EXPECT_NEAR(Time::time(), 1 + c.reads, kEps);
    EXPECT_NEAR(Time::deltaTime(), TestEngine::kFrame * c.reads, kEps);
    EXPECT_NEAR(Time::unscaledTime(), 2, kEps);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2, kEps);
    EXPECT_NEAR(Time::unscaledDeltaTime(), TestEngine::kFrame, kEps);
    // Frames go on being counted even when the scale is 0.
    EXPECT_EQ(Time::frameCount(), 60);
  }
}

TEST(Time, LongFrameClampsGameDeltaToAThirdOfASecond) {
  // One gap below the limit, one exactly on it and three above.
  const double gaps[] = {0.1, 1.0 / 3.0, 0.5, 10, 3600};
  for (double gap : gaps) {
    SCOPED_TRACE(testing::Message() << "gap " << gap << " s");
    TestEngine engine;
    engine.RunFrames(3);
    // Taken after a few ordinary frames, so the differences below measure the long frame alone.
    const double time = Time::time(), real = Time::realtimeSinceStartup(), unscaled = Time::unscaledTime();
    engine.AdvanceClock(gap);
    // Frame time is read once a frame: a sleeping device shows nothing until the next one.
    EXPECT_EQ(Time::realtimeSinceStartup(), real);
    EXPECT_EQ(Time::frameCount(), 3);
    // Runs the frame on the engine itself, so the clock moves by the gap and nothing more.
    engine.engine().RunFrame();
    // A gap of 0.1 s passes unchanged, while 0.5 s and 3600 s both become a third of a second. The
    // unscaled and real clocks still take the whole gap.
    const double game = std::min(gap, 1.0 / 3.0);
    EXPECT_NEAR(Time::deltaTime(), game, kEps);
    EXPECT_NEAR(Time::time() - time, game, kEps);
    EXPECT_NEAR(Time::unscaledDeltaTime(), gap, kEps);
    EXPECT_NEAR(Time::unscaledTime() - unscaled, gap, kEps);
    EXPECT_NEAR(Time::realtimeSinceStartup() - real, gap, kEps);
    EXPECT_EQ(Time::frameCount(), 4);
  }
}

// "YYYY-MM-DD hh:mm:ss" as a clock on the wall shows it (whole seconds, rounded down).
std::string Shown(Clock::TimePoint when) {
  using namespace std::chrono;
  // floor rounds towards the past even for times before the epoch, where a plain duration cast
  // would round towards zero.
  const auto secs = floor<seconds>(when);
  // What is left after whole days are taken off is the time of day, from 0 up to just under 24
  // hours.
  const auto day = floor<days>(secs);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{secs - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

TEST(WallClock, StartsPinnedAndMovesWithTheManualClock) {
  struct Case {
    const char* name;
    // Seconds passed by running frames.
    double framesFor;
    // Seconds the clock jumps with no frame run.
    double asleep;
    const char* utc;
    const char* local;
  };
  // Local time is three hours ahead. Nine hours after 12:00 it is 21:00 UTC, and the local date
  // has already changed; 86399 s asleep plus 1 s of frames make exactly one day.
  const Case cases[] = {
      {"at the start", 0, 0, "2026-01-01 12:00:00", "2026-01-01 15:00:00"},
      {"a minute of frames", 60, 0, "2026-01-01 12:01:00", "2026-01-01 15:01:00"},
      {"an hour of frames", 3600, 0, "2026-01-01 13:00:00", "2026-01-01 16:00:00"},
      {"asleep nine hours: local midnight", 0, 9 * 3600, "2026-01-01 21:00:00", "2026-01-02 00:00:00"},
      {"asleep a day less a second, then a second of frames", 1, 86399, "2026-01-02 12:00:00",
       "2026-01-02 15:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    EXPECT_EQ(Clock::UtcNow(), testing_support::TestWallStart());
    // In the nine-hour case no frame follows this jump, yet the wall clock must show it at once,
    // unlike the frame times in Time.
    if (c.asleep > 0) engine.AdvanceClock(c.asleep);
    if (c.framesFor > 0) engine.Step(c.framesFor);
    EXPECT_EQ(Shown(Clock::UtcNow()), c.utc);
    EXPECT_EQ(Shown(Clock::LocalNow()), c.local);
    EXPECT_EQ(Clock::LocalOffset(), std::chrono::hours(3));
    // Two separate readings can be compared exactly because the manual clock does not move between
    // them.
    EXPECT_EQ(Clock::LocalNow() - Clock::UtcNow(), std::chrono::hours(3));
  }
}

}  // namespace
