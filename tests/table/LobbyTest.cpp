// The lobby decoder completes the handshake on the lobby's welcome, stores rejoin offers and
// heartbeat echoes, tells of a finished game, and announces each; the table decoder refuses a frame
// without a readable header.
#include "table/Lobby.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "table/KolvisaUILayer.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

constexpr int kNone = static_cast<int>(COMMConstants::LobbyMessages::NONE);

class LobbyTest : public ::testing::Test {
 protected:
  LobbyTest() {
    lobby = &SceneObject::Create("LobbyParser").AddComponent<Lobby>();
    Lobby::OnLobbyChange.Add([this] { seen.push_back(Lobby::currentLobby); });
  }

  TestEngine engine;
  platform::ConsoleCapture console;
  Lobby* lobby = nullptr;
  std::vector<int> seen;
};

TEST_F(LobbyTest, TheWelcomeCompletesTheHandshakeAndIsAnnounced) {
  ClientManager& client = SceneObject::Create("ClientManager").AddComponent<ClientManager>();
  ASSERT_EQ(ClientManager::instance.load(), &client);
  ASSERT_FALSE(client._handShakeDone.load());

  lobby->LobbyParser({"-10", "900", "77", "1000", "1"});
  EXPECT_TRUE(client._handShakeDone.load());
  EXPECT_EQ(Lobby::currentLobby, 900);
  EXPECT_EQ(seen, std::vector<int>{900});
}

TEST_F(LobbyTest, TheWelcomeWithoutAGameSocketIsStillAnnounced) {
  lobby->LobbyParser({"-10", "900"});
  EXPECT_EQ(seen, std::vector<int>{900});
}

TEST_F(LobbyTest, AnUnreadableLobbyCodeFailsAndChangesNothing) {
  ClientManager& client = SceneObject::Create("ClientManager").AddComponent<ClientManager>();
  for (const SocketFrame& frame : std::vector<SocketFrame>{{"-10"},
                                                           {"-10", "welcome"},
                                                           {"-10", "9 00"},
                                                           {"-10", "+900"},
                                                           {"-10", "900.0"},
                                                           {"-10", "99999999999"}}) {
    SCOPED_TRACE(frame.size() > 1 ? frame[1] : "no code");
    EXPECT_THROW(lobby->LobbyParser(frame), FrameFormatError);
  }
  EXPECT_FALSE(client._handShakeDone.load());
  EXPECT_EQ(Lobby::currentLobby, kNone);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LobbyTest, OtherLobbyCodesAreNotAnnounced) {
  for (const char* code : {"502", "504", "25", "551"}) {
    SCOPED_TRACE(code);
    lobby->LobbyParser({"-10", code, "77", "5512", "2", "30"});
    EXPECT_TRUE(console.Contains(std::string("lobby code ") + code + " is not handled here"));
  }
  EXPECT_EQ(Lobby::currentLobby, kNone);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LobbyTest, ARejoinOfferFillsTheRequestOnlyWithAllItsFields) {
  lobby->LobbyParser({"-10", "902", "4711", "5512", "2"});
  EXPECT_TRUE(seen.empty()) << "a short offer is ignored";
  EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 0);

  lobby->LobbyParser({"-10", "902", "4711", "5512", "2", "37"});
  EXPECT_EQ(seen, std::vector<int>{902});
  EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 5512);
  EXPECT_EQ(UserPrefs::ReconnectRequest.SeatNo, 2);
  EXPECT_EQ(UserPrefs::ReconnectRequest.SecondsSinceDisconnect, 37);

  EXPECT_THROW(lobby->LobbyParser({"-10", "902", "4711", "game", "2", "37"}), FrameFormatError);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LobbyTest, AHeartbeatEchoIsStoredWithItsArrivalTime) {
  engine.Step(2);
  lobby->LobbyParser({"-10", "-911", "4237", "8589934597", "1767268800"});
  ASSERT_TRUE(UserPrefs::lastHeartbeat.has_value());
  EXPECT_EQ(UserPrefs::lastHeartbeat->id, 8589934597L);
  EXPECT_EQ(UserPrefs::lastHeartbeat->timestamp,
            std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow()));
  EXPECT_EQ(seen, std::vector<int>{-911});
  EXPECT_THROW(lobby->LobbyParser({"-10", "-911", "4237"}), FrameFormatError);
}

TEST_F(LobbyTest, AFinishedGameIsToldAndLeavesTheTable) {
  platform::Resources::SetRoot(TestEngine::FixtureResources().parent_path().parent_path().parent_path() /
                               "resources");
  testing_support::CreateDialogueRoot();
  GameManager& manager = SceneObject::Create("GameManager").AddComponent<GameManager>();
  struct Case {
    GameManager::GameState state;
    GameManager::GameState after;
  };
  for (const Case& c :
       {Case{GameManager::GameState::GAMEPLAYSCCREEN, GameManager::GameState::GAMESELECTIONSCREEN},
        Case{GameManager::GameState::LOGINSCREEN, GameManager::GameState::LOGINSCREEN}}) {
    manager.SetCurrentGameState(c.state);
    UserPrefs::CurrentGame.emplace();
    UserPrefs::CurrentGame->GameId = 5512;
    seen.clear();
    lobby->LobbyParser({"-10", "904"});
    EXPECT_EQ(seen, std::vector<int>{904});
    EXPECT_EQ(manager.GetCurrentGameState(), c.after);
    EXPECT_EQ(UserPrefs::CurrentGame->GameId, c.after == c.state ? 5512 : 0)
        << "the live table is reset only at the table";
    const auto boxes = platform::Scene::FindObjectsOfType<GenericDialogueBox>();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back()->Message->Text(), platform::Localization::Get("RECONNECT_GAME_FINISHED"));
  }
}

TEST_F(LobbyTest, TheTableDecoderRefusesAFrameWithoutAReadableHeader) {
  KolvisaUILayer& table = SceneObject::Create("KolvisaUIMessage").AddComponent<KolvisaUILayer>();
  int raised = 0;
  KolvisaUILayer::OnUIMessageChange.Add([&raised](int) { ++raised; });
  for (const SocketFrame& frame :
       std::vector<SocketFrame>{{"12"}, {"12", "deal"}, {"game", "41"}, {"12", "4 1"}, {}}) {
    EXPECT_THROW(table.UIMessagesParser(frame), FrameFormatError);
  }
  EXPECT_NO_THROW(table.UIMessagesParser({"12", "41", "2", "AS", "0"}));
  EXPECT_EQ(raised, 0);
}

}  // namespace
