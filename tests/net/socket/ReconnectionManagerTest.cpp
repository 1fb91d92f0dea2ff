// The reconnection manager in a launch-like scene against a loopback game server: the visitor
// identification, the connecting dialog of the first connection and of later outages, failed
// attempts and the reconnect button, the rejoin offer at the table and elsewhere, the grace period
// at the table, sign-out's unsubscription and the login screen.
#include "net/socket/ReconnectionManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/RoomRecords.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommParseManager.h"
#include "net/socket/FrameDecoders.h"
#include "net/socket/ReconnectDialogue.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/Widget.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/ServiceReports.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using GameState = GameManager::GameState;
using platform::SceneObject;
using testing_support::LobbyStandIn;
using testing_support::LoopbackTcpServer;
using testing_support::TestEngine;

// Also written out as 4711 in the frames below; change them together.
constexpr int kMember = 4711;

// The fixture builds the objects of a running game around one ClientManager and a loopback server,
// but leaves out the ReconnectionManager, which Launch() adds once the state is chosen. From there
// the usual path is AcceptIdentified(), which takes the manager's connect and its 102 frame, then
// Welcome(), which ends the outage. ConnectedAt() runs that path and moves to another state;
// ServerDrops() begins the next outage. Socket bytes arrive in real time, while attempts and
// dialogs run on the engine's clock.
class ReconnectionManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before the dialogue root is made, so that it and the later dialogs find the game's
    // resources.
    platform::Resources::SetRoot(TestEngine::GameResources());
    testing_support::CollectDesignEvents(*analytics, designEvents);
    testing_support::CreateDialogueRoot();
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    SceneObject& parser = SceneObject::Create("CommParser");
    parser.SetTag("CommParser");
    parser.AddComponent<CommParseManager>();
    SceneObject& lobbyObject = SceneObject::Create("LobbyParser");
    lobbyObject.SetTag("Lobby");
    lobby = &lobbyObject.AddComponent<LobbyStandIn>();
    client = &SceneObject::Create("ClientManager").AddComponent<ClientManager>();
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = server.port();
    // The start decision of a run without a stored login.
    engine.RunFrames(1);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    UserPrefs::SetMemberId(kMember);
    UserPrefs::MemberInfo.ScreenName = "Player";
  }

  // The manager made where a run starts in `state`; its first frame runs.
  void Launch(GameState state) {
    // The state comes first because the manager acts on it when it starts: on the home screen it
    // connects, on the login screen it does not.
    SetState(state);
    manager = &SceneObject::Create("ReconnectionManager").AddComponent<ReconnectionManager>();
    engine.RunFrames(1);
  }

  static void SetState(GameState state) { GameManager::Instance()->ChangeState(state); }
  static GameState State() { return GameManager::Instance()->GetCurrentGameState(); }

  // The next frame from the client, up to its closing "*".
  std::string ReadFrame() {
    while (received.find('*') == std::string::npos) {
      const std::string more = server.Read(1, std::chrono::seconds(2));
      // Nothing within two seconds returns what has come so far, possibly an empty text, and
      // leaves `received` empty for the next call.
      if (more.empty()) return std::exchange(received, std::string());
      received += more;
    }
    const std::size_t end = received.find('*') + 1;
    std::string frame = received.substr(0, end);
    received.erase(0, end);
    return frame;
  }

  // Accepts the manager's connect and takes its visitor identification.
  void AcceptIdentified() {
    ASSERT_TRUE(server.Accept());
    // rfind from position 0 tests the start of the frame without searching the rest.
    ASSERT_EQ(ReadFrame().rfind("102,", 0), 0u);
  }

  // Waits for the client and the manager both, since a test that goes on with `disconnected` still
  // set would be acting inside the old outage.
  void Welcome() {
    ASSERT_TRUE(server.Write("-10,900,4711,0,1;"));
    ASSERT_TRUE(engine.RunUntil([&] { return client->IsConnected() && !manager->disconnected; }, 5));
  }

  // An outage that began with the first connection, ended by the welcome.
  void ConnectedAt(GameState state) {
    // The home screen is the start that makes the manager connect; the state under test is entered
    // after the welcome.
    Launch(GameState::GAMESELECTIONSCREEN);
    AcceptIdentified();
    Welcome();
    // Gives the connecting dialog time to slide out and be destroyed, so a dialog found later
    // belongs to a new outage.
    engine.Step(1);
    SetState(state);
  }

  // Waits until the manager has noticed, not just the socket, so the outage is under way when this
  // returns.
  void ServerDrops() {
    server.CloseClient();
    ASSERT_TRUE(engine.RunUntil([&] { return manager->disconnected; }, 5));
  }

  // Looked up anew on each call, because the dialog destroys itself after closing and a kept
  // pointer would dangle.
  static ReconnectDialogue* Dialog() { return platform::Scene::FindObjectOfType<ReconnectDialogue>(); }
  static std::string Text(const platform::Ref<platform::Label>& label) {
    return label ? label->Text() : "<none>";
  }
  // False for a missing object as well as for one hidden by itself or by a parent.
  static bool Showing(const platform::Ref<platform::SceneObject>& object) {
    return object && object->activeInHierarchy();
  }
  static bool ButtonShowing(ReconnectDialogue& dialog) {
    return dialog.reconnectButton && dialog.reconnectButton->object().activeInHierarchy();
  }

  std::string Log() const { return UserPrefs::DataToEmail.Text(); }
  // The search moves on by one character after a hit, so overlapping hits count too.
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  // One name per line, so a search text can't match across the border of two events.
  std::string Joined() const {
    std::string all;
    for (const std::string& name : designEvents) all += name + "\n";
    return all;
  }
  // Compares whole names, unlike a search in Joined(), which also finds a name inside a longer
  // one.
  bool Sent(const std::string& event) const {
    return std::find(designEvents.begin(), designEvents.end(), event) != designEvents.end();
  }

  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackTcpServer server;
  ClientManager* client = nullptr;
  LobbyStandIn* lobby = nullptr;
  ReconnectionManager* manager = nullptr;
  // Declared before `services`, so the list is still there when the analytics recording into it is
  // destroyed.
  std::vector<std::string> designEvents;
  testing_support::RecordedServices services;
  // This and the next member refer into `services`, which must therefore be declared above them.
  std::shared_ptr<testing_support::RecordingAnalytics>& analytics = services.analytics;
  std::shared_ptr<testing_support::RecordingLogCollection>& logService = services.logService;
  // Why each connection report sent to the log service ended.
  std::vector<std::string> ReportReasons() const {
    // Reads the posted reports afresh on each call, so it shows what has been sent up to that
    // moment.
    std::vector<std::string> reasons;
    for (const auto& report : testing_support::PostedReports(*logService))
      reasons.push_back(report.endConnectionReason);
    return reasons;
  }
  // Text read from the client past the last whole frame.
  std::string received;
};

TEST_F(ReconnectionManagerTest, VisitorIdentificationCarriesTheLocalTimeAndASafeScreenName) {
  // Single-digit month, day, hour, minute and second are written without leading zeros.
  using namespace std::chrono;
  // 05:04:09 UTC with an offset of three hours makes 08:04:09 local, and the frame must carry the
  // 8.
  platform::Clock::Pin(sys_days{2026y / 7 / 5} + hours(5) + minutes(4) + seconds(9), hours(3));
  // Four characters that would break the frame: "," and "*" become two spaces, ";" and the line
  // break two more. The field count stays as it was.
  UserPrefs::MemberInfo.ScreenName = "Ali,*the;\nKing";
  Launch(GameState::GAMESELECTIONSCREEN);
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(ReadFrame(), "102,4711,Ali  the  King,2026,7,5,8,4,9,11," + AppVersionBO::CURRENT_VERSION + "*");
  EXPECT_FALSE(AppVersionBO::CURRENT_VERSION.empty());
  ASSERT_TRUE(engine.RunUntil([&] { return Sent("APP:Connection:Established"); }, 2));
  // The socket is open and the identification sent, but the handshake is done only with the
  // lobby's welcome.
  EXPECT_TRUE(manager->awaitingResponse());
  EXPECT_FALSE(client->_handShakeDone.load());

  Welcome();
  EXPECT_FALSE(manager->awaitingResponse());
}

// The connection itself is still made and reported. What falls away is the 102 frame and, with it,
// the wait for an answer that could not come.
TEST_F(ReconnectionManagerTest, WithoutAMemberNothingIsSentAndNoAnswerIsAwaited) {
  UserPrefs::SetMemberId(0);
  Launch(GameState::GAMESELECTIONSCREEN);
  ASSERT_TRUE(server.Accept());
  EXPECT_EQ(server.Read(1, std::chrono::milliseconds(300)), "");
  ASSERT_TRUE(engine.RunUntil([&] { return Sent("APP:Connection:Established"); }, 2));
  EXPECT_FALSE(manager->awaitingResponse());
}

// Follows one dialog from the first frame to its own destruction. The texts are compared with the
// localized entries, not with fixed wording.
TEST_F(ReconnectionManagerTest, TheFirstConnectionShowsTheWaitingDialogUntilTheWelcome) {
  Launch(GameState::GAMESELECTIONSCREEN);
  ReconnectDialogue* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->object().parent()->name(), "DialogueUI");
  EXPECT_EQ(Text(dialog->titleLbl), platform::Localization::Get("TXT_WELCOME_POPUP_WAITING"));
  EXPECT_EQ(Text(dialog->messageLbl), platform::Localization::Get("RECONNECTING_PROGRESS"));
  EXPECT_TRUE(Showing(dialog->spinner));
  EXPECT_FALSE(ButtonShowing(*dialog));
  EXPECT_EQ(Text(dialog->reconnectButtonLbl), platform::Localization::Get("RECONNECT"));

  // The spinner turns every frame.
  const float before = dialog->spinner->transform().localEulerAngles().z;
  engine.RunFrames(1);
  const float turned = dialog->spinner->transform().localEulerAngles().z - before;
  // The spinner turns by -7 degrees a frame. Euler angles wrap at 360, so the difference may be -7
  // or 353; adding 360 and taking the remainder gives 353 for both.
  EXPECT_NEAR(std::fmod(turned + 360.0f, 360.0f), 353.0f, 0.01f);

  AcceptIdentified();
  Welcome();
  // Closing has begun but the object still exists, which makes the pointer good for this one
  // check.
  EXPECT_TRUE(dialog->isClosing());
  EXPECT_NE(Log().find("Reconnecting succesfully!"), std::string::npos);
  engine.Step(0.5);
  EXPECT_EQ(Dialog(), nullptr) << "the dialog destroys itself once it has slid out";
  // Six seconds reach past the five an attempt lasts. A routine left running after the welcome
  // would log its failure in that time.
  engine.Step(6);
  EXPECT_EQ(Log().find("Reconnection failed"), std::string::npos) << "the stopped attempt went on";
  EXPECT_TRUE(client->IsConnected());
  EXPECT_EQ(State(), GameState::GAMESELECTIONSCREEN);
}

// A refused connect, and a server that answers the identification with an error frame.
class FailedAttemptTest : public ReconnectionManagerTest, public testing::WithParamInterface<bool> {};

// Both causes must end alike: the attempt lasts its full five seconds even when the answer or the
// refusal came at once, and the button follows half a second later. The socket checks apply to the
// error answer alone, since a refused connect never opened one.
TEST_P(FailedAttemptTest, EndsWithTheClosedSocketAndHalfASecondLaterTheButton) {
  const bool refused = GetParam();
  std::uint16_t refusing = 0;
  // The returned descriptor keeps the refusing port reserved until it is closed at the end, so no
  // other process can start to listen on it meanwhile.
  const int reserved = LoopbackTcpServer::ReservedRefusingPort(&refusing);
  // Has to be set before Launch(), whose first frame already starts the connect.
  if (refused) ClientManager::port() = refusing;
  Launch(GameState::GAMESELECTIONSCREEN);
  if (!refused) {
    AcceptIdentified();
    // An error frame in place of the welcome. It clears the waiting flag at once, yet the attempt
    // goes on to its end.
    ASSERT_TRUE(server.Write("-10,25,4711,7;"));
    ASSERT_TRUE(engine.RunUntil([&] { return !manager->awaitingResponse(); }, 2));
  }
  // 4.5 s and then 0.6 s more enclose the five-second mark: no failure is logged before it, and
  // one is after it.
  engine.Step(4.5);
  EXPECT_EQ(Log().find("Reconnection failed, trying again..."), std::string::npos);
  engine.Step(0.6);
  EXPECT_NE(Log().find("Reconnection failed, trying again..."), std::string::npos);
  EXPECT_TRUE(console.Contains("--------------[ReconnectionManager]: ReconnectRoutine() reconnected=false"));
  if (!refused) {
    EXPECT_NE(Log().find("Connection lost. Reason: Reconnection error"), std::string::npos);
    EXPECT_EQ(ReportReasons(), std::vector<std::string>{"Reconnection error"});
    // The empty read shows that the manager closes the connection the server had left open.
    EXPECT_EQ(server.Read(1, std::chrono::milliseconds(500)), "") << "the socket stayed open";
  }
  ReconnectDialogue* dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(ButtonShowing(*dialog));
  // 5.1 s have passed and the button is still hidden; with 0.5 s more it has taken the spinner's
  // place.
  engine.Step(0.5);
  EXPECT_TRUE(ButtonShowing(*dialog));
  EXPECT_FALSE(Showing(dialog->spinner));
  EXPECT_EQ(Text(dialog->titleLbl), platform::Localization::Get("ERROR"));
  EXPECT_EQ(Text(dialog->messageLbl), platform::Localization::Get("RECONNECTING"));
  // A failed attempt leaves the outage standing; it takes a welcome or the login screen to end it.
  EXPECT_TRUE(manager->disconnected);
  ::close(reserved);
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedAttemptTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                           // Gives the two runs readable names in the test output.
                           return param.param ? "Refused" : "ErrorAnswer";
                         });

// A failed attempt must not start another by itself. The first one comes from the launch, then two
// presses make one each, and a third press is answered with the welcome.
TEST_F(ReconnectionManagerTest, EachPressOfTheButtonMakesExactlyOneAttempt) {
  Launch(GameState::GAMESELECTIONSCREEN);
  int accepted = 0;
  // Plays the server for one failed attempt, from the accept to the dropped connection. A failing
  // ASSERT leaves the lambda alone, so `accepted` is checked again at the end.
  const auto failAttempt = [&] {
    ASSERT_TRUE(server.Accept());
    ++accepted;
    ASSERT_EQ(ReadFrame().rfind("102,", 0), 0u);
    ASSERT_TRUE(server.Write("-10,25,4711,7;"));
    // The answer reaches the socket's thread in real time: it is read before the attempt's seconds run.
    ASSERT_TRUE(engine.RunUntil([&] { return !manager->awaitingResponse(); }, 2));
    // Five seconds of attempt and half a second until the button, with a tenth to spare.
    engine.Step(5.6);
    server.CloseClient();
  };
  failAttempt();
  for (int press = 0; press < 2; ++press) {
    ReconnectDialogue* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ButtonShowing(*dialog));
    // A short real-time wait for a connect that must not come while the button stands there.
    EXPECT_FALSE(server.Accept(std::chrono::milliseconds(200))) << "an attempt without a press";
    EXPECT_EQ(Text(dialog->titleLbl), platform::Localization::Get("ERROR"));
    ASSERT_TRUE(dialog->reconnectButton->Click());
    EXPECT_TRUE(Showing(dialog->spinner));
    EXPECT_FALSE(ButtonShowing(*dialog));
    EXPECT_EQ(Text(dialog->messageLbl), platform::Localization::Get("RECONNECTING_PROGRESS"));
    EXPECT_EQ(Text(dialog->titleLbl), platform::Localization::Get("TXT_WELCOME_POPUP_WAITING"))
        << "a new attempt is no error yet";
    failAttempt();
  }
  // One attempt from the launch and two from presses. The log agrees: the routine began once and
  // went round three times.
  EXPECT_EQ(accepted, 3);
  EXPECT_EQ(Count(Log(), "Begining reconnection routine"), 1u);
  EXPECT_EQ(Count(Log(), "Reconecting..."), 3u);

  // A press followed by the welcome ends the outage.
  ASSERT_TRUE(Dialog()->reconnectButton->Click());
  AcceptIdentified();
  Welcome();
  engine.Step(0.5);
  EXPECT_EQ(Dialog(), nullptr);
}

// At the table there is nobody to ask: the offer for game 555, seat 2 is answered without a
// dialog.
TEST_F(ReconnectionManagerTest, ARejoinOfferAtTheTableIsAcceptedAtOnce) {
  ConnectedAt(GameState::GAMEPLAYSCCREEN);
  ASSERT_TRUE(server.Write("-10,902,4711,555,2,30;"));
  ASSERT_TRUE(engine.RunUntil([&] { return lobby->current == 902; }, 2));
  // Repeats game, member and seat, with a closing 1 for yes. The table's own frame for game 555
  // has to follow it, in this order.
  EXPECT_EQ(ReadFrame(), "-10,903,555,4711,2,1*");
  EXPECT_EQ(ReadFrame(), "555,68,2*");
  engine.RunFrames(2);
  EXPECT_TRUE(Sent("APP:Connection:Reconnected:InstantRejoin"));
  // The offer is used up, so a later visit to the table can't answer it a second time.
  EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 0);
  EXPECT_EQ(UserPrefs::ReconnectRequest.SeatNo, 0);
  EXPECT_EQ(platform::Scene::FindObjectOfType<GenericDialogueBox>(), nullptr);
  // Built from the emptied offer, the answer carries zeros for game and seat, and the closing 0 is
  // the refusal.
  EXPECT_EQ(ReconnectionManager::RejoinAnswer(false), "-10,903,0,4711,0,0*");
}

// Elsewhere the player is asked: YES opens the table, which answers itself; NO and the close
// button refuse.
class RejoinDialogTest : public ReconnectionManagerTest,
                         public testing::WithParamInterface<std::tuple<const char*, bool>> {};

// The side that sends the answer differs. A refusal is sent from here and clears the offer; an
// acceptance just opens the table and keeps the offer, because the table needs it for its answer.
TEST_P(RejoinDialogTest, TheAnswerFollowsTheButton) {
  const auto [button, accepts] = GetParam();
  ConnectedAt(GameState::GAMESELECTIONSCREEN);
  ASSERT_TRUE(server.Write("-10,902,4711,555,2,30;"));
  ASSERT_TRUE(engine.RunUntil([] { return platform::Scene::FindObjectOfType<GenericDialogueBox>(); }, 2));
  GenericDialogueBox* box = platform::Scene::FindObjectOfType<GenericDialogueBox>();
  EXPECT_EQ(box->Title->Text(), platform::Localization::Get("TXT_RECONNECT"));
  EXPECT_EQ(box->Message->Text(), platform::Localization::Get("RECONNECT_REQUEST"));
  engine.RunFrames(3);
  // The parameter is the object's name under "dialogueParent", so the same steps press YES, NO or
  // the close button.
  SceneObject* pressed = box->object().Find(std::string("dialogueParent/") + button);
  ASSERT_NE(pressed, nullptr);
  ASSERT_TRUE(pressed->GetComponent<platform::Button>()->Click());
  engine.RunFrames(1);
  if (accepts) {
    EXPECT_TRUE(Sent("APP:Connection:Reconnected:UserAccepted"));
    EXPECT_EQ(State(), GameState::GAMEPLAYSCCREEN);
    EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 555) << "the table answers from the offer";
    // A frame here would be a second answer beside the one the table gives.
    EXPECT_EQ(server.Read(1, std::chrono::milliseconds(300)), "");
  } else {
    // The same frame as an acceptance but for the last field, 0 in place of 1.
    EXPECT_EQ(ReadFrame(), "-10,903,555,4711,2,0*");
    EXPECT_TRUE(Sent("APP:Connection:Reconnected:UserRefused"));
    EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 0);
    EXPECT_EQ(UserPrefs::ReconnectRequest.SeatNo, 0);
    EXPECT_EQ(UserPrefs::ReconnectRequest.SecondsSinceDisconnect, 0);
    EXPECT_EQ(State(), GameState::GAMESELECTIONSCREEN);
  }
  engine.Step(1);
  EXPECT_EQ(platform::Scene::FindObjectOfType<GenericDialogueBox>(), nullptr) << "closes on any button";
}

// The close button counts as a refusal, like NO.
INSTANTIATE_TEST_SUITE_P(Buttons, RejoinDialogTest,
                         testing::Values(std::tuple{"YES", true}, std::tuple{"NO", false},
                                         std::tuple{"CloseButton", false}));

// A short drop at the table should pass unnoticed, so the dialog is held back for two seconds. The
// first half ends the outage within that time, the second lets it run out.
TEST_F(ReconnectionManagerTest, AtTheTableTheDialogWaitsOutTheGracePeriod) {
  ConnectedAt(GameState::GAMEPLAYSCCREEN);

  // A welcome one second after the disconnect: no dialog at all.
  ServerDrops();
  AcceptIdentified();
  // Identified but not yet welcomed, one second into the two.
  engine.Step(1);
  EXPECT_EQ(Dialog(), nullptr);
  Welcome();
  // Runs past the two-second mark: the pending dialog must have been dropped with the welcome, not
  // just delayed.
  engine.Step(3);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_FALSE(manager->disconnected);
  EXPECT_EQ(State(), GameState::GAMEPLAYSCCREEN);

  // Without a welcome the dialog comes after two seconds, the table staying where it is.
  ServerDrops();
  // The connection is accepted but gets no welcome, so an open socket alone does not hold the
  // dialog back.
  ASSERT_TRUE(server.Accept());
  // 1.9 s and then 0.2 s more enclose the two-second mark.
  engine.Step(1.9);
  EXPECT_EQ(Dialog(), nullptr);
  engine.Step(0.2);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Text(Dialog()->titleLbl), platform::Localization::Get("TXT_RECONNECTING_TITLE"));
  EXPECT_EQ(State(), GameState::GAMEPLAYSCCREEN);
}

// "Error" only once an attempt has failed; while one is under way the title says it reconnects.
TEST_F(ReconnectionManagerTest, AnOutageElsewhereReturnsToTheHomeScreenWithTheReconnectingTitle) {
  // A screen other than the table or the home screen, so the change of state can be seen.
  ConnectedAt(GameState::ROOMSELECTIONSCREEN);
  ServerDrops();
  // One frame is enough, since the grace period holds at the table and not here.
  engine.RunFrames(1);
  EXPECT_EQ(State(), GameState::GAMESELECTIONSCREEN);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Text(Dialog()->titleLbl), platform::Localization::Get("TXT_RECONNECTING_TITLE"));
  EXPECT_NE(Text(Dialog()->titleLbl), platform::Localization::Get("ERROR"));
  // The reconnect may complete within the frame of the disconnect; neither event is lost.
  ASSERT_TRUE(server.Accept());
  // One event is from the first connection and the second from this reconnect, so a count of 2
  // waits for the new one.
  ASSERT_TRUE(engine.RunUntil([&] { return Count(Joined(), "APP:Connection:Established") == 2; }, 2));
  EXPECT_TRUE(Sent("APP:Connection:Disconnected"));
}

// Sign-out closes the connection on purpose, and a manager still listening would take that for an
// outage. The drop is therefore watched through the client, as the manager's flag must not move.
TEST_F(ReconnectionManagerTest, AfterStopListeningADisconnectStartsNothing) {
  ConnectedAt(GameState::GAMESELECTIONSCREEN);
  manager->StopListeningDisconnect();
  server.CloseClient();
  ASSERT_TRUE(engine.RunUntil([&] { return !client->isConnected.load(); }, 5));
  // Long enough for a full attempt, had one been started.
  engine.Step(6);
  EXPECT_FALSE(manager->disconnected);
  EXPECT_FALSE(server.Accept(std::chrono::milliseconds(200)));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(Log().find("Detected disconnection"), std::string::npos);

  // Listening again, twice, handles the next disconnect once.
  manager->StartListeningDisconnect();
  // The second call must not subscribe again, or one drop would be handled and logged twice.
  manager->StartListeningDisconnect();
  // No outage was noticed, so the manager has no reason to connect and the test does it. The
  // identification still comes from the manager.
  client->ConnectSocket();
  AcceptIdentified();
  Welcome();
  ServerDrops();
  engine.RunFrames(2);
  // The log was free of this line before, so the one entry belongs to the last drop.
  EXPECT_EQ(Count(Log(), "Detected disconnection"), 1u);
}

// Covers both ways into the login screen: starting on it, where no outage may begin, and reaching
// it during an outage, which must then end without a welcome.
TEST_F(ReconnectionManagerTest, TheLoginScreenEndsAnOutage) {
  // A run that starts on the login screen makes no connect of its own.
  Launch(GameState::LOGINSCREEN);
  engine.RunFrames(2);
  EXPECT_FALSE(manager->disconnected);
  EXPECT_FALSE(server.Accept(std::chrono::milliseconds(200)));
  EXPECT_EQ(Dialog(), nullptr);

  // An outage under way ends when the login screen shows.
  SetState(GameState::GAMESELECTIONSCREEN);
  // Leaving the login screen for the home screen does not connect here, so the test opens the
  // connection itself.
  client->ConnectSocket();
  AcceptIdentified();
  Welcome();
  ServerDrops();
  engine.RunFrames(1);
  ASSERT_NE(Dialog(), nullptr);
  SetState(GameState::LOGINSCREEN);
  engine.RunFrames(1);
  // No server answered in between; the change of state alone has cleared the flag.
  EXPECT_FALSE(manager->disconnected);
}

// The fade runs the backdrop's own alpha from 0 to 1; the 70 % black of the layout stays beneath it.
TEST_F(ReconnectionManagerTest, TheBackdropFadesInToSeventyPercentBlackAndOutToNothing) {
  // Made directly, without a manager or a connection, so nothing else opens or closes the dialog
  // during the fade.
  ReconnectDialogue* dialog = ReconnectDialogue::CreateDialogue(true);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->bg);
  SceneObject* dim = dialog->bg->Find("Dim");
  auto* sprite = dim ? dim->GetComponent<platform::Widget>() : nullptr;
  ASSERT_NE(sprite, nullptr);
  EXPECT_NEAR(sprite->finalAlpha(), 0, 1e-3);
  engine.Step(0.3);
  // The final alpha is the product of both: 1 from the finished fade times 0.7 from the layout. A
  // fade that set the layer's own alpha to 1 would end in solid black.
  EXPECT_NEAR(sprite->finalAlpha(), 0.7, 0.01);
  // Colour parts are not negative, so a sum of 0 means that red, green and blue are 0.
  EXPECT_EQ(sprite->color().r + sprite->color().g + sprite->color().b, 0) << "black";
  dialog->RemoveDialogue();
  // The fade is over after 0.3 s while the dialog still slides. The check that it exists comes
  // first, because `sprite` dies with it.
  engine.Step(0.3);
  ASSERT_NE(Dialog(), nullptr) << "still sliding out";
  EXPECT_NEAR(sprite->finalAlpha(), 0, 1e-3);
}

// The dialog has two message labels, and a text goes to one of them by its script. Switching from
// the failure to the progress text must empty the label used before.
TEST_F(ReconnectionManagerTest, ArabicFailureTextGoesToTheRightToLeftLabel) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  ReconnectDialogue* dialog = ReconnectDialogue::CreateDialogue(false);
  ASSERT_NE(dialog, nullptr);
  dialog->ShowButton();
  const std::string failure = platform::Localization::Get("RECONNECTING");
  // Guards the test itself: if the entry had no Arabic letters, the right-to-left label would
  // rightly stay empty.
  ASSERT_TRUE(platform::ArabicShaper::ContainsArabic(failure));
  // The label holds the shaped form, so the expected text is shaped too.
  EXPECT_EQ(Text(dialog->RtlMessage), platform::ArabicShaper::Shape(failure));
  EXPECT_EQ(Text(dialog->messageLbl), "");
  dialog->ShowSpinner();
  EXPECT_EQ(Text(dialog->RtlMessage), "") << "the old failure text stood beside the progress text";
  EXPECT_FALSE(Text(dialog->messageLbl).empty());
}

// Two parts could open the connection here, the home screen and the manager. The home screen must
// be told not to, or both would try.
TEST_F(ReconnectionManagerTest, OfflineAtCreationTheHomeScreenLeavesTheConnectToTheManager) {
  std::vector<bool> homeConnects;
  // Records each call to the home screen's connect switch; one entry, false, is expected.
  testing_support::Fake<testing_support::FakeScreens>().setHomeScreenConnect = [&](bool connect) {
    homeConnects.push_back(connect);
  };
  // Set before Launch(), since the manager checks connectivity as it is created.
  platform::Settings::Override("Network", "offline");
  Launch(GameState::GAMESELECTIONSCREEN);
  EXPECT_EQ(homeConnects, std::vector<bool>{false});
  // Being offline at the start is handled as a disconnect, although no connection was ever made.
  EXPECT_NE(Log().find("Detected disconnection"), std::string::npos);
  ASSERT_NE(Dialog(), nullptr);
  // The attempt takes its usual five seconds and half a second more, then offers the button as
  // after a failed connect.
  engine.Step(5.6);
  EXPECT_TRUE(ButtonShowing(*Dialog())) << "without connectivity the attempt finds no answer";
  EXPECT_FALSE(server.Accept(std::chrono::milliseconds(100)));
}

}  // namespace
