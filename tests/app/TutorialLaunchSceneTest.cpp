// The first-game tutorial in the launch scene with the client's real links, a stored login and the
// REST service on a loopback server: who gets it, the how-to-play offer and its video, each step's
// overlay over the home screen and the table's stand-ins, and putting everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/Links.h"
#include "core/BackKeyTarget.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "modes/GameSelectionScreen.h"
#include "modes/LevelSelectorGameEntry.h"
#include "modes/LevelSelectorScreen.h"
#include "net/socket/ClientManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/VideoPlayer.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "services/RemoteConfigurationManager.h"
#include "table/TableHelpers.h"
#include "table/links/TableRoomLink.h"
#include "table_room/TutorialManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/WidgetTap.h"
#include "tests/support/vendor/ServiceReports.h"
#include "ui/dialogs/HowToPlayPopup.h"
#include "ui/dialogs/ReplayVideoDialog.h"
#include "ui/dialogs/VideoPlayer.h"

namespace {

using platform::Prefs;
using platform::SceneObject;
using State = GameManager::TutorialState;

const std::vector<std::string> kStepNames = {"GameSelection", "RoomSelection", "GameRoomBet",
                                             "GameRoomSwipe"};

enum class Offer { Absent, Disabled, Enabled };

struct TutorialScene {
  // `shown`: the steps whose flags an earlier run stored; `language`: 0 English, 1 Arabic.
  explicit TutorialScene(int gamesStarted, Offer offer = Offer::Absent,
                         const std::vector<std::string>& shown = {}, int screenWidth = 1920,
                         int language = 0) {
    platform::Screen::SetSize(screenWidth, 1080);
    platform::Resources::SetRoot(KOLVISA_RESOURCES);
    testing_support::UseLoopbackRestService(rest.Url("/v0.1"));
    // The home screen connects the game socket at once: to a server that takes it.
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = gameServer.port();
    testing_support::CollectDesignEvents(*services.analytics, designEvents);
    // A stored approved login: start-up and the member-id event each run the tutorial's start.
    Prefs::SetInt("MemberId", 42);
    Prefs::SetInt("LogInApproved", 1);
    Prefs::SetString("MemberInfo", R"({"Id":"42","ScreenName":"Sam","QuorinGamesStarted":")" +
                                       std::to_string(gamesStarted) + R"("})");
    Prefs::SetInt("LangType", language);
    for (const std::string& name : shown) Prefs::SetInt("TUTORIAL_STEP_" + name, 1);
    if (offer != Offer::Absent) {
      HowToPlayConfig config;
      config.enabled = offer == Offer::Enabled;
      RemoteConfigurationManager::HOW_TO_PLAY_CONFIG = config;
    }
    app::InstallLinks();
    EXPECT_TRUE(platform::Resources::LoadScene("Launch"));
    SceneObject& overlayRoot = SceneObject::Create("LoadingUI");
    overlayRoot.SetLayer(platform::Layers::DialogueUI);
    overlayRoot.AddComponent<platform::UIRoot>();
    // The game socket's outage and its popup are not the tutorial's: the manager is switched off.
    if (auto* reconnection = ReconnectionManager::Instance()) reconnection->SetEnabled(false);
    EXPECT_TRUE(engine.RunUntil([] { return GameSelectionScreen::isInitialized; }, 20));
    engine.RunFrames(4);
    for (SceneObject* popup : platform::Scene::FindByPattern("DialogueUI/ReconnectPopup(Clone)"))
      platform::Scene::Destroy(popup);
    engine.RunFrames(1);
    tutorial = TutorialManager::Instance();
  }
  ~TutorialScene() {
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }

  State state() const { return GameManager::CurrentTutorialState(); }
  std::vector<std::string> TutorialEvents() const {
    std::vector<std::string> out;
    for (const std::string& e : designEvents)
      if (e.starts_with("Tutorial")) out.push_back(e);
    return out;
  }
  std::vector<HowToPlayPopup*> Popups() const { return platform::Scene::FindObjectsOfType<HowToPlayPopup>(); }
  ReplayVideoDialog* Replay() const { return platform::Scene::FindObjectOfType<ReplayVideoDialog>(); }
  // The clip playing on the manager's object.
  platform::VideoPlayer* Video() const {
    for (auto* player : platform::Scene::FindObjectsOfType<::VideoPlayer>())
      if (&player->object() == &tutorial->object() && player->videoPlayer) return player->videoPlayer.get();
    return nullptr;
  }
  float DimAlpha() const { return tutorial->backgroundTweenAlpha->GetComponent<platform::Sprite>()->alpha(); }
  bool Lifted(const SceneObject* object) const { return object && object->parent() == &tutorial->object(); }

  void Tap(const SceneObject& object) { testing_support::TapWidget(engine, object); }
  // Until the step of this index shows (its overlay, or its wait when its flag was set).
  bool RunUntilStep(int index) {
    return engine.RunUntil([&] { return tutorial->_currentIndex == index && !tutorial->moveNextStep; }, 2) &&
           (engine.RunFrames(3), true);
  }
  SceneObject* HomeButton(const char* name) const {
    auto* home = platform::Scene::FindObjectOfType<GameSelectionScreen>();
    if (!home) return nullptr;
    if (std::string_view(name) == "levelSelectorBtn")
      return home->levelSelectorBtn ? &home->levelSelectorBtn->object() : nullptr;
    return home->ShopBtn ? &home->ShopBtn->object() : nullptr;
  }
  // The bid panel on a table stand-in: the panel's own layout on a UI root named as the table's.
  SceneObject& OpenBetPanel() {
    SceneObject& table = SceneObject::Create("GamePlayStandIn");
    table.SetLayer(platform::Layers::UI);
    table.AddComponent<platform::UIRoot>();
    SceneObject& panel = SceneObject::Create("GamePanel", &table);
    SceneObject* bids = platform::Resources::Instantiate("GamePlay/BetPanel", &panel);
    EXPECT_NE(bids, nullptr);
    bids->SetName("BetPanel");
    bids->transform().SetLocalPosition({0, 50, 0});
    return table;
  }

  platform::ConsoleCapture console;
  testing_support::TestEngine engine;
  testing_support::RecordedServices services;
  testing_support::LoopbackHttpServer rest;
  testing_support::LoopbackTcpServer gameServer;
  std::vector<std::string> designEvents;
  TutorialManager* tutorial = nullptr;
};

TEST(TutorialLaunchScene, AMemberWhoHasStartedAGameGetsNoTutorial) {
  TutorialScene scene(1, Offer::Enabled);
  ASSERT_NE(scene.tutorial, nullptr);
  scene.engine.Step(1);
  EXPECT_EQ(scene.state(), State::None);
  EXPECT_TRUE(scene.TutorialEvents().empty());
  EXPECT_TRUE(scene.Popups().empty());
  EXPECT_FALSE(scene.tutorial->stepsRunning());
}

TEST(TutorialLaunchScene, AStoredLoginWithNoGameStartsOneTutorialWithOnePopup) {
  TutorialScene scene(0, Offer::Enabled);
  ASSERT_NE(scene.tutorial, nullptr);
  scene.engine.Step(1);
  EXPECT_EQ(scene.state(), State::GameSelection_Play);
  EXPECT_EQ(scene.TutorialEvents(),
            (std::vector<std::string>{"Tutorial:GameSelection", "Tutorial: KnowHowToPlay:SHOW"}));
  EXPECT_EQ(scene.Popups().size(), 1u) << "start-up and the member-id event start one tutorial";
  EXPECT_FALSE(scene.tutorial->stepsRunning()) << "the steps wait for the popup's answer";
}

TEST(TutorialLaunchScene, WithoutAnOfferTheStepsStartAtOnce) {
  const struct {
    const char* name;
    Offer offer;
    bool firstShown;
  } cases[] = {{"no setting", Offer::Absent, false},
               {"switched off", Offer::Disabled, false},
               {"first step shown before", Offer::Enabled, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TutorialScene scene(
        0, c.offer, c.firstShown ? std::vector<std::string>{"GameSelection"} : std::vector<std::string>{});
    ASSERT_NE(scene.tutorial, nullptr);
    EXPECT_TRUE(scene.Popups().empty());
    EXPECT_TRUE(scene.tutorial->stepsRunning());
    EXPECT_EQ(scene.state(), State::GameSelection_Play);
    EXPECT_EQ(scene.Lifted(scene.HomeButton("levelSelectorBtn")), !c.firstShown);
  }
}

TEST(TutorialLaunchScene, ThePopupsFirstButtonStartsTheSteps) {
  TutorialScene scene(0, Offer::Enabled);
  ASSERT_EQ(scene.Popups().size(), 1u);
  HowToPlayPopup* popup = scene.Popups().front();
  // Its buttons show with its picture, which has no address here: the button's action as pressed.
  popup->Button1Action();
  ASSERT_TRUE(scene.RunUntilStep(0));
  scene.engine.Step(1);
  EXPECT_TRUE(scene.Popups().empty());
  EXPECT_TRUE(scene.Lifted(scene.HomeButton("levelSelectorBtn")));
  const std::vector<std::string> events = scene.TutorialEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "Tutorial:KnowHowToPlay:YES"), events.end());
}

TEST(TutorialLaunchScene, ThePopupsSecondButtonPlaysTheLanguagesClipThenOffersAReplay) {
  for (const auto language : {UserPrefs::LangTypeEnum::EN, UserPrefs::LangTypeEnum::AR}) {
    const bool arabic = language == UserPrefs::LangTypeEnum::AR;
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    TutorialScene scene(0, Offer::Enabled);
    UserPrefs::LangType = language;
    ASSERT_EQ(scene.Popups().size(), 1u);
    scene.Popups().front()->Button2Action();
    scene.engine.Step(0.5);
    ASSERT_NE(scene.Video(), nullptr);
    EXPECT_EQ(scene.Video()->clipPath(), arabic ? "Videos/HowToPlayAR" : "Videos/HowToPlay");
    EXPECT_FALSE(scene.tutorial->stepsRunning());
    ASSERT_TRUE(scene.engine.RunUntil([&] { return scene.Replay() != nullptr; }, 30));

    // The panel slides from high above to where the layout puts it.
    ReplayVideoDialog* replay = scene.Replay();
    ASSERT_TRUE(replay->Popup);
    EXPECT_GT(replay->Popup->transform().localPosition().y, 500);
    scene.engine.Step(0.5);
    EXPECT_NEAR(replay->Popup->transform().localPosition().y, 0, 0.5);
    EXPECT_TRUE(platform::UIInput::ScreenPointOf(replay->GameStartButton->object()));

    // Replay: the clip again and the dialog gone, then the dialog once more.
    scene.Tap(replay->ReplayButton->object());
    scene.engine.RunFrames(2);
    EXPECT_EQ(scene.Replay(), nullptr);
    ASSERT_NE(scene.Video(), nullptr);
    ASSERT_TRUE(scene.engine.RunUntil([&] { return scene.Replay() != nullptr; }, 30));
    scene.engine.Step(0.5);
    scene.Tap(scene.Replay()->GameStartButton->object());
    scene.engine.RunFrames(2);
    EXPECT_EQ(scene.Replay(), nullptr);
    EXPECT_TRUE(scene.RunUntilStep(0));
    EXPECT_TRUE(scene.Lifted(scene.HomeButton("levelSelectorBtn")));
    const std::vector<std::string> events = scene.TutorialEvents();
    for (const char* expected : {"Tutorial:KnowHowToPlay:NO", "Tutorial:HowToPlayKolvisaVideo:SHOW",
                                 "Tutorial:ReplayVideoDialog:SHOW", "Tutorial:ReplayVideoDialog:REPLAY",
                                 "Tutorial:ReplayVideoDialog:STARTGAME"})
      EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end()) << expected;
  }
}

TEST(TutorialLaunchScene, EachStepShowsItsOverlayLiftsItsObjectsAndHidePutsThemBack) {
  TutorialScene scene(0);
  TutorialManager& tutorial = *scene.tutorial;
  ASSERT_TRUE(scene.RunUntilStep(0));

  // The home step: dimmed, the play button above the dim, the hand moving, the text shown.
  SceneObject* play = scene.HomeButton("levelSelectorBtn");
  SceneObject* shop = scene.HomeButton("ShopBtn");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(shop, nullptr);
  SceneObject* playParent = nullptr;
  ASSERT_TRUE(tutorial._itemsToPulls && tutorial._itemsToPulls->size() == 1);
  playParent = tutorial._itemsToPulls->front().objOriginalParent.get();
  EXPECT_TRUE(scene.Lifted(play));
  EXPECT_EQ(Prefs::GetInt("TUTORIAL_STEP_GameSelection"), 1);
  scene.engine.Step(0.5);
  EXPECT_GT(scene.DimAlpha(), 0.5f);
  EXPECT_EQ(tutorial.hand->alpha(), 1.f);
  const platform::Vector3 handBefore = tutorial.hand->transform().localPosition();
  scene.engine.Step(0.2);
  EXPECT_NE(tutorial.hand->transform().localPosition().y, handBefore.y) << "the hand moves";
  EXPECT_EQ(tutorial.labelStep->alpha(), 1.f);
  EXPECT_NE(tutorial.labelStep->Text().find("first game"), std::string::npos) << tutorial.labelStep->Text();

  // A touch outside the lift does nothing.
  int shopClicks = 0;
  shop->GetComponent<platform::Button>()->onClick.Add([&] { ++shopClicks; });
  scene.Tap(*shop);
  EXPECT_EQ(shopClicks, 0);
  EXPECT_EQ(scene.state(), State::GameSelection_Play);

  // The lifted button acts: the home screen hides the overlay and everything is back in two frames.
  scene.Tap(*play);
  EXPECT_EQ(play->parent(), playParent);
  EXPECT_LT(scene.DimAlpha(), 0.01f);
  EXPECT_EQ(tutorial.hand->alpha(), 0.f);
  EXPECT_EQ(tutorial.labelStep->alpha(), 0.f);

  // The carousel opens: its step follows 0.3 s after the release.
  tutorial.MoveNextStep();
  scene.engine.Step(0.2);
  EXPECT_EQ(tutorial._currentIndex, 0);
  ASSERT_TRUE(scene.RunUntilStep(1));
  EXPECT_EQ(Prefs::GetInt("TUTORIAL_STEP_RoomSelection"), 1);
  EXPECT_EQ(tutorial.hand->alpha(), 1.f);
  EXPECT_TRUE(tutorial._itemsToPulls->empty());

  // A touch starts the room: the carousel hides the overlay, the table shows the bid panel.
  tutorial.StartRoutine(tutorial.Hide());
  scene.engine.RunFrames(2);
  SceneObject& table = scene.OpenBetPanel();
  SceneObject* bids = platform::Scene::Find("BetPanel");
  ASSERT_NE(bids, nullptr);
  SceneObject* bidsParent = bids->parent();
  tutorial.MoveNextStep();
  EXPECT_EQ(scene.state(), State::GameRoom_Bet);
  ASSERT_TRUE(scene.RunUntilStep(2));
  EXPECT_TRUE(scene.Lifted(bids));
  EXPECT_EQ(Prefs::GetInt("TUTORIAL_STEP_GameRoomBet"), 1);
  // The lifted bid buttons take touches.
  SceneObject* seven = bids->Find("7");
  ASSERT_NE(seven, nullptr);
  EXPECT_TRUE(seven->GetComponent<platform::Collider>()->enabled());

  // The player is asked to play: the hand goes from his first playable card to the table.
  tutorial.StartRoutine(tutorial.Hide());
  scene.engine.RunFrames(2);
  EXPECT_EQ(bids->parent(), bidsParent);
  tutorial.ChangePosition({-400, -290, 0}, {0, 50, 0});
  tutorial.MoveNextStep();
  ASSERT_TRUE(scene.RunUntilStep(3));
  EXPECT_EQ(scene.state(), State::GameRoom_Swipe);
  EXPECT_LT(scene.DimAlpha(), 0.01f) << "the swipe step has no dim";
  EXPECT_EQ(tutorial.handTweenPosition->from.x, -400);
  EXPECT_EQ(tutorial.handTweenPosition->to.y, 50);
  EXPECT_EQ(tutorial.hand->alpha(), 1.f);

  // The card is played: the tutorial ends, and no later step takes a pointer.
  tutorial.StartRoutine(tutorial.Hide());
  tutorial.MoveNextStep();
  scene.engine.Step(0.5);
  EXPECT_EQ(scene.state(), State::None);
  EXPECT_FALSE(tutorial.stepsRunning());
  tutorial.ChangePosition({9, 9, 9}, {9, 9, 9});
  EXPECT_EQ(tutorial.tutorialSteps[3].handInitialPosition.x, -400);
  EXPECT_EQ(
      scene.TutorialEvents(),
      (std::vector<std::string>{"Tutorial:GameSelection", "Tutorial:RoomSelection", "Tutorial:GameRoom:Bet",
                                "Tutorial:GameRoom:Swipe", "Tutorial:Finished"}));
  for (const std::string& name : kStepNames) EXPECT_EQ(Prefs::GetInt("TUTORIAL_STEP_" + name), 1) << name;
  platform::Scene::Destroy(&table);
}

// The table lights the first card and moves the tutorial to its swipe step; the step shows 0.3 s
// after the bid step's release, once its two frames of lifting have passed. A card played before
// that ends the tutorial: no hint may come up after it, on the table or on the screens that follow.
TEST(TutorialLaunchScene, ACardPlayedBeforeTheSwipeHintShowsEndsTheTutorialWithoutTheHint) {
  const struct {
    const char* name;
    double afterLit;
  } cases[] = {{"in the same frame", 0},
               {"within the pause", 0.15},
               {"at the end of the pause", 0.29},
               {"while the step lifts", 0.3 + 1.5 / 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TutorialScene scene(0, Offer::Absent, {"GameSelection", "RoomSelection"});
    TutorialManager& tutorial = *scene.tutorial;
    tutorial.MoveNextStep();
    ASSERT_TRUE(scene.RunUntilStep(1));
    SceneObject& table = scene.OpenBetPanel();
    tutorial.MoveNextStep();
    ASSERT_TRUE(scene.RunUntilStep(2));
    ASSERT_EQ(tutorial.hand->alpha(), 1.f);
    // The bid, as the bid panel reports it.
    table_helpers::TutorialHide("the bid");
    scene.engine.RunFrames(2);

    // The table lights the cards, as it does for a first play.
    Link<TableRoomLink>::Call("TutorialChangePosition", "the pointer on the first card",
                              [](TableRoomLink& l) {
                                l.TutorialChangePosition({-400, -290, 0}, {0, 50, 0});
                              });
    table_helpers::TutorialMoveNextStep("the cards lit");
    ASSERT_EQ(scene.state(), State::GameRoom_Swipe);
    if (c.afterLit > 0) scene.engine.Step(c.afterLit);
    // The card is played, as the hand reports it.
    table_helpers::TutorialHide("the card played");
    table_helpers::TutorialMoveNextStep("the card played");
    EXPECT_EQ(scene.state(), State::None);

    scene.engine.Step(2);
    EXPECT_EQ(tutorial.hand->alpha(), 0.f);
    EXPECT_EQ(tutorial.labelStep->alpha(), 0.f);
    EXPECT_LT(scene.DimAlpha(), 0.01f);
    EXPECT_FALSE(tutorial.stepsRunning()) << "the steps end with the tutorial";
    const auto* kept = tutorial.GetComponent<BackKeyTarget>();
    EXPECT_TRUE(!kept || !kept->enabled()) << "the back key is free again once the tutorial is over";
    platform::Scene::Destroy(&table);
    scene.engine.RunFrames(1);
  }
}

// On the home screen's step the back key asks to leave the game as on any home screen; while the
// room step points at the carousel's room, closing the carousel would leave its hint over the home
// screen, so the key does nothing until the step is hidden.
TEST(TutorialLaunchScene, TheBackKeyAsksToLeaveOnTheHomeStepAndDoesNothingWhileALaterStepShows) {
  TutorialScene scene(0);
  TutorialManager& tutorial = *scene.tutorial;
  const auto question = [] { return platform::Scene::Find("DialogueUI/DialogueBox"); };
  const auto back = [&] {
    platform::Input::PressKey(platform::KeyCode::Back);
    scene.engine.RunFrames(2);
  };
  ASSERT_TRUE(scene.RunUntilStep(0));
  back();
  ASSERT_NE(question(), nullptr) << "the home step";
  platform::Scene::Destroy(question());
  scene.engine.RunFrames(1);

  tutorial.StartRoutine(tutorial.Hide());
  tutorial.MoveNextStep();
  ASSERT_TRUE(scene.RunUntilStep(1));
  ASSERT_EQ(tutorial.hand->alpha(), 1.f);
  back();
  EXPECT_EQ(question(), nullptr) << "the room step";

  tutorial.StartRoutine(tutorial.Hide());
  scene.engine.RunFrames(2);
  back();
  EXPECT_NE(question(), nullptr) << "the room step hidden";
}

// A rectangle on the screen, in pixels.
struct ScreenBox {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool Overlaps(const ScreenBox& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
  bool Within(const ScreenBox& o) const {
    return left >= o.left && right <= o.right && bottom >= o.bottom && top <= o.top;
  }
};

std::ostream& operator<<(std::ostream& out, const ScreenBox& b) {
  return out << "[" << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top << "]";
}

ScreenBox OnScreen(const platform::Widget& widget) {
  const platform::Camera* camera = platform::Camera::ForLayer(widget.object().layer());
  ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const platform::Vector3& corner : widget.worldCorners()) {
    const platform::Vector3 p =
        camera ? camera->WorldToScreenPoint(corner) : platform::Camera::UISpaceToScreen(corner);
    box = {std::min(box.left, p.x), std::min(box.bottom, p.y), std::max(box.right, p.x),
           std::max(box.top, p.y)};
  }
  return box;
}

// What the label draws: its text's size, centred in its rectangle.
ScreenBox TextOnScreen(const platform::Label& label) {
  const ScreenBox rect = OnScreen(label);
  const float scale = (rect.right - rect.left) / static_cast<float>(label.width());
  const float halfWidth = label.naturalSize().x * scale / 2;
  const float halfHeight = label.naturalSize().y * scale / 2;
  const float x = (rect.left + rect.right) / 2;
  const float y = (rect.bottom + rect.top) / 2;
  return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

// Every drawn picture and text under `root` that shows.
std::vector<const platform::Widget*> Drawn(const SceneObject& root) {
  std::vector<const platform::Widget*> out;
  for (const platform::Widget* widget : root.GetComponentsInChildren<platform::Widget>()) {
    const bool drawn =
        dynamic_cast<const platform::Sprite*>(widget) || dynamic_cast<const platform::Label*>(widget);
    if (drawn && widget->isActiveAndEnabled() && widget->finalAlpha() > 0.01f && widget->width() > 0 &&
        widget->height() > 0)
      out.push_back(widget);
  }
  return out;
}

// Where the hand pointer goes: from its start to its end.
ScreenBox HandPathOnScreen(const TutorialManager& tutorial) {
  const ScreenBox now = OnScreen(*tutorial.hand);
  const float scale = (now.right - now.left) / static_cast<float>(tutorial.hand->width());
  const platform::Vector3 at = tutorial.hand->transform().localPosition();
  ScreenBox path{1e9f, 1e9f, -1e9f, -1e9f};
  for (const platform::Vector3& end : {tutorial.handTweenPosition->from, tutorial.handTweenPosition->to}) {
    const float dx = (end.x - at.x) * scale;
    const float dy = (end.y - at.y) * scale;
    path = {std::min(path.left, now.left + dx), std::min(path.bottom, now.bottom + dy),
            std::max(path.right, now.right + dx), std::max(path.top, now.top + dy)};
  }
  return path;
}

// The step's text lies on the screen, clear of its own hand pointer's path and of everything drawn
// under the named objects.
void ExpectTextClearOf(const TutorialManager& tutorial, const std::vector<const SceneObject*>& controls) {
  const platform::Label& label = *tutorial.labelStep;
  const ScreenBox text = TextOnScreen(label);
  EXPECT_FALSE(text.Overlaps(HandPathOnScreen(tutorial)))
      << label.Text() << " " << text << " under the hand's path " << HandPathOnScreen(tutorial);
  const platform::Vector2 size = platform::Camera::screenSize();
  EXPECT_TRUE(text.Within({0, 0, size.x, size.y})) << label.Text() << " " << text;
  for (const SceneObject* control : controls) {
    ASSERT_NE(control, nullptr);
    for (const platform::Widget* widget : Drawn(*control)) {
      EXPECT_FALSE(text.Overlaps(OnScreen(*widget)))
          << label.Text() << " " << text << " over " << widget->object().Path() << " " << OnScreen(*widget);
    }
  }
}

// Where each step puts its text, at 16:9 and 4:3, in English and Arabic: the room step's clear of the
// carousel's top bar and its two length tabs, the bid and swipe steps' clear of the table's score panel,
// its buttons and its chat tabs.
TEST(TutorialLaunchScene, EachStepsTextLiesOnTheScreenClearOfTheControlsItCovers) {
  for (const int width : {1920, 1440}) {
    for (const int language : {0, 1}) {
      SCOPED_TRACE(std::to_string(width) + (language ? " Arabic" : " English"));
      TutorialScene scene(0, Offer::Absent, {"GameSelection"}, width, language);
      TutorialManager& tutorial = *scene.tutorial;
      UserPrefs::GameData.FFA = std::vector<GameDataBO>(3);
      UserPrefs::GameData.Premium = std::vector<GameDataBO>(1);
      for (GameDataBO& room : *UserPrefs::GameData.FFA) room.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
      UserPrefs::GameData.Premium->front().gameMode = GameSettingsBO::GAME_MODE::VIP;
      ASSERT_TRUE(scene.RunUntilStep(0));

      // The carousel opens and its step shows once its slide has ended.
      GameSelectionScreen::INSTANCE->LevelSelectorClicked();
      ASSERT_TRUE(scene.RunUntilStep(1));
      scene.engine.Step(1.5);
      auto* carousel = platform::Scene::FindObjectOfType<LevelSelectorScreen>();
      ASSERT_NE(carousel, nullptr);
      ASSERT_EQ(tutorial.labelStep->alpha(), 1.f);
      const LevelSelectorGameEntry* centred =
          carousel->gameEntries[static_cast<std::size_t>(carousel->selectedRoomIndex())].get();
      ASSERT_NE(centred, nullptr);
      ExpectTextClearOf(
          tutorial, {carousel->UserData.get(), &carousel->topTabsBG->object(), &carousel->BtnSingle->object(),
                     &carousel->Btn31->object(), &centred->object(), &carousel->QuitBtn->object()});

      // The table, its bid step and then its swipe step.
      tutorial.StartRoutine(tutorial.Hide());
      scene.engine.RunFrames(2);
      platform::Scene::Destroy(&carousel->object());
      SceneObject* table = platform::Resources::Instantiate("GamePlay/GamePlay");
      ASSERT_NE(table, nullptr);
      SceneObject& bids = scene.OpenBetPanel();
      scene.engine.RunFrames(2);
      const std::vector<const SceneObject*> controls = {
          table->Find("ScoreBox"), table->Find("ChatPanel/Tabs"), table->Find("GPButtons"),
          table->Find("SettingsBtn"), table->Find("ScoreBoardBtn")};
      tutorial.MoveNextStep();
      ASSERT_TRUE(scene.RunUntilStep(2));
      std::vector<const SceneObject*> bidControls = controls;
      bidControls.push_back(platform::Scene::Find("BetPanel"));
      ExpectTextClearOf(tutorial, bidControls);
      tutorial.StartRoutine(tutorial.Hide());
      scene.engine.RunFrames(2);
      tutorial.MoveNextStep();
      ASSERT_TRUE(scene.RunUntilStep(3));
      ASSERT_EQ(tutorial.labelStep->alpha(), 1.f);
      ExpectTextClearOf(tutorial, controls);
      platform::Scene::Destroy(&bids);
      platform::Scene::Destroy(table);
      scene.engine.RunFrames(1);
    }
  }
}

TEST(TutorialLaunchScene, ARestartWithTheStepsShownSkipsTheirOverlayButStillEnds) {
  TutorialScene scene(0, Offer::Enabled, kStepNames);
  TutorialManager& tutorial = *scene.tutorial;
  EXPECT_TRUE(scene.Popups().empty());
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(scene.RunUntilStep(index));
    EXPECT_FALSE(scene.Lifted(scene.HomeButton("levelSelectorBtn")));
    EXPECT_LT(scene.DimAlpha(), 0.01f);
    EXPECT_EQ(tutorial.hand->alpha(), 0.f);
    tutorial.MoveNextStep();
  }
  scene.engine.Step(0.5);
  EXPECT_EQ(scene.state(), State::None);
}

TEST(TutorialLaunchScene, LeavingTheTableInTheBidStepKeepsTheStateAndTheNextStartDoesNotCrash) {
  TutorialScene scene(0, Offer::Absent, {"GameSelection", "RoomSelection"});
  TutorialManager& tutorial = *scene.tutorial;
  tutorial.MoveNextStep();
  ASSERT_TRUE(scene.RunUntilStep(1));
  SceneObject* table = &scene.OpenBetPanel();
  tutorial.MoveNextStep();
  ASSERT_TRUE(scene.RunUntilStep(2));
  ASSERT_TRUE(scene.Lifted(platform::Scene::Find("BetPanel")));

  // The in-game menu's leave hides the overlay; the table goes.
  tutorial.StartRoutine(tutorial.Hide());
  scene.engine.RunFrames(2);
  EXPECT_FALSE(scene.Lifted(platform::Scene::Find("BetPanel")));
  EXPECT_LT(scene.DimAlpha(), 0.01f);
  platform::Scene::Destroy(table);
  scene.engine.RunFrames(2);
  EXPECT_EQ(scene.state(), State::GameRoom_Bet);

  // The carousel's next start hides the overlay again over the gone table.
  const platform::RoutineHandle hidden = tutorial.StartRoutine(tutorial.Hide());
  scene.engine.RunFrames(3);
  EXPECT_TRUE(hidden.done());
  EXPECT_FALSE(hidden.failed());
  EXPECT_EQ(scene.state(), State::GameRoom_Bet);
}

}  // namespace
