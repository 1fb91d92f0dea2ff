// The loading-screen tips on the manual clock: how long a tip stays, how it fades, and where
// its text comes from (remote lists by language, else the built-in terms).
#include "ui/widgets/TipsCycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Resources.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Checks the tip cycle in two ways: by sampling the label's alpha and text frame by frame on the
// manual clock, and by asking the component directly for a tip. Where a tip comes from depends on
// state outside the component: the language in UserPrefs and the static remote lists. Tests
// therefore set the lists before building, and change them in mid-run to see that the cycle picks
// up the new ones.
const std::string kArabicTip =
    "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA8 \xD9\x85\xD8\xB9 \xD8\xB4\xD8\xB1\xD9\x8A\xD9\x83\xD9\x83";

// Looks the keys up in the language current at the time of the call, so it has to run after any
// language switch.
std::vector<std::string> Terms(const std::vector<std::string>& keys) {
  std::vector<std::string> terms;
  for (const auto& key : keys) terms.push_back(platform::Localization::Get(key));
  return terms;
}

struct TipsCycleTest : ::testing::Test {
  TestEngine engine;

  void SetUp() override {
    // The real game resources are used here, because the built-in terms are looked up in them.
    platform::Resources::SetRoot(TestEngine::GameResources());
    // Starts from English, whatever language an earlier test left behind.
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  }

  // A text such as "Loading" acts as a marker: if it is still there later, the cycle left the
  // label alone.
  TipsCycle& Build(const std::string& text = "") {
    nlohmann::json layout = {{"name", "Tips"},
                             {"components", {{{"type", "Label"}, {"text", text}}, {{"type", "TipsCycle"}}}}};
    SceneObject* object =
        platform::Resources::Instantiate(std::make_shared<platform::Layout>("Test/Tips", std::move(layout)));
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<TipsCycle>();
  }

  static void RemoteTips(std::vector<std::string> en, std::vector<std::string> ar) {
    // Replaces both lists at once, also under a cycle that is already running.
    RemoteConfigurationManager::LOADING_TIPS = TipsConfig{std::move(en), std::move(ar)};
  }
};

TEST_F(TipsCycleTest, ATipStaysFourToFifteenSecondsAndEachChangeTakesTwoOutAndTwoIn) {
  TipsCycle& tips = Build();
  auto& label = *tips.object().GetComponent<platform::Label>();
  const std::vector<std::string> builtIn = Terms(tips.tipIDs);

  // Moments at which the alpha leaves 1, reaches 0, leaves 0 and reaches 1 again.
  struct Change {
    // -1 means "not seen yet"; real moments are above 0 because the clock moves before each
    // sample.
    double out = -1, hidden = -1, in = -1, shown = -1;
  };
  std::vector<Change> changes;
  double now = 0;
  float previous = 1;
  engine.RunFrames(1);
  EXPECT_FLOAT_EQ(label.alpha(), 1);
  EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), label.Text()), builtIn.end()) << label.Text();
  // The slowest case has its first change at 17 s and the next ones 2 + 2 + 15 = 19 s apart, which
  // still gives 12 changes in 240 s, well over the 8 asked for below.
  while (now < 240) {
    engine.RunFrames(1);
    now += TestEngine::kFrame;
    const float alpha = label.alpha();
    // Only a step down from exactly 1 opens a change, so the later frames of the same fade do not
    // open more.
    if (previous == 1 && alpha < 1) changes.push_back({now});
    if (!changes.empty()) {
      Change& c = changes.back();
      // Keeps the first frame at zero, as the label may stay there for more than one.
      if (alpha == 0 && c.hidden < 0) c.hidden = now;
      if (previous == 0 && alpha > 0) {
        c.in = now;
        // The new text must already be in place on the first visible frame of the fade-in.
        EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), label.Text()), builtIn.end()) << label.Text();
      }
      if (alpha == 1 && previous < 1) c.shown = now;
    }
    previous = alpha;
  }
  ASSERT_GE(changes.size(), 8u);
  // The first tip shows at once: its 2 s fade-in wait, then 4 to 15 s.
  EXPECT_GE(changes[0].out, 2 + 4 - 0.1);
  EXPECT_LE(changes[0].out, 2 + 15 + 0.1);
  // Stops before the last change, which the window may have cut short and which has no following
  // one to measure against.
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
    const Change& c = changes[i];
    const Change& next = changes[i + 1];
    EXPECT_NEAR(c.hidden - c.out, 2, 0.1) << "change " << i;
    // The same 2 s as for reaching zero: the next tip starts to appear as soon as the old one is
    // gone, with no dark pause.
    EXPECT_NEAR(c.in - c.out, 2, 0.1) << "change " << i;
    EXPECT_NEAR(c.shown - c.in, 2, 0.1) << "change " << i;
    // The stay counts from full alpha to the start of the next fade, so a 4 s stay puts two
    // changes 8 s apart.
    EXPECT_GE(next.out - c.shown, 4 - 0.1) << "tip " << i + 1;
    EXPECT_LE(next.out - c.shown, 15 + 0.1) << "tip " << i + 1;
  }
}

struct TipSource {
  const char* name;
  UserPrefs::LangTypeEnum language;
  // When false the remote lists are left untouched, and en and ar play no part.
  bool remote;
  std::vector<std::string> en, ar;
  // The tip expected; empty: one of the built-in terms of the language.
  std::string expected;
};

class TipsCycleSource : public TipsCycleTest, public ::testing::WithParamInterface<TipSource> {};

TEST_P(TipsCycleSource, PicksFromTheListOfTheLanguage) {
  const TipSource& c = GetParam();
  if (c.remote) RemoteTips(c.en, c.ar);
  TipsCycle& tips = Build("Loading");
  UserPrefs::ChangeLanguage(c.language);
  // Written after ChangeLanguage so that LangType holds exactly the value of the case, None
  // included, whatever the call stored.
  UserPrefs::LangType = c.language;
  // No frame has run since Build, so the pick is made while the label still has its layout text.
  const std::string tip = tips.PickRandomTip();
  // Built-in picks are random, so any term of the language will do; the Arabic ones are shaped
  // first because the component returns shaped text.
  if (c.expected.empty()) {
    std::vector<std::string> builtIn = Terms(tips.tipIDs);
    if (c.language == UserPrefs::LangTypeEnum::AR)
      for (auto& term : builtIn) term = platform::ArabicShaper::Shape(term);
    EXPECT_NE(std::find(builtIn.begin(), builtIn.end(), tip), builtIn.end()) << tip;
  } else {
    EXPECT_EQ(tip, c.expected);
  }
}

// Each remote list has at most one entry, which makes the random pick predictable. An unset
// language takes the Arabic list but skips the shaping, and an empty list gives back the label's
// own text.
INSTANTIATE_TEST_SUITE_P(
    Sources, TipsCycleSource,
    ::testing::Values(
        TipSource{
            "RemoteEnglish", UserPrefs::LangTypeEnum::EN, true, {"Play fast"}, {kArabicTip}, "Play fast"},
        TipSource{"RemoteArabicShaped",
                  UserPrefs::LangTypeEnum::AR,
                  true,
                  {"Play fast"},
                  {kArabicTip},
                  platform::ArabicShaper::Shape(kArabicTip)},
        TipSource{"RemoteUnsetLanguageArabicAsWritten",
                  UserPrefs::LangTypeEnum::None,
                  true,
                  {"Play fast"},
                  {kArabicTip},
                  kArabicTip},
        TipSource{
            "RemoteEmptyListKeepsTheLabel", UserPrefs::LangTypeEnum::EN, true, {}, {kArabicTip}, "Loading"},
        TipSource{"BuiltInEnglish", UserPrefs::LangTypeEnum::EN, false, {}, {}, ""},
        TipSource{"BuiltInArabic", UserPrefs::LangTypeEnum::AR, false, {}, {}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TipsCycleTest, AnEmptyRemoteListLeavesTheLabelAndTheCycleGoesOn) {
  platform::ConsoleCapture capture;
  RemoteTips({}, {kArabicTip});
  TipsCycle& tips = Build("Loading");
  auto& label = *tips.object().GetComponent<platform::Label>();
  // The first tip ends after 17 s at the latest, so 40 s contain at least one change that finds
  // the list empty.
  engine.Step(40);
  EXPECT_EQ(label.Text(), "Loading");
  EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "[TipsCycle]"));
  RemoteTips({"Play fast"}, {});
  // A change starts at most 19 s after the last one, so the new list must have been used within
  // these 40 s.
  engine.Step(40);
  EXPECT_EQ(label.Text(), "Play fast");
}

TEST_F(TipsCycleTest, EveryBuiltInTipHasATermInBothLanguages) {
  TipsCycle& tips = Build();
  for (const char* language : {"English", "Arabic"}) {
    // HasKey is asked after each switch, so a term missing in one language cannot hide behind the
    // other.
    ASSERT_TRUE(platform::Localization::SetLanguage(language));
    for (const auto& key : tips.tipIDs)
      EXPECT_TRUE(platform::Localization::HasKey(key)) << language << " " << key;
  }
}

}  // namespace
