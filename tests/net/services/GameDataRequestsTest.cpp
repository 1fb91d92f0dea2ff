// The periodic game-data sync against a loopback REST service and a loopback game server on the
// manual clock: nothing gated goes out before the lobby's welcome, the 20 s and 15 s timers, the
// forced pass and the emptiness tests, the arena lives' event id, the timers across disconnects
// and reconnects, and the member sync's order.
#include "net/services/GameDataRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/RewardRecords.h"
#include "core/records/RoomRecords.h"
#include "core/records/ShopRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using namespace std::chrono_literals;
using platform::Settings;
using testing_support::LoopbackHttpServer;
using testing_support::LoopbackTcpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

constexpr int kMember = 4711;
constexpr double kFrame = TestEngine::kFrame;

// Paths under the service's base address.
const std::string kCatalogue = "/v0.1/gameTypes/getKolvisaGames";
const std::string kLives = "/v0.1/gameTypes/getRotatingGameLives";
const std::string kOnlineStats = "/v0.1/scores/quorinGameStats";
const std::string kPlayersOnline = "/v0.1/scores/lobbystatsIphone";
const std::string kLevels = "/v0.1/scores/GetQuorinLevels";
const std::string kMemberPath = "/v0.1/members/4711";
const std::string kCloset = "/v0.1/members/4711/closet";
const std::string kPriceLists = "/v0.1/members/PurchasesOptions";
const std::string kCategories = "/v0.1/categories/";
const std::string kChests = "/v0.1/members/rewardedVideos";

struct Seen {
  std::string path;
  std::string target;
  double at;
};

platform::DateTime UtcIn(std::chrono::hours hours) {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow() + hours);
}

GameDataBO Event(int id, std::string gameFor, std::chrono::hours endsIn = 24h) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = id;
  room.GameFor = std::move(gameFor);
  room.EndDate = UtcIn(endsIn);
  return room;
}

// Everything a pass looks at is held, with a running event 77 and lives left.
void FillStore() {
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{Event(1, "")};
  UserPrefs::GameData.Rotating = std::vector<GameDataBO>{Event(77, "Current")};
  CategoriesBO taunts;
  taunts.Name = "quorinTaunts";
  UserPrefs::categories = std::vector<CategoriesBO>{taunts};
  UserPrefs::categoriesItem = std::vector<CategoriesItemBO>(1);
  UserPrefs::LevelsInfo = std::vector<LevelInfoBO>(1);
  UserPrefs::chestPlacements = std::vector<ChestPlacementBO>(1);
  UserPrefs::RotatingLives.Lives = 2;
}

class GameDataRequestsTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    // A reply every parser reads as "nothing new", so the store stays as each test set it and no
    // request is retried.
    for (const std::string& path : {kCatalogue, kLives, kOnlineStats, kPlayersOnline, kLevels, kMemberPath,
                                    kCloset, kPriceLists, kCategories, kChests}) {
      ScriptedReply reply;
      // The pack and chest readers keep an empty list from "[]" (and the chest reader from any
      // JSON), which a pass asks for again.
      reply.body = path == kPriceLists ? "{}" : path == kChests ? "Failed" : "[]";
      http.Reply("GET", path, reply);
    }
    UserPrefs::SetMemberId(kMember);
    UserPrefs::MemberInfo.Id = kMember;
    UserPrefs::LogInApproved = 1;
    testing_support::Fake<testing_support::FakeSocial>().syncNotifications = [this] {
      notificationPolls.push_back(platform::Time::time());
    };

    client = &platform::SceneObject::Create("ClientManager").AddComponent<ClientManager>();
    ClientManager::HostAddress() = "127.0.0.1";
    ClientManager::port() = tcp.port();
    // The loopback server never sends, so the receive time-out would end every connection.
    client->receiveTimeoutTime = 1e6;
  }

  void CreateRequests() {
    // The launch scene builds it.
    platform::SceneObject::Create("GameDataRequests").AddComponent<GameDataRequests>();
    requests = GameDataRequests::Instance();
    Advance(kFrame);
  }

  // Connects the game socket; with `welcomed` the lobby's welcome is already in when the
  // connection's first frame runs the full sync.
  void Connect(bool welcomed) {
    client->_handShakeDone = welcomed;
    // The socket is connected before its I/O thread raises the event: wait for the event too, so
    // the manager's handler (subscribed earlier, so run earlier) has handed its work over.
    std::atomic<bool> raised = false;
    // The manager's sync is posted from the same event just before; the frame that runs it may
    // come before the wait below sees the event, so its time is taken from that frame.
    const platform::EventToken token = client->OnSocketConnected.Add([this, &raised] {
      platform::MainThread::Post([this] { connectedAt = platform::Time::time(); });
      raised = true;
    });
    client->ConnectSocket();
    ASSERT_TRUE(tcp.Accept());
    ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load() && raised.load(); }, 5));
    client->OnSocketConnected.Remove(token);
    Collect();
    Advance(kFrame);
  }

  void Disconnect() {
    int disconnects = 0;
    const platform::EventToken token = client->OnSocketDisconnected.Add([&] { ++disconnects; });
    tcp.CloseClient();
    ASSERT_TRUE(engine.RunUntil([&] { return disconnects == 1; }, 5));
    client->OnSocketDisconnected.Remove(token);
    Collect();
  }

  // Runs frames for `seconds` of manual time. Before each frame every transfer in flight is
  // finished, so the loopback round trip takes no manual time and no request times out.
  void Advance(double seconds) {
    const double end = engine.clock().Now() + seconds - 1e-9;
    do {
      engine.RunFrames(1);
      Collect();
    } while (engine.clock().Now() < end);
  }

  // Finishes the transfers in flight and stamps the requests the server saw with the frame time
  // they were started at.
  void Collect() {
    const auto limit = std::chrono::steady_clock::now() + 3s;
    while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit)
      platform::Http::Step();
    const auto all = http.Requests();
    for (std::size_t i = seen.size(); i < all.size(); ++i)
      seen.push_back({all[i].path, all[i].target, platform::Time::time()});
  }

  // The requests since `from` (an index into `seen`), as path -> count.
  std::map<std::string, int> PathsSince(std::size_t from) const {
    std::map<std::string, int> paths;
    for (std::size_t i = from; i < seen.size(); ++i) ++paths[seen[i].path];
    return paths;
  }
  // The same without the online-count timer's requests.
  std::map<std::string, int> GameDataSince(std::size_t from) const {
    std::map<std::string, int> paths = PathsSince(from);
    paths.erase(kPlayersOnline);
    return paths;
  }
  std::vector<double> TimesOf(const std::string& path) const {
    std::vector<double> times;
    for (const Seen& s : seen)
      if (s.path == path) times.push_back(s.at);
    return times;
  }
  std::vector<std::string> TargetsOf(const std::string& path) const {
    std::vector<std::string> targets;
    for (const Seen& s : seen)
      if (s.path == path) targets.push_back(s.target);
    return targets;
  }

  TestEngine engine;
  LoopbackHttpServer http;
  LoopbackTcpServer tcp;
  ClientManager* client = nullptr;
  GameDataRequests* requests = nullptr;
  std::vector<Seen> seen;
  std::vector<double> notificationPolls;
  // The frame time at which the last connection's sync ran.
  double connectedAt = 0;
};

// What a first, forced pass asks with the store full: everything but the level table.
const std::map<std::string, int> kForcedPassWithStoreFull = {
    {kCatalogue, 1}, {kOnlineStats, 1}, {kCategories, 1}, {kPriceLists, 2}, {kChests, 1}, {kLives, 1}};

TEST_F(GameDataRequestsTest, BeforeTheWelcomeOnlyTheFirstFrameCatalogueGoesOut) {
  CreateRequests();
  EXPECT_EQ(PathsSince(0), (std::map<std::string, int>{{kCatalogue, 1}}));

  Connect(false);
  Advance(65);
  EXPECT_EQ(PathsSince(0), (std::map<std::string, int>{{kCatalogue, 1}}));
}

TEST_F(GameDataRequestsTest, AfterTheWelcomeTheTimersRunEvery20And15Seconds) {
  CreateRequests();
  Connect(false);
  Advance(3);
  client->_handShakeDone = true;
  const std::size_t welcomedAt = seen.size();
  Advance(62);

  // The member sync belonged to the pass before the welcome and is not repeated.
  const auto paths = PathsSince(welcomedAt);
  EXPECT_EQ(paths.count(kMemberPath), 0u);
  EXPECT_EQ(paths.count(kCloset), 0u);

  // With nothing held the catalogue goes out on every game-data pass.
  const std::vector<double> players = TimesOf(kPlayersOnline);
  std::vector<double> catalogue = TimesOf(kCatalogue);
  catalogue.erase(catalogue.begin());  // the first frame's
  ASSERT_EQ(players.size(), 3u);
  ASSERT_EQ(catalogue.size(), 4u);
  for (std::size_t i = 0; i < players.size(); ++i)
    EXPECT_NEAR(players[i] - connectedAt, 20.0 * static_cast<double>(i + 1), 2 * kFrame) << i;
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    EXPECT_NEAR(catalogue[i] - connectedAt, 15.0 * static_cast<double>(i + 1), 2 * kFrame) << i;
}

TEST_F(GameDataRequestsTest, AWelcomedConnectionRunsTheFullSyncOnItsFirstFrame) {
  CreateRequests();
  const std::size_t before = seen.size();
  Connect(true);

  EXPECT_EQ(PathsSince(before), (std::map<std::string, int>{{kMemberPath, 1},
                                                            {kCloset, 1},
                                                            {kPlayersOnline, 1},
                                                            {kCatalogue, 1},
                                                            {kOnlineStats, 1},
                                                            {kCategories, 1},
                                                            {kPriceLists, 2},
                                                            {kLevels, 1},
                                                            {kChests, 1}}));
  EXPECT_EQ(
      TargetsOf(kMemberPath),
      std::vector<std::string>{"/v0.1/members/4711?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private"
                               "&fullAchievementsHistory=True&self=True"});
  EXPECT_EQ(TargetsOf(kCategories), std::vector<std::string>{"/v0.1/categories/?forMobile=True"});
  EXPECT_EQ(notificationPolls.size(), 1u);
}

TEST_F(GameDataRequestsTest, TheFirstPassIsForcedThenNothingIsAskedWhileAllIsHeld) {
  FillStore();
  CreateRequests();
  std::size_t mark = seen.size();
  Connect(true);
  auto first = PathsSince(mark);
  first.erase(kMemberPath);
  first.erase(kCloset);
  first.erase(kPlayersOnline);
  EXPECT_EQ(first, kForcedPassWithStoreFull);
  EXPECT_EQ(TargetsOf(kLives),
            std::vector<std::string>{"/v0.1/gameTypes/getRotatingGameLives?rotatingGameId=77"
                                     "&memberId=4711"});

  mark = seen.size();
  Advance(16);
  EXPECT_EQ(PathsSince(mark), (std::map<std::string, int>{}));
}

TEST_F(GameDataRequestsTest, AForcedPassComesAgainTwoHoursLaterOnTheLocalClock) {
  FillStore();
  CreateRequests();
  Connect(true);
  // The device slept: the wall clocks moved on, game time did not.
  platform::Clock::SetUtcNow(platform::Clock::UtcNow() + 2h - 20s);

  std::size_t mark = seen.size();
  Advance(16);
  EXPECT_EQ(GameDataSince(mark), (std::map<std::string, int>{}));

  mark = seen.size();
  Advance(15);
  EXPECT_EQ(GameDataSince(mark), kForcedPassWithStoreFull);
}

struct MissingCase {
  const char* name;
  std::function<void()> change;
  std::map<std::string, int> asked;
};

class GameDataRequestsMissing : public GameDataRequestsTest,
                                public testing::WithParamInterface<MissingCase> {};

TEST_P(GameDataRequestsMissing, APassAsksOnlyWhatIsMissing) {
  FillStore();
  CreateRequests();
  Connect(true);
  GetParam().change();
  const std::size_t mark = seen.size();
  Advance(16);
  EXPECT_EQ(PathsSince(mark), GetParam().asked);
}

const std::map<std::string, int> kCatalogueRefresh = {{kCatalogue, 1}, {kOnlineStats, 1}};

INSTANTIATE_TEST_SUITE_P(
    Cases, GameDataRequestsMissing,
    testing::Values(
        MissingCase{"NoEventList", [] { UserPrefs::GameData.Rotating.reset(); }, kCatalogueRefresh},
        MissingCase{"EmptyEventList", [] { UserPrefs::GameData.Rotating->clear(); }, kCatalogueRefresh},
        MissingCase{"CurrentEventEnded",
                    [] { UserPrefs::GameData.Rotating = std::vector<GameDataBO>{Event(77, "Current", -1h)}; },
                    kCatalogueRefresh},
        MissingCase{
            "OtherEventEnded", [] { UserPrefs::GameData.Rotating->push_back(Event(78, "Next", -1h)); }, {}},
        MissingCase{"NoCasualRooms", [] { UserPrefs::GameData.FFA.reset(); }, kCatalogueRefresh},
        MissingCase{"EmptyCasualRooms", [] { UserPrefs::GameData.FFA->clear(); }, kCatalogueRefresh},
        MissingCase{"NoCategories", [] { UserPrefs::categories.reset(); }, {{kCategories, 1}}},
        MissingCase{"NoTauntCategory",
                    [] { UserPrefs::categories->front().Name = "quorinShisha"; },
                    {{kCategories, 1}}},
        MissingCase{"EmptyPriceLists", [] { UserPrefs::categoriesItem->clear(); }, {{kPriceLists, 2}}},
        MissingCase{"NoLevelTable", [] { UserPrefs::LevelsInfo.reset(); }, {{kLevels, 1}}},
        MissingCase{"NoChestPlacements", [] { UserPrefs::chestPlacements.reset(); }, {{kChests, 1}}},
        MissingCase{"NoLivesLeft", [] { UserPrefs::RotatingLives.Lives = 0; }, {{kLives, 1}}},
        MissingCase{"NoLivesWithoutEventList",
                    [] {
                      UserPrefs::RotatingLives.Lives = 0;
                      UserPrefs::GameData.Rotating.reset();
                    },
                    kCatalogueRefresh}),
    [](const testing::TestParamInfo<MissingCase>& param) { return std::string(param.param.name); });

TEST_F(GameDataRequestsTest, ACatalogueWhoseEventEndedIsAskedEvery15SecondsUntilANewOneCame) {
  FillStore();
  UserPrefs::GameData.Rotating = std::vector<GameDataBO>{Event(77, "Current", -1h)};
  CreateRequests();
  Connect(true);
  const std::size_t mark = seen.size();
  Advance(46);
  EXPECT_EQ(GameDataSince(mark), (std::map<std::string, int>{{kCatalogue, 3}, {kOnlineStats, 3}}));

  UserPrefs::GameData.Rotating = std::vector<GameDataBO>{Event(78, "Current")};
  const std::size_t renewed = seen.size();
  Advance(30);
  EXPECT_EQ(GameDataSince(renewed), (std::map<std::string, int>{}));
}

struct LivesCase {
  const char* name;
  std::vector<GameDataBO> events;
  int asked;
};

class GameDataRequestsLives : public GameDataRequestsTest, public testing::WithParamInterface<LivesCase> {};

TEST_P(GameDataRequestsLives, TheLivesAskTheLastCurrentEvent) {
  FillStore();
  UserPrefs::GameData.Rotating = GetParam().events;
  UserPrefs::RotatingLives.Lives = 0;
  CreateRequests();
  Connect(true);
  EXPECT_EQ(TargetsOf(kLives),
            std::vector<std::string>{"/v0.1/gameTypes/getRotatingGameLives?rotatingGameId=" +
                                     std::to_string(GetParam().asked) + "&memberId=4711"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameDataRequestsLives,
    testing::Values(LivesCase{"EmptyEventList", {}, 0}, LivesCase{"NoCurrentEvent", {Event(5, "Next")}, 0},
                    LivesCase{
                        "LastCurrentWins", {Event(5, "Current"), Event(6, "Next"), Event(9, "Current")}, 9}),
    [](const testing::TestParamInfo<LivesCase>& param) { return std::string(param.param.name); });

TEST_F(GameDataRequestsTest, TheTimersStopAtADisconnectAndRestartWithAFullSyncAtTheNextConnect) {
  FillStore();
  UserPrefs::LevelsInfo.reset();  // asked on every pass, so each pass shows
  CreateRequests();
  Connect(true);
  Advance(16);
  Disconnect();

  std::size_t mark = seen.size();
  Advance(65);
  EXPECT_EQ(PathsSince(mark), (std::map<std::string, int>{}));

  mark = seen.size();
  Connect(true);
  // A new full sync, not forced: the two-hour stamp survived the reconnection.
  EXPECT_EQ(PathsSince(mark),
            (std::map<std::string, int>{{kMemberPath, 1}, {kCloset, 1}, {kPlayersOnline, 1}, {kLevels, 1}}));
  EXPECT_EQ(notificationPolls.size(), 2u);

  mark = seen.size();
  Advance(41);
  EXPECT_EQ(PathsSince(mark), (std::map<std::string, int>{{kPlayersOnline, 2}, {kLevels, 2}}));
}

TEST_F(GameDataRequestsTest, CreatedWhileConnectedItSyncsAtOnceAndAgainAfterAReconnect) {
  Connect(true);
  const std::size_t before = seen.size();
  CreateRequests();
  const auto first = PathsSince(before);
  EXPECT_EQ(first.at(kMemberPath), 1);
  EXPECT_EQ(first.at(kPlayersOnline), 1);
  // The first frame's catalogue and the forced pass's.
  EXPECT_EQ(first.at(kCatalogue), 2);
  EXPECT_EQ(first.at(kLevels), 1);

  Disconnect();
  Connect(true);
  const std::size_t mark = seen.size();
  Advance(41);
  EXPECT_EQ(PathsSince(mark).at(kPlayersOnline), 2);
  EXPECT_EQ(PathsSince(mark).at(kLevels), 2);
}

struct GateCase {
  const char* name;
  bool welcomed;
  int memberId;
  int approved;
  bool asks;
};

class GameDataRequestsMemberGate : public GameDataRequestsTest,
                                   public testing::WithParamInterface<GateCase> {};

TEST_P(GameDataRequestsMemberGate, TheMemberSyncNeedsAWelcomedApprovedMember) {
  CreateRequests();
  Connect(GetParam().welcomed);
  UserPrefs::SetMemberId(GetParam().memberId);
  UserPrefs::LogInApproved = GetParam().approved;
  const std::size_t mark = seen.size();
  requests->SyncMemberData(true, true);
  Collect();
  const auto paths = PathsSince(mark);
  EXPECT_EQ(paths.count(kMemberPath), GetParam().asks ? 1u : 0u);
  EXPECT_EQ(paths.count(kCloset), GetParam().asks ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameDataRequestsMemberGate,
                         testing::Values(GateCase{"Allowed", true, kMember, 1, true},
                                         GateCase{"NotWelcomed", false, kMember, 1, false},
                                         GateCase{"NoMember", true, 0, 1, false},
                                         GateCase{"LoginNotApproved", true, kMember, 0, false},
                                         GateCase{"LoginStateOther", true, kMember, 2, false}),
                         [](const testing::TestParamInfo<GateCase>& param) {
                           return std::string(param.param.name);
                         });

struct Host : platform::Component {};

TEST_F(GameDataRequestsTest, TheRoutineAsksTheClosetOnlyAfterTheMemberRequestEnded) {
  CreateRequests();
  Connect(true);
  ScriptedReply held;
  held.body = "[]";
  held.hang = true;
  http.Reply("GET", kMemberPath, held);
  Host& host = platform::SceneObject::Create("Home").AddComponent<Host>();
  const std::size_t mark = seen.size();
  const auto pathsSeen = [&] {
    std::vector<std::string> paths;
    const auto all = http.Requests();
    for (std::size_t i = mark; i < all.size(); ++i) paths.push_back(all[i].path);
    return paths;
  };

  const platform::RoutineHandle sync = host.StartRoutine(requests->SyncMemberDataRoutine(true, true));
  ASSERT_TRUE(engine.RunUntil([&] { return !pathsSeen().empty(); }, 2));
  engine.RunFrames(5);
  EXPECT_EQ(pathsSeen(), std::vector<std::string>{kMemberPath});
  EXPECT_FALSE(sync.done());

  http.Release();
  ASSERT_TRUE(engine.RunUntil([&] { return sync.done(); }, 5));
  Collect();
  EXPECT_EQ(PathsSince(mark), (std::map<std::string, int>{{kMemberPath, 1}, {kCloset, 1}}));
}

}  // namespace
