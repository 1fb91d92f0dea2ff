// The reward popup built from its real layout under a "DialogueUI" root: the reward's name and
// amount in both languages, its button closing it after the slide-out, and no popup without a
// root; the level-up window with and without an unlocked room; the popup of several grants with
// a row for each grant that came.
#include "shop/RewardPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/RoomRecords.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;
using Type = RewardBO::RewardType;

// Each test builds a popup through one of the static factories, CreatePopup or
// CreateMultiplePopup, and reads it back by looking up child objects by path. The fixture starts
// an engine, sets English and creates the root that the factories attach to, and tests change the
// language or the root's tag from there. Tests move time themselves with Step and RunFrames, and a
// loop over cases destroys its popup and runs a frame before the next one.
struct RewardPopupTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    dialogRoot = &testing_support::CreateDialogueRoot();
  }
  // The language is static state in UserPrefs and outlives the fixture, so a test that ends in
  // Arabic would otherwise pass it on to whatever runs next.
  void TearDown() override { UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN); }

  // Gives a readable marker when the object or its label is missing, so a comparison fails with
  // that text instead of crashing on a null pointer.
  static std::string Text(RewardPopup& popup, const std::string& path) {
    SceneObject* object = popup.object().Find("dialogueParent/" + path);
    auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
    return label ? label->Text() : "<no label>";
  }
  // False when the button is missing as well as when the click is refused, so callers assert on it
  // before they check the closing.
  static bool Press(RewardPopup& popup) {
    SceneObject* object = popup.object().Find("dialogueParent/CollectButton");
    auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
    return button && button->Click();
  }
};

TEST_F(RewardPopupTest, ShowsTheRewardNameAndAmountInEitherLanguage) {
  struct Case {
    UserPrefs::LangTypeEnum language;
    Type type;
    int amount;
    std::string name;
    std::string amountText;
  };
  // Amounts are grouped by thousands: 2500 reads "2,500" and 12500 reads "12,500", while 40 stays
  // as it is. An empty name means that the expected text is looked up at run time.
  const Case cases[] = {
      {UserPrefs::LangTypeEnum::EN, Type::VIP, 3, "VIP days", "3"},
      {UserPrefs::LangTypeEnum::EN, Type::Coins, 2500, "Coins", "2,500"},
      {UserPrefs::LangTypeEnum::EN, Type::Taunts, 12500, "Taunts", "12,500"},
      {UserPrefs::LangTypeEnum::EN, Type::Crystals, 40, "Crystals", "40"},
      {UserPrefs::LangTypeEnum::EN, Type::Mutliple, 2, "Rewards", "2"},
      {UserPrefs::LangTypeEnum::AR, Type::Sheesha, 1, "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.amountText);
    // The language is set before the popup is created, so its texts are built in the language of
    // the case.
    UserPrefs::ChangeLanguage(c.language);
    RewardPopup* popup = RewardPopup::CreatePopup(c.type, c.amount, 207, false, nullptr, false);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->object().parent(), dialogRoot);
    EXPECT_EQ(popup->rewardType, c.type);
    EXPECT_EQ(popup->productId, 207);
    // For the Arabic Sheesha case the expected name comes from the key that RewardNameKey gives,
    // localized and passed through ArabicFix. The English cases compare with the literal words of
    // the table.
    const std::string name =
        c.name.empty()
            ? GameManager::ArabicFix(platform::Localization::Get(RewardPopup::RewardNameKey(c.type)))
            : c.name;
    EXPECT_EQ(Text(*popup, "RewardNameLbl"), name);
    EXPECT_EQ(Text(*popup, "AmountLbl"), c.amountText);
    EXPECT_FALSE(Text(*popup, "TitleLbl").empty());
    EXPECT_FALSE(Text(*popup, "CollectButton/Lbl").empty());
    platform::Destroy(&popup->object());
    engine.RunFrames(1);
  }
  // The Arabic case takes its expected name from the same lookup, so a key without a text could
  // match itself there. Arabic is still the language here, being the last case, and this check
  // proves that the key has a real entry.
  EXPECT_NE(platform::Localization::Get("REWARD_NAME_SHEESHA"), "REWARD_NAME_SHEESHA");
}

TEST_F(RewardPopupTest, ItsButtonSlidesItOutAndDestroysIt) {
  RewardPopup* popup = RewardPopup::CreatePopup(Type::VIP, 3, 0, false, nullptr, false);
  ASSERT_NE(popup, nullptr);
  // The raw popup pointer must not be used once the object is gone. The Ref turns false when that
  // happens, which lets the test watch the destruction.
  Ref<SceneObject> shown(&popup->object());
  // Half a second lets the slide-in finish before the button is pressed.
  engine.Step(0.5);
  EXPECT_EQ(Text(*popup, "TitleLbl"), "You got a reward!");
  EXPECT_EQ(Text(*popup, "CollectButton/Lbl"), "COLLECT");

  ASSERT_TRUE(Press(*popup));
  // The closing state is set by the press itself, while the object lives on for the slide-out. It
  // must still exist 0.2 seconds after the press and be gone at 0.7.
  EXPECT_TRUE(popup->isClosing());
  engine.Step(0.2);
  EXPECT_TRUE(shown) << "still sliding out";
  engine.Step(0.5);
  EXPECT_FALSE(shown);
  EXPECT_EQ(platform::Scene::FindObjectOfType<RewardPopup>(true), nullptr);
}

TEST_F(RewardPopupTest, WithoutADialogRootThereIsNoPopupAndALogLine) {
  platform::ConsoleCapture console;
  // The root stays in the scene but loses the tag it is looked up by, which is enough for the
  // factory to find none.
  dialogRoot->SetTag("");
  EXPECT_EQ(RewardPopup::CreatePopup(Type::VIP, 3, 0, false, nullptr, false), nullptr);
  EXPECT_TRUE(console.Contains("[RewardPopup] no UI root tagged \"DialogueUI\""));
  // A popup that was built and then left behind would still be found in the scene after this
  // frame, even though the factory returned null.
  engine.RunFrames(1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<RewardPopup>(true), nullptr);
}

TEST_F(RewardPopupTest, TheLevelUpWindowNamesTheUnlockedRoomInTheMemberLanguage) {
  GameDataBO room;
  room.TitleEN = "Golden Hall";
  room.TitleAR = "القاعة الذهبية";
  struct Case {
    UserPrefs::LangTypeEnum language;
    // Null means that the level brought no new room.
    const GameDataBO* room;
    std::string title;
  };
  const Case cases[] = {{UserPrefs::LangTypeEnum::EN, &room, "Golden Hall"},
                        {UserPrefs::LangTypeEnum::AR, &room, room.TitleAR},
                        {UserPrefs::LangTypeEnum::EN, nullptr, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    UserPrefs::ChangeLanguage(c.language);
    RewardPopup* popup = RewardPopup::CreatePopup(Type::Crystals, 25, 0, true, c.room, false);
    ASSERT_NE(popup, nullptr);
    // The level-up flag, the fourth argument, selects a separate layout, which shows in the name
    // of the created object.
    EXPECT_EQ(popup->object().name(), "LevelUpRewardPopup(Clone)");
    EXPECT_TRUE(popup->levelUpWindow);
    EXPECT_EQ(Text(*popup, "AmountLbl"), "25");
    EXPECT_EQ(Text(*popup, "TitleLbl"),
              GameManager::ArabicFix(platform::Localization::Get("LEVEL_UP_TITLE")));
    SceneObject* unlocked = popup->object().Find("dialogueParent/UnlockedRoom");
    ASSERT_NE(unlocked, nullptr);
    // The UnlockedRoom object is part of the layout in every case; only whether it is active
    // depends on the room.
    EXPECT_EQ(unlocked->activeSelf(), c.room != nullptr);
    EXPECT_EQ(popup->unlockedRoomTitle, c.title);
    if (c.room && c.language == UserPrefs::LangTypeEnum::EN) {
      EXPECT_EQ(Text(*popup, "UnlockedRoom/Lbl"), "Unlocked: Golden Hall");
    }
    platform::Destroy(&popup->object());
    engine.RunFrames(1);
  }
}

TEST_F(RewardPopupTest, TheLevelUpWindowClosesLikeThePlainPopup) {
  RewardPopup* popup = RewardPopup::CreatePopup(Type::Crystals, 10, 0, true, nullptr, false);
  ASSERT_NE(popup, nullptr);
  const Ref<SceneObject> shown(&popup->object());
  engine.Step(0.5);
  EXPECT_EQ(Text(*popup, "TitleLbl"), "Level up!");
  ASSERT_TRUE(Press(*popup));
  // One second is more than the 0.7 within which the plain popup has to be gone after its press.
  engine.Step(1.0);
  EXPECT_FALSE(shown);
}

TEST_F(RewardPopupTest, SeveralGrantsShowARowEachStackedFromTheTop) {
  struct Case {
    long long coins;
    long long crystals;
    int itemId;
    int itemAmount;
    int vipDays;
    std::vector<std::string> rows;
    std::vector<std::string> amounts;
  };
  // A row appears only for a grant that came. In the second case the item amount is 3 but the item
  // id is 0, so no ItemRow is expected and CrystalsRow stands alone.
  const Case cases[] = {
      {2500, 40, 301, 2, 7, {"CoinsRow", "CrystalsRow", "ItemRow", "VipRow"}, {"2,500", "40", "2", "7"}},
      {0, 15, 0, 3, 0, {"CrystalsRow"}, {"15"}},
      {1000, 0, 0, 0, 3, {"CoinsRow", "VipRow"}, {"1,000", "3"}},
  };
  // Listed from top to bottom; the loop below relies on this order for its position check.
  const char* all[] = {"CoinsRow", "CrystalsRow", "ItemRow", "VipRow"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.front());
    RewardPopup* popup = RewardPopup::CreateMultiplePopup("REWARD_POPUP_TITLE", c.coins, c.crystals, c.itemId,
                                                          c.itemAmount, c.vipDays);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->object().parent(), dialogRoot);
    EXPECT_EQ(popup->rewardType, Type::Mutliple);
    EXPECT_EQ(Text(*popup, "TitleLbl"), "You got a reward!");
    std::vector<std::string> shown;
    std::vector<std::string> amounts;
    // Starts far above any row, so the first visible one passes the comparison.
    float previousY = 1e9F;
    for (const char* row : all) {
      SceneObject* object = popup->object().Find(std::string("dialogueParent/") + row);
      ASSERT_NE(object, nullptr) << row;
      // Hidden rows stay in the layout and are left out of both the lists and the position check.
      if (!object->activeSelf()) continue;
      shown.emplace_back(row);
      amounts.push_back(Text(*popup, std::string(row) + "/Lbl"));
      EXPECT_LT(object->transform().localPosition().y, previousY) << row << " below the one before";
      previousY = object->transform().localPosition().y;
    }
    EXPECT_EQ(shown, c.rows);
    EXPECT_EQ(amounts, c.amounts);
    // In the second case CrystalsRow is the only row and must sit at 90, so a hidden CoinsRow
    // above it leaves no gap.
    const float top =
        popup->object().Find(std::string("dialogueParent/") + c.rows.front())->transform().localPosition().y;
    EXPECT_FLOAT_EQ(top, 90.0F) << "the first grant takes the top row whichever it is";
    platform::Destroy(&popup->object());
    engine.RunFrames(1);
  }
}

TEST_F(RewardPopupTest, SeveralGrantsWithoutADialogRootOpenNothing) {
  platform::ConsoleCapture console;
  dialogRoot->SetTag("");
  EXPECT_EQ(RewardPopup::CreateMultiplePopup("REWARD_POPUP_TITLE", 100, 0, 0, 0, 0), nullptr);
  EXPECT_TRUE(console.Contains("[RewardPopup] no UI root tagged \"DialogueUI\""));
}

// The popup drawn by the software renderer after its slide-in, compared with a golden picture.
TEST_F(RewardPopupTest, TheVipRewardPopupAsThePlayerSeesIt) {
  platform::Screen::SetSize(960, 540);
  // The root was created in SetUp under the former screen size, so its scale is worked out again
  // before the popup is built and drawn.
  dialogRoot->GetComponent<platform::UIRoot>()->UpdateScale();
  ASSERT_NE(RewardPopup::CreatePopup(Type::VIP, 3, 0, false, nullptr, false), nullptr);
  engine.Step(0.5);
  const platform::Image frame = platform::ScreenCapture::CaptureFrame();
  // The screen size is static, so it is put back for later tests as soon as the frame is captured;
  // the picture already holds the small size.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  render_tests::ExpectGolden(frame, "reward_popup_vip");
}

}  // namespace
