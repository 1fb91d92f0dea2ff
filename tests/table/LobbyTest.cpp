// The lobby decoder completes the handshake on the lobby's welcome and announces it; the table
// decoder refuses a frame without a readable header.
#include "table/Lobby.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "table/KolvisaUILayer.h"
#include "tests/support/TestEngine.h"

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
  for (const char* code : {"502", "504", "902", "904", "-911", "25", "551"}) {
    SCOPED_TRACE(code);
    lobby->LobbyParser({"-10", code, "77", "5512", "2", "30"});
    EXPECT_TRUE(console.Contains(std::string("lobby code ") + code + " is not handled here"));
  }
  EXPECT_EQ(Lobby::currentLobby, kNone);
  EXPECT_TRUE(seen.empty());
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
