// The waiting room answers the server over the wire: the seat taken on a not-ready state of the own
// seat, the entry fee and the start once four seats are set (once), and no waiting at all for a
// friendly room or a pending rejoin. The tutorial's steps.
#include "table_room/MatchingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table_room/TutorialManager.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

constexpr int kOwnId = 5512;

class MatchingScreenTest : public ::testing::Test {
 protected:
  MatchingScreenTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::SetMemberId(kOwnId);
    UserPrefs::MemberInfo.Id = kOwnId;
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::PLAY_GAME;
    UserPrefs::GameSettings.EntryFeeCoins = 500;
    UserPrefs::CurrentGame.emplace();
    UserPrefs::CurrentGame->GameId = 77;
    KolvisaUILayer::OnUIMessageChange.Add([this](int code) { raised.push_back(code); });
  }

  void Connect() {
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
    engine.RunUntil([] { return Lobby::currentLobby == 900; }, 2);
  }

  void OpenScreen() {
    table = &SceneObject::Create("FrontUIRoot");
    ASSERT_NE(platform::Resources::Instantiate("GamePlay/MatchingScreen", table), nullptr);
    engine.RunFrames(1);
  }

  void PushAndWait(const std::string& text, std::size_t count) {
    server.Push(text);
    engine.RunUntil([&] { return server.PushedAll() && raised.size() >= count; }, 5);
  }

  bool Sent(const std::string& frame) const { return console.Contains("SENDING ::: " + frame + "*"); }

  TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::LoopbackGameServer server;
  ClientManager* client = nullptr;
  SceneObject* table = nullptr;
  std::vector<int> raised;
};

TEST_F(MatchingScreenTest, TakesTheSeatOnlyWhenTheOwnSeatIsShownNotReady) {
  Connect();
  OpenScreen();
  PushAndWait("77,6," + std::to_string(kOwnId) + ",404,0,0;", 1);
  PushAndWait("77,16,1,0,0,0;", 2);
  EXPECT_FALSE(console.Contains("SENDING ::: 77,68")) << "other seats not ready, the own one ready";
  PushAndWait("77,16,0,1,1,1;", 3);
  ASSERT_TRUE(engine.RunUntil([this] { return !server.Frames().empty(); }, 2));
  EXPECT_EQ(server.Frames(), std::vector<std::string>{"77,68,0"});
  EXPECT_FALSE(console.Contains("SENDING ::: 77,109")) << "three seats set start nothing";
}

TEST_F(MatchingScreenTest, AFullTablePaysAtHalfASecondStartsAtTwoAndAHalfOnceAndLeaves) {
  Connect();
  OpenScreen();
  const std::string full = "77,6," + std::to_string(kOwnId) + ",404,404,404;";
  PushAndWait(full, 1);
  PushAndWait(full, 2);
  engine.Step(0.4);
  EXPECT_FALSE(console.Contains("SENDING ::: 77,109"));
  engine.Step(0.2);
  EXPECT_TRUE(Sent("77,109," + std::to_string(kOwnId) + ",77,5,500,0,0"));
  engine.Step(1.8);
  EXPECT_FALSE(Sent("77,40,0"));
  engine.Step(0.2);
  EXPECT_TRUE(Sent("77,40,0"));
  ASSERT_TRUE(engine.RunUntil([this] { return server.Frames().size() >= 2; }, 2));
  EXPECT_EQ(server.Frames(),
            (std::vector<std::string>{"77,109," + std::to_string(kOwnId) + ",77,5,500,0,0", "77,40,0"}))
      << "the second full state starts nothing again";
  EXPECT_EQ(table->GetComponentInChildren<MatchingScreen>(true), nullptr);
}

TEST_F(MatchingScreenTest, AFriendlyRoomOrAPendingRejoinRemovesTheScreenAtOnceSendingNothing) {
  Connect();
  for (const bool rejoin : {false, true}) {
    SCOPED_TRACE(rejoin ? "rejoin" : "friendly room");
    UserPrefs::GameSettings.gameType =
        rejoin ? GameSettingsBO::GAMETYPE::PLAY_GAME : GameSettingsBO::GAMETYPE::FRIEND_GAME;
    UserPrefs::ReconnectRequest.GameID = rejoin ? 77 : 0;
    OpenScreen();
    engine.RunFrames(2);
    EXPECT_EQ(table->GetComponentInChildren<MatchingScreen>(true), nullptr);
    raised.clear();
    PushAndWait("77,6," + std::to_string(kOwnId) + ",404,404,404;77,16,0,0,0,0;", 2);
    engine.Step(3);
    EXPECT_TRUE(server.Frames().empty());
  }
}

TEST(TutorialManagerTest, EachStepAdvancesTheStateOnceAndTheNextStepTakesThePointer) {
  TestEngine engine;
  GameManager& manager = SceneObject::Create("GameManager").AddComponent<GameManager>();
  TutorialManager& tutorial = SceneObject::Create("Tutorial").AddComponent<TutorialManager>();
  using S = GameManager::TutorialState;
  manager.ChangeState(S::GameSelection_Play);
  for (const S expected :
       {S::RoomSelection_FirstRoom, S::GameRoom_Bet, S::GameRoom_Swipe, S::None, S::None}) {
    tutorial.moveNextStep = false;
    tutorial.MoveNextStep();
    EXPECT_EQ(manager.GetTutorialState(), expected);
    EXPECT_TRUE(tutorial.moveNextStep);
  }
  tutorial.tutorialSteps = {{"Bet", {}, {}}, {"Swipe", {}, {}}};
  tutorial._currentIndex = 0;
  tutorial.ChangePosition({1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(tutorial.tutorialSteps[1].handInitialPosition.y, 2);
  EXPECT_EQ(tutorial.tutorialSteps[1].handFinalPosition.z, 6);
  EXPECT_EQ(tutorial.tutorialSteps[0].handFinalPosition.z, 0);
  tutorial._currentIndex = 1;
  tutorial.ChangePosition({9, 9, 9}, {9, 9, 9});
  EXPECT_EQ(tutorial.tutorialSteps[1].handInitialPosition.x, 1) << "no step after the last";
}

}  // namespace
