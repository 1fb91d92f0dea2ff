// The arena against the development back end, through the client's own REST road and readers:
// the catalogue's three event days and VIP rooms, the lives and an extra life, and an arena join
// whose table reads as an arena table.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RoomRecords.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "net/socket/ReconnectionManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "services/store/IAPStoreFactory.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/TableFrames.h"
#include "tests/support/DevServerFixture.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using Mode = GameSettingsBO::GAME_MODE;
using UI = COMMConstants::UIMessages;

// An empty component, needed because routines are started on a component; Run uses it as their
// host.
struct Screen : platform::Component {};

// Runs the client's own request and parse code against a server started for the test. The
// constructor's body may already use the server, since members are built before it runs. Results
// are read from UserPrefs, where the client keeps them, and from the server's log.
class DevServerArenaTest : public ::testing::Test {
 protected:
  DevServerArenaTest() {
    // The server checks each signature's time against its own clock.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Pins the client's clock to the real time, with the local offset from UTC in seconds, for
    // example 3600 one hour east. A made-up test time would fail the server's check.
    platform::Clock::Pin(std::chrono::system_clock::now(), std::chrono::seconds(local.tm_gmtoff));
    // The signing key and the table password are taken from the server's own options, so both
    // sides agree without repeating the values here.
    platform::Settings::Override("RestSigningKey", back.server().options().signingKey);
    platform::Settings::Override("RestAuthorizationKeyPrefixSecret", "Prefix42");
    platform::Settings::Override("TablePassword", back.server().options().tablePassword);
    Constants::SetSERVICE_URL(back.server().ServiceUrl());
    AppVersionBO::CURRENT_VERSION = "2.14.0";
    IAPStoreFactory::Create();
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberInfo.Id = 42;
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    screen = &platform::SceneObject::Create("ArenaScreen").AddComponent<Screen>();
  }

  // True means that the routine finished within ten seconds, not that the request succeeded; the
  // tests check the data or the log afterwards.
  bool Run(platform::Routine routine) {
    const auto handle = screen->StartRoutine(std::move(routine));
    return engine.RunUntil([&] { return handle.done(); }, 10);
  }
  // Waits for the line, as the server may write it later than the client's call; a plain Contains
  // looks only once.
  bool Logged(const std::string& text) {
    return engine.RunUntil([&] { return back.server().log().Contains(text); }, 10);
  }

  void TearDown() override {
    if (HasFailure())
      for (const std::string& line : back.server().log().Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  }

  testing_support::TestEngine engine;
  testing_support::DevServerFixture back;
  Screen* screen = nullptr;
};

// Needs Rotating to be loaded, since it is dereferenced unchecked. The pointer leads into that
// list and is good only while the list is not replaced; an unknown day gives null.
const GameDataBO* Day(const std::string& day) {
  for (const GameDataBO& room : *UserPrefs::GameData.Rotating)
    if (room.GameFor == day) return &room;
  return nullptr;
}

TEST_F(DevServerArenaTest, TheClientReadsTheThreeDaysAndKeepsTheLivesItIsGiven) {
  ASSERT_TRUE(back.started());
  ASSERT_TRUE(Run(NetworkManager::Request(Constants::GAME_DATA_URL)));
  ASSERT_TRUE(UserPrefs::GameData.Rotating);
  ASSERT_EQ(UserPrefs::GameData.Rotating->size(), 3u);
  const GameDataBO* yesterday = Day("Previous");
  const GameDataBO* today = Day("Current");
  const GameDataBO* tomorrow = Day("Next");
  ASSERT_TRUE(yesterday && today && tomorrow);
  EXPECT_EQ(today->KolvisaGameTypeSettingsId, 301);
  EXPECT_EQ(today->gameMode, Mode::ROTATING);
  EXPECT_EQ(today->eventType, GameDataBO::EventType::ThreeTier);
  EXPECT_EQ(tomorrow->eventType, GameDataBO::EventType::OneTier);
  EXPECT_EQ(today->length, 31);
  EXPECT_TRUE(today->AllowExtraLife);
  EXPECT_EQ(today->LifeCrystalCost, 10);
  EXPECT_NE(today->descriptionAR.find("{0}"), std::string::npos);
  EXPECT_FALSE(today->TitleEN.empty());
  using std::chrono::hours;
  // The cast drops part hours, so 23 h 59 min counts as 23; the tolerance of 1 allows for that.
  EXPECT_NEAR(std::chrono::duration_cast<hours>(today->EndDate - yesterday->EndDate).count(), 24, 1);
  EXPECT_NEAR(std::chrono::duration_cast<hours>(tomorrow->EndDate - today->EndDate).count(), 24, 1);
  EXPECT_NEAR(std::chrono::duration_cast<hours>(today->EndDate - today->StartDate).count(), 24, 1);

  ASSERT_TRUE(today->rotatingGames);
  const std::vector<RotatingGames>& tiers = *today->rotatingGames;
  ASSERT_EQ(tiers.size(), 3u);
  EXPECT_EQ(tiers[0].rotatingGameSubID, 11);
  EXPECT_EQ(tiers[0].entryCurrency, "quorinCoins");
  EXPECT_EQ(tiers[0].winCurrency, "crystals");
  ASSERT_EQ(tiers[0].rewards.size(), 2u);
  EXPECT_EQ(tiers[0].rewards[0].BundleID, 9);
  EXPECT_EQ(tiers[2].rotatingGameSubID, 13);
  EXPECT_EQ(tiers[2].entryCurrency, "crystals");
  EXPECT_EQ(tiers[2].entryAmount, 50);
  EXPECT_EQ(tiers[2].winCurrency, "coins");
  ASSERT_EQ(tiers[2].rewards.size(), 1u);
  EXPECT_EQ(tiers[2].rewards[0].rewardID, 7);
  EXPECT_EQ(tiers[2].rewards[0].rewardType, RewardBO::RewardType::VIP);

  ASSERT_TRUE(UserPrefs::GameData.Premium);
  // One and the same room has to meet all three conditions; different rooms meeting one each would
  // not do.
  bool lounge = false;
  for (const GameDataBO& room : *UserPrefs::GameData.Premium)
    lounge = lounge || (room.ThemeURLHi == 25 && room.MinQuorinLevel > 1 && room.EntryGL > 0);
  EXPECT_TRUE(lounge) << "a VIP room of picture 25 with a level and a fee";

  // The catalogue's own check of today's life reward.
  ASSERT_TRUE(Logged("GET /v0.1/members/42/lifeRewardAllowed 200"));
  // The log line shows only that the server has answered, so the client gets half a second to read
  // the reply. The day is then looked up anew, to see the list as it stands now.
  engine.Step(0.5);
  EXPECT_TRUE(Day("Current")->IsGetExtraLive);

  ASSERT_TRUE(Run(NetworkManager::Request(Constants::ROTATING_GAME_DATA_LIVES, 301, 42)));
  EXPECT_EQ(UserPrefs::RotatingLives.Lives, 1);
  EXPECT_EQ(UserPrefs::RotatingLives.Purchased, 0);
  EXPECT_EQ(UserPrefs::RotatingLives.MaxExtra, 3);

  // One life is added to the 1 held, with 0 of 3 extra ones bought, which gives 2 lives and 1
  // bought. The lives are then requested again, so the final numbers are the server's and not a
  // local guess.
  ASSERT_TRUE(Run(NetworkManager::RequestWithBody(Constants::UPDATE_ROTATING_LIVES,
                                                  R"({"RotatingGameId":301,"Lives":1})", 42)));
  EXPECT_TRUE(Logged("member 42 got a life in event 301: 2 left, 1 of 3 extra"));
  ASSERT_TRUE(Run(NetworkManager::Request(Constants::ROTATING_GAME_DATA_LIVES, 301, 42)));
  EXPECT_EQ(UserPrefs::RotatingLives.Lives, 2);
  EXPECT_EQ(UserPrefs::RotatingLives.Purchased, 1);
  for (const std::string& line : back.server().log().Lines()) {
    EXPECT_EQ(line.find("refused"), std::string::npos) << line;
    EXPECT_EQ(line.find("unanswered"), std::string::npos) << line;
  }
}

TEST_F(DevServerArenaTest, TheClientsArenaJoinSeatsItAtAnArenaTable) {
  ASSERT_TRUE(back.started());
  testing_support::AddFrameParser();
  testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
  testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
  ClientManager& client = testing_support::AddSocketClient(back.server().gamePort());
  engine.RunFrames(1);
  client.ConnectSocket();
  // Two stages: isConnected turns true with the socket, and only then is the identification sent;
  // IsConnected() is awaited after that, before the join goes out.
  ASSERT_TRUE(engine.RunUntil([&] { return client.isConnected.load(); }, 5));
  client.Send(ReconnectionManager::VisitorIdentification(42, "Nadia", platform::Clock::LocalNow(), "1.0"),
              true);
  ASSERT_TRUE(engine.RunUntil([&] { return client.IsConnected(); }, 5));

  std::vector<int> codes;
  // Added before the join is sent, so the GAME_MODE message can't be missed. All codes are kept
  // because others may arrive around it.
  KolvisaUILayer::OnUIMessageChange.Add([&](int code) { codes.push_back(code); });
  // These values repeat the third tier of today's event as the catalogue test reads it: event 301,
  // tier 13, a fee of 50, reward 7 and a length of 31. Change them together with the catalogue, as
  // the server compares the fee.
  TableFrames::ArenaEntry entry;
  entry.rotatingGameId = 301;
  entry.rotatingSubId = 13;
  entry.entryFee = 50;
  entry.currencyFlag = "1";
  entry.coinsPrize = 500;
  entry.rewardId = 7;
  entry.winScore = 31;
  client.Send(TableFrames::ArenaJoin(42, entry), true);
  ASSERT_TRUE(engine.RunUntil(
      [&] { return std::find(codes.begin(), codes.end(), static_cast<int>(UI::GAME_MODE)) != codes.end(); },
      10));
  EXPECT_EQ(UserPrefs::GameSettings.gameType, GameSettingsBO::GAMETYPE::ROTATING_GAME);
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, Mode::ROTATING);
  EXPECT_TRUE(back.server().log().Contains("member 42 joins ROOM_ARENA"));
  EXPECT_FALSE(back.server().log().Contains("the arena join names")) << "the frame names the tier's own fee";
  EXPECT_FALSE(back.server().log().Contains("refused"));
}

}  // namespace
