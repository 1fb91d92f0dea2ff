// The daily-rewards calendar and the carousel's booster panel against a loopback REST service: the
// calendar's gates and its popup for a due day; the panel's take-off of the worn booster, its
// failure dialog, its loading overlay and its close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/LevelSelectorScreen.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "shop/DailyRewards.h"
#include "shop/SheeshaPanel.h"
#include "shop/ShopPopup.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// The reply mixes forms: currentReward is the string "3" while nextReward is the number 4. Its
// single dailyRewards entry is for day 3, the day that the popup's line names.
constexpr const char* kCalendar =
    R"({"Data":{"currentReward":"3","nextReward":4,"timeLeftNextReward":"5:30","dailyRewards":[)"
    R"({"description":"d","descriptionAr":"d","name":"n","productID":0,"quantity":100,"purchaseOptionID":0,)"
    R"("rewardID":9,"bundleID":0,"day":3,"rewardType":"Coins"}]}})";

ScriptedReply Answer(int status, const char* body) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = body;
  return reply;
}

struct ShopRestTest : ::testing::Test {
  TestEngine engine;
  // The server is declared after the engine, so it is shut down first when a test ends.
  LoopbackHttpServer http;
  SceneObject* dialogRoot = nullptr;
  GameManager* manager = nullptr;

  void SetUp() override {
    // The service address has to be in place before any component can send a request. The "/v0.1"
    // prefix returns in the paths that the tests script and expect.
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    dialogRoot = &testing_support::CreateDialogueRoot();
    // The member id is kept in two places and both are set to 7, the number that the expected
    // request paths carry.
    UserPrefs::SetMemberId(7);
    UserPrefs::MemberInfo.Id = 7;
  }

  // Joining method and path lets a single comparison check how many requests came, in which order
  // and to where.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& request : http.Requests()) paths.push_back(request.method + " " + request.path);
    return paths;
  }
  // Runs until the service has answered `count` requests and their routines ended.
  void Settle(std::size_t count) {
    // The wait gives up after 5 without failing by itself; the assertions that follow then report
    // what is missing.
    engine.RunUntil([&] { return http.Requests().size() >= count; }, 5);
    // The server counts a request when it receives it, which can be before the client has handled
    // the answer. The extra half second lets the waiting routine finish.
    engine.Step(0.5);
  }
};

TEST_F(ShopRestTest, TheCalendarAsksOnlyForAMemberWhoPlayedOutsideTheTutorialAndShowsTheDueDay) {
  struct Case {
    const char* name;
    int gamesStarted;
    bool skip;
    GameManager::TutorialState tutorial;
    bool asks;
  };
  // Each case closes one gate and leaves the other two open, so a request that slips through
  // points to the gate that failed. The first has 0 games started, the others have 4.
  for (const Case c :
       {Case{"never played", 0, false, GameManager::TutorialState::None, false},
        Case{"rewards skipped", 4, true, GameManager::TutorialState::None, false},
        Case{"in the tutorial", 4, false, GameManager::TutorialState::GameSelection_Play, false}}) {
    UserPrefs::MemberInfo.GamesStarted = c.gamesStarted;
    UserPrefs::SkipRewards = c.skip;
    manager->ChangeState(c.tutorial);
    SceneObject& home = SceneObject::Create("Home");
    home.AddComponent<DailyRewards>().Init();
    // Half a second gives a wrongly sent request time to reach the server before the list is
    // checked.
    engine.Step(0.5);
    EXPECT_TRUE(http.Requests().empty()) << c.name;
    EXPECT_FALSE(DailyRewards::IsPopupVisible()) << c.name;
    // The old calendar has to be gone before the next case creates its own.
    platform::Destroy(&home);
    engine.RunFrames(1);
  }
  UserPrefs::SkipRewards = false;
  manager->ChangeState(GameManager::TutorialState::None);
  UserPrefs::MemberInfo.GamesStarted = 4;
  // All gates are open and the reply is scripted before the component exists, because this time
  // the component starts by itself, without a call to Init.
  http.Reply("GET", "/v0.1/members/7/DailyRewards", Answer(200, kCalendar));
  SceneObject& home = SceneObject::Create("Home");
  home.AddComponent<DailyRewards>();
  Settle(1);
  ASSERT_EQ(Paths(), std::vector<std::string>{"GET /v0.1/members/7/DailyRewards"});
  ASSERT_NE(DailyRewards::Instance, nullptr);
  ASSERT_TRUE(DailyRewards::Instance->popup);
  EXPECT_TRUE(DailyRewards::IsPopupVisible());
  EXPECT_TRUE(UserPrefs::DailyRewardShownForUser);
  auto* popup = DailyRewards::Instance->popup->GetComponent<ShopPopup>();
  EXPECT_EQ(popup->LineLbl->Text(), "Day 3's reward is waiting for you.");
  // The gates are still open, so it is the visible popup that has to hold this call back from
  // asking again.
  DailyRewards::Instance->Init();
  engine.Step(0.5);
  EXPECT_EQ(http.Requests().size(), 1U) << "nothing more while its popup is open";

  // Visibility follows the popup's active state, so hiding it is enough and it need not be
  // destroyed.
  DailyRewards::Instance->popup->SetActive(false);
  EXPECT_FALSE(DailyRewards::IsPopupVisible());
  platform::Destroy(&home);
  engine.RunFrames(1);
  // Instance is cleared along with its object, so it does not point at a destroyed calendar.
  EXPECT_EQ(DailyRewards::Instance, nullptr);
}

// Adds a built panel to the REST fixture. Panel host and room card are siblings under the carousel
// object, as children of the screen that the panel closes back to.
struct BoosterPanelTest : ShopRestTest {
  SceneObject* carousel = nullptr;
  SceneObject* host = nullptr;
  SceneObject* card = nullptr;
  SheeshaPanel* panel = nullptr;

  void SetUp() override {
    // The base part comes first because the panel needs its texts, service address and dialog
    // root.
    ShopRestTest::SetUp();
    carousel = &SceneObject::Create("RoomChoiceScreen");
    carousel->AddComponent<LevelSelectorScreen>();
    host = &SceneObject::Create("SheeshaScreen");
    host->SetParent(carousel);
    card = &SceneObject::Create("Room");
    card->SetParent(carousel);
    panel = SheeshaPanel::Build(*host);
    ASSERT_NE(panel, nullptr);
    // Room and index are handed over before the first frame, so the panel never runs a frame
    // without them.
    panel->CurrentRoom = Ref<SceneObject>(card);
    panel->Init(2);
    engine.RunFrames(1);
  }
  // Two numbers are in play: the closet id goes into the take-off request (55), while
  // equipSheeshaID holds the product id (1004). The whole closet is replaced by this one worn
  // item.
  static void Wear(int closetId, int product) {
    ClosetItemsBO item;
    item.Id = closetId;
    item.ProductId = product;
    item.IsWearing = true;
    UserPrefs::Closet.ClosetItems = std::vector<ClosetItemsBO>{item};
    UserPrefs::GameSettings.equipSheeshaID = product;
  }
};

TEST_F(BoosterPanelTest, TakingTheWornBoosterOffAsksTheServerAndClearsItOnSuccess) {
  EXPECT_EQ(panel->roomIndex(), 2);
  EXPECT_EQ(panel->TitleLbl->Text(), "Sheesha");
  Wear(55, 1004);
  http.Reply("PUT", "/v0.1/members/7/closet/55/takeoff", Answer(200, ""));
  panel->OnUnEquipSheeshaClicked();
  // The engine has not run since the click, so the answer is still outstanding and the overlay may
  // appear.
  panel->CreateLoading();
  ASSERT_NE(host->Find("SheeshaPanel/Loading"), nullptr);
  Settle(1);
  EXPECT_EQ(Paths(), std::vector<std::string>{"PUT /v0.1/members/7/closet/55/takeoff"});
  EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, 0);
  // The product that was taken off is remembered here, while the current one drops to 0.
  EXPECT_EQ(UserPrefs::GameSettings.previousEquipedSheeshaID, 1004);
  EXPECT_FALSE(UserPrefs::Closet.ClosetItems->front().IsWearing);
  EXPECT_FALSE(panel->canShowLoading);
  EXPECT_EQ(host->Find("SheeshaPanel/Loading"), nullptr);
  // A loading request that comes after the answer must do nothing, as no later answer would remove
  // the overlay again.
  panel->CreateLoading();
  EXPECT_EQ(host->Find("SheeshaPanel/Loading"), nullptr) << "too late for the overlay";
  EXPECT_TRUE(dialogRoot->GetComponentsInChildren<GenericDialogueBox>(true).empty());
}

TEST_F(BoosterPanelTest, AFailedTakeOffKeepsTheBoosterAndSaysSo) {
  Wear(55, 1004);
  http.Reply("PUT", "/v0.1/members/7/closet/55/takeoff", Answer(500, "Internal error"));
  panel->OnUnEquipSheeshaClicked();
  Settle(1);
  // The local state changes only after the server agrees, so a reply of 500 leaves both the
  // setting and the closet entry as they were.
  EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, 1004);
  EXPECT_TRUE(UserPrefs::Closet.ClosetItems->front().IsWearing);
  const std::vector<GenericDialogueBox*> dialogs =
      dialogRoot->GetComponentsInChildren<GenericDialogueBox>(true);
  ASSERT_EQ(dialogs.size(), 1U);
}

TEST_F(BoosterPanelTest, WithoutAWornBoosterInTheClosetNothingIsSentAndTheBoosterIsOff) {
  // Only the setting names a booster; the closet has no worn entry and so no id to put into a
  // request. The setting is cleared locally instead.
  UserPrefs::GameSettings.equipSheeshaID = 1004;
  panel->OnUnEquipSheeshaClicked();
  engine.Step(0.5);
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, 0);
}

TEST_F(BoosterPanelTest, ClosingSlidesThePanelBackAndSurvivesAGoneCarousel) {
  auto& slide = host->AddComponent<platform::TweenPosition>();
  slide.from = {0, 0, 0};
  slide.to = {-300, 0, 0};
  // The slide takes half a second and the test steps a whole one, so both readings see an end
  // position: -300 after opening and 0 after closing.
  slide.duration = 0.5F;
  slide.PlayForward();
  engine.Step(1);
  EXPECT_FLOAT_EQ(host->transform().localPosition().x, -300);
  ASSERT_TRUE(panel->CloseBtn->Click());
  engine.Step(1);
  EXPECT_FLOAT_EQ(host->transform().localPosition().x, 0);

  // Only the component goes; the object with the panel below it stays. The calls that follow have
  // no expectations, since getting through them is what is tested.
  platform::Destroy(carousel->GetComponent<LevelSelectorScreen>());
  engine.RunFrames(1);
  panel->OnCloseClicked();
  panel->OnUnEquipSheeshaClicked();
  engine.Step(0.5);
}

}  // namespace
