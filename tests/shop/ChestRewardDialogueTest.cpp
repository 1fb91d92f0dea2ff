// The chest offer: its draw per placement against the remote chances, and the offer built from its
// real layout under a "DialogueUI" root in either language, whose watch button says no video can be
// played and whose closing runs its finish action once.
#include "shop/ChestRewardDialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "shop/ShopPopup.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// The lookup uses the language that is current at the call, so an expected text has to be computed
// after ChangeLanguage and not kept from one pass of a loop to the next.
std::string Term(const char* key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

// Members are built in the order written, so the engine exists before the console capture starts
// and is torn down after it.
struct ChestRewardDialogueTest : ::testing::Test {
  TestEngine engine;
  platform::ConsoleCapture console;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
  }
  // The language is static state. A test that ends in Arabic, or stops at a failed ASSERT inside
  // its language loop, would otherwise pass it on to the next test.
  void TearDown() override { UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN); }

  // Title, line and close widgets live on a ShopPopup beside the offer on the same object. The
  // result is dereferenced unchecked, so callers first assert that CreateDialogue returned an
  // offer.
  static ShopPopup& Popup(ChestRewardDialogue& chest) { return *chest.object().GetComponent<ShopPopup>(); }
};

// The limit itself still wins: with a chance of 30 a draw of 30.0 shows the chest and 30.01 does
// not.
TEST_F(ChestRewardDialogueTest, TheDrawWinsAtMostThePlacementsChance) {
  struct Case {
    AdsPlacement placement;
    double draw;
    bool shows;
  };
  // The last four rows take the lowest draw, 0.0, and still lose. A placement without a chance is
  // therefore refused outright; treating it as a chance of 0 would let 0.0 win.
  const Case cases[] = {
      {AdsPlacement::beforeGame, 0.0, true},  {AdsPlacement::beforeGame, 29.9, true},
      {AdsPlacement::beforeGame, 30.0, true}, {AdsPlacement::beforeGame, 30.01, false},
      {AdsPlacement::afterGame, 30.0, true},  {AdsPlacement::afterGame, 31.0, false},
      {AdsPlacement::booster, 69.5, true},    {AdsPlacement::booster, 70.5, false},
      {AdsPlacement::freecoins, 0.0, false},  {AdsPlacement::reimburse, 0.0, false},
      {AdsPlacement::None, 0.0, false},       {static_cast<AdsPlacement>(42), 0.0, false},
  };
  // The first number serves beforeGame and afterGame, the second serves booster, which is why 31.0
  // loses after a game while 69.5 wins for the booster.
  RemoteConfigurationManager::CHEST_CHANCE = ChestChanceConfig{30, 70};
  for (const Case& c : cases) {
    int draws = 0;
    // Replacing Draw fixes the outcome and counts the calls. The lambda refers to this pass's
    // locals, so each pass installs a new one before asking.
    ChestRewardDialogue::Draw = [&] {
      ++draws;
      return c.draw;
    };
    EXPECT_EQ(ChestRewardDialogue::ShouldShow(c.placement), c.shows)
        << static_cast<int>(c.placement) << " at " << c.draw;
    // A placement with a chance costs exactly one draw and one without costs none, so the chance
    // has to be looked up before anything is drawn.
    EXPECT_EQ(draws, ChestRewardDialogue::ChanceOf(c.placement) ? 1 : 0) << static_cast<int>(c.placement);
  }
}

TEST_F(ChestRewardDialogueTest, NoChestIsDrawnBeforeTheChancesArrive) {
  ASSERT_FALSE(RemoteConfigurationManager::CHEST_CHANCE.has_value());
  // Zero is the most favourable draw, so a refusal here can only come from the missing chances.
  ChestRewardDialogue::Draw = [] { return 0.0; };
  for (AdsPlacement placement : {AdsPlacement::beforeGame, AdsPlacement::afterGame, AdsPlacement::booster})
    EXPECT_FALSE(ChestRewardDialogue::ShouldShow(placement)) << static_cast<int>(placement);
}

TEST_F(ChestRewardDialogueTest, TheOwnDrawStaysWithinZeroToAHundred) {
  // A chance of 100 must win for every draw and -1 must lose for every draw, which holds only
  // while the draw stays at or under 100 and above -1.
  RemoteConfigurationManager::CHEST_CHANCE = ChestChanceConfig{100, -1};
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(ChestRewardDialogue::ShouldShow(AdsPlacement::afterGame));
    EXPECT_FALSE(ChestRewardDialogue::ShouldShow(AdsPlacement::booster));
  }
}

TEST_F(ChestRewardDialogueTest, NoVideoIsAvailableUntilOneIsLoaded) {
  EXPECT_FALSE(AdsManager::IsAdsAvailable());
  AdsManager::rewardedVideoLoaded = true;
  EXPECT_TRUE(AdsManager::IsAdsAvailable());
}

TEST_F(ChestRewardDialogueTest, TheOfferShowsItsTextsInEitherLanguage) {
  struct Case {
    UserPrefs::LangTypeEnum language;
    AdsPlacement placement;
    // The booster placement has a line of its own; beforeGame and afterGame share CHEST_LINE.
    const char* line;
  };
  const Case cases[] = {
      {UserPrefs::LangTypeEnum::EN, AdsPlacement::beforeGame, "CHEST_LINE"},
      {UserPrefs::LangTypeEnum::EN, AdsPlacement::booster, "CHEST_LINE_BOOSTER"},
      {UserPrefs::LangTypeEnum::AR, AdsPlacement::afterGame, "CHEST_LINE"},
      {UserPrefs::LangTypeEnum::AR, AdsPlacement::booster, "CHEST_LINE_BOOSTER"},
  };
  // The root has to exist before the first CreateDialogue, which hangs each offer under it.
  SceneObject& root = testing_support::CreateDialogueRoot();
  for (const Case& c : cases) {
    UserPrefs::ChangeLanguage(c.language);
    ChestRewardDialogue* chest = ChestRewardDialogue::CreateDialogue(c.placement);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->object().parent(), &root);
    EXPECT_EQ(chest->placement(), c.placement);
    EXPECT_EQ(Popup(*chest).TitleLbl->Text(), Term("CHEST_TITLE")) << c.line;
    EXPECT_EQ(Popup(*chest).LineLbl->Text(), Term(c.line)) << c.line;
    EXPECT_EQ(chest->WatchLbl->Text(), Term("CHEST_WATCH"));
    EXPECT_EQ(Popup(*chest).CloseLbl->Text(), Term("CLOSE"));
    // The comparisons above use the same lookup on both sides and would also agree on a bare key.
    // This makes sure that the key really has a text.
    for (const char* key : {"CHEST_TITLE", "CHEST_WATCH", c.line}) EXPECT_NE(Term(key), key);

    // No video is loaded in this test, so the press only swaps the line and the offer stays open
    // to be read.
    ASSERT_TRUE(chest->WatchBtn->Click());
    EXPECT_EQ(Popup(*chest).LineLbl->Text(), Term("CHEST_NO_VIDEO"));
    EXPECT_NE(Term("CHEST_NO_VIDEO"), "CHEST_NO_VIDEO");
    platform::Destroy(&chest->object());
    // The frame lets the destruction take effect, so that the next pass starts without the old
    // offer.
    engine.RunFrames(1);
  }
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  ChestRewardDialogue* chest = ChestRewardDialogue::CreateDialogue(AdsPlacement::beforeGame);
  ASSERT_NE(chest, nullptr);
  // A literal text pins the lookup itself, which the Term comparisons cannot do.
  EXPECT_EQ(Popup(*chest).TitleLbl->Text(), "A chest for you");
}

TEST_F(ChestRewardDialogueTest, ClosingRunsTheFinishActionOnceAndTheOfferGoes) {
  testing_support::CreateDialogueRoot();
  ChestRewardDialogue* chest = ChestRewardDialogue::CreateDialogue(AdsPlacement::beforeGame);
  ASSERT_NE(chest, nullptr);
  int finished = 0;
  chest->OnFinished.Add([&] { ++finished; });
  engine.Step(0.5);
  ASSERT_TRUE(chest->WatchBtn->Click());
  EXPECT_EQ(finished, 0) << "the watch button does not close the offer";
  // The Ref turns false once the object is destroyed, so it can still be asked at the end, when
  // the plain pointer may no longer be used.
  const Ref<SceneObject> shown(&chest->object());
  ASSERT_TRUE(Popup(*chest).CloseBtn->Click());
  // This second press comes before the engine runs again, so the offer still exists. Its result is
  // left open; what counts is that the action does not run twice.
  Popup(*chest).CloseBtn->Click();
  EXPECT_EQ(finished, 1);
  engine.Step(1);
  EXPECT_FALSE(shown);
  EXPECT_EQ(finished, 1);
}

// This test creates no root, so the call has to return null and name the missing root in a
// warning.
TEST_F(ChestRewardDialogueTest, WithoutADialogueRootNoOfferOpens) {
  EXPECT_EQ(ChestRewardDialogue::CreateDialogue(AdsPlacement::afterGame), nullptr);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "DialogueUI"));
}

}  // namespace
