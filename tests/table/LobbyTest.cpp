// The lobby decoder completes the handshake on the lobby's welcome, stores rejoin offers and
// heartbeat echoes, tells of a finished game, places the player at created and instant games,
// handles invitations and their answers and the lobby's errors, and announces every frame it reads
// as the socket tests' stand-in does; the table decoder refuses a frame without a readable header.
#include "table/Lobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "services/LogManager.h"
#include "social/VoiceChatManager.h"
#include "table/GamePlay.h"
#include "table/KolvisaUILayer.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// currentLobby is compared with this before a code has been read, so it shows that a refused frame
// left the stored code alone.
constexpr int kNone = static_cast<int>(COMMConstants::LobbyMessages::NONE);

// Drives the decoder without a socket: tests hand LobbyParser frames already split into fields,
// and seen collects one entry for each announcement. The engine is declared first, so it exists
// before the constructor body creates scene objects and outlives the other members of the fixture.
class LobbyTest : public ::testing::Test {
 protected:
  LobbyTest() {
    lobby = &SceneObject::Create("LobbyParser").AddComponent<Lobby>();
    // The listener takes no argument and reads currentLobby while the event is being raised, so a
    // right entry in seen also proves that the code was stored before the announcement.
    Lobby::OnLobbyChange.Add([this] { seen.push_back(Lobby::currentLobby); });
  }

  TestEngine engine;
  platform::ConsoleCapture console;
  Lobby* lobby = nullptr;
  std::vector<int> seen;
};

TEST_F(LobbyTest, TheWelcomeCompletesTheHandshakeAndIsAnnounced) {
  ClientManager& client = SceneObject::Create("ClientManager").AddComponent<ClientManager>();
  // The decoder is not handed the client, so the test first makes sure that the static instance it
  // can reach is this one.
  ASSERT_EQ(ClientManager::instance.load(), &client);
  ASSERT_FALSE(client._handShakeDone.load());

  lobby->LobbyParser({"-10", "900", "77", "1000", "1"});
  EXPECT_TRUE(client._handShakeDone.load());
  EXPECT_EQ(Lobby::currentLobby, 900);
  EXPECT_EQ(seen, std::vector<int>{900});

  // The flag is put back so that the second frame has to set it by itself. That frame has words
  // where the first had numbers, and would throw if those fields were parsed.
  client._handShakeDone = false;
  lobby->LobbyParser({"-10", "900", "someone", "lots", "maybe"});
  EXPECT_TRUE(client._handShakeDone.load()) << "its member id, coins and member kind are not read";
}

TEST_F(LobbyTest, TheWelcomeWithoutAGameSocketIsStillAnnounced) {
  // Two fields are enough for a welcome. No ClientManager exists here, so the step that marks the
  // handshake has to be skipped without stopping the announcement.
  lobby->LobbyParser({"-10", "900"});
  EXPECT_EQ(seen, std::vector<int>{900});
}

TEST_F(LobbyTest, AnUnreadableLobbyCodeFailsAndChangesNothing) {
  ClientManager& client = SceneObject::Create("ClientManager").AddComponent<ClientManager>();
  // The code must be a plain integer that fits an int: a missing field, a word, an inner blank, a
  // plus sign and a decimal point are refused, and so is 99999999999, which is above the 32-bit
  // limit of 2147483647.
  for (const SocketFrame& frame : std::vector<SocketFrame>{{"-10"},
                                                           {"-10", "welcome"},
                                                           {"-10", "9 00"},
                                                           {"-10", "+900"},
                                                           {"-10", "900.0"},
                                                           {"-10", "99999999999"}}) {
    SCOPED_TRACE(frame.size() > 1 ? frame[1] : "no code");
    EXPECT_THROW(lobby->LobbyParser(frame), FrameFormatError);
  }
  // The decoder has to throw before it touches anything: handshake flag, stored code and listeners
  // are checked after all six frames together.
  EXPECT_FALSE(client._handShakeDone.load());
  EXPECT_EQ(Lobby::currentLobby, kNone);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LobbyTest, EveryFrameReadIsAnnouncedAsTheSocketTestsStandInAnnouncesIt) {
  testing_support::LobbyStandIn& standIn =
      SceneObject::Create("LobbyStandIn").AddComponent<testing_support::LobbyStandIn>();
  std::vector<int> standInSeen;
  standIn.changed.Add([&] { standInSeen.push_back(standIn.current); });
  // Thirteen frames give twelve announcements, since the five-field 902 is passed over. Game 0 in
  // the 550 and 553 frames keeps a join from being sent, and the 504 for member 4712 is there
  // because a message that is not for the player is announced too.
  const std::vector<SocketFrame> frames{
      {"-10", "900", "welcome", "x", "maybe"},
      {"-10", "902", "4711", "5512", "2"},
      {"-10", "902", "4711", "5512", "2", "37"},
      {"-10", "25", "4711", "7"},
      {"-10", "25"},
      {"-10", "504", "4712", "03/07/2026 09:00:00", "7", "5512", "99", "Omar", "{}"},
      {"-10", "504", "4711", "03/07/2026 09:00:00", "3", "5512", "99", "Omar", "{}"},
      {"-10", "550", "ready", "0"},
      {"-10", "553", "0", "Seat1"},
      {"-10", "502", "hello"},
      {"-10", "551", "5512", "2", "0", "0"},
      {"-10", "-911", "4237", "12", "1767268800"},
      {"-10", "904"},
  };
  for (const SocketFrame& frame : frames) {
    lobby->LobbyParser(frame);
    standIn.LobbyParser(frame);
  }
  EXPECT_EQ(seen, (std::vector<int>{900, 902, 25, 25, 504, 504, 550, 553, 502, 551, -911, 904}))
      << "all but the short rejoin offer";
  EXPECT_EQ(standInSeen, seen);
}

TEST_F(LobbyTest, ARejoinOfferFillsTheRequestOnlyWithAllItsFields) {
  // The offer lacks its sixth field, the seconds since the disconnect. It is passed over without
  // an exception, and the request keeps its 0.
  lobby->LobbyParser({"-10", "902", "4711", "5512", "2"});
  EXPECT_TRUE(seen.empty()) << "a short offer is ignored";
  EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 0);

  lobby->LobbyParser({"-10", "902", "4711", "5512", "2", "37"});
  EXPECT_EQ(seen, std::vector<int>{902});
  EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 5512);
  EXPECT_EQ(UserPrefs::ReconnectRequest.SeatNo, 2);
  EXPECT_EQ(UserPrefs::ReconnectRequest.SecondsSinceDisconnect, 37);

  // A complete offer with an unreadable game id throws instead, and does so before the
  // announcement: seen still holds only the entry of the good offer.
  EXPECT_THROW(lobby->LobbyParser({"-10", "902", "4711", "game", "2", "37"}), FrameFormatError);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LobbyTest, AHeartbeatEchoIsStoredWithItsArrivalTime) {
  engine.Step(2);
  lobby->LobbyParser({"-10", "-911", "4237", "8589934597", "1767268800"});
  ASSERT_TRUE(UserPrefs::lastHeartbeat.has_value());
  // The id needs 64 bits: 8589934597 is 2 to the power of 33 plus 5, so a 32-bit integer would
  // keep only 5.
  EXPECT_EQ(UserPrefs::lastHeartbeat->id, 8589934597L);
  // The stored time is the local UTC clock cut to milliseconds, not the 1767268800 in the frame's
  // last field.
  EXPECT_EQ(UserPrefs::lastHeartbeat->timestamp,
            std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow()));
  EXPECT_EQ(seen, std::vector<int>{-911});
  // Unlike a short rejoin offer, a short echo is an error and throws.
  EXPECT_THROW(lobby->LobbyParser({"-10", "-911", "4237"}), FrameFormatError);
}

TEST_F(LobbyTest, AFinishedGameIsToldAndLeavesTheTable) {
  // The resource root is changed before the dialogue root is created, because this test needs the
  // real dialog and its localized text.
  platform::Resources::SetRoot(TestEngine::FixtureResources().parent_path().parent_path().parent_path() /
                               "resources");
  testing_support::CreateDialogueRoot();
  GameManager& manager = SceneObject::Create("GameManager").AddComponent<GameManager>();
  VoiceChatManager* voice = VoiceChatManager::Instance();
  ASSERT_NE(voice, nullptr);
  // The two rows separate what depends on the screen from what does not: the dialog, the
  // announcement and the end of voice chat happen in both, while only the table screen is left for
  // the game selection.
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
    voice->SignIn();
    bool signedInAtTheAnnouncement = false;
    // This second listener samples the voice state while the event is raised. It holds references
    // to locals of this round, so it is removed before the round ends.
    const auto token = Lobby::OnLobbyChange.Add([&] { signedInAtTheAnnouncement = voice->SignedIn(); });
    lobby->LobbyParser({"-10", "904"});
    Lobby::OnLobbyChange.Remove(token);
    EXPECT_EQ(seen, std::vector<int>{904});
    EXPECT_TRUE(signedInAtTheAnnouncement) << "voice chat ends after the announcement";
    EXPECT_FALSE(voice->SignedIn());
    EXPECT_EQ(manager.GetCurrentGameState(), c.after);
    // Equal states mean that the player was not at the table: the login row keeps game 5512, the
    // table row ends with 0.
    EXPECT_EQ(UserPrefs::CurrentGame->GameId, c.after == c.state ? 5512 : 0)
        << "the live table is reset only at the table";
    const auto boxes = platform::Scene::FindObjectsOfType<GenericDialogueBox>();
    ASSERT_FALSE(boxes.empty());
    // The dialog of the first round may still be in the scene, so the last one found is read.
    EXPECT_EQ(boxes.back()->Message->Text(), platform::Localization::Get("RECONNECT_GAME_FINISHED"));
  }
}

// The header is the first two fields, and both must be integers. The refused frames lack the
// second field, have a word or an inner blank in one of the two, or are empty.
TEST_F(LobbyTest, TheTableDecoderRefusesAFrameWithoutAReadableHeader) {
  KolvisaUILayer& table = SceneObject::Create("KolvisaUIMessage").AddComponent<KolvisaUILayer>();
  int raised = 0;
  KolvisaUILayer::OnUIMessageChange.Add([&raised](int) { ++raised; });
  for (const SocketFrame& frame :
       std::vector<SocketFrame>{{"12"}, {"12", "deal"}, {"game", "41"}, {"12", "4 1"}, {}}) {
    EXPECT_THROW(table.UIMessagesParser(frame), FrameFormatError);
  }
  EXPECT_NO_THROW(table.UIMessagesParser({"12", "41", "2", "AS", "0"}));
  // The count covers the accepted frame as well: message 41 passes the header check without
  // raising the UI event.
  EXPECT_EQ(raised, 0);
}

// --- With the game socket: the decoder fed by the frame splitter from a loopback server, and
// every frame it sends read back there.

constexpr int kMember = 4711;
// Member 4711, friend 99 and game 5512 all differ, so a swapped sender, receiver or game shows up
// in the compared frames.
constexpr int kFriend = 99;
constexpr int kFriendsGame = 5512;
using GameState = GameManager::GameState;
using Button = GenericDialogueBox::ButtonType;
using namespace std::chrono_literals;

// The pinned local time 03/07/2026 09:05:02.
void PinLocalTime() {
  // 06:05:02 UTC with an offset of three hours is 09:05:02 local time, the text that Answer
  // expects. Pin the clock before the step that sends the answer, or the frames will not match.
  platform::Clock::Pin(std::chrono::sys_days{std::chrono::year{2026} / 3 / 7} + 6h + 5min + 2s, 3h);
}

// Commas separate the fields, so the JSON at the end carries 2Xx@xX2 in place of its own commas,
// and the decoder has to put them back. The semicolon ends the frame.
std::string Invitation(int to, int from, const std::string& name) {
  return "-10,504," + std::to_string(to) + ",03/07/2026 09:00:00,7," + std::to_string(kFriendsGame) + "," +
         std::to_string(from) + "," + name +
         ",{\"gameid\":5512 2Xx@xX2 \"EntryFee\":100 2Xx@xX2 \"privateGame\":true};";
}

// The reply the client should send, with kind 11 where the invitation has 7. It is addressed to
// the inviter, names the player as sender, and ends in 1 for yes or 0 for no. It has no end mark
// because Sent returns frames without theirs.
std::string Answer(int to, bool accepted) {
  return "-10,504," + std::to_string(to) + ",03/07/2026 09:05:02,11," + std::to_string(kFriendsGame) + "," +
         std::to_string(kMember) + ",Nadia," + (accepted ? "1" : "0");
}

// Runs the whole path: text pushed by the loopback server goes through the frame splitter to the
// decoder, whose announcements in seen tell the test when to go on. What the client sends in
// return is read back at the server.
class LobbyAtTheSocketTest : public LobbyTest {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    testing_support::CreateDialogueRoot();
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    // The test never passes the decoder to the frame splitter; the tag is what lets the splitter
    // find it, so it is set before the socket connects.
    lobby->object().SetTag("Lobby");
    client = &testing_support::AddSocketClient(server.port());
    engine.RunFrames(1);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    UserPrefs::SetMemberId(kMember);
    UserPrefs::MemberInfo.ScreenName = "Nadia";
    // A recognisable password: it must appear in the join frame at the server and nowhere in the
    // logs.
    platform::Settings::Override("TablePassword", "4321");
    manager->SetCurrentGameState(GameState::GAMESELECTIONSCREEN);
    client->ConnectSocket();
    // Both ends have to see the connection, or a first Push could come before the server has a
    // client to send to.
    ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load() && server.Connections() == 1; }, 5));
  }

  // Server text, decoded once the splitter has handed on `frames` more lobby frames.
  void Receive(const std::string& text, int frames = 1) {
    // The count is taken before the push, so a frame decoded quickly is not missed. Waiting works
    // only for frames that are announced: a short rejoin offer would run into the time limit. A
    // failed assertion here leaves this helper, not the calling test.
    const std::size_t before = seen.size();
    server.Push(text);
    ASSERT_TRUE(engine.RunUntil([&] { return seen.size() >= before + static_cast<std::size_t>(frames); }, 5));
  }
  // The frames the server has read, without their "*", once there are `count`.
  std::vector<std::string> Sent(std::size_t count) {
    // The result of the wait is not checked, because missing frames fail the caller's comparison.
    // The list goes back to the connection, so a later call in the same test must expect the
    // earlier frames again.
    engine.RunUntil([&] { return server.Frames().size() >= count; }, 5);
    return server.Frames();
  }

  static std::vector<GenericDialogueBox*> Dialogs() {
    return platform::Scene::FindObjectsOfType<GenericDialogueBox>();
  }
  static std::vector<std::string> ShownButtons(const GenericDialogueBox& box) {
    std::vector<std::string> names;
    // A dialog also holds buttons it does not show, and entries can be null. Only active ones are
    // listed, in their stored order, so expected lists must keep that order.
    for (const auto& button : box._buttons)
      if (button && button->object().activeInHierarchy()) names.push_back(button->object().name());
    return names;
  }
  static std::vector<std::string> Names(std::initializer_list<Button> buttons) {
    std::vector<std::string> names;
    for (Button b : buttons) names.emplace_back(GenericDialogueBox::ButtonName(b));
    return names;
  }
  // Presses a shown button of the dialog once its handlers are bound.
  void Press(GenericDialogueBox& box, Button type) {
    engine.RunFrames(3);
    for (const auto& button : box._buttons)
      if (button && button->object().activeInHierarchy() &&
          button->object().name() == GenericDialogueBox::ButtonName(type)) {
        button->Click();
        // Leaves the loop at once, since a click can change the dialog whose buttons are being
        // walked.
        return;
      }
    // Records a failure without ending the test, so the caller's later checks still run and may
    // fail too.
    ADD_FAILURE() << "no button " << GenericDialogueBox::ButtonName(type);
  }

  // Constructed before SetUp runs, so its port is known when the client is added.
  testing_support::LoopbackGameServer server;
  GameManager* manager = nullptr;
  ClientManager* client = nullptr;
};

TEST_F(LobbyAtTheSocketTest, CreatedAndInstantGamesSeatThePlayerAndAnnounceItThere) {
  // The blank after Seat2 is part of the test: the name must still be read as seat 2.
  Receive("-10,553,5512,Seat2 ;");
  EXPECT_EQ(UserPrefs::GameSettings.GameId, 5512);
  EXPECT_EQ(UserPrefs::CurrentGame->GameId, 5512);
  EXPECT_EQ(UserPrefs::CurrentGame->SitAtSeatNo, 2);
  // The join starts and ends with the game id and carries the member id 4711 before the last one.
  EXPECT_EQ(Sent(1), std::vector<std::string>{"5512,101,-1,4711,5512"});

  // A game of 0 sends nothing: the next frame's announcement is the only one after it.
  Receive("-10,553,0,Seat1;-10,552,5600,Seat9;-10,550,ready,5601;", 3);
  // Only the state after the last of the three frames is visible here, and that frame, 550, has a
  // status and a game but no seat.
  EXPECT_EQ(UserPrefs::CurrentGame->SitAtSeatNo, 0) << "no seat name seats the player at 0";
  EXPECT_EQ(UserPrefs::GameSettings.GameStatus, "ready");
  EXPECT_EQ(UserPrefs::CurrentGame->GameId, 5601);
  // Game 0 leaves no trace between the joins for 5512 and 5600.
  EXPECT_EQ(Sent(3), (std::vector<std::string>{"5512,101,-1,4711,5512", "5600,101,-1,4711,5600",
                                               "5601,101,-1,4711,5601"}));
  // Sending and announcing are separate: the frame with game 0 is announced although it sends
  // nothing, which gives 553 its second entry.
  EXPECT_EQ(seen, (std::vector<int>{553, 553, 552, 550}));
}

TEST_F(LobbyAtTheSocketTest, AnInvitationIsKeptBannedAndAskedAbout) {
  Receive(Invitation(kMember, kFriend, "Omar"));
  ASSERT_EQ(UserPrefs::InviteGame.size(), 1u);
  const InviteGame& invitation = UserPrefs::InviteGame[0];
  EXPECT_EQ(invitation.Comm, InviteGame::COMM::GAME_INVITE);
  EXPECT_EQ(invitation.memberIDFrom, kFriend);
  EXPECT_EQ(invitation.memberIDTo, kMember);
  EXPECT_EQ(invitation.memberUserNameFrom, "Omar");
  EXPECT_EQ(invitation.GameId, kFriendsGame);
  // The banner wraps the name in a colour tag, while the dialog below shows the same text with the
  // plain name.
  EXPECT_EQ(UserPrefs::TopHoverNotification,
            std::deque<std::string>{
                platform::Format(platform::Localization::Get("INVITATION_GAME"), "[fcc472]Omar[-]")});
  ASSERT_EQ(Dialogs().size(), 1u);
  GenericDialogueBox& box = *Dialogs()[0];
  EXPECT_EQ(box.object().name(), "DialogueBox");
  EXPECT_EQ(box.Title->Text(), platform::Localization::Get("TXT_INVITE"));
  EXPECT_EQ(box.Message->Text(), platform::Format(platform::Localization::Get("INVITATION_GAME"), "Omar"));
  EXPECT_EQ(ShownButtons(box), Names({Button::ACCEPT, Button::DECLINE}));
  // The two marks in the JSON have become commas, with the blanks around them kept.
  EXPECT_TRUE(console.Contains("{\"gameid\":5512 , \"EntryFee\":100 , \"privateGame\":true}"));
  EXPECT_EQ(seen, std::vector<int>{504});

  // Banners pile up in the queue, so it is emptied to leave only the text of the second
  // invitation.
  UserPrefs::TopHoverNotification.clear();
  UserPrefs::isInGame = true;
  Receive(Invitation(kMember, 77, "Lina"));
  EXPECT_EQ(UserPrefs::TopHoverNotification,
            std::deque<std::string>{
                platform::Format(platform::Localization::Get("INVITATION_GAME_WARNING"), "[fcc472]Lina[-]")})
      << "at a table the text warns that accepting leaves it";
}

TEST_F(LobbyAtTheSocketTest, AcceptingAnswersYesAndGoesToTheFriendsTable) {
  Receive(Invitation(kMember, kFriend, "Omar"));
  ASSERT_EQ(Dialogs().size(), 1u);
  // The reply carries the time of the press, not of the invitation, so the clock is pinned between
  // the two.
  PinLocalTime();
  Press(*Dialogs()[0], Button::ACCEPT);
  // Away from a table, accepting sends only the answer. The game to join is kept in JoinGameId for
  // the table screen.
  EXPECT_EQ(Sent(1), std::vector<std::string>{Answer(kFriend, true)});
  EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMEPLAYSCCREEN);
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::FRIENDS);
  EXPECT_EQ(UserPrefs::GameSettings.gameType, GameSettingsBO::GAMETYPE::JOIN_GAME);
  EXPECT_EQ(UserPrefs::GameSettings.JoinGameId, kFriendsGame);
  EXPECT_TRUE(UserPrefs::InviteGame.empty());
  // The dialog does not have to vanish with the click, so time is moved on before looking for it.
  engine.Step(2);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(LobbyAtTheSocketTest, AcceptingAtATableLeavesItAndJoinsTheFriendsRoomInPlace) {
  int roomsDestroyed = 0;
  // Counts the calls that take down the old friendly room; accepting must make exactly one.
  testing_support::Fake<testing_support::FakeScreens>().destroyFriendlyScreen = [&] {
    ++roomsDestroyed;
    return true;
  };
  VoiceChatManager::Instance()->SignIn();
  // The rebuilt room is looked for under FrontUIRoot, below an object with the table screen's tag,
  // so both have to exist before the invitation is accepted.
  SceneObject& screen = SceneObject::Create("GamePlay");
  screen.SetTag("GamePlayScreen");
  SceneObject& front = SceneObject::Create("FrontUIRoot");
  front.SetParent(&screen);
  // A friendly room's table: its creation sends no join.
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::FRIENDS;
  UserPrefs::GameSettings.GameId = 300;
  UserPrefs::CurrentGame.emplace().GameId = 300;
  GamePlay& play = SceneObject::Create("GamePanel").AddComponent<GamePlay>();
  play.PlayAgain();
  manager->SetCurrentGameState(GameState::GAMEPLAYSCCREEN);
  int ran = 0;
  // The first action runs in the next frame and leaves msgConsumed false, which holds back the one
  // queued after it. The table is thus left in the middle of an action with one more waiting, and
  // both the queue and the flag have to be reset.
  play.QueueAction([&] { ++ran; });
  engine.RunFrames(1);
  ASSERT_EQ(ran, 1);
  ASSERT_FALSE(GamePlay::msgConsumed) << "an action is running";
  play.QueueAction([&] { ++ran; });

  Receive(Invitation(kMember, kFriend, "Omar"));
  ASSERT_EQ(Dialogs().size(), 1u);
  PinLocalTime();
  Press(*Dialogs()[0], Button::ACCEPT);
  // The order matters: the friend is answered first, then table 300 is left, and only then is game
  // 5512 joined. The server gets the real password 4321.
  EXPECT_EQ(Sent(3), (std::vector<std::string>{Answer(kFriend, true), "300,71,300,4711",
                                               "-10,803,4711,5512,4321,1,-1"}));
  EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMEPLAYSCCREEN);
  EXPECT_EQ(roomsDestroyed, 1);
  EXPECT_FALSE(VoiceChatManager::Instance()->SignedIn());
  EXPECT_EQ(play.QueuedActions(), 0u);
  EXPECT_TRUE(GamePlay::msgConsumed);
  // Both game ids are 0 because the old table is gone and the new one has not been confirmed;
  // until then only JoinGameId names the target.
  EXPECT_EQ(UserPrefs::CurrentGame->GameId, 0);
  EXPECT_EQ(UserPrefs::GameSettings.GameId, 0);
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::FRIENDS);
  EXPECT_EQ(UserPrefs::GameSettings.JoinGameId, kFriendsGame);
  EXPECT_NE(front.Find("FriendlyScreen(Clone)"), nullptr);
  engine.RunFrames(3);
  EXPECT_EQ(ran, 1) << "the queued action was dropped";

  // The length of the log is noted before the event is raised, so that only the lines caused by
  // that event are counted. A controller subscribed a second time on joining would write its line
  // twice.
  const std::string log = UserPrefs::DataToEmail.Text();
  KolvisaUILayer::OnUIMessageChange.Raise(7);
  const std::string after = UserPrefs::DataToEmail.Text().substr(log.size());
  EXPECT_NE(after.find("Gameplay Processing: PLAYER_X_CARDS"), std::string::npos);
  EXPECT_EQ(after.find("Gameplay Processing", after.find("Gameplay Processing") + 1), std::string::npos)
      << "the controller is subscribed once";

  // The join's password is masked wherever the send is written down.
  EXPECT_NE(log.find("Socket requested to send: -10,803,4711,5512,***,1,-1*"), std::string::npos);
  EXPECT_TRUE(console.Contains("SENDING ::: -10,803,4711,5512,***,1,-1*"));
  EXPECT_TRUE(console.Contains(" LogSocketCommand: [SEND] -10,803,4711,5512,***,1,-1*"));
  // Finding the masked line does not rule out an unmasked one elsewhere, so the password itself is
  // searched for in both logs.
  EXPECT_EQ(log.find("4321"), std::string::npos);
  EXPECT_FALSE(console.Contains("4321"));
}

TEST_F(LobbyAtTheSocketTest, DecliningAnswersNoAndForgetsTheInvitation) {
  Receive(Invitation(kMember, kFriend, "Omar"));
  ASSERT_EQ(Dialogs().size(), 1u);
  PinLocalTime();
  Press(*Dialogs()[0], Button::DECLINE);
  EXPECT_EQ(Sent(1), std::vector<std::string>{Answer(kFriend, false)});
  EXPECT_TRUE(UserPrefs::InviteGame.empty());
  EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
  // Declining must leave the game settings as they were, with no mode chosen.
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::NONE);
}

TEST_F(LobbyAtTheSocketTest, AutoAcceptTakesTheHostsInvitationAndAsksAboutAStrangers) {
  manager->SetCurrentGameState(GameState::GAMEPLAYSCCREEN);
  // The host to accept is taken from Player0ID of the finished table, so it has to be set before
  // automatic acceptance is turned on.
  UserPrefs::CurrentGame.emplace().PlayerState.Player0ID = kFriend;
  Lobby::AutoAcceptFromFinishedTable();
  ASSERT_TRUE(Lobby::AUTO_ACCEPT);
  ASSERT_EQ(Lobby::AUTO_ACCEPT_HOST, kFriend);

  Receive(Invitation(kMember, 77, "Lina"));
  ASSERT_EQ(Dialogs().size(), 1u) << "a stranger's invitation is asked about";
  EXPECT_EQ(ShownButtons(*Dialogs()[0]), Names({Button::ACCEPT, Button::DECLINE}));
  EXPECT_TRUE(Lobby::AUTO_ACCEPT);

  PinLocalTime();
  Receive(Invitation(kMember, kFriend, "Omar"));
  EXPECT_EQ(Sent(1), std::vector<std::string>{Answer(kFriend, true)})
      << "no leave frame: the table screen joins anew";
  // Automatic acceptance works once: the stranger's invitation left it on, the host's uses it up.
  EXPECT_FALSE(Lobby::AUTO_ACCEPT);
  EXPECT_EQ(UserPrefs::GameSettings.JoinGameId, kFriendsGame);
  // Accepting the host removes only his invitation; the one from 77 stays, and so does its dialog.
  ASSERT_EQ(UserPrefs::InviteGame.size(), 1u);
  EXPECT_EQ(UserPrefs::InviteGame[0].memberIDFrom, 77);
  engine.Step(2);
  ASSERT_EQ(Dialogs().size(), 1u) << "the host's invitation showed no dialog";

  Receive(Invitation(kMember, kFriend, "Omar"));
  EXPECT_EQ(Dialogs().size(), 2u) << "the next one is asked about again";
}

TEST_F(LobbyAtTheSocketTest, AMessageForAnotherMemberIsDropped) {
  // Receive still returns, because a frame for member 4712 is announced even though its content is
  // dropped.
  Receive(Invitation(kMember + 1, kFriend, "Omar"));
  EXPECT_TRUE(UserPrefs::InviteGame.empty());
  EXPECT_TRUE(UserPrefs::TopHoverNotification.empty());
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(console.Contains("dropped a lobby message for member 4712"));
}

TEST_F(LobbyAtTheSocketTest, AnswersToOwnInvitationsAreBanneredAndDeclinesKept) {
  // The answer has blanks around its 0 and must still be read as a decline.
  Receive("-10,504,4711,03/07/2026 09:05:02,11,777,99,Omar, 0 ;");
  ASSERT_EQ(UserPrefs::InviteGame.size(), 1u);
  const InviteGame& declined = UserPrefs::InviteGame[0];
  EXPECT_EQ(declined.Comm, InviteGame::COMM::GAME_INVITE_RESPONSE);
  // The frame came from 99 to 4711, but the record describes the player's own invitation, so the
  // player is stored as the sender and Omar as the receiver.
  EXPECT_EQ(declined.memberIDFrom, kMember);
  EXPECT_EQ(declined.memberIDTo, kFriend);
  EXPECT_EQ(declined.memberUserNameTo, "Omar");
  EXPECT_EQ(declined.GameId, 777);
  EXPECT_EQ(declined.requestResponse, InviteGame::RequestResponse::NO);

  Receive(
      "-10,504,4711,03/07/2026 09:05:02,11,777,99,Omar,1;-10,504,4711,03/07/2026 09:05:02,11,777,99,Omar,2;",
      2);
  EXPECT_EQ(UserPrefs::InviteGame.size(), 1u) << "an acceptance is not kept";
  // Three answers give two banners: 0 adds the declined text, 1 the accepted text, and 2 nothing.
  EXPECT_EQ(
      UserPrefs::TopHoverNotification,
      (std::deque<std::string>{
          platform::Format(platform::Localization::Get("USER_GAME_RESPONSE_DECLINED"), "[fcc472]Omar[-]"),
          platform::Format(platform::Localization::Get("USER_GAME_RESPONSE_ACCEPTED"), "[fcc472]Omar[-]")}));
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(LobbyAtTheSocketTest, LobbyErrorsShowTheirDialogAndLeaveTheTableAsTheirCodeSays) {
  enum class After { Home, SignedOut, Unchanged };
  // The defaults describe the common outcome: a player at a table is sent home and the game is
  // reset. A row only has to spell out the later fields when it differs.
  struct Case {
    std::string name;
    SocketFrame frame;
    int member = kMember;
    bool gameOverOpen = false;
    bool inGame = true;
    // Title and message keys and buttons; no dialog when the title is empty.
    std::string title, message;
    std::vector<Button> buttons;
    bool reset = true;
    After after = After::Home;
  };
  // Code 220 lists member ids and concerns only those listed, compared as whole numbers. Member 46
  // is left alone by "4461;8802" although its digits occur inside 4461, while 4461 and 8802 each
  // get the dialog. Code 210 is the mixed case: it leads home but keeps the game ids.
  const std::vector<Case> cases{
      {"join failed",
       {"-10", "25", "211", "x"},
       kMember,
       false,
       true,
       "ERROR",
       "ROOM_FULL_PLAY_WITH_OTHERS",
       {Button::YES, Button::NO}},
      {"already connected",
       {"-10", "25", "222", "x"},
       kMember,
       false,
       true,
       "ERROR",
       "TXT_ANOTHER_ACTIVE_CONNECTION",
       {Button::OK},
       true,
       After::SignedOut},
      {"shutting down",
       {"-10", "25", "224", "x"},
       kMember,
       false,
       true,
       "ERROR",
       "server_shutdown",
       {Button::OK}},
      {"stuck, not 46",
       {"-10", "25", "220", "4461;8802"},
       46,
       false,
       true,
       "",
       "",
       {},
       false,
       After::Unchanged},
      {"stuck, 4461",
       {"-10", "25", "220", "4461;8802"},
       4461,
       false,
       true,
       "ERROR",
       "TXT_MISSED_TURNS",
       {Button::OK}},
      {"stuck, 8802",
       {"-10", "25", "220", "4461;8802"},
       8802,
       false,
       true,
       "ERROR",
       "TXT_MISSED_TURNS",
       {Button::OK}},
      {"no game thread",
       {"-10", "25", "210", "x"},
       kMember,
       false,
       true,
       "Error",
       "Error_Setting_Up_Game",
       {Button::OK},
       false},
      {"challenge", {"-10", "25", "216"}, kMember, false, true, "ERROR", "FB_NOT_CONNECT", {Button::OK}},
      {"not live",
       {"-10", "25", "225", "x"},
       kMember,
       false,
       true,
       "ERROR",
       "RECONNECT_GAME_FINISHED",
       {Button::OK}},
      {"not live, game over open",
       {"-10", "25", "225", "x"},
       kMember,
       true,
       true,
       "",
       "",
       {},
       false,
       After::Unchanged},
      {"not live, away from a table",
       {"-10", "25", "225", "x"},
       kMember,
       false,
       false,
       "",
       "",
       {},
       false,
       After::Unchanged},
      {"two fields", {"-10", "25"}, kMember, false, true, "", "", {}, false, After::Unchanged},
      {"no integer", {"-10", "25", "21x", "4711"}, kMember, false, true, "", "", {}, false, After::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = c.frame.size() > 2 ? c.frame[2] : "";
    // A case may reset the game, end voice chat or change the screen, so the whole starting state
    // is set again for each row.
    UserPrefs::SetMemberId(c.member);
    UserPrefs::LogInApproved = 1;
    UserPrefs::isInGame = c.inGame;
    UserPrefs::GameSettings.GameId = 5512;
    UserPrefs::CurrentGame.emplace().GameId = 5512;
    UserPrefs::ReconnectRequest.GameID = 5512;
    VoiceChatManager::Instance()->SignIn();
    manager->SetCurrentGameState(GameState::GAMEPLAYSCCREEN);
    // Code 225 is ignored while the game over sheet is open; an object with this name is enough to
    // stand for it.
    SceneObject* gameOver = c.gameOverOpen ? &SceneObject::Create("GameOverScoreSheet_v2(Clone)") : nullptr;
    // Dialogs of earlier rows can still be in the scene, so the check is on one more than before,
    // not on a total.
    const std::size_t dialogsBefore = Dialogs().size();
    seen.clear();

    // The frame is passed in directly because "4461;8802" contains the semicolon that ends a frame
    // in the server's text.
    lobby->LobbyParser(c.frame);

    // The announcement does not depend on the outcome: even a frame without a readable error code
    // is announced as 25.
    EXPECT_EQ(seen, std::vector<int>{25});
    if (c.title.empty()) {
      EXPECT_EQ(Dialogs().size(), dialogsBefore);
    } else {
      ASSERT_EQ(Dialogs().size(), dialogsBefore + 1);
      const GenericDialogueBox& box = *Dialogs().back();
      EXPECT_EQ(box.Title->Text(), platform::Localization::Get(c.title));
      EXPECT_EQ(box.Message->Text(), platform::Localization::Get(c.message));
      std::vector<std::string> buttons;
      for (Button b : c.buttons) buttons.emplace_back(GenericDialogueBox::ButtonName(b));
      EXPECT_EQ(ShownButtons(box), buttons);
    }
    EXPECT_EQ(UserPrefs::CurrentGame->GameId, c.reset ? 0 : 5512);
    EXPECT_EQ(UserPrefs::GameSettings.GameId, c.reset ? 0 : 5512);
    // Only the shutdown code, 224, withdraws a stored rejoin request; the other rows keep game
    // 5512 there.
    EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, code == "224" ? 0 : 5512);
    // Only a 225 that shows its dialog ends voice chat. Code 222 leaves it signed in even though
    // the player goes back to the login screen.
    EXPECT_EQ(VoiceChatManager::Instance()->SignedIn(), !(code == "225" && !c.title.empty()));
    switch (c.after) {
      case After::Home:
        EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMESELECTIONSCREEN);
        break;
      case After::SignedOut:
        EXPECT_EQ(manager->GetCurrentGameState(), GameState::LOGINSCREEN);
        EXPECT_EQ(UserPrefs::LogInApproved, 0);
        break;
      case After::Unchanged:
        EXPECT_EQ(manager->GetCurrentGameState(), GameState::GAMEPLAYSCCREEN);
        break;
    }
    if (!code.empty()) {
      // The code is logged as received, so the unreadable 21x appears too.
      EXPECT_TRUE(console.Contains("++++---- ERROR RECEIVED: 25 " + code));
    }
    if (gameOver) platform::Destroy(gameOver);
    // Lets the destruction of the game over sheet take effect before the next row, which counts on
    // there being none.
    engine.RunFrames(1);
  }
}

TEST_F(LobbyAtTheSocketTest, AFullRoomOffersTheRoomCarousel) {
  int opened = 0;
  // Replaces the opening of the level selector with a counter, so the test needs no real home
  // screen.
  testing_support::Fake<testing_support::FakeScreens>().homeScreenLevelSelector = [&] {
    ++opened;
    return true;
  };
  Receive("-10,25,211,x;");
  ASSERT_EQ(Dialogs().size(), 1u);
  Press(*Dialogs()[0], Button::YES);
  EXPECT_EQ(opened, 1);
}

}  // namespace
