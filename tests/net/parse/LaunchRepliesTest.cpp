// The replies a launch works with: the stored replies replayed from the preference store through
// the real handlers, and the version check against a loopback service that answers with the
// rows of every device type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/vendor/MessageBox.h"
#include "services/RateAppManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::Prefs;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;

// Numbers and flags are texts here. The string is later compared with the cached copy byte for
// byte, so its spacing and key order count.
constexpr char kMember[] =
    R"({"Id":"31","ScreenName":"Noor","AccountType":"1","QuorinCoins":"1500","Crystals":"12",)"
    R"("QuorinLevel":"7","IsPremium":"0","QuorinXP":"900","Wardrobe":{"Id":"4","Items":[]}})";

// One arena event running now, and one casual room.
constexpr char kCatalogue[] =
    R"({"FFA":[{"AltCr":"0","EntryCr":"0","EntryQuorinCoins":"100",)"
    R"("LeavePenalty":"10","LoseCr":"0","LoseQuorinCoins":"100","LoseQuorinXP":"1",)"
    R"("BugattiOnly":"False","AllowChat":"True","AllowTaunt":"True",)"
    R"("HasChatCooldown":"False","KolvisaGameTypeSettingsId":"21","WinCr":"0",)"
    R"("WinQuorinCoins":"190","WinQuorinXP":"10","MinQuorinLevel":"1",)"
    R"("Theme":{"ID":"2","URLHi":"5"},"Key":"BEGINNER"}],)"
    R"("Rotating":[{"AltCr":"0","EntryCr":"5","EntryQuorinCoins":"0",)"
    R"("LeavePenalty":"0","LoseCr":"0","LoseQuorinCoins":"0","LoseQuorinXP":"0",)"
    R"("BugattiOnly":"False","AllowChat":"True","AllowTaunt":"True",)"
    R"("HasChatCooldown":"False","KolvisaGameTypeSettingsId":"812","WinCr":"0",)"
    R"("WinQuorinCoins":"0","WinQuorinXP":"0","MinQuorinLevel":"1",)"
    R"("Theme":{"ID":"9","URLHi":"x"},"Key":"ROTATING_GAME","GameFor":"Current",)"
    R"("StartDate":"2026-01-01T00:00:00","EndDate":"2026-01-08T00:00:00",)"
    R"("RotatingLives":"3","RotatingEventType":"OneTier",)"
    R"("RotatingGameObject2":"{\"length\":7,\"allowExtraLife\":1,\"lifeCrystalCost\":5,)"
    R"(\"body\":{\"title\":{\"en\":\"Week\",\"ar\":\"W\"},)"
    R"(\"description\":{\"en\":\"d\",\"ar\":\"d\"}},\"games\":[]}"}]})";

// LastUserId is the id of the stored member, 31. The test looks for the one game won, which tells
// a record that was read from a fresh one.
constexpr char kRateAppInfo[] =
    R"({"FiredConditions":[2],"LastRatedVersion":"2.40","LastUserId":31,"GamesWonSinceInstall":1})";

class LaunchReplies : public testing::Test {
 protected:
  // Localization is reset before and after each test, because a test may switch to Arabic and the
  // choice would otherwise carry over to the next. The service address points to the loopback
  // server, which is why the request targets begin with "/v0.1".
  void SetUp() override {
    platform::Localization::Reset();
    platform::Settings::Override("ServiceUrl", server.Url("/v0.1"));
    // Closes the circle: a reply the network link is handed goes to the real parser, so stored and
    // fetched replies take the same path.
    testing_support::Fake<testing_support::FakeNetwork>().parseResponse =
        [](const std::string& reply, Kind kind) { ParseManager::ParseResponse(reply, kind); };
    // Keeps the member ids in order, so a test can tell one announcement from two or none.
    testing_support::Fake<testing_support::FakeSocial>().memberInfoUpdated = [this](const MemberBO& member) {
      memberEvents.push_back(member.Id);
    };
    // The launch scene builds these: the parser runs the follow-up requests, the REST client their
    // retries.
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
  }
  void TearDown() override { platform::Localization::Reset(); }

  // The targets come in order of arrival and include the query string.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : server.Requests()) targets.push_back(request.target);
    return targets;
  }

  // Declared before the engine, so it is built first and destroyed last: the engine shuts down
  // while the server it may still be talking to exists.
  LoopbackHttpServer server;
  TestEngine engine;
  std::vector<int> memberEvents;
};

TEST_F(LaunchReplies, TheStoredRepliesComeBackThroughTheirHandlers) {
  Prefs::SetInt("MemberId", 31);
  // The stored member is replayed on this condition; the next test leaves it out and gets no
  // member.
  Prefs::SetInt("LogInApproved", 1);
  Prefs::SetString("MemberInfo", kMember);
  Prefs::SetString("GameData", kCatalogue);
  Prefs::SetString("RateAppInfo", kRateAppInfo);
  Prefs::SetInt("LangType", 1);
  ScriptedReply allowed;
  allowed.body = R"({"Data":{"Allowed":false}})";
  // Registered without a query, while the request that arrives carries "?rotatingGameId=812"; the
  // server answers by path.
  server.Reply("GET", "/v0.1/members/31/lifeRewardAllowed", allowed);

  // The defaults have to come first: Load() puts the stored values over them, and the other order
  // would wipe out what was loaded.
  UserPrefs::InitDefaultValues();
  UserPrefs::Load();

  EXPECT_EQ(UserPrefs::MemberInfo.Id, 31);
  EXPECT_EQ(UserPrefs::MemberInfo.ScreenName, "Noor");
  // The member's "QuorinCoins" text "1500" ends up in this field as a number.
  EXPECT_EQ(UserPrefs::MemberInfo.GrapeLeaves, 1500);
  EXPECT_EQ(memberEvents, std::vector<int>{31});
  ASSERT_TRUE(UserPrefs::GameData.FFA);
  ASSERT_EQ(UserPrefs::GameData.FFA->size(), 1u);
  EXPECT_EQ(UserPrefs::GameData.FFA->at(0).EntryGL, 100);
  ASSERT_TRUE(UserPrefs::GameData.Rotating);
  ASSERT_EQ(UserPrefs::GameData.Rotating->size(), 1u);
  EXPECT_EQ(UserPrefs::GameData.Rotating->at(0).GameFor, "Current");
  EXPECT_EQ(UserPrefs::RateAppInfo.GamesWonSinceInstall, 1);
  // The stored LangType of 1 comes back as Arabic.
  EXPECT_EQ(UserPrefs::LangType, UserPrefs::LangTypeEnum::AR);
  // A replayed reply is cached again as it was.
  EXPECT_EQ(Prefs::GetString("MemberInfo"), kMember);
  EXPECT_EQ(Prefs::GetString("GameData"), kCatalogue);

  // The running event's life reward is asked for again, as after a fresh catalogue.
  ASSERT_TRUE(engine.RunUntil([&] { return !server.Requests().empty(); }, 10));
  // The further frames give a repeated or unwanted request time to arrive before the list is
  // compared whole. The 812 is the KolvisaGameTypeSettingsId of the catalogue's rotating event.
  engine.RunFrames(5);
  EXPECT_EQ(Targets(), std::vector<std::string>{"/v0.1/members/31/lifeRewardAllowed?rotatingGameId=812"});
}

TEST_F(LaunchReplies, TheStoredMemberIsNotReplayedWithoutAnApprovedLogin) {
  // The member id and the reply are both there; the missing LogInApproved alone keeps the member
  // from being loaded and announced.
  Prefs::SetInt("MemberId", 31);
  Prefs::SetString("MemberInfo", kMember);
  UserPrefs::InitDefaultValues();
  UserPrefs::Load();
  EXPECT_EQ(UserPrefs::MemberInfo.ScreenName, "");
  EXPECT_TRUE(memberEvents.empty());
}

TEST_F(LaunchReplies, AFirstLaunchReplaysNothingAndWritesNothing) {
  UserPrefs::InitDefaultValues();
  UserPrefs::Load();
  // Lets a request that is started late show itself before the server is found unasked.
  engine.RunFrames(5);
  // Setting the defaults and loading must not save anything, or the next launch would no longer
  // look like a first one.
  EXPECT_TRUE(Prefs::Keys().empty());
  EXPECT_TRUE(memberEvents.empty());
  EXPECT_FALSE(UserPrefs::GameData.FFA);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(LaunchReplies, ABrokenStoredReplyIsReportedAndTheOthersStillApply) {
  Prefs::SetInt("MemberId", 31);
  Prefs::SetInt("LogInApproved", 1);
  // The id is good and "lots" is no number, so the reply fails after it was found to be JSON. The
  // catalogue next to it is intact and has to be applied all the same.
  Prefs::SetString("MemberInfo", R"({"Id":"31","Crystals":"lots"})");
  Prefs::SetString("GameData", kCatalogue);
  UserPrefs::InitDefaultValues();
  UserPrefs::Load();
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 0);
  EXPECT_TRUE(memberEvents.empty()) << "a member that was not read whole is not announced";
  ASSERT_TRUE(UserPrefs::GameData.FFA);
  // The log names the preference key, in quotes, so a reader can tell which stored reply was
  // broken.
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("\"MemberInfo\""), std::string::npos)
      << UserPrefs::DataToEmail.Text();
}

// The version check asks the service for the rows of every device type and takes the Android one.
struct VersionCase {
  // Also becomes part of the generated test name, so it has to be unique and may hold only
  // letters, digits and underscores.
  const char* name;
  const char* version;
  bool mandatory;
  const char* message;  // empty: no box
};

class VersionCheckAgainstService : public LaunchReplies, public testing::WithParamInterface<VersionCase> {
 protected:
  // The base part has to run first, as it sets up the server address and the network components
  // used here. Requests then go out through the real REST client instead of stopping at the fake
  // link.
  void SetUp() override {
    LaunchReplies::SetUp();
    platform::Resources::SetRoot(TestEngine::FixtureResources() / "Screens");  // installed version 2.45
    testing_support::Fake<testing_support::FakeNetwork>().request = [](Endpoint endpoint, std::string url,
                                                                       std::string body) {
      return NetworkManager::Send(endpoint, std::move(url), std::move(body));
    };
    rate = &platform::SceneObject::Create("RateAppManager").AddComponent<RateAppManager>();
  }
  // Points to a component that belongs to its scene object; it must not be deleted here.
  RateAppManager* rate = nullptr;
};

TEST_P(VersionCheckAgainstService, OffersTheUpdateOnlyForANewerAndroidVersion) {
  const VersionCase& c = GetParam();
  // The iOS row comes first, is mandatory and has version 99. A check that took the first row or
  // the highest version would offer an update in each case, even the equal one.
  const std::string rows = std::string(R"([{"DeviceType":"quorinIos","Mandatory":true,"Version":"99",)") +
                           R"("VersionDate":"2026-01-01","UpdateUrl":"https://apps.example/ios"},)" +
                           R"({"DeviceType":"quorinAndroid","Mandatory":)" +
                           (c.mandatory ? "true" : "false") + R"(,"Version":")" + c.version +
                           R"(","VersionDate":"2026-01-02","UpdateUrl":"https://play.example/kolvisa"}])";
  ScriptedReply reply;
  reply.body = rows;
  reply.contentType = "application/json";
  server.Reply("GET", "/v0.1/versions/devicesVersion", reply);

  // The test makes no call for the version check: creating these two components and running frames
  // is what sets it off.
  platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
  platform::SceneObject::Create("MenuManager").AddComponent<MenuManager>();
  ASSERT_TRUE(engine.RunUntil([] { return UserPrefs::AppVersion.remoteVersion.has_value(); }, 10)) << c.name;
  // The version is stored before the box is looked for, so a few more frames let a box open, or
  // show that none does.
  engine.RunFrames(3);

  EXPECT_EQ(*UserPrefs::AppVersion.remoteVersion, c.version);
  EXPECT_EQ(UserPrefs::AppVersion.mandatory, c.mandatory);
  EXPECT_EQ(UserPrefs::AppVersion.androidAppLink, "https://play.example/kolvisa");
  EXPECT_EQ(rate->rateUrl(), "https://play.example/kolvisa") << "the rating link is rebuilt from the reply";
  // Counts the exact target; the comparison adds 1 for a match and 0 otherwise.
  int versionRequests = 0;
  for (const auto& target : Targets()) versionRequests += target == "/v0.1/versions/devicesVersion";
  EXPECT_EQ(versionRequests, 1) << "a named version ends the asking";

  const auto boxes = platform::MessageBox::OpenBoxes();
  // An empty message stands for no box at all, not for a box without a text.
  if (std::string(c.message).empty()) {
    EXPECT_TRUE(boxes.empty()) << c.name;
  } else {
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].message, c.message) << c.name;
  }
}

// The installed version is 2.45. "2.5" counts as newer, as it would for decimal numbers; compared
// part by part, 5 against 45, it would be older. Keep this row when changing the comparison.
INSTANTIATE_TEST_SUITE_P(Versions, VersionCheckAgainstService,
                         testing::Values(VersionCase{"newer", "2.5", false, "new_update"},
                                         VersionCase{"equal", "2.45", false, ""},
                                         VersionCase{"mandatory", "3.0", true, "mandatory_update"}),
                         [](const testing::TestParamInfo<VersionCase>& param) { return param.param.name; });

}  // namespace
