// The welcome popup built from its real layout under a "DialogueUI" root, on the manual clock: it
// waits for the new member's coins, shows the amounts as plain integers, offers OK after ten
// seconds without coins (and still fills the amounts later), and its OK forgets the finished
// registration. How-to-play opens the address of the player's language through the browser.
#include "account/WelcomePopup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAnalytics.h"
#include "tests/support/vendor/RecordingBrowser.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;
using Lang = UserPrefs::LangTypeEnum;

// The recording analytics and browser stand in for the real vendors as long as the fixture lives.
// Tests steer the popup through the static UserPrefs::MemberInfo and the engine's clock, then read
// the result back from the scene objects.
struct WelcomePopupTest : ::testing::Test {
  TestEngine engine;
  std::shared_ptr<testing_support::RecordingAnalytics> analytics =
      std::make_shared<testing_support::RecordingAnalytics>();
  platform::ScopedVendor<platform::Analytics> analyticsSwap{analytics};
  std::shared_ptr<testing_support::RecordingBrowser> browser =
      std::make_shared<testing_support::RecordingBrowser>();
  platform::ScopedVendor<platform::Browser> browserSwap{browser};
  std::vector<std::string> designEvents;
  SceneObject* dialogRoot = nullptr;

  // The resource root and the language must be set before a popup is created, since its layout and
  // texts come from them. The dialogue root is kept so that tests can check the parent or take its
  // tag away.
  void SetUp() override {
    testing_support::CollectDesignEvents(*analytics, designEvents);
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(Lang::EN);
    dialogRoot = &testing_support::CreateDialogueRoot();
  }

  // An absent object or label gives "<no label>" rather than an empty text, so a check for ""
  // cannot pass just because the path is wrong.
  static std::string Text(const WelcomePopup& popup, const std::string& path) {
    SceneObject* object = popup.object().Find("dialogueParent/" + path);
    auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
    return label ? label->Text() : "<no label>";
  }
  // An absent object counts as not shown. ExpectWaiting therefore also reads the labels inside the
  // hidden groups, which fails if the groups are not there.
  static bool Shown(const WelcomePopup& popup, const std::string& path) {
    SceneObject* object = popup.object().Find("dialogueParent/" + path);
    return object && object->activeInHierarchy();
  }
  // Clicks the button component directly, without a touch or a collider. False means there is no
  // such button or it did not take the click.
  static bool Press(const WelcomePopup& popup, const std::string& path) {
    SceneObject* object = popup.object().Find("dialogueParent/" + path);
    auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
    return button && button->Click();
  }
  // While waiting, both groups are hidden and their labels are empty; only the OK button depends
  // on how long the wait has lasted.
  static void ExpectWaiting(const WelcomePopup& popup, bool okShown) {
    EXPECT_EQ(Text(popup, "MsgLbl"), "Welcome! Please wait");
    EXPECT_FALSE(Shown(popup, "Amounts/CoinsGroup"));
    EXPECT_FALSE(Shown(popup, "Amounts/CrystalsGroup"));
    EXPECT_EQ(Text(popup, "Amounts/CoinsGroup/CoinsAmntLbl"), "");
    EXPECT_EQ(Text(popup, "Amounts/CrystalsGroup/CrystalsAmntLbl"), "");
    EXPECT_EQ(Shown(popup, "OkBtn"), okShown);
    EXPECT_FALSE(popup.amountsShown());
  }
  // Once the amounts are shown the OK button is there too, however short the wait was.
  static void ExpectAmounts(const WelcomePopup& popup, const std::string& coins,
                            const std::string& crystals) {
    EXPECT_EQ(Text(popup, "MsgLbl"), "Your account is ready! You start with:");
    EXPECT_TRUE(Shown(popup, "Amounts/CoinsGroup"));
    EXPECT_TRUE(Shown(popup, "Amounts/CrystalsGroup"));
    EXPECT_EQ(Text(popup, "Amounts/CoinsGroup/CoinsAmntLbl"), coins);
    EXPECT_EQ(Text(popup, "Amounts/CrystalsGroup/CrystalsAmntLbl"), crystals);
    EXPECT_TRUE(Shown(popup, "OkBtn"));
    EXPECT_TRUE(popup.amountsShown());
  }
};

// Three seconds pass without coins, less than the time after which OK is offered, so the popup
// must still be waiting. Setting the coins then has to change it within a single frame.
TEST_F(WelcomePopupTest, WaitsForTheNewMembersCoinsThenShowsThemAsPlainIntegers) {
  struct Case {
    std::int64_t coins;
    int crystals;
    std::string coinsText, crystalsText;
  };
  // A single coin is enough to end the wait, and zero crystals are still shown as "0". Five
  // billion does not fit in 32 bits, so the coins must stay 64-bit all the way to the label, with
  // no separators or exponent.
  const Case cases[] = {
      {12500, 40, "12500", "40"},
      {1, 0, "1", "0"},
      {5'000'000'000, 2'000'000, "5000000000", "2000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coinsText);
    // The turn before leaves 7 coins behind, and a popup that finds coins on opening skips the
    // wait.
    UserPrefs::MemberInfo = {};
    WelcomePopup* popup = WelcomePopup::CreatePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->object().parent(), dialogRoot);
    // The reference turns empty when the popup is destroyed, which the end of the loop checks
    // without touching a dead pointer.
    Ref<WelcomePopup> shown(popup);
    engine.Step(3);
    ExpectWaiting(*popup, false);

    UserPrefs::MemberInfo.GrapeLeaves = c.coins;
    UserPrefs::MemberInfo.Crystals = c.crystals;
    engine.RunFrames(1);
    ExpectAmounts(*popup, c.coinsText, c.crystalsText);
    // Coins that change after the amounts are shown must not reach the label: it keeps 12500 and
    // does not turn to 7.
    UserPrefs::MemberInfo.GrapeLeaves = 7;
    engine.Step(1);
    EXPECT_EQ(Text(*popup, "Amounts/CoinsGroup/CoinsAmntLbl"), c.coinsText) << "the wait has ended";
    platform::Destroy(&popup->object());
    engine.RunFrames(1);
    EXPECT_FALSE(shown);
  }
}

// No frame runs between creation and the checks, so the amounts must be filled in while the popup
// is being created.
TEST_F(WelcomePopupTest, CoinsKnownBeforeItOpensShowAtOnce) {
  UserPrefs::MemberInfo.GrapeLeaves = 900;
  UserPrefs::MemberInfo.Crystals = 15;
  WelcomePopup* popup = WelcomePopup::CreatePopup();
  ASSERT_NE(popup, nullptr);
  ExpectAmounts(*popup, "900", "15");
  EXPECT_EQ(Text(*popup, "TitleLbl"), "Welcome to Kolvisa");
  EXPECT_EQ(Text(*popup, "OkBtn/Lbl"), "OK");
}

TEST_F(WelcomePopupTest, WithoutCoinsForTenSecondsItOffersOkAndLaterCoinsStillFillTheAmounts) {
  WelcomePopup* popup = WelcomePopup::CreatePopup();
  ASSERT_NE(popup, nullptr);
  // Stops a tenth of a second before the limit, and the next step ends a tenth after it, so the
  // moment OK appears is pinned to within 0.2 seconds.
  engine.Step(WelcomePopup::kOkAfterSeconds - 0.1);
  ExpectWaiting(*popup, false);
  engine.Step(0.2);
  ExpectWaiting(*popup, true);

  // Offering OK does not end the wait: five seconds later the popup still watches for coins and
  // fills in 2500 and 3 on the next frame.
  engine.Step(5);
  UserPrefs::MemberInfo.GrapeLeaves = 2500;
  UserPrefs::MemberInfo.Crystals = 3;
  engine.RunFrames(1);
  ExpectAmounts(*popup, "2500", "3");
}

TEST_F(WelcomePopupTest, OkForgetsTheFinishedRegistrationReportsAndCloses) {
  struct Case {
    std::string name;
    std::int64_t coins;  // 0: the OK offered after the wait
  };
  const Case cases[] = {{"after the amounts", 700}, {"while still waiting", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Events pile up across the cases, and the check below wants exactly one.
    designEvents.clear();
    UserPrefs::MemberInfo.GrapeLeaves = c.coins;
    // A finished registration with an id, so that the reset done by OK can be seen.
    UserPrefs::SignUp = SignUpBO{true, "", 4711};
    WelcomePopup* popup = WelcomePopup::CreatePopup();
    ASSERT_NE(popup, nullptr);
    Ref<SceneObject> shown(&popup->object());
    // Without coins the OK button stays hidden until the limit has passed, so that case has to
    // wait beyond it before pressing.
    engine.Step(c.coins > 0 ? 0.1 : WelcomePopup::kOkAfterSeconds + 0.1);

    ASSERT_TRUE(Press(*popup, "OkBtn"));
    // OK resets the record to Success false and Id 0 but leaves the optional filled, so code that
    // reads it still finds a value.
    ASSERT_TRUE(UserPrefs::SignUp.has_value());
    EXPECT_FALSE(UserPrefs::SignUp->Success);
    EXPECT_EQ(UserPrefs::SignUp->Id, 0);
    EXPECT_EQ(designEvents, std::vector<std::string>{"GUI:WelcomPopUp:Ok"});
    engine.RunFrames(1);
    EXPECT_FALSE(shown);
  }
}

TEST_F(WelcomePopupTest, HowToPlayOpensTheAddressOfThePlayersLanguage) {
  struct Case {
    Lang language;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {Lang::EN, {"https://videos.example.com/how-to-play-en"}},
      {Lang::AR, {"https://videos.example.com/how-to-play-ar"}},
      {Lang::None, {}},
  };
  UserPrefs::MemberInfo.GrapeLeaves = 100;
  WelcomePopup* popup = WelcomePopup::CreatePopup();
  ASSERT_NE(popup, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    browser->opened.clear();
    // One popup serves all the cases, so the language must be read at each call and not kept from
    // when it opened. Lang::None has no address and opens nothing.
    UserPrefs::LangType = c.language;
    popup->OpenHowToPlay("https://videos.example.com/how-to-play-en",
                         "https://videos.example.com/how-to-play-ar");
    EXPECT_EQ(browser->opened, c.opened);
  }
  UserPrefs::LangType = Lang::EN;
  browser->opened.clear();
  // With English chosen and no English address, the Arabic one is not used in its place.
  popup->OpenHowToPlay("", "https://videos.example.com/how-to-play-ar");
  popup->OpenHowToPlay("javascript:alert(1)", "");
  EXPECT_TRUE(browser->opened.empty()) << "no address, or one the browser refuses";
}

TEST_F(WelcomePopupTest, HowToPlayWithoutARemoteSettingDoesNothing) {
  UserPrefs::MemberInfo.GrapeLeaves = 100;
  WelcomePopup* popup = WelcomePopup::CreatePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(*popup, "HowToPlayBtn/Lbl"), "How to play");
  ASSERT_TRUE(Press(*popup, "HowToPlayBtn"));
  // Looks at the calls themselves and not at the opened addresses, so the browser must not even be
  // asked.
  EXPECT_TRUE(browser->Calls("OpenUrl").empty());
  EXPECT_TRUE(popup->object().activeSelf()) << "the popup stays";
}

TEST_F(WelcomePopupTest, HowToPlayOpensTheRemoteSettingsVideoForTheLanguage) {
  HowToPlayConfig videos;
  videos.video_url_en = "https://videos.example.com/en";
  videos.video_url_ar = "https://videos.example.com/ar";
  // Here the button takes its addresses from the remote setting, where the earlier test passed
  // them in directly. With Arabic chosen, only the second address may be opened.
  RemoteConfigurationManager::HOW_TO_PLAY_CONFIG = videos;
  UserPrefs::MemberInfo.GrapeLeaves = 100;
  UserPrefs::LangType = Lang::AR;
  WelcomePopup* popup = WelcomePopup::CreatePopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(Press(*popup, "HowToPlayBtn"));
  EXPECT_EQ(browser->opened, std::vector<std::string>{"https://videos.example.com/ar"});
}

TEST_F(WelcomePopupTest, WithoutADialogRootThereIsNoPopupAndALogLine) {
  platform::ConsoleCapture console;
  // The root stays in the scene but loses its tag, and the popup finds its root by tag, so
  // creation must give a null pointer instead of an unparented popup.
  dialogRoot->SetTag("");
  EXPECT_EQ(WelcomePopup::CreatePopup(), nullptr);
  EXPECT_TRUE(console.Contains("[WelcomePopup] no UI root tagged \"DialogueUI\""));
  engine.RunFrames(1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<WelcomePopup>(true), nullptr);
}

// The popup with its amounts, drawn by the software renderer, compared with a golden picture.
TEST_F(WelcomePopupTest, ThePopupWithItsAmountsAsThePlayerSeesIt) {
  platform::Screen::SetSize(960, 540);
  // The root's scale follows the screen height, so it is updated by hand before the popup is built
  // under it.
  dialogRoot->GetComponent<platform::UIRoot>()->UpdateScale();
  UserPrefs::MemberInfo.GrapeLeaves = 12500;
  UserPrefs::MemberInfo.Crystals = 40;
  ASSERT_NE(WelcomePopup::CreatePopup(), nullptr);
  engine.Step(0.2);
  const platform::Image frame = platform::ScreenCapture::CaptureFrame();
  // The screen size is static state, so it is put back as soon as the picture is taken and does
  // not reach later tests, whatever the comparison says.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  render_tests::ExpectGolden(frame, "welcome_popup");
}

}  // namespace
