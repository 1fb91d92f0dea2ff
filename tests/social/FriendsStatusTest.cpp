// The friends' live states from a loopback friends-status service: the request the client sends,
// how a status reads, and how the reply parser merges the states into the friends list after a
// friends reply and reports a changed friend to analytics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "net/rest/WebRequest.h"
#include "net/services/ServicesManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "social/FriendsManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAnalytics.h"

namespace {

using nlohmann::json;
using testing_support::LoopbackHttpServer;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
using Status = FriendDataContract::OnlineStatus;

// Feeds friends replies to ParseManager while a loopback server plays the status service, then
// looks at the merged list, the announced lists, the analytics calls and the logs. The fixture
// wires the parts together: a fake social link gives the parser access to FriendsManager and
// records the lists it announces. A test scripts the service's answer first and then calls
// ParseFriends, which waits for the list event. The reading of a status body is tested apart from
// this, by calling FriendsManager's static functions on literal JSON.
constexpr char kToken[] = "svc-token-5f2a9c";
constexpr char kPath[] = "/Kolvisa/friends-status";

// The friends reply writes InGame as the text "True" or "False", whereas the status service sends
// online as a real boolean.
json Friend(int id, const std::string& name, bool inGame = false) {
  return {{"FriendID", id}, {"MemberName", name}, {"InGame", inGame ? "True" : "False"}, {"QuorinLevel", 3}};
}

// Without a status the whole playingStatus member is left out, and a roomId passed along is
// dropped with it; roomId 0 leaves out just the room. State("12", false) therefore holds userId
// and online alone.
json State(const std::string& userId, bool online, const std::string& status = "", int roomId = 0) {
  json state{{"userId", userId}, {"online", online}};
  if (!status.empty()) {
    state["playingStatus"] = {{"status", status}};
    if (roomId != 0) state["playingStatus"]["room"] = {{"roomId", roomId}, {"type", "casual"}};
  }
  return state;
}

// value() and at() throw when the list is missing or too short, so a lost list fails the test
// instead of reading stray memory.
const FriendDataContract& Listed(std::size_t index) {
  return UserPrefs::FriendCollection.FriendDataContract.value().at(index);
}

class FriendsStatus : public testing::Test {
 protected:
  void SetUp() override {
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    // The base address ends in a slash, which lets the request test notice a doubled slash where
    // the client joins its path on.
    platform::Settings::Override("FriendsServiceUrl", server.Url("/"));
    ServicesManager::LoginToken = kToken;
    auto& social = testing_support::Fake<testing_support::FakeSocial>();
    // The parser's link to the friends client, as the app installs it.
    social.getFriendsStatus = [this] { return friends.GetFriendsStatus(); };
    // Stores a copy of the list as it was at the moment of the event, so a test can tell whether
    // the states had been merged by then.
    social.friendsListUpdated = [this](const FriendCollectionBO& list) { announced.push_back(list); };
  }

  void ServeStates(const json& states, int status = 200) {
    server.Reply("GET", kPath, {status, json{{"friends", states}}.dump(), "application/json", {}, false});
  }

  // A friends reply, then the merge until the list event.
  void ParseFriends(const std::vector<json>& items) {
    // Taken before parsing, because a test may parse several replies and each call has to wait for
    // its own event.
    const std::size_t before = announced.size();
    ParseManager::ParseResponse(json{{"Total", items.size()}, {"Items", items}}.dump(), Kind::FRIEND_LIST);
    // On a timeout this returns from the helper only; the calling test is marked failed but runs
    // on.
    ASSERT_TRUE(engine.RunUntil([&] { return announced.size() > before; }, 5));
    // Catches a list announced twice, for instance once on the friends reply and again after the
    // merge.
    EXPECT_EQ(announced.size(), before + 1);
  }

  // Gives the matching events in call order. The recorder is not cleared between rounds, so a
  // later expectation has to list the earlier events as well.
  std::vector<std::string> StatusEvents() const {
    std::vector<std::string> events;
    for (const auto& call : analytics->Calls("AddDesignEvent"))
      if (call.args.at(0).starts_with("FRIEND_STATUS_CHANGE")) events.push_back(call.args.at(0));
    return events;
  }

  // Must stay the first member: the initializer of friends below already creates a scene object,
  // and members are initialized in declaration order.
  TestEngine engine;
  LoopbackHttpServer server;
  FriendsManager& friends = platform::SceneObject::Create("ServicesManager").AddComponent<FriendsManager>();
  std::shared_ptr<testing_support::RecordingAnalytics> analytics =
      std::make_shared<testing_support::RecordingAnalytics>();
  // Takes the recorder built just above, so it has to stay below it; it is also destroyed before
  // that member.
  platform::ScopedVendor<platform::Analytics> analyticsSwap{analytics};
  platform::ConsoleCapture console;
  std::vector<FriendCollectionBO> announced;
};

TEST_F(FriendsStatus, TheRequestCarriesTheVersionAndTheTokenInItsHeaderOnly) {
  ServeStates(json::array());
  ParseFriends({Friend(7, "Sami")});

  const std::vector<testing_support::RecordedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // Compares the whole target, so a token or any other extra in the query string would fail here
  // too.
  EXPECT_EQ(requests[0].target, std::string(kPath) + "?api-version=1.0") << "one \"/\" between the parts";
  EXPECT_EQ(requests[0].Header("Authorization"), kToken);
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  for (const auto& line : console.Lines()) EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
  EXPECT_EQ(UserPrefs::DataToEmail.Text().find(kToken), std::string::npos);
}

TEST_F(FriendsStatus, AFriendWhoStartsPlayingIsReportedAndAnUnchangedOneIsNot) {
  // Nothing is remembered yet in this round, so Sami being online is no change to report. ID 99 is
  // not in the friends reply below and must end up as a logged mismatch.
  ServeStates({State("7", true), State("12", false), State("99", true)});
  ParseFriends({Friend(7, "Sami"), Friend(12, "Lina")});
  EXPECT_EQ(Listed(0).onlineStatus, Status::Online);
  EXPECT_EQ(Listed(1).onlineStatus, Status::Offline);
  EXPECT_TRUE(StatusEvents().empty()) << "the first merge only remembers";
  EXPECT_NE(
      UserPrefs::DataToEmail.Text().find(
          "+++--- ERROR: Data mismatch for friends between new and old api. New API gave friend ID: 99 But "
          "doesn't exist in old API data"),
      std::string::npos);

  // Sami moves from Online to PlayingGame, which gives a single IN_GAME event, and room 31 lands
  // in gameTypeSetting. Lina stays Offline and adds nothing.
  ServeStates({State("7", true, "playing", 31), State("12", false)});
  ParseFriends({Friend(7, "Sami"), Friend(12, "Lina")});
  EXPECT_EQ(StatusEvents(), std::vector<std::string>{"FRIEND_STATUS_CHANGE: IN_GAME"});
  EXPECT_NE(UserPrefs::DataToEmail.Text().find("Analytics log (Design Event): FRIEND_STATUS_CHANGE: IN_GAME"),
            std::string::npos);
  EXPECT_EQ(Listed(0).onlineStatus, Status::PlayingGame);
  EXPECT_TRUE(Listed(0).InGame);
  EXPECT_EQ(Listed(0).gameTypeSetting, 31);
  EXPECT_EQ(announced.back().FriendDataContract->at(0).onlineStatus, Status::PlayingGame)
      << "the event carries the merged list";
  // The remembered states are keyed by member name, "Sami", not by friend ID 7.
  ASSERT_EQ(ParseManager::lastFriendsState.count("Sami"), 1u);
  EXPECT_EQ(ParseManager::lastFriendsState.at("Sami").gameTypeSetting, 31);

  // Both friends change now: "matching" takes Sami from PlayingGame to CreatingGame, reported as
  // STARTING_GAME, and Lina goes from Offline to Online. The two events follow the list's order,
  // and InGame drops back to false because matching is not yet playing.
  ServeStates({State("7", true, "matching", 31), State("12", true)});
  ParseFriends({Friend(7, "Sami"), Friend(12, "Lina")});
  EXPECT_EQ(StatusEvents(),
            (std::vector<std::string>{"FRIEND_STATUS_CHANGE: IN_GAME", "FRIEND_STATUS_CHANGE: STARTING_GAME",
                                      "FRIEND_STATUS_CHANGE: ONLINE"}));
  EXPECT_EQ(Listed(0).onlineStatus, Status::CreatingGame);
  EXPECT_FALSE(Listed(0).InGame);
}

TEST_F(FriendsStatus, AFailingOrUnreadableStatusReplyStillAnnouncesTheListAsTheFriendsReplyHadIt) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  // The rows fail at different stages: the HTTP status despite a readable body, the JSON text, the
  // missing list, one entry, one field. In the fourth row the entry for 7 is valid and online, yet
  // Sami must stay Offline, so one bad entry discards the whole reply instead of merging half of
  // it.
  const Case cases[] = {
      {"server error", 500, R"({"friends":[{"userId":"7","online":true}]})"},
      {"not JSON", 200, "<html>busy</html>"},
      {"no friends list", 200, R"({"friend":[]})"},
      {"a status that is no object", 200, R"({"friends":[{"userId":"7","online":true},3]})"},
      {"online as a text", 200, R"({"friends":[{"userId":"7","online":"yes"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Reply("GET", kPath, {c.status, c.body, "application/json", {}, false});
    ParseFriends({Friend(7, "Sami", true), Friend(12, "Lina")});
    EXPECT_TRUE(Listed(0).InGame) << "the friends reply's own flag";
    EXPECT_EQ(Listed(0).onlineStatus, Status::Offline);
    EXPECT_EQ(Listed(1).onlineStatus, Status::Offline);
    // No states were merged, so there is no change to report; as the recorder keeps its calls,
    // this also covers the rows before.
    EXPECT_TRUE(StatusEvents().empty());
  }
}

TEST_F(FriendsStatus, WithoutAFriendsClientTheListIsStillAnnounced) {
  // Removes the link that SetUp installed. The parser has to notice that it is empty and go
  // straight on to announcing the list.
  testing_support::Fake<testing_support::FakeSocial>().getFriendsStatus = nullptr;
  ParseFriends({Friend(7, "Sami", true)});
  EXPECT_TRUE(Listed(0).InGame);
  EXPECT_EQ(Listed(0).onlineStatus, Status::Offline);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(FriendsStatusReading, AStatusObjectReadsAsTheServiceMeansIt) {
  struct Case {
    const char* status;
    FullFriendStatus read;
    Status online;
  };
  // The expected values stand in the order UserId, Online, PlayingGame, CreatingGame, WinScore,
  // RoomId. Row one keeps PlayingGame true but reads as Offline, since being offline outranks
  // playing. Row two accepts a number as userId (8 becomes "8") and a text as roomId ("12" becomes
  // 12). "idle" sets neither flag, and a null room or playingStatus counts as absent.
  const Case cases[] = {
      {R"({"userId":"7","online":false,"playingStatus":{"status":"playing","room":{"roomId":31}}})",
       {"7", false, true, false, 0, 31},
       Status::Offline},
      {R"({"userId":8,"online":true,"playingStatus":{"status":"playing","room":{"roomId":"12"}}})",
       {"8", true, true, false, 0, 12},
       Status::PlayingGame},
      {R"({"userId":"9","online":true,"playingStatus":{"status":"matching"}})",
       {"9", true, false, true, 0, 0},
       Status::CreatingGame},
      {R"({"userId":"10","online":true,"playingStatus":{"status":"idle","room":null}})",
       {"10", true, false, false, 0, 0},
       Status::Online},
      {R"({"userId":"11","online":true,"playingStatus":null})",
       {"11", true, false, false, 0, 0},
       Status::Online},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const FullFriendStatus read = FriendsManager::ReadStatus(json::parse(c.status));
    EXPECT_EQ(read.UserId, c.read.UserId);
    EXPECT_EQ(read.Online, c.read.Online);
    EXPECT_EQ(read.PlayingGame, c.read.PlayingGame);
    EXPECT_EQ(read.CreatingGame, c.read.CreatingGame);
    EXPECT_EQ(read.WinScore, 0);
    EXPECT_EQ(read.RoomId, c.read.RoomId);
    EXPECT_EQ(read.GetOnlineStatus(), c.online);
  }
  // None of the rows sets both flags, so this combination is built by hand.
  EXPECT_EQ((FullFriendStatus{"1", true, true, true, 0, 0}.GetOnlineStatus()), Status::PlayingGame)
      << "playing wins over matching";

  // An empty list is a valid answer and gives no states; a friends member that is not an array
  // throws, as shown below.
  EXPECT_TRUE(FriendsManager::ReadFriendsStatus(R"({"friends":[]})").empty());
  const std::vector<FullFriendStatus> listed = FriendsManager::ReadFriendsStatus(
      R"({"friends":[{"userId":"2","online":true},{"userId":"1","online":false}]})");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].UserId, "2") << "in the reply's order";
  // Required parts that are missing or of the wrong type must throw rather than fall back to a
  // default. A text roomId passes only when it is a number: "12" is read above, "x" throws here.
  for (const char* broken :
       {"", "[]", R"({"friends":{}})", R"({"friends":[{"online":true}]})",
        R"({"friends":[{"userId":"1","online":true,"playingStatus":"playing"}]})",
        R"({"friends":[{"userId":"1","online":true,"playingStatus":{"room":{"roomId":"x"}}}]})",
        R"({"friends":[{"userId":{},"online":true}]})"}) {
    EXPECT_ANY_THROW(FriendsManager::ReadFriendsStatus(broken)) << broken;
  }
}

}  // namespace
