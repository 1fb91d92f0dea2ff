// The game socket's numbers mean different things by frame kind; the names logs show for them
// must follow the kind.
#include <gtest/gtest.h>

#include <string>

#include "core/Extensions.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/CommunicationConstants.h"

namespace {

using UI = COMMConstants::UIMessages;
using Lobby = COMMConstants::LobbyMessages;
using Error = COMMConstants::ErrorCodes;
using Command = CommunicationConstants::CommunicationMsgs_e;

// The cast accepts numbers without an enumerator; for those the name is the number itself in
// digits, as "900" for a UI message.
template <typename E>
std::string NameOf(int value) {
  return EnumExtensions::GetName(static_cast<E>(value));
}

// Each row reads one number through three enums. 504 has three different names, while 900 is the
// lobby's welcome and has no name as a UI message. A log line that picked the wrong enum would
// name a different event.
TEST(ProtocolCodes, OneNumberIsNamedByTheKindOfFrameItArrivesIn) {
  struct Case {
    int value;
    const char* ui;
    const char* lobby;
    const char* command;
  };
  for (const Case& c : {Case{25, "ERROR_GAME", "ERROR_GAME", "ErrorDetected"},
                        Case{504, "GENERIC_MESSAGE", "SPECIFIC_MESSAGE_LOBBY", "LobbySendMsgToSingleVisitor"},
                        Case{550, "SPECTATOR_BECOME_PLAYERX", "CREATE_GAME", "LobbyCreateNewGame"},
                        Case{900, "900", "WELCOME_TO_LOBBY", "WelcomeToLobby"},
                        Case{904, "RECONNECT_GAME_FINISHED", "RECONNECT_GAME_FINISHED", "904"},
                        Case{1001, "GAME_STATE_FALSE", "1001", "TerminateServer"},
                        Case{-10, "GAME_MODE", "LOBBY_HEADER", "-10"},
                        Case{102, "102", "LOBBY_INIT", "LobbyVisitorIdentification"}}) {
    EXPECT_EQ(NameOf<UI>(c.value), c.ui) << c.value;
    EXPECT_EQ(NameOf<Lobby>(c.value), c.lobby) << c.value;
    EXPECT_EQ(NameOf<Command>(c.value), c.command) << c.value;
  }
}

// The names run 220, 222 with a gap, so an enumerator added without an explicit value could shift
// those behind it. The fixed values at both ends, 200 and 225, and the heartbeat's -911 are wire
// numbers that must stay.
TEST(ProtocolCodes, ErrorCodesSkip221) {
  EXPECT_EQ(NameOf<Error>(220), "TooManyStuck");
  EXPECT_EQ(NameOf<Error>(221), "221");
  EXPECT_EQ(NameOf<Error>(222), "MemberAlreadyConnected");
  EXPECT_EQ(static_cast<int>(Error::NotMember), 200);
  EXPECT_EQ(static_cast<int>(Error::GameNotLive), 225);
  EXPECT_EQ(static_cast<int>(Lobby::Heartbeat), -911);
  EXPECT_EQ(static_cast<int>(CommunicationConstants::PlayerNumber_e::EmptyPlayer), -1);
}

}  // namespace
