/*
 * Exercises what happens when a game ends: retry refunds, play again, continue and leave. Tests
 * first write inputs into shared globals such as UserPrefs, Lobby, AdsManager and
 * RemoteConfigurationManager, then open the game-over layout, press a button through its view, and
 * pump frames until the effects arrive. Effects are read back as HTTP requests at a loopback
 * server, frames sent over the socket, calls recorded by FakeModes, and the game state. Inputs
 * have to be in place before the layout opens, and tests that loop over cases set again the
 * globals they depend on.
 */
#include "table_room/GameOverScreenController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "modes/FriendlyScreen.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/AdsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "table/Lobby.h"
#include "table_room/GameOverScreenView.h"
#include "table_room/MatchingScreen.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/table_room/RoomJoinScene.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeModes;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;
using Mode = GameSettingsBO::GAME_MODE;
using Type = GameSettingsBO::GAMETYPE;
using State = GameManager::GameState;

// Lives in GameSettings.GameId and turns up in the expected traffic, both as gameId=5001 in the
// retry target and as the 5001 prefix of seat-clearing frames.
constexpr int kGameId = 5001;
// A state other than home: the real table state would build the whole table.
constexpr State kAtTable = State::GAMESEATSCREEN;
// Stops before the checkVip value so that each test appends its own: "True" for a subscriber's
// retry, "False" for one earned by watching a video.
constexpr const char* kRetryTarget = "/v0.1/members/42/RetryGame?gameId=5001&checkVip=";

// Joins a lobby with a live socket and an HTTP loopback, then parks the game away from the home
// screen, so a later switch to GAMESELECTIONSCREEN is a visible effect.
class GameOverScreenControllerTest : public testing_support::RoomJoinScene {
 protected:
  GameOverScreenControllerTest() {
    // The REST address is redirected before NetworkManager is created, so the manager never exists
    // with another address in force.
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    // Answers the member refresh that follows a retry request. Tests count GETs to prove that the
    // refresh ran exactly once.
    ScriptedReply member;
    member.body = R"({"Id":42,"ScreenName":"Own","PremiumSubscriptionRetryCount":1})";
    http.Reply("GET", "/v0.1/members/42", member);
    engine.RunFrames(1);
    UserPrefs::MemberInfo.Id = kOwnId;
    UserPrefs::MemberInfo.GamesStarted = 3;
    GameSettingsBO& settings = UserPrefs::GameSettings;
    settings.gameType = Type::PLAY_GAME;
    settings.gameMode = Mode::CASUAL;
    settings.GameId = kGameId;
    settings.WinScore = 21;
    settings.MinLevel = 1;
    settings.GameTypeSetting = 3;
    settings.EntryFeeCoins = 500;
    UserPrefs::MemberInfo.GrapeLeaves = 10000;
    server.Push("-10,900,42,0,1;");
    // Waits for both the lobby number and the socket welcome before going on, since later tests
    // read frames from this connection. EXPECT is used because fatal gtest assertions return from
    // the function, which a constructor cannot do.
    EXPECT_TRUE(
        engine.RunUntil([] { return Lobby::currentLobby == 900 && ClientManager::SocketWelcomed(); }, 2));
    manager->ChangeState(kAtTable);
    // Waiting rooms are looked up under this root, while the game-over layout hangs under the
    // table, so destroying the table leaves the rooms alone.
    front = &SceneObject::Create("FrontUIRoot");
    tableObject = &SceneObject::Create("Table");
  }

  // The game-over layout over the table, after its first frame.
  GameOverScreenController& Open(bool won) {
    // Set before instantiation because the layout's first frame already acts on the finished game;
    // for a friendly guest it turns on automatic acceptance before any button is pressed.
    UserPrefs::LiveGame().GameOverSheet.isWIN = won;
    // Expected targets and frames still carry 5001 although this id is zero, so they depend on the
    // id in GameSettings.
    UserPrefs::LiveGame().GameId = 0;
    layout = platform::Resources::Instantiate("GamePlay/GameOverScoreSheet_v2", tableObject);
    EXPECT_NE(layout, nullptr);
    engine.RunFrames(1);
    controller = layout->GetComponent<GameOverScreenController>();
    view = layout->GetComponent<GameOverScreenView>();
    EXPECT_NE(controller, nullptr);
    EXPECT_NE(view, nullptr);
    return *controller;
  }

  // Runs frames while requests are under way, over several rounds so that a request started at
  // the end of another is waited for too.
  void Settle() {
    for (int round = 0; round < 8; ++round) {
      // Each round gets its own five seconds. When the limit passes, the loop just moves on, and a
      // stuck request then shows up as a wrong count in the calling test.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      do {
        platform::Http::Step();
        engine.RunFrames(1);
      } while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit);
      // These frames give code that was waiting for an answer the chance to start its next
      // request, which the following round then sees as active.
      engine.RunFrames(3);
    }
  }

  std::vector<RecordedRequest> Requests(const std::string& method) const { return http.Requests(method); }

  int Popups() const {
    int n = 0;
    // A recorded call is the name followed by its arguments, so only the prefix is compared; rfind
    // with position 0 matches nowhere but at the start.
    for (const std::string& call : Fake<FakeModes>().calls)
      if (call.rfind("OpenMultipleRewardPopup", 0) == 0) ++n;
    return n;
  }

  static ScriptedReply Reply(int status, std::string body) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = "application/json";
    return reply;
  }

  // Ids are given in seat order. In these tests 404 stands for a computer player and -1 for a
  // player who has left. Every seat is marked true regardless, so a departure shows only in the
  // id.
  static void SetSeats(std::array<int, 4> ids) {
    PlayerStateBO& state = UserPrefs::LiveGame().PlayerState;
    state.Player0ID = ids[0];
    state.Player1ID = ids[1];
    state.Player2ID = ids[2];
    state.Player3ID = ids[3];
    state.Seat0State = state.Seat1State = state.Seat2State = state.Seat3State = true;
  }

  platform::ConsoleCapture console;
  LoopbackHttpServer http;
  // These pointers do not own anything: the scene does. Each Open overwrites layout, controller
  // and view, and destroying the layout or its table leaves them dangling until the next Open.
  SceneObject* front = nullptr;
  SceneObject* tableObject = nullptr;
  SceneObject* layout = nullptr;
  GameOverScreenController* controller = nullptr;
  GameOverScreenView* view = nullptr;
};

TEST_F(GameOverScreenControllerTest, ASubscriberLoserSpendsARetryAndGetsTheRefund) {
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;
  UserPrefs::MemberInfo.PremiumSubscriptionRetryCount = 2;
  // The grant sits in the inner Data object. Its 300 coins, 2 crystals and product 77 reappear in
  // that order in the popup call checked below.
  http.Reply("POST", "/v0.1/members/42/RetryGame",
             Reply(200, R"({"Status":0,"Data":{"Status":0,"Coins":300,"Crystals":2,"ProductId":77}})"));
  Open(false);
  EXPECT_TRUE(view->showRetry());
  view->OnRetryClicked();
  Settle();
  const auto posts = Requests("POST");
  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].target, std::string(kRetryTarget) + "True");
  // Everything the server needs travels in the query string, so the body stays empty.
  EXPECT_TRUE(posts[0].body.empty());
  EXPECT_EQ(Requests("GET").size(), 1U) << "one member refresh";
  EXPECT_EQ(Popups(), 1);
  EXPECT_NE(std::find(Fake<FakeModes>().calls.begin(), Fake<FakeModes>().calls.end(),
                      "OpenMultipleRewardPopup refund_popup_title 300 2 77 1 0"),
            Fake<FakeModes>().calls.end());
}

// A 200 answer with no Data counts as delivered, so it is not posted again. The member refresh
// still runs, but no popup opens.
TEST_F(GameOverScreenControllerTest, AnAnswerWithoutAGrantIsPostedOnceAndShowsNothing) {
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;
  UserPrefs::MemberInfo.PremiumSubscriptionRetryCount = 2;
  http.Reply("POST", "/v0.1/members/42/RetryGame", Reply(200, "{}"));
  Open(false);
  view->OnRetryClicked();
  Settle();
  EXPECT_EQ(Requests("POST").size(), 1U);
  EXPECT_EQ(Requests("GET").size(), 1U);
  EXPECT_EQ(Popups(), 0);
}

TEST_F(GameOverScreenControllerTest, FailedPostsGoAgainUntilTheGrant) {
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;
  UserPrefs::MemberInfo.PremiumSubscriptionRetryCount = 2;
  // The body looks like a grant of 9 coins, but the status is 500. The HTTP status has to win: the
  // request is repeated, and the only popup later shows 300.
  http.Reply("POST", "/v0.1/members/42/RetryGame",
             Reply(500, R"({"Status":0,"Data":{"Status":0,"Coins":9}})"));
  Open(false);
  view->OnRetryClicked();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Pumped by hand because Settle would run through all the attempts before the answer could be
  // changed. Stopping at the second post leaves the third, which is the last one allowed, to
  // receive the grant.
  while (Requests("POST").size() < 2 && std::chrono::steady_clock::now() < limit) {
    platform::Http::Step();
    engine.RunFrames(1);
  }
  ASSERT_EQ(Requests("POST").size(), 2U);
  http.Reply("POST", "/v0.1/members/42/RetryGame",
             Reply(200, R"({"Status":0,"Data":{"Status":0,"Coins":300,"Crystals":0,"ProductId":0}})"));
  Settle();
  const auto posts = Requests("POST");
  ASSERT_EQ(posts.size(), 3U);
  for (const RecordedRequest& post : posts) EXPECT_EQ(post.target, std::string(kRetryTarget) + "True");
  EXPECT_EQ(Popups(), 1);
  EXPECT_EQ(Fake<FakeModes>().calls.back(), "OpenMultipleRewardPopup refund_popup_title 300 0 0 1 0");
}

// Fixes the limit at three posts. Giving up still ends in one member refresh, so the local member
// data is renewed even when no refund came.
TEST_F(GameOverScreenControllerTest, ThreeFailedPostsEndWithTheRefreshAndNoPopup) {
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;
  UserPrefs::MemberInfo.PremiumSubscriptionRetryCount = 2;
  http.Reply("POST", "/v0.1/members/42/RetryGame", Reply(500, ""));
  Open(false);
  view->OnRetryClicked();
  Settle();
  EXPECT_EQ(Requests("POST").size(), 3U);
  EXPECT_EQ(Requests("GET").size(), 1U);
  EXPECT_EQ(Popups(), 0);
}

TEST_F(GameOverScreenControllerTest, TheVideoRetryAsksForTheRefundOnceWatched) {
  // A chance of 100 passes for any draw, which keeps the offer certain without injecting a random
  // number here.
  RemoteConfigurationManager::RV_REIMBURSE_CHANCE = 100;
  AdsManager::rewardedVideoLoaded = true;
  http.Reply("POST", "/v0.1/members/42/RetryGame", Reply(200, "{}"));
  Open(false);
  EXPECT_TRUE(view->showRetry());
  view->OnRetryClicked();
  // The second press must not subscribe again; two subscriptions would ask for the refund twice
  // when the video ends.
  view->OnRetryClicked();
  EXPECT_EQ(AdsManager::lastShownPlacement, AdsPlacement::reimburse);
  EXPECT_EQ(AdsManager::AdsFinished.SubscriberCount(), 1U) << "subscribed once";
  Settle();
  EXPECT_TRUE(Requests("POST").empty()) << "nothing asked before the video ends";
  // Stands in for the end of the video. The handler posts the request and removes its own
  // subscription, so a later video cannot trigger another refund.
  AdsManager::AdsFinished.Raise();
  Settle();
  const auto posts = Requests("POST");
  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].target, std::string(kRetryTarget) + "False");
  EXPECT_EQ(AdsManager::AdsFinished.SubscriberCount(), 0U);
}

// Calls the static decision directly with an injected draw, so no layout is opened. Every input is
// rewritten for each row, and nothing carries over from the row before.
TEST_F(GameOverScreenControllerTest, TheRetryDecision) {
  struct Case {
    Mode mode;
    bool won, subscriber;
    int retriesLeft, reimburse, doubleReward;
    bool videoLoaded;
    bool showRetry, video, drawn;
  };
  // The last three values are the expected results. A losing subscriber with 2 retries left gets a
  // retry without a video, even when one is loaded at chance 100; with 0 left, the video is
  // offered instead. Losers depend on the reimburse chance and winners on the double-reward
  // chance, and both need a loaded video. Rotating and league games offer nothing and never ask
  // for a draw.
  const Case cases[] = {
      {Mode::CASUAL, false, true, 2, 0, 0, false, true, false, true},
      {Mode::VIP, false, true, 0, 100, 0, true, true, true, true},
      {Mode::CASUAL, false, true, 2, 100, 0, true, true, false, true},
      {Mode::CASUAL, false, false, 0, 100, 0, false, false, false, true},
      {Mode::CASUAL, false, false, 0, 0, 100, true, false, false, true},
      {Mode::CASUAL, true, true, 0, 100, 0, true, false, false, true},
      {Mode::VIP, true, false, 0, 0, 100, true, true, true, true},
      {Mode::CASUAL, true, false, 0, 0, 100, false, false, false, true},
      {Mode::ROTATING, true, true, 0, 100, 100, true, false, false, false},
      {Mode::LEAGUE, false, true, 2, 100, 100, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.won ? " winner" : " loser") + " reimburse " +
                 std::to_string(c.reimburse) + " double " + std::to_string(c.doubleReward));
    UserPrefs::GameSettings.gameMode = c.mode;
    UserPrefs::LiveGame().GameOverSheet.isWIN = c.won;
    UserPrefs::MemberInfo.PremiumSubscriptionActive = c.subscriber;
    UserPrefs::MemberInfo.PremiumSubscriptionRetryCount = c.retriesLeft;
    RemoteConfigurationManager::RV_REIMBURSE_CHANCE = c.reimburse;
    RemoteConfigurationManager::RV_DOUBLE_REWARD_CHANCE = c.doubleReward;
    AdsManager::rewardedVideoLoaded = c.videoLoaded;
    // The two ends of a percentage draw: chance 0 must fail even on 0, and chance 100 must pass
    // even on 99, so both draws give the same result in each row.
    for (const int draw : {0, 99}) {
      bool drawn = false;
      // Records whether the random source was consulted, which the returned offer cannot tell.
      const auto offer = GameOverScreenController::DecideRetry([&] {
        drawn = true;
        return draw;
      });
      EXPECT_EQ(offer.showRetry, c.showRetry);
      EXPECT_EQ(offer.video, c.video);
      EXPECT_EQ(drawn, c.drawn);
    }
  }
}

TEST_F(GameOverScreenControllerTest, AFriendlyHostClearsTheComputerSeatsInOrder) {
  UserPrefs::GameSettings.gameMode = Mode::FRIENDS;
  UserPrefs::GameSettings.gameType = Type::FRIEND_GAME;
  // The player whose id matches seat 0's member is the host. Only the host clears seats and gets
  // the invitation list.
  UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id = kOwnId;
  UserPrefs::LiveGame().PlayerSeat = 0;
  SetSeats({kOwnId, 404, 77, 404});
  Open(true);
  view->OnContinueClicked();
  // Waits for both frames before comparing, as they need not go out in the same frame. Seats 1 and
  // 3 hold 404, so the frames must end in 1 and then 3.
  ASSERT_TRUE(engine.RunUntil([&] { return FramesStartingWith({"5001,66,"}).size() >= 2; }, 2));
  EXPECT_EQ(FramesStartingWith({"5001,66,"}), (std::vector<std::string>{"5001,66,1", "5001,66,3"}));
  EXPECT_NE(front->Find("FriendlyScreen(Clone)"), nullptr);
  EXPECT_TRUE(FriendlyScreen::inviteFrindsFromLastGame);
  // Computer seats become -1 while the real guest 77 keeps his place, so the positions still match
  // the seats of the last game.
  EXPECT_EQ(FriendlyScreen::LastGameIds, (std::array<int, 4>{kOwnId, -1, 77, -1}));
  EXPECT_FALSE(Lobby::AUTO_ACCEPT);
}

TEST_F(GameOverScreenControllerTest, AFriendlyGuestWaitsForTheHostOrGoesHomeWhenItLeft) {
  for (const int hostSeatId : {9001, -1}) {
    SCOPED_TRACE(hostSeatId);
    Lobby::AUTO_ACCEPT = false;
    Lobby::AUTO_ACCEPT_HOST = 0;
    manager->ChangeState(kAtTable);
    UserPrefs::GameSettings.gameMode = Mode::FRIENDS;
    UserPrefs::GameSettings.gameType = Type::FRIEND_GAME;
    UserPrefs::GameSettings.GameId = kGameId;
    // The host's member details stay at 9001 in both passes; only the seat id turns to -1 when the
    // host has left. That is why AUTO_ACCEPT_HOST is 9001 even in the second pass.
    UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id = 9001;
    UserPrefs::LiveGame().PlayerSeat = 2;
    SetSeats({hostSeatId, 404, kOwnId, 404});
    Open(false);
    EXPECT_TRUE(Lobby::AUTO_ACCEPT) << "a guest accepts the host's next invitation";
    EXPECT_EQ(Lobby::AUTO_ACCEPT_HOST, 9001);
    view->OnContinueClicked();
    engine.RunFrames(3);
    EXPECT_TRUE(FramesStartingWith({"5001,66,"}).empty()) << "only the host clears seats";
    EXPECT_FALSE(FriendlyScreen::inviteFrindsFromLastGame);
    if (hostSeatId == -1) {
      auto* dialog = platform::Scene::FindObjectOfType<GenericDialogueBox>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->object().name(), "DialogueBox");
      EXPECT_EQ(dialog->Message->Text(), platform::Localization::Get("HOST_LEFT"));
      engine.RunFrames(3);  // its buttons are bound two frames after creation
      platform::Button* ok = nullptr;
      // The dialog may hold empty or inactive buttons, so the OK button is picked by its object
      // name among those actually showing.
      for (const auto& button : dialog->_buttons)
        if (button && button->object().activeInHierarchy() &&
            button->object().name() == GenericDialogueBox::ButtonName(GenericDialogueBox::ButtonType::OK))
          ok = button.get();
      ASSERT_NE(ok, nullptr);
      ok->Click();
      engine.RunFrames(1);
      EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
      EXPECT_FALSE(Lobby::AUTO_ACCEPT);
    } else {
      EXPECT_TRUE(Lobby::AUTO_ACCEPT);
      EXPECT_EQ(Lobby::AUTO_ACCEPT_HOST, 9001);
      EXPECT_EQ(manager->GetCurrentGameState(), kAtTable);
    }
    // The friendly room hangs under the front root and outlives the layout, so it is removed here
    // to keep it out of the next pass.
    if (SceneObject* room = front->Find("FriendlyScreen(Clone)")) platform::Destroy(room);
    engine.RunFrames(1);
  }
}

TEST_F(GameOverScreenControllerTest, LeavingReopensTheRoomCarouselOnlyAfterACasualOrVipRoom) {
  for (const Type type : {Type::PLAY_GAME, Type::PREMIUM_PLAY, Type::ROTATING_GAME}) {
    SCOPED_TRACE(static_cast<int>(type));
    UserPrefs::forceOpenRoomSel = false;
    manager->ChangeState(kAtTable);
    UserPrefs::GameSettings.gameType = type;
    // The premium pass keeps the casual mode, so the differing results follow the game type
    // together with the mode only for the rotating game.
    UserPrefs::GameSettings.gameMode = type == Type::ROTATING_GAME ? Mode::ROTATING : Mode::CASUAL;
    Open(false);
    view->OnLeaveClicked();
    engine.RunFrames(1);
    EXPECT_EQ(UserPrefs::forceOpenRoomSel, type != Type::ROTATING_GAME);
    EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
    platform::Destroy(layout);
    engine.RunFrames(1);
  }
}

TEST_F(GameOverScreenControllerTest, TheChestOfferPlacementAndItsSkipInTheArena) {
  struct Case {
    Mode mode;
    const char* chest;
    std::string expected;
  };
  // "booster" leads to placement 8, while "normal" and an empty type both lead to 5. The rotating
  // row expects no offer even though its chest is "booster" and a video is loaded.
  for (const Case& c :
       {Case{Mode::CASUAL, "booster", "OpenChestReward 8"}, Case{Mode::CASUAL, "normal", "OpenChestReward 5"},
        Case{Mode::VIP, "", "OpenChestReward 5"}, Case{Mode::ROTATING, "booster", ""}}) {
    SCOPED_TRACE(c.chest);
    Fake<FakeModes>().calls.clear();
    manager->ChangeState(kAtTable);
    UserPrefs::GameSettings.gameMode = c.mode;
    UserPrefs::ShouldShowAdsAfterGame = true;
    UserPrefs::ChestTypeToShow = c.chest;
    AdsManager::rewardedVideoLoaded = true;
    Open(false);
    view->OnLeaveClicked();
    engine.RunFrames(1);
    if (c.expected.empty()) {
      EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN) << "no chest: home at once";
    } else {
      EXPECT_EQ(Fake<FakeModes>().calls, std::vector<std::string>{c.expected});
      EXPECT_EQ(manager->GetCurrentGameState(), kAtTable) << "home once the offer closes";
      ASSERT_TRUE(Fake<FakeModes>().chestFinished);
      // The fake keeps the callback given to the chest offer, and calling it plays the part of
      // closing the offer. The state is checked without running a frame, so the switch home has to
      // happen inside the callback.
      Fake<FakeModes>().chestFinished();
      EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
    }
    platform::Destroy(layout);
    engine.RunFrames(1);
  }
}

// The chest offer lives on the dialog root and can outlive the table: the server's shutdown notice
// sends the player home while it is open. Closing it then leaves the home screen as it is.
TEST_F(GameOverScreenControllerTest, AChestOfferClosedAfterTheServerSentThePlayerHomeDoesNothing) {
  struct Case {
    const char* button;
    // A pointer to the view's handler lets one body cover both buttons, which share the wait for
    // the chest offer but go to different places afterwards.
    void (GameOverScreenView::*press)();
  };
  for (const Case& c : {Case{"play again", &GameOverScreenView::OnPlayAgainClicked},
                        Case{"leave", &GameOverScreenView::OnLeaveClicked}}) {
    SCOPED_TRACE(c.button);
    manager->ChangeState(kAtTable);
    UserPrefs::ShouldShowAdsAfterGame = true;
    AdsManager::rewardedVideoLoaded = true;
    // Cleared so that the assertion after the press proves this pass opened an offer, not the one
    // before.
    Fake<FakeModes>().chestFinished = nullptr;
    Open(false);
    (view->*c.press)();
    ASSERT_TRUE(Fake<FakeModes>().chestFinished) << "the offer did not open";

    server.Push("-10,25,224;");
    ASSERT_TRUE(
        engine.RunUntil([&] { return manager->GetCurrentGameState() == State::GAMESELECTIONSCREEN; }, 2));
    // The screen switch takes the table away.
    platform::Destroy(tableObject);
    engine.RunFrames(1);
    // The old table took the layout with it, and the next Open needs a living parent.
    tableObject = &SceneObject::Create("Table");

    // Counting starts once the player is already home. A second switch to the same state would
    // leave the current state unchanged and could be noticed only through this event.
    int stateChanges = 0;
    const platform::EventToken counting = manager->OnGameStateChange.Add([&] { ++stateChanges; });
    Fake<FakeModes>().chestFinished();
    engine.RunFrames(1);
    // The handler captures a local counter by reference, so it must be gone before this pass ends.
    manager->OnGameStateChange.Remove(counting);
    EXPECT_EQ(front->Find("MatchingScreen(Clone)"), nullptr);
    EXPECT_EQ(stateChanges, 0) << "the home screen was switched to again";
  }
}

TEST_F(GameOverScreenControllerTest, PlayAgainOpensTheWaitingRoomThatRejoins) {
  Open(true);
  view->OnPlayAgainClicked();
  SceneObject* room = front->Find("MatchingScreen(Clone)");
  ASSERT_NE(room, nullptr);
  EXPECT_TRUE(room->GetComponent<MatchingScreen>()->PlayAgain);
  engine.RunFrames(1);
  EXPECT_EQ(UserPrefs::GameSettings.GameId, 0) << "a fresh game";
  // The join is delayed: after 1.4 of engine time nothing may have been sent, and within 1 more
  // the frame must be there. It must also be the only one.
  engine.Step(1.4);
  EXPECT_TRUE(FramesStartingWith({"-10,800,"}).empty());
  ASSERT_TRUE(engine.RunUntil([&] { return !FramesStartingWith({"-10,800,"}).empty(); }, 1));
  EXPECT_EQ(FramesStartingWith({"-10,800,"}), std::vector<std::string>{"-10,800,42,1,21,0,4321,1,1,3"});
}

// The same button branches on the friendly game: the friendly room opens and the matching screen,
// used for other games, must not.
TEST_F(GameOverScreenControllerTest, FriendlyPlayAgainOpensTheFriendlyRoom) {
  UserPrefs::GameSettings.gameType = Type::FRIEND_GAME;
  UserPrefs::GameSettings.gameMode = Mode::FRIENDS;
  UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id = kOwnId;
  Open(true);
  view->OnPlayAgainClicked();
  engine.RunFrames(1);
  EXPECT_NE(front->Find("FriendlyScreen(Clone)"), nullptr);
  EXPECT_EQ(front->Find("MatchingScreen(Clone)"), nullptr);
}

}  // namespace
