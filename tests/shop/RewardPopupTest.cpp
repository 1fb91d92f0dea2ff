// The reward popup built from its real layout under a "DialogueUI" root: the reward's name and
// amount in both languages, its button closing it after the slide-out, and no popup without a
// root.
#include "shop/RewardPopup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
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

struct RewardPopupTest : ::testing::Test {
  TestEngine engine;
  SceneObject* dialogRoot = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    dialogRoot = &testing_support::CreateDialogueRoot();
  }
  void TearDown() override { UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN); }

  static std::string Text(RewardPopup& popup, const std::string& path) {
    SceneObject* object = popup.object().Find("dialogueParent/" + path);
    auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
    return label ? label->Text() : "<no label>";
  }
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
  const Case cases[] = {
      {UserPrefs::LangTypeEnum::EN, Type::VIP, 3, "VIP days", "3"},
      {UserPrefs::LangTypeEnum::EN, Type::Coins, 2500, "Coins", "2,500"},
      {UserPrefs::LangTypeEnum::EN, Type::Taunts, 12500, "Taunts", "12.5k"},
      {UserPrefs::LangTypeEnum::EN, Type::Crystals, 40, "Crystals", "40"},
      {UserPrefs::LangTypeEnum::EN, Type::Mutliple, 2, "Rewards", "2"},
      {UserPrefs::LangTypeEnum::AR, Type::Sheesha, 1, "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.amountText);
    UserPrefs::ChangeLanguage(c.language);
    RewardPopup* popup = RewardPopup::CreatePopup(c.type, c.amount, 207, false, nullptr, false);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->object().parent(), dialogRoot);
    EXPECT_EQ(popup->rewardType, c.type);
    EXPECT_EQ(popup->productId, 207);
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
  EXPECT_NE(platform::Localization::Get("REWARD_NAME_SHEESHA"), "REWARD_NAME_SHEESHA");
}

TEST_F(RewardPopupTest, ItsButtonSlidesItOutAndDestroysIt) {
  RewardPopup* popup = RewardPopup::CreatePopup(Type::VIP, 3, 0, false, nullptr, false);
  ASSERT_NE(popup, nullptr);
  Ref<SceneObject> shown(&popup->object());
  engine.Step(0.5);
  EXPECT_EQ(Text(*popup, "TitleLbl"), "You got a reward!");
  EXPECT_EQ(Text(*popup, "CollectButton/Lbl"), "COLLECT");

  ASSERT_TRUE(Press(*popup));
  EXPECT_TRUE(popup->isClosing());
  engine.Step(0.2);
  EXPECT_TRUE(shown) << "still sliding out";
  engine.Step(0.5);
  EXPECT_FALSE(shown);
  EXPECT_EQ(platform::Scene::FindObjectOfType<RewardPopup>(true), nullptr);
}

TEST_F(RewardPopupTest, WithoutADialogRootThereIsNoPopupAndALogLine) {
  platform::ConsoleCapture console;
  dialogRoot->SetTag("");
  EXPECT_EQ(RewardPopup::CreatePopup(Type::VIP, 3, 0, false, nullptr, false), nullptr);
  EXPECT_TRUE(console.Contains("[RewardPopup] no UI root tagged \"DialogueUI\""));
  engine.RunFrames(1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<RewardPopup>(true), nullptr);
}

// The popup drawn by the software renderer after its slide-in, compared with a golden picture.
TEST_F(RewardPopupTest, TheVipRewardPopupAsThePlayerSeesIt) {
  platform::Screen::SetSize(960, 540);
  dialogRoot->GetComponent<platform::UIRoot>()->UpdateScale();
  ASSERT_NE(RewardPopup::CreatePopup(Type::VIP, 3, 0, false, nullptr, false), nullptr);
  engine.Step(0.5);
  const platform::Image frame = platform::ScreenCapture::CaptureFrame();
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  render_tests::ExpectGolden(frame, "reward_popup_vip");
}

}  // namespace
