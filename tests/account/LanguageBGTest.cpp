// The first-start language chooser built from a small layout of its own: a choice stores the
// language, switches the texts, reports it and tells the listener; the entrance grows English,
// then Arabic, on the manual clock; a chooser without its buttons logs and still chooses.
#include "account/LanguageBG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAnalytics.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using Lang = UserPrefs::LangTypeEnum;

// Builds the chooser from a small test layout while its texts come from the game's own resources,
// so SetUp reads both languages before it moves the resource root. Each test starts with no
// language chosen and English texts showing. A choice made through a button, its action or
// ChangeLanguage is then followed through UserPrefs, the stored setting, the design events and the
// chooser's visibility. The entrance is tested apart from that, by stepping the engine's clock.
struct LanguageBGTest : ::testing::Test {
  TestEngine engine;
  std::shared_ptr<testing_support::RecordingAnalytics> analytics =
      std::make_shared<testing_support::RecordingAnalytics>();
  platform::ScopedVendor<platform::Analytics> analyticsSwap{analytics};
  std::vector<std::string> designEvents;
  LanguageBG* chooser = nullptr;

  void SetUp() override {
    testing_support::CollectDesignEvents(*analytics, designEvents);
    // The game's texts, read once; the chooser itself comes from the test layouts.
    platform::Resources::SetRoot(TestEngine::GameResources());
    // English is set last so that it is the current language when a test begins. Arabic must be
    // read here as well, since later switches and GetIn calls run with the root on the fixtures.
    ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
    ASSERT_TRUE(platform::Localization::SetLanguage("English"));
    platform::Resources::SetRoot(TestEngine::FixtureResources());
    UserPrefs::LangType = Lang::None;
    SceneObject* panel = platform::Resources::Instantiate("Account/LanguagePanel");
    ASSERT_NE(panel, nullptr);
    chooser = panel->GetComponent<LanguageBG>();
    ASSERT_NE(chooser, nullptr);
  }

  // gtest's ASSERT macros need a function returning void, so a missing part is only reported here;
  // callers must name an existing object that has a Button.
  platform::Button& ButtonAt(const std::string& name) {
    SceneObject* object = chooser->object().Find(name);
    EXPECT_NE(object, nullptr) << name;
    return *object->GetComponent<platform::Button>();
  }
  platform::Transform& TransformOf(const std::string& name) {
    return chooser->object().Find(name)->transform();
  }
};

TEST_F(LanguageBGTest, APressStoresTheLanguageSwitchesTheTextsReportsItAndTellsTheListener) {
  struct Case {
    std::string button;
    Lang language;
    std::string texts;
    std::string event;
  };
  const Case cases[] = {
      {"ArabicBtn", Lang::AR, "Arabic", "GUI:LoginScreen:LanguageBtn:AR"},
      {"EnglishBtn", Lang::EN, "English", "GUI:LoginScreen:LanguageBtn:EN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Going back to None keeps the second case from passing on what the first one left, and
    // clearing the events afterwards means that only the press is counted.
    UserPrefs::ChangeLanguage(Lang::None);
    designEvents.clear();
    // The previous case ended with the chooser hidden by its own choice.
    chooser->object().SetActive(true);
    int raised = 0;
    bool hiddenWhenRaised = false;
    const auto token = chooser->OnLanguageSelected.Add([&] {
      ++raised;
      hiddenWhenRaised = !chooser->object().activeSelf();
    });

    ASSERT_TRUE(ButtonAt(c.button).Click());

    EXPECT_EQ(UserPrefs::LangType, c.language);
    EXPECT_EQ(platform::Localization::CurrentLanguage(), c.texts);
    // The fallback -5 matches neither language. English is stored as 0, so a fallback of 0 would
    // let a value that was never written pass as English.
    EXPECT_EQ(platform::Prefs::GetInt("LangType", -5), static_cast<int>(c.language)) << "stored at once";
    EXPECT_EQ(designEvents, std::vector<std::string>{c.event});
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(hiddenWhenRaised) << "the chooser hides before the login buttons appear";
    EXPECT_FALSE(chooser->object().activeSelf());
    // The handler holds references to this pass's locals, so it has to leave the event before they
    // go out of scope.
    chooser->OnLanguageSelected.Remove(token);
  }
}

TEST_F(LanguageBGTest, TheArabicButtonNamesItsLanguageInArabicWhateverTheTextsAre) {
  SceneObject* caption = chooser->object().Find("ArabicBtn/Lbl");
  ASSERT_NE(caption, nullptr);
  // The label holds the shaped form of the text, not the raw one, so the expected value goes
  // through the same shaper.
  const std::string shaped =
      platform::ArabicShaper::Shape(platform::Localization::GetIn("Arabic", "arabic_lang"));
  // Rules out a lookup that merely hands back the key, which would let the caption comparison
  // agree without any Arabic text.
  EXPECT_NE(platform::Localization::GetIn("Arabic", "arabic_lang"), "arabic_lang");
  EXPECT_TRUE(platform::ArabicShaper::ContainsArabic(shaped));
  EXPECT_EQ(caption->GetComponent<platform::Label>()->Text(), shaped);
  EXPECT_EQ(chooser->object().Find("EnglishBtn/Lbl")->GetComponent<platform::Label>()->Text(), "English");
}

TEST_F(LanguageBGTest, ChoosingWithNobodyListeningOrNoLanguageStillStoresEnglish) {
  // None is not stored as such: it becomes English, with 0 in the settings and the event ending in
  // EN.
  chooser->ChangeLanguage(Lang::None);
  EXPECT_EQ(UserPrefs::LangType, Lang::EN);
  EXPECT_EQ(platform::Prefs::GetInt("LangType", -5), 0);
  EXPECT_EQ(designEvents, std::vector<std::string>{"GUI:LoginScreen:LanguageBtn:EN"});
  EXPECT_FALSE(chooser->object().activeSelf());
}

TEST_F(LanguageBGTest, TheEntranceGrowsEnglishThenArabicInPointFourSecondsEach) {
  platform::Transform& english = TransformOf("EnglishBtn");
  platform::Transform& arabic = TransformOf("ArabicBtn");
  EXPECT_EQ(english.localScale().x, 1.0f) << "shown as laid out until the intro ends";
  EXPECT_EQ(arabic.localScale().x, 1.0f);

  // Both buttons drop to zero within this call, before any time passes, so Arabic stays invisible
  // while English grows.
  chooser->OnStartAnimation();
  EXPECT_EQ(english.localScale().x, 0.0f);
  EXPECT_EQ(arabic.localScale().x, 0.0f);

  struct Sample {
    double at;  // seconds since the start
    float englishMin, englishMax, arabicMin, arabicMax;
  };
  // English grows from 0 to 0.4 s and Arabic from 0.4 to 0.8 s. At 0.45 s Arabic is 0.05 / 0.4,
  // about an eighth, of the way through, hence at most 0.25; at 0.6 s it is halfway. The bands
  // leave room for an easing curve.
  const Sample samples[] = {
      {0.2, 0.3f, 0.7f, 0.0f, 0.0f},
      {0.45, 1.0f, 1.0f, 0.0f, 0.25f},
      {0.6, 1.0f, 1.0f, 0.3f, 0.7f},
      {0.9, 1.0f, 1.0f, 1.0f, 1.0f},
  };
  double now = 0;
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.at);
    // Step takes the time to add, not the time to reach, so the samples become steps of 0.2, 0.25,
    // 0.15 and 0.3 s.
    engine.Step(s.at - now);
    now = s.at;
    EXPECT_GE(english.localScale().x, s.englishMin);
    EXPECT_LE(english.localScale().x, s.englishMax);
    EXPECT_GE(arabic.localScale().x, s.arabicMin);
    EXPECT_LE(arabic.localScale().x, s.arabicMax);
    EXPECT_EQ(english.localScale().x, english.localScale().y);
    EXPECT_EQ(arabic.localScale().x, arabic.localScale().y);
  }
}

TEST_F(LanguageBGTest, AChooserWithoutItsButtonsLogsAndStillChooses) {
  platform::ConsoleCapture console;
  // Adding the component to an object without children is enough to log the missing button; the
  // entrance then logs its own line instead of touching absent transforms.
  auto& bare = SceneObject::Create("BareChooser").AddComponent<LanguageBG>();
  EXPECT_TRUE(console.Contains("[LanguageBG] no English button"));
  bare.OnStartAnimation();
  EXPECT_TRUE(console.Contains("[LanguageBG] a language button is missing; no entrance animation"));
  bare.ArabicButtonAction();
  EXPECT_EQ(UserPrefs::LangType, Lang::AR);
  EXPECT_EQ(platform::Prefs::GetInt("LangType", -5), 1);
}

}  // namespace
