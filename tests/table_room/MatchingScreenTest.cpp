// The waiting room answers the server over the wire: the seat taken on a not-ready state of the own
// seat, the entry fee and the start once four seats are set (once), and no waiting at all for a
// friendly room or a pending rejoin. With the member service on a loopback HTTP server: the
// booster spent at the start, the avatars fetched for the others only, hidden players, a slow
// reply for a player who left, the server's refusal, the ways home, the league's points, the chest
// draw, the restricted fee, playing again after the refill, the names clear of their plates' borders
// with the flame for a win streak only, and a picture of a full waiting room.
// The tutorial's steps.
#include "table_room/MatchingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/LeagueRecords.h"
#include "core/records/ShopRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/services/GameDataRequests.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Console.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Analytics.h"
#include "platform/vendor/AppEvents.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "services/AppEventsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table_room/PlayerProfileUIMatchingScreen.h"
#include "table_room/TutorialManager.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/ServiceReports.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// Both the stored member id and the loaded member record get this value, and it stands in the
// first seat of the seat frames, which is how the screen finds its own seat.
constexpr int kOwnId = 5512;

// Small fixture for the socket exchange alone, without a member service. Tests push text frames
// and then look at two places: the console for what the client logged as sent, and the server for
// what arrived.
class MatchingScreenTest : public ::testing::Test {
 protected:
  MatchingScreenTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::SetMemberId(kOwnId);
    UserPrefs::MemberInfo.Id = kOwnId;
    // The parser and its two tagged receivers exist before any test connects, so the first frame
    // from the server already finds them.
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::PLAY_GAME;
    UserPrefs::GameSettings.EntryFeeCoins = 500;
    // CurrentGame is an optional and must hold a value before its GameId can be written. 77 is the
    // first field of the table frames in this fixture's tests.
    UserPrefs::CurrentGame.emplace();
    UserPrefs::CurrentGame->GameId = 77;
    // Each message the UI layer raises leaves its code here, so a test can wait until a pushed
    // frame has been handled and not merely delivered.
    KolvisaUILayer::OnUIMessageChange.Add([this](int code) { raised.push_back(code); });
  }

  // The helper returns void because ASSERT_NE needs that. A failed assertion leaves only this
  // helper, not the test that called it.
  void Connect() {
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
    engine.RunUntil([] { return Lobby::currentLobby == 900; }, 2);
  }

  // The frame run at the end lets the new screen start before a test pushes anything at it. Each
  // call makes a new root, and table points to the latest one.
  void OpenScreen() {
    table = &SceneObject::Create("FrontUIRoot");
    ASSERT_NE(platform::Resources::Instantiate("GamePlay/MatchingScreen", table), nullptr);
    engine.RunFrames(1);
  }

  // The count is the running total since raised was last empty, not the number of messages in this
  // push. Three single pushes in a row therefore wait for 1, 2 and 3.
  void PushAndWait(const std::string& text, std::size_t count) {
    server.Push(text);
    engine.RunUntil([&] { return server.PushedAll() && raised.size() >= count; }, 5);
  }

  // The log ends a frame with a star, so including it makes the match exact at the end: "77,40,0"
  // does not match a logged "77,40,01".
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
  // The own seat comes first, then a taken seat 404 and two zeros for empty seats, so the table is
  // not full.
  PushAndWait("77,6," + std::to_string(kOwnId) + ",404,0,0;", 1);
  // The four flags follow the order of the seats. Here the own flag is 1 and the others are 0, and
  // the next push turns every flag round.
  PushAndWait("77,16,1,0,0,0;", 2);
  EXPECT_FALSE(console.Contains("SENDING ::: 77,68")) << "other seats not ready, the own one ready";
  PushAndWait("77,16,0,1,1,1;", 3);
  // The console shows a frame when it is sent, the server only once it has crossed the socket, so
  // the exact comparison has to wait for arrival.
  ASSERT_TRUE(engine.RunUntil([this] { return !server.Frames().empty(); }, 2));
  EXPECT_EQ(server.Frames(), std::vector<std::string>{"77,68,0"});
  EXPECT_FALSE(console.Contains("SENDING ::: 77,109")) << "three seats set start nothing";
}

TEST_F(MatchingScreenTest, AFullTablePaysAtHalfASecondStartsAtTwoAndAHalfOnceAndLeaves) {
  Connect();
  OpenScreen();
  const std::string full = "77,6," + std::to_string(kOwnId) + ",404,404,404;";
  PushAndWait(full, 1);
  // The same full state comes twice before any time is stepped. A screen that started its
  // countdown on each would pay and start twice, which the exact list of two frames below would
  // reveal.
  PushAndWait(full, 2);
  // The steps add up to 0.4, 0.6, 2.4 and 2.6 seconds, one just before and one just after each of
  // the two deadlines at 0.5 and 2.5.
  engine.Step(0.4);
  EXPECT_FALSE(console.Contains("SENDING ::: 77,109"));
  engine.Step(0.2);
  // After the member and the table, the 500 is the coin fee from the settings. The league test
  // below shows the last two fields to be crystals and points, both zero here.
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
  // Each round has one reason only for the screen to go: a friend game with no rejoin, then an
  // ordinary game whose rejoin id is 77. Both rounds share one connection.
  for (const bool rejoin : {false, true}) {
    SCOPED_TRACE(rejoin ? "rejoin" : "friendly room");
    UserPrefs::GameSettings.gameType =
        rejoin ? GameSettingsBO::GAMETYPE::PLAY_GAME : GameSettingsBO::GAMETYPE::FRIEND_GAME;
    UserPrefs::ReconnectRequest.GameID = rejoin ? 77 : 0;
    OpenScreen();
    engine.RunFrames(2);
    EXPECT_EQ(table->GetComponentInChildren<MatchingScreen>(true), nullptr);
    // PushAndWait counts from the start of the list, so without clearing it the second round would
    // be satisfied by the messages of the first.
    raised.clear();
    // One push carries both states that make an open screen answer, a full table and an own seat
    // not ready. The three seconds that follow outlast the start at 2.5.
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
  // None stands twice on purpose: the third step leads to it from the last room state, and another
  // step must leave it there.
  for (const S expected :
       {S::RoomSelection_FirstRoom, S::GameRoom_Bet, S::GameRoom_Swipe, S::None, S::None}) {
    // The flag is lowered before every call, so finding it raised afterwards shows that this very
    // call raised it.
    tutorial.moveNextStep = false;
    tutorial.MoveNextStep();
    EXPECT_EQ(manager.GetTutorialState(), expected);
    EXPECT_TRUE(tutorial.moveNextStep);
  }
  // ChangePosition writes to the step after the current one. With two steps and index 0 it fills
  // step 1 and leaves step 0 at zero; with index 1 there is no step 2, so the nines go nowhere.
  tutorial.tutorialSteps.resize(2);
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

// ---- The waiting room of a whole table: the game socket on a loopback game server and the member
// service on a loopback HTTP server, on the manual clock.

namespace {

using testing_support::Fake;
using testing_support::FakeModes;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;

// The expected frames further down spell these numbers out, as in "5001,109,42,5001,5,500,0,0" or
// "Booster_1201". Changing a constant here means changing those strings too.
constexpr int kMember = 42;
constexpr int kGame = 5001;
constexpr int kBoosterProduct = 1201;

// Puts the table's id in front of a frame, so G("13;") becomes "5001,13;". The closing semicolon
// is left to the caller.
std::string G(const std::string& rest) {
  return std::to_string(kGame) + "," + rest;
}

// The table's announcement of a member (frame 30), its JSON in Base64.
std::string NewMember(int id, const std::string& name) {
  // The JSON is full of commas, which separate fields in a frame, so it travels in Base64. The
  // name is pasted in without escaping and must hold no quote or backslash.
  const std::string json =
      R"({"QuorinLevel":"7","MemberImage":"","IsPremium":"False","DisplayName":")" + name + R"("})";
  return G("30,0," + std::to_string(id) + "," + platform::Base64Encode(json) + ";");
}

// The answer of the member service for one player. With hang set, the reply stays back while the
// server is on hold, which lets a test change the seats in the meantime.
ScriptedReply MemberReply(int id, const std::string& name, bool hang = false) {
  ScriptedReply reply;
  reply.body = R"({"Id":)" + std::to_string(id) + R"(,"ScreenName":")" + name + R"(","QuorinLevel":7})";
  reply.hang = hang;
  return reply;
}

// Adds the member service to the socket exchange. The constructor leaves a logged-in member with
// enough coins and a casual table as settings; each test changes what it needs, then connects,
// opens the screen and fills the table, mostly in that order.
class WaitingRoomTest : public ::testing::Test {
 protected:
  WaitingRoomTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("TablePassword", "4321");
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    // The own member has a reply as well, since the member sync asks for it even though the screen
    // does not.
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
             {9001, "Omar"}, {9002, "Nadia"}, {9003, "Rami"}, {kMember, "Own"}})
      http.Reply("GET", MemberPath(id), MemberReply(id, name));
    // An empty JSON list: the member service knows of no items. A test that needs a booster writes
    // the closet into UserPrefs directly.
    ScriptedReply closet;
    closet.body = "[]";
    http.Reply("GET", MemberPath(kMember) + "/closet", closet);
    testing_support::CreateDialogueRoot();
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    engine.RunFrames(1);
    // After the game manager's first frame, which reads the stored member.
    UserPrefs::SetMemberId(kMember);
    UserPrefs::MemberInfo.Id = kMember;
    UserPrefs::MemberInfo.ScreenName = "Own";
    // Far above the fee of 500 set below, so no test runs into the refill unless it lowers this
    // amount first.
    UserPrefs::MemberInfo.GrapeLeaves = 10000;
    UserPrefs::MemberInfo.GamesStarted = 3;
    UserPrefs::LogInApproved = 1;
    GameSettingsBO& settings = UserPrefs::GameSettings;
    settings.gameType = GameSettingsBO::GAMETYPE::PLAY_GAME;
    settings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
    settings.EntryFeeCoins = 500;
    settings.GameTypeSetting = 3;
    Fake<FakeModes>();
    KolvisaUILayer::OnUIMessageChange.Add([this](int code) { raised.push_back(code); });
  }

  // The part before the id is 14 characters long, and MemberGets relies on that number. A change
  // of the prefix here must be followed there.
  static std::string MemberPath(int id) { return "/v0.1/members/" + std::to_string(id); }

  void Connect() {
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
    // The wait below needs both the lobby number and the welcome flag. Once a screen is open, this
    // same frame means that the table is lost, as the welcome test uses it.
    server.Push("-10,900,42,0,1;");
    ASSERT_TRUE(
        engine.RunUntil([] { return Lobby::currentLobby == 900 && ClientManager::SocketWelcomed(); }, 2));
  }

  // The member sync's manager, as the launch scene has it; made after the connection so that its
  // own start-up pass is over before the table.
  void AddGameDataRequests() {
    SceneObject::Create("GameDataRequests").AddComponent<GameDataRequests>();
    // Its pass starts requests as earlier ones end.
    for (int settle = 0; settle < 3; ++settle) {
      engine.Step(0.5);
      // No active request only means that the present batch has ended. The next turn's step gives
      // follow-up requests time to begin, and then waits for those as well.
      engine.RunUntil([] { return platform::Http::activeCount() == 0; }, 3);
    }
  }

  // The root is made once and reused, so a test may prepare it with widgets of its own beforehand.
  // A test that opens a second screen removes the first, because Screen looks for one below the
  // same root.
  MatchingScreen& OpenScreen() {
    if (!front) {
      front = &SceneObject::Create("FrontUIRoot");
      front->SetTag("FrontUIRoot");
    }
    SceneObject* made = platform::Resources::Instantiate("GamePlay/MatchingScreen", front);
    EXPECT_NE(made, nullptr);
    engine.RunFrames(1);
    // Taken after the screen's first frame, so MemberGets leaves out whatever was requested during
    // set-up, connection and opening.
    requestsBefore = http.Requests().size();
    return *made->GetComponent<MatchingScreen>();
  }

  // Searches again on each call and keeps no pointer, so a null result can serve as proof that the
  // screen has gone.
  MatchingScreen* Screen() const {
    return front ? front->GetComponentInChildren<MatchingScreen>(true) : nullptr;
  }

  // The index counts seats from the own one, which is 0. A missing screen or missing avatars give
  // null, so a test can assert on the result before using it.
  PlayerProfile* Avatar(int local) const {
    MatchingScreen* screen = Screen();
    PlayerProfileUIMatchingScreen* avatars = screen ? screen->playerProfiles.get() : nullptr;
    return avatars ? avatars->GetProfile(local) : nullptr;
  }

  // Waits for one more message with this code than there was before the push. Other codes arriving
  // in between do not end the wait, and the same code may be used again and again, as for two seat
  // frames in one test.
  void PushAndWait(const std::string& text, int code) {
    const auto before = static_cast<std::size_t>(std::count(raised.begin(), raised.end(), code));
    server.Push(text);
    ASSERT_TRUE(engine.RunUntil(
        [&] {
          return server.PushedAll() &&
                 static_cast<std::size_t>(std::count(raised.begin(), raised.end(), code)) > before;
        },
        5));
  }

  // The header, the four members and the seats of a game that fills at once.
  // The header's code sets the table's kind: 850 casual or league, 851 arena, 855 VIP.
  void FillTable(const std::string& seats = "42,9001,9002,9003", int header = 850) {
    PushAndWait(G("-10," + std::to_string(header) + ",0,0,x;"),
                static_cast<int>(COMMConstants::UIMessages::GAME_MODE));
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
             {kMember, "Own"}, {9001, "Omar"}, {9002, "Nadia"}, {9003, "Rami"}})
      PushAndWait(NewMember(id, name), 30);
    PushAndWait(G("6," + seats + ";"), 6);
  }

  // Keeps the frames that begin with this table's id and those that begin with "-10,80", such as a
  // join. What else the connection sends would upset the exact comparisons. Searching backwards
  // from position 0 is a test of the prefix.
  std::vector<std::string> GameFrames() const {
    std::vector<std::string> found;
    for (const std::string& frame : server.Frames())
      if (frame.rfind(std::to_string(kGame) + ",", 0) == 0 || frame.rfind("-10,80", 0) == 0)
        found.push_back(frame);
    return found;
  }

  // The GETs of single members (no closet, no catalogue under the same root) made since the screen
  // opened, by path.
  std::map<std::string, int> MemberGets() const {
    std::map<std::string, int> paths;
    // Works on one copy of the list, so its size and its entries stay consistent during the loop.
    const auto all = http.Requests();
    // After the 14 characters of the prefix, only digits may follow. "/v0.1/members/42" counts,
    // while "/v0.1/members/42/closet" drops out at its slash.
    for (std::size_t i = requestsBefore; i < all.size(); ++i)
      if (all[i].method == "GET" && all[i].path.rfind("/v0.1/members/", 0) == 0 &&
          all[i].path.find_first_not_of("0123456789", 14) == std::string::npos)
        ++paths[all[i].path];
    return paths;
  }

  // Returns true once no request is running. One that has yet to be started is not waited for, so
  // callers first push the frames that cause the requests.
  bool WaitForRequests() {
    return engine.RunUntil([] { return platform::Http::activeCount() == 0; }, 5);
  }

  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackHttpServer http;
  testing_support::LoopbackGameServer server;
  GameManager* manager = nullptr;
  ClientManager* client = nullptr;
  SceneObject* front = nullptr;
  std::vector<int> raised;
  // Index of the first request made after the screen opened; OpenScreen sets it again for every
  // screen.
  std::size_t requestsBefore = 0;
};

TEST_F(WaitingRoomTest, AFullTablePaysStartsAndSpendsTheWornBoosterFetchingOnlyTheOthers) {
  ClosetItemsBO worn;
  worn.Id = 77;
  worn.ProductId = kBoosterProduct;
  // Both bonuses are exact in binary, so the booster frame prints them as 1.5 and 0.25 without
  // rounding digits.
  worn.BoostData.MatchingXP = 1.5f;
  worn.BoostData.MatchingCoins = 0.25f;
  ClosetItemsBO other;
  other.Id = 76;
  other.ProductId = 1100;
  // The worn item stands second, so taking the first one would be noticed. It is picked by its
  // product 1201, but the booster frame carries its own id, 77.
  UserPrefs::Closet.ClosetItems = std::vector<ClosetItemsBO>{other, worn};
  UserPrefs::GameSettings.equipSheeshaID = kBoosterProduct;
  testing_support::RecordedServices services;
  auto appEvents = std::make_shared<testing_support::RecordingAppEvents>();
  // The recorder replaces the real service only while this object lives, so the swap has to stay
  // in scope until the events have been read.
  platform::ScopedVendor<platform::AppEvents> appEventsSwap(appEvents);
  AppEventsManager* events = &SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  ASSERT_TRUE(engine.RunUntil([events] { return events->initialized(); }, 2));
  Connect();
  AddGameDataRequests();
  OpenScreen();
  FillTable();

  // The steps reach 0.45 and 0.55 s around the payment. The wait after it is limited to 0.05 s so
  // that the next step ends at 2.45 s at most, still before the start; the last step then passes
  // 2.5 s.
  engine.Step(0.45);
  EXPECT_TRUE(GameFrames().empty()) << "nothing before half a second";
  engine.Step(0.1);
  ASSERT_TRUE(engine.RunUntil([this] { return !GameFrames().empty(); }, 0.05));
  EXPECT_EQ(GameFrames(), std::vector<std::string>{"5001,109,42,5001,5,500,0,0"});
  engine.Step(1.85);
  EXPECT_EQ(GameFrames().size(), 1U) << "no start before two and a half seconds";
  engine.Step(0.15);
  ASSERT_TRUE(engine.RunUntil([this] { return GameFrames().size() >= 3; }, 0.1));
  // The order matters as well as the content: fee, start, then booster. The last frame names the
  // closet item 77 and carries its two bonuses as JSON.
  EXPECT_EQ(GameFrames(),
            (std::vector<std::string>{"5001,109,42,5001,5,500,0,0", "5001,40,0",
                                      R"(5001,111,5001,42,0,77,{"XPBoost":1.5,"GLBoost":0.25})"}));
  EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, 0) << "the booster is forgotten locally";
  EXPECT_EQ(Screen(), nullptr);
  // Each event is flattened to its name and parameters in one string, so a single comparison
  // covers order, number and content.
  std::vector<std::string> named;
  for (const auto& call : appEvents->Calls("LogEvent"))
    named.push_back(call.args.at(0) + " " + call.args.at(1));
  EXPECT_EQ(named, (std::vector<std::string>{"game_matching room_type=", "coin_sink quantity=500",
                                             "game_start room_type="}));
  const auto resources = services.analytics->Calls("AddResourceEvent");
  ASSERT_FALSE(resources.empty());
  // Only the latest resource event is compared, since others may have been recorded before the
  // booster was spent.
  EXPECT_EQ(resources.back().args,
            (std::vector<std::string>{std::string(platform::Name(platform::ResourceFlowType::Sink)),
                                      "Boosters", std::to_string(1.0F), "Used", "Booster_1201"}));

  ASSERT_TRUE(WaitForRequests());
  // Comparing the whole map also catches a request for a member who is not at the table.
  EXPECT_EQ(MemberGets(),
            (std::map<std::string, int>{
                {MemberPath(9001), 1}, {MemberPath(9002), 1}, {MemberPath(9003), 1}, {MemberPath(42), 2}}))
      << "the own seat is shown from the member's record; its two GETs are the member syncs";
  const CurrentGameBO& game = *UserPrefs::CurrentGame;
  // Seat 1 is the second entry of the seat frame, 9001, and seat 0 the own member.
  EXPECT_EQ(game.CurrentMembersDetail.Seat1MemberInfo.ScreenName, "Omar");
  EXPECT_EQ(game.CurrentMembersDetail.Seat0MemberInfo.Id, kMember);
}

TEST_F(WaitingRoomTest, ThreeSeatsShowAvatarsOnlyAndALeagueTablePaysItsPoints) {
  Connect();
  OpenScreen();
  // The 0 leaves the third seat empty. Three seconds later, well past both deadlines, nothing may
  // have been sent.
  FillTable("42,9001,0,9003");
  engine.Step(3);
  EXPECT_TRUE(GameFrames().empty());
  ASSERT_NE(Avatar(1), nullptr);
  ASSERT_TRUE(engine.RunUntil([this] { return Avatar(1)->Member().has_value(); }, 3));
  EXPECT_EQ(Avatar(1)->Member()->ScreenName, "Omar");
  EXPECT_FALSE(Avatar(2)->Member()) << "the empty seat searches";

  // The league and its fees are set only after the screen has opened, and the coin fee of 500 is
  // still in the settings. The expected frame shows that the league's own values are used for a
  // table that fills now.
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::LEAGUE;
  GameDataBO& league = UserPrefs::GameData.League.emplace();
  LeagueGameParameters parameters;
  parameters.entryPoints = 30;
  parameters.winPoints = 90;
  parameters.coinsEntryFee = 250;
  parameters.crystalsEntryFee = 2;
  league.LeagueData.emplace().gameParameters = parameters;
  PushAndWait(G("6,42,9001,9002,9003;"), 6);
  engine.Step(0.6);
  ASSERT_TRUE(engine.RunUntil([this] { return !GameFrames().empty(); }, 0.1));
  // The last three fields are the league's 250 coins, 2 crystals and 30 entry points.
  EXPECT_EQ(GameFrames(), std::vector<std::string>{"5001,109,42,5001,5,250,2,30"});
}

TEST_F(WaitingRoomTest, TheLeagueShowsItsWinAndLossPointsInsteadOfFeeAndPrize) {
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::LEAGUE;
  LeagueGameParameters parameters;
  parameters.entryPoints = 30;
  // A win pays 90 but 30 were paid to enter, so the label shows the gain of 60. A loss costs the
  // entry, 30. No connection is needed, as the labels come from the settings alone.
  parameters.winPoints = 90;
  UserPrefs::GameData.League.emplace().LeagueData.emplace().gameParameters = parameters;
  MatchingScreen& screen = OpenScreen();
  ASSERT_NE(screen.leagueLabel.get(), nullptr);
  EXPECT_TRUE(screen.leagueLabel->activeSelf());
  EXPECT_FALSE(screen.gamePrizeLabel->object().activeSelf());
  EXPECT_EQ(screen.leagueWinLbl->Text(), platform::Format(platform::Localization::Get("win"), "60"));
  EXPECT_EQ(screen.leagueLoseLbl->Text(), platform::Format(platform::Localization::Get("lose"), "30"));
}

TEST_F(WaitingRoomTest, TheServersRefusalShowsTheErrorReportsItAndGoesHome) {
  testing_support::RecordedServices services;
  Connect();
  OpenScreen();
  // The header comes first so that the screen belongs to table 5001, the number the error report
  // must carry below.
  PushAndWait(G("-10,850,0,0,x;"), static_cast<int>(COMMConstants::UIMessages::GAME_MODE));
  PushAndWait(G("13;"), 13);
  const auto boxes = platform::Scene::FindObjectsOfType<GenericDialogueBox>();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes.front()->Title->Text(), platform::Localization::Get("Error"));
  EXPECT_EQ(boxes.front()->Message->Text(), platform::Localization::Get("Error_Setting_Up_Game"));
  EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMESELECTIONSCREEN);
  // The dialog and the change of state are there at once, but the report goes out as a request and
  // has to be waited for.
  ASSERT_TRUE(
      engine.RunUntil([&] { return !testing_support::PostedForms(*services.logService).empty(); }, 3));
  const auto forms = testing_support::PostedForms(*services.logService);
  EXPECT_EQ(forms.back().at("Message"), "COMM 13 from EXE");
  EXPECT_EQ(forms.back().at("Extra"), "5001");
  EXPECT_EQ(testing_support::ErrorEvents(*services.analytics, platform::ErrorSeverity::Error),
            std::vector<std::string>{"COMM 13 from EXE"});
}

TEST_F(WaitingRoomTest, AFreshWelcomeOrAConfirmedBackLeavesTheTableAndGoesHome) {
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "back and yes" : "welcome");
    if (!client) Connect();
    // The server keeps its frames for the whole test. Looking only past this point stops the first
    // round's leave from passing for the second's.
    const std::size_t sentBefore = server.Frames().size();
    // Starts each round in the game state, since the previous round has ended on the selection
    // screen and the check below would otherwise pass without any change.
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
    MatchingScreen& screen = OpenScreen();
    // The first round gave the table up and left the current game id at 0, so each round has to
    // announce table 5001 again before it can be left.
    PushAndWait(G("-10,850,0,0,x;"), static_cast<int>(COMMConstants::UIMessages::GAME_MODE));
    if (back) {
      screen.BackButtonClicked();
      GenericDialogueBox* dialog = screen._diagBack.get();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->object().name(), "DialogueBox");
      EXPECT_EQ(dialog->Message->Text(), platform::Localization::Get("LEAVE_MATCHING_SCREEN"));
      // The answer is raised on the dialog itself, which spares the frames its buttons need before
      // they can be clicked.
      dialog->YESClickEvent.Raise(*dialog);
    } else {
      server.Push("-10,900,42,0,1;");
    }
    const auto left = [&] {
      // The list is held in one variable so that begin and end belong to the same sequence, even
      // while further frames arrive.
      const auto all = server.Frames();
      return std::find(all.begin() + static_cast<std::ptrdiff_t>(sentBefore), all.end(), "5001,71,5001,42") !=
             all.end();
    };
    ASSERT_TRUE(engine.RunUntil(left, 3));
    EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMESELECTIONSCREEN);
    EXPECT_EQ(UserPrefs::CurrentGameId(), 0) << "the table is given up";
    // The screen may or may not have gone by itself. Any that is left is removed, or the next
    // round would have two below the same root.
    if (MatchingScreen* open = Screen()) platform::Destroy(&open->object());
    engine.RunFrames(1);
  }
}

// Refusing the leave, by its no or by closing the dialog, keeps the player waiting with the
// screen's buttons live again.
TEST_F(WaitingRoomTest, ALeaveRefusedOrClosedKeepsWaitingWithTheScreenLive) {
  Connect();
  manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
  MatchingScreen& screen = OpenScreen();
  PushAndWait(G("-10,850,0,0,x;"), static_cast<int>(COMMConstants::UIMessages::GAME_MODE));
  platform::Collider* back = screen.BackBtn->object().GetComponent<platform::Collider>();
  ASSERT_NE(back, nullptr);
  // These are the names of the button objects inside the dialog. Both ways of closing it must have
  // the same result.
  for (const char* answer : {"NO", "CloseButton"}) {
    SCOPED_TRACE(answer);
    const std::size_t sentBefore = server.Frames().size();
    screen.BackButtonClicked();
    // The dialog goes away during the test, so it is watched through a Ref; a raw pointer could
    // not be asked later.
    platform::Ref<GenericDialogueBox> dialog(screen._diagBack.get());
    ASSERT_TRUE(dialog);
    back->SetEnabled(false);  // as an open dialog leaves the screen behind it
    engine.RunFrames(3);      // the dialog's buttons are bound two frames after creation
    platform::Button* pressed = nullptr;
    for (platform::Button* button : dialog->object().GetComponentsInChildren<platform::Button>(false))
      if (button->object().name() == answer) pressed = button;
    ASSERT_NE(pressed, nullptr);
    pressed->Click();
    // Checked straight after the click with no frame between, so the screen must be live again
    // before the dialog itself has finished closing.
    EXPECT_TRUE(back->enabled());
    EXPECT_FALSE(screen._diagBack.get());
    ASSERT_TRUE(engine.RunUntil([&] { return !dialog; }, 3));
    // The condition is never true, so this simply runs for 0.3 s and gives a leave frame sent by
    // mistake the time to arrive.
    engine.RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(server.Frames().size(), sentBefore) << "no leave frame";
    EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMEPLAYSCCREEN);
    EXPECT_NE(Screen(), nullptr);
  }
}

TEST_F(WaitingRoomTest, HiddenPlayersStayAnonymousUnlessTheRoomIsBlueAndThePlayerIsAlwaysShown) {
  struct Case {
    const char* name;
    bool hide;
    GameSettingsBO::GAME_MODE mode;
    int roomIndex;
    bool othersShown;
  };
  using M = GameSettingsBO::GAME_MODE;
  Connect();
  // With the option on, others are shown only at a VIP table in a blue room: index 2 is blue, 5 is
  // green and 12 lies outside the list. The arena case keeps index 2 from an earlier choice, and
  // it must not count there. With the option off, everyone is shown.
  for (const Case& c :
       {Case{"casual green room", true, M::CASUAL, 5, false}, Case{"VIP blue room", true, M::VIP, 2, true},
        Case{"arena after a blue room", true, M::ROTATING, 2, false},
        Case{"room outside the list", true, M::CASUAL, 12, false},
        Case{"option off", false, M::CASUAL, 5, true}}) {
    SCOPED_TRACE(c.name);
    RemoteConfigurationManager::HIDE_PLAYERS_MATCHING = c.hide;
    UserPrefs::GameSettings.gameMode = c.mode;
    UserPrefs::lastSelectedRoomIndex = c.roomIndex;
    // Forgets the table of the previous case, so the same table number is set up from the
    // beginning in the next one.
    UserPrefs::CurrentGame.reset();
    UserPrefs::GameSettings.GameId = 0;
    OpenScreen();
    FillTable("42,9001,404,9003", c.mode == M::VIP ? 855 : c.mode == M::ROTATING ? 851 : 850);
    // Waiting matters for the hidden cases too: a reply that wrongly filled an avatar would have
    // arrived by now.
    ASSERT_TRUE(WaitForRequests());
    engine.RunFrames(2);
    ASSERT_NE(Avatar(0), nullptr);
    ASSERT_TRUE(Avatar(0)->Member());
    EXPECT_EQ(Avatar(0)->Member()->Id, kMember);
    for (int local : {1, 2, 3}) {
      SCOPED_TRACE(local);
      EXPECT_EQ(Avatar(local)->Member().has_value(), c.othersShown);
      if (!c.othersShown) {
        EXPECT_EQ(Avatar(local)->nameLabel->Text(), platform::Localization::Get("joining"));
      }
    }
    if (c.othersShown) {
      // Kivra is the computer player 404 on the third seat, whose name is there although neither a
      // member frame nor a scripted reply supplies it.
      EXPECT_EQ(Avatar(2)->Member()->ScreenName, "Kivra");
    }
    // Screen would otherwise go on finding this case's screen after the next one has been opened.
    platform::Destroy(&Screen()->object());
    engine.RunFrames(1);
  }
}

TEST_F(WaitingRoomTest, ASlowReplyForAPlayerWhoLeftTheSeatNeverReplacesTheNewOne) {
  // The reply calls the member "Late" while the table announces "Omar", so the reply would betray
  // itself by its name if it were applied.
  http.Reply("GET", MemberPath(9001), MemberReply(9001, "Late", true));
  http.Hold();
  Connect();
  OpenScreen();
  PushAndWait(G("-10,850,0,0,x;"), static_cast<int>(COMMConstants::UIMessages::GAME_MODE));
  PushAndWait(NewMember(kMember, "Own"), 30);
  PushAndWait(NewMember(9001, "Omar"), 30);
  PushAndWait(G("6,42,9001,0,0;"), 6);
  // MemberGets returns a new map each time, and reading a path it lacks gives 0, so the wait
  // starts cleanly before the request has been made.
  ASSERT_TRUE(engine.RunUntil([this] { return MemberGets()[MemberPath(9001)] == 1; }, 3));
  // The seat changes hands while the first player's request is still open. The computer player
  // appears without waiting for the held service, which is why it can be checked at once.
  PushAndWait(G("6,42,404,0,0;"), 6);
  ASSERT_TRUE(Avatar(1)->Member());
  EXPECT_EQ(Avatar(1)->Member()->Id, 404) << "the computer player sat down while the reply was held";
  // Only now does the late answer arrive. The extra frames give it the chance to be applied before
  // the avatar and the stored seat are both examined.
  http.Release();
  ASSERT_TRUE(WaitForRequests());
  engine.RunFrames(3);
  EXPECT_EQ(Avatar(1)->object().name(), "404");
  ASSERT_TRUE(Avatar(1)->Member());
  EXPECT_EQ(Avatar(1)->Member()->ScreenName, "Kivra");
  const MemberBO& seat = UserPrefs::CurrentGame->CurrentMembersDetail.Seat1MemberInfo;
  EXPECT_EQ(seat.Id, 404) << "the late reply's member does not stay on the seat";
  EXPECT_EQ(seat.ScreenName, "Kivra");
}

TEST_F(WaitingRoomTest, PlayingAgainWithTooFewCoinsWaitsForTheRefillThenJoinsWithTenFields) {
  Connect();
  UserPrefs::MemberInfo.GrapeLeaves = 100;
  UserPrefs::CurrentGame->GameId = 0;
  const std::size_t sentBefore = server.Frames().size();
  SceneObject* made = nullptr;
  // OpenScreen is not used here because it runs a frame, and PlayAgain has to be set before the
  // screen's first one.
  front = &SceneObject::Create("FrontUIRoot");
  made = platform::Resources::Instantiate("GamePlay/MatchingScreen", front);
  ASSERT_NE(made, nullptr);
  made->GetComponent<MatchingScreen>()->PlayAgain = true;
  engine.RunFrames(1);
  // The refill is asked for the full fee of 500, not for the 400 coins that are lacking.
  EXPECT_EQ(Fake<FakeModes>().calls, std::vector<std::string>{"OpenCurrencyRefillWithEvents 1 500"});
  const auto joins = [&] {
    std::vector<std::string> found;
    const auto all = server.Frames();
    for (std::size_t i = sentBefore; i < all.size(); ++i)
      if (all[i].rfind("-10,800,", 0) == 0) found.push_back(all[i]);
    return found;
  };
  engine.Step(3);
  EXPECT_TRUE(joins().empty()) << "no join while the coins lack";

  // The fake refill adds no coins, so the test raises the balance above the fee itself. This comes
  // before the callback so that the purchase finds enough.
  UserPrefs::MemberInfo.GrapeLeaves = 600;
  ASSERT_TRUE(Fake<FakeModes>().refillEvents.onPurchase);
  Fake<FakeModes>().refillEvents.onPurchase();
  // Steps to 1.4 and then 1.6 seconds after the purchase, either side of the second and a half.
  engine.Step(1.4);
  EXPECT_TRUE(joins().empty()) << "the join waits a second and a half";
  engine.Step(0.2);
  ASSERT_TRUE(engine.RunUntil([&] { return !joins().empty(); }, 0.5));
  EXPECT_EQ(joins(), std::vector<std::string>{"-10,800,42,1,21,0,4321,1,1,3"});
  // The same ten fields as on the wire, but with stars for the table password that the fixture
  // sets. The server must receive the real value and the log must not show it.
  EXPECT_TRUE(console.Contains("SENDING ::: -10,800,42,1,21,0,***,1,1,3*"));
  EXPECT_FALSE(console.Contains("4321")) << "the password is not logged in the clear";
}

TEST_F(WaitingRoomTest, GivingUpTheRefillLeadsHome) {
  Connect();
  UserPrefs::MemberInfo.GrapeLeaves = 100;
  front = &SceneObject::Create("FrontUIRoot");
  SceneObject* made = platform::Resources::Instantiate("GamePlay/MatchingScreen", front);
  ASSERT_NE(made, nullptr);
  // Set before the first frame runs, since that frame is where the missing coins are noticed and
  // the refill opens.
  made->GetComponent<MatchingScreen>()->PlayAgain = true;
  engine.RunFrames(1);
  // The callback must be set before it is called below, and this assertion ends the test if it is
  // not.
  ASSERT_TRUE(Fake<FakeModes>().refillEvents.onQuit);
  Fake<FakeModes>().refillEvents.onQuit();
  EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMESELECTIONSCREEN);
}

TEST(MatchingScreenChest, TheDrawsAndTheirForcing) {
  struct Case {
    std::optional<ChestChanceConfig> chances;
    // The two draws are on the scale of the chances, 0 to 100, and one that equals its chance
    // still wins: 40 against 40 gives a chest, 0.001 against 0 does not. If both win, pick
    // decides: 0.2 gives the normal chest and 0.7 the booster.
    double normalDraw, boosterDraw, pick;
    bool ads;
    std::string chest;
  };
  TestEngine engine;
  // A chance of 100 forces its chest. With 100/100 the booster comes despite a pick of 0.1, so its
  // forcing goes before the normal one. With 100/50 and draws of 100.5 and 60 both miss: the chest
  // is still normal, but the ads stay off.
  for (const Case& c : {
           Case{std::nullopt, 0, 0, 0, false, ""},
           Case{ChestChanceConfig{100, 100}, 100, 100, 0.1, true, "booster"},
           Case{ChestChanceConfig{0, 0}, 0, 50, 0.9, true, "normal"},
           Case{ChestChanceConfig{0, 0}, 0.001, 0.001, 0.9, false, ""},
           Case{ChestChanceConfig{40, 0}, 40, 60, 0.9, true, "normal"},
           Case{ChestChanceConfig{40, 30}, 10, 10, 0.2, true, "normal"},
           Case{ChestChanceConfig{40, 30}, 10, 10, 0.7, true, "booster"},
           Case{ChestChanceConfig{100, 0}, 100, 50, 0.9, true, "normal"},
           Case{ChestChanceConfig{100, 20}, 90, 10, 0.1, true, "normal"},
           Case{ChestChanceConfig{20, 100}, 90, 100, 0.1, true, "booster"},
           Case{ChestChanceConfig{100, 50}, 100.5, 60, 0.1, false, "normal"},
       }) {
    SCOPED_TRACE(c.chances ? std::to_string(c.chances->NormalChance) + "/" +
                                 std::to_string(c.chances->BoosterChance)
                           : "absent");
    MatchingScreen::DrawChest(c.chances, c.normalDraw, c.boosterDraw, c.pick);
    EXPECT_EQ(UserPrefs::ShouldShowAdsAfterGame, c.ads);
    // The dash stands for a value that was never set, which keeps it apart from the empty string
    // expected when no chest is drawn.
    EXPECT_EQ(UserPrefs::ChestTypeToShow.value_or("-"), c.chest);
  }
}

TEST(MatchingScreenFee, RestrictedRoomsHideTheFeeByWholeEntry) {
  struct Case {
    std::optional<RestrictionConfig> config;
    int setting;
    bool hidden;
  };
  TestEngine engine;
  // A switched-off restriction hides nothing, even with "ALL". A list is compared entry by entry:
  // "12,25" hides 25 but not 2, and "13" does not hide 3, though both digits occur in the text.
  for (const Case& c :
       {Case{std::nullopt, 3, false}, Case{RestrictionConfig{false, "ALL"}, 3, false},
        Case{RestrictionConfig{true, "ALL"}, 3, true}, Case{RestrictionConfig{true, "3"}, 3, true},
        Case{RestrictionConfig{true, "12,25"}, 2, false}, Case{RestrictionConfig{true, "12,25"}, 25, true},
        Case{RestrictionConfig{true, "13"}, 3, false}}) {
    SCOPED_TRACE(c.config ? "\"" + c.config->RestrictedRooms + "\" " + std::to_string(c.setting) : "absent");
    RemoteConfigurationManager::ROOM_RESTRICTIONS = c.config;
    EXPECT_EQ(MatchingScreen::FeeHidden(c.setting), c.hidden);
  }
}

TEST_F(WaitingRoomTest, ARestrictedFeeIsHiddenButChargedAndACrystalTableShowsTheCrystal) {
  RemoteConfigurationManager::ROOM_RESTRICTIONS = RestrictionConfig{true, "12,25"};
  UserPrefs::GameSettings.GameTypeSetting = 25;
  Connect();
  MatchingScreen& restricted = OpenScreen();
  EXPECT_FALSE(restricted.entryFeeGameobject->activeSelf());
  FillTable();
  engine.Step(0.6);
  ASSERT_TRUE(engine.RunUntil([this] { return !GameFrames().empty(); }, 0.1));
  EXPECT_EQ(GameFrames(), std::vector<std::string>{"5001,109,42,5001,5,500,0,0"}) << "hidden, and charged";
  // The reference is dead after this. Removing the screen also leaves Screen and Avatar only the
  // second one to find.
  platform::Destroy(&restricted.object());
  engine.RunFrames(1);

  UserPrefs::GameSettings.GameTypeSetting = 2;
  // The crystal table has no coin fee at all, so the "5" on the label can only come from the
  // crystal fee.
  UserPrefs::GameSettings.EntryFeeCoins = 0;
  UserPrefs::GameSettings.EntryFeeCrystals = 5;
  UserPrefs::GameSettings.PlayWithCrystal = true;
  MatchingScreen& crystals = OpenScreen();
  EXPECT_TRUE(crystals.entryFeeGameobject->activeSelf()) << "2 is not an entry of \"12,25\"";
  EXPECT_EQ(crystals.entryFeeSprite->spriteName(), "james");
  EXPECT_EQ(crystals.entryFeeLabel->Text(), "5");
}

TEST_F(WaitingRoomTest, AtAVipTableTheAvatarsFeesCountDownToZeroAndTheScreenFadesBeforeTheStart) {
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::PREMIUM_PLAY;
  UserPrefs::GameSettings.EntryFeeCoins = 5000;
  Connect();
  MatchingScreen& screen = OpenScreen();
  FillTable("42,9001,404,9003", 855);
  ASSERT_NE(Avatar(2), nullptr);
  // The third seat is the computer player's, and it shows the fee like the others. The thousands
  // comma is why the amount is read back through ReadAmount below.
  EXPECT_EQ(Avatar(2)->entryCostLabel->Text(), "5,000");
  // Half a second to the payment plus 0.3 s of counting down. A straight fall lasting one second
  // would still show 3,500 here, so the value must lie below that and above zero.
  engine.Step(0.5 + 0.3);
  const auto partway = StringExt::ReadAmount(Avatar(2)->entryCostLabel->Text());
  ASSERT_TRUE(partway) << Avatar(2)->entryCostLabel->Text();
  EXPECT_GT(*partway, 0);
  EXPECT_LT(*partway, 5000 * 0.7) << "falls faster than linearly";
  // At 1.6 s all four fees are down to zero while the panel is still fully opaque: the fade begins
  // only after the countdown.
  engine.Step(0.8);
  for (int local = 0; local < 4; ++local) EXPECT_EQ(Avatar(local)->entryCostLabel->Text(), "0") << local;
  auto* panel = screen.object().GetComponent<platform::Panel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FLOAT_EQ(panel->alpha(), 1);
  // Now at 2.25 s, a quarter second before the start. The screen still exists and is partly faded;
  // the wide limits leave the exact curve open.
  engine.Step(0.65);
  ASSERT_NE(Screen(), nullptr);
  EXPECT_GT(panel->alpha(), 0.2);
  EXPECT_LT(panel->alpha(), 0.8);
}

TEST_F(WaitingRoomTest, TheAfterGameVariantOffersPlayAgainAndLeave) {
  Connect();
  for (const bool again : {true, false}) {
    SCOPED_TRACE(again ? "play again" : "leave");
    front = front ? front : &SceneObject::Create("FrontUIRoot");
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
    SceneObject* made = platform::Resources::Instantiate("GamePlay/MatchingScreen", front);
    ASSERT_NE(made, nullptr);
    MatchingScreen& screen = *made->GetComponent<MatchingScreen>();
    // Has to be set before the first frame, which decides what title and which buttons the screen
    // shows.
    screen.AfterGameOver = true;
    engine.RunFrames(1);
    PushAndWait(G("-10,850,0,0,x;"), static_cast<int>(COMMConstants::UIMessages::GAME_MODE));
    EXPECT_EQ(screen.Title->Text(), platform::Localization::Get("PLAY AGAIN"));
    EXPECT_FALSE(screen.TipsLbl->object().activeSelf());
    EXPECT_TRUE(screen.PlayAgainBtn->object().activeSelf());
    EXPECT_TRUE(screen.LeaveBtn->object().activeSelf());
    const std::size_t sentBefore = server.Frames().size();
    if (again)
      screen.PlayAgainButtonClicked();
    else
      screen.LeaveButtonClicked();
    // Playing again sends the same 68 frame that takes a seat in a fresh room, and leaving sends
    // the 71 frame with table and member.
    const std::string expected = again ? "5001,68,0" : "5001,71,5001,42";
    const auto sent = [&] {
      const auto all = server.Frames();
      return std::find(all.begin() + static_cast<std::ptrdiff_t>(sentBefore), all.end(), expected) !=
             all.end();
    };
    ASSERT_TRUE(engine.RunUntil(sent, 3));
    // Either choice hides both buttons, so a second press cannot send the other answer as well.
    EXPECT_FALSE(screen.PlayAgainBtn->object().activeSelf());
    EXPECT_FALSE(screen.LeaveBtn->object().activeSelf());
    EXPECT_EQ(manager->GetCurrentGameState(),
              again ? GameManager::GameState::GAMEPLAYSCCREEN : GameManager::GameState::GAMESELECTIONSCREEN);
    platform::Destroy(made);
    engine.RunFrames(1);
  }
}

// The shapes are 1.78, 1.5 and 1.33 wide to one high. A screen of exactly 1.5 already counts as
// wide and gets 0.86; the 4:3 screen gets 0.65.
TEST(PlayerProfileUIMatchingScreenScale, WideScreensGetLargerAvatars) {
  EXPECT_FLOAT_EQ(PlayerProfileUIMatchingScreen::AvatarScale(1920, 1080), 0.86f);
  EXPECT_FLOAT_EQ(PlayerProfileUIMatchingScreen::AvatarScale(1500, 1000), 0.86f);
  EXPECT_FLOAT_EQ(PlayerProfileUIMatchingScreen::AvatarScale(1024, 768), 0.65f);
}

}  // namespace

namespace {

TEST_F(WaitingRoomTest, EachNameSitsWellInsideItsSeatPlateAndOnlyAWinStreakWearsTheFlame) {
  ScriptedReply streak = MemberReply(9001, "Omar");
  // Replaces the whole body that MemberReply built, because the helper has no field for wins in a
  // row. Only this member has any.
  streak.body = R"({"Id":9001,"ScreenName":"Omar","QuorinLevel":7,"ConsecutiveWins":3})";
  http.Reply("GET", MemberPath(9001), streak);
  front = &SceneObject::Create("FrontUIRoot");
  front->SetTag("FrontUIRoot");
  // OpenScreen makes a bare root only if there is none, so the root prepared here is the one it
  // uses.
  front->AddComponent<platform::UIRoot>();
  front->AddComponent<platform::Panel>();
  // Over the table, as the road has it.
  manager->SetCurrentGameState(GameManager::GameState::GAMEPLAYSCCREEN);
  Connect();
  // With a height of 1080 these are a 16:9 and a 4:3 screen, one for each of the two avatar sizes,
  // so the name has to fit its plate in both.
  for (const int width : {1920, 1440}) {
    SCOPED_TRACE(width);
    platform::Screen::SetSize(width, 1080);
    if (MatchingScreen* old = Screen()) platform::Destroy(&old->object());
    engine.RunFrames(1);
    OpenScreen();
    FillTable();
    // The wins come with the member's reply, so the flame cannot be judged before the requests are
    // done.
    ASSERT_TRUE(WaitForRequests());
    engine.Step(0.3);
    for (int local = 0; local < 4; ++local) {
      SCOPED_TRACE(local);
      PlayerProfile* avatar = Avatar(local);
      ASSERT_NE(avatar, nullptr);
      const platform::Rect name = avatar->nameLabel->worldRect();
      const platform::Rect plate = Screen()
                                       ->object()
                                       .Find("Popup/Players/Seat" + std::to_string(local))
                                       ->GetComponent<platform::Widget>()
                                       ->worldRect();
      // Both rectangles are in world units, so they compare directly. 24 units are kept free below
      // the name; above it, staying inside the plate is enough.
      EXPECT_GE(name.yMin, plate.yMin + 24) << "clear of the plate's lower border";
      EXPECT_LE(name.yMax, plate.yMax);
      // Decided by the member on the avatar and not by the seat number, so the check holds
      // wherever 9001 sits.
      const bool streaking = avatar->Member() && avatar->Member()->Id == 9001;
      EXPECT_EQ(avatar->fireFX->object().activeInHierarchy(), streaking);
    }
  }
  // The size is set through static calls and not on an object of this fixture, so it is put back
  // for the tests that follow.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

TEST_F(WaitingRoomTest, PictureOfTheWaitingRoomWithFourSeatedPlayers) {
  // The size comes before the root's UpdateScale, so that the scale is worked out for 960 by 540.
  platform::Screen::SetSize(960, 540);
  front = &SceneObject::Create("FrontUIRoot");
  front->SetTag("FrontUIRoot");
  front->AddComponent<platform::UIRoot>().UpdateScale();
  front->AddComponent<platform::Panel>();
  UserPrefs::GameSettings.CoinsPrize = 950;
  UserPrefs::GameSettings.EntryFeeCrystals = 2;
  Connect();
  OpenScreen();
  FillTable("42,9001,404,9003");
  // The picture is taken only after every reply is in, since an avatar still waiting for its
  // member would change it.
  ASSERT_TRUE(WaitForRequests());
  engine.Step(0.3);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "waiting_room_four_seats");
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace
