// The dispatcher's own work around the reply handlers: the raw replies it caches, the replies it
// skips when empty, the events it raises, the replies it writes to the in-app log itself and the
// retry answer after a lost game.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using platform::ConsoleCapture;
using platform::Prefs;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;

std::string InAppLog() {
  // Reads back what has built up in DataToEmail, so a test that needs one reply's text on its own
  // has to empty the log before the call.
  return UserPrefs::DataToEmail.Text();
}

// Turns the three callbacks of the fake social link into plain records the tests can compare:
// member ids in order of arrival, by-id answers, and a count of notification events. gtest builds
// a new fixture for each test, so the records start empty every time.
class Dispatch : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::Fake<testing_support::FakeSocial>().memberInfoUpdated = [this](const MemberBO& member) {
      memberEvents.push_back(member.Id);
    };
    // An absent member is stored as -1, so "announced with no member" stays distinct from "not
    // announced", which leaves the vector as it was.
    testing_support::Fake<testing_support::FakeSocial>().memberInfoByIdReceived =
        [this](const std::optional<MemberBO>& member) { byIdEvents.push_back(member ? member->Id : -1); };
    testing_support::Fake<testing_support::FakeSocial>().notificationListUpdated =
        [this](const GeneralNotificationsBO&) { ++notificationEvents; };
  }

  TestEngine engine;
  std::vector<int> memberEvents;
  std::vector<int> byIdEvents;
  int notificationEvents = 0;
};

TEST_F(Dispatch, CachesTheShopAndClosetRepliesItselfButNeverAnEmptyOne) {
  struct Case {
    Kind kind;
    const char* key;
  };
  for (const Case& c : {Case{Kind::CATEGORIES, "CategoriesInfo"}, Case{Kind::LIST_ITEM, "CoinsMemInfo"},
                        Case{Kind::CLOSET, "ClosetInfo"}}) {
    ParseManager::ParseResponse("{\"Data\":[1]}", c.kind);
    EXPECT_EQ(Prefs::GetString(c.key), "{\"Data\":[1]}") << c.key;
    // The order matters: the cache must already hold a body, or an empty reply that overwrote it
    // could not be told from one that was skipped.
    ParseManager::ParseResponse("", c.kind);
    EXPECT_EQ(Prefs::GetString(c.key), "{\"Data\":[1]}") << c.key << ": an empty reply keeps the cache";
    // The dispatcher does not judge the reply: an error body is cached as it came.
    ParseManager::ParseResponse("Failed", c.kind);
    EXPECT_EQ(Prefs::GetString(c.key), "Failed") << c.key;
  }
}

TEST_F(Dispatch, EmptyRepliesRaiseNoMemberOrNotificationEvent) {
  for (Kind kind : {Kind::MEMBER_INFO, Kind::MEMBER_FULL_INFO, Kind::GENERAL_NOTIFICATIONS}) {
    ParseManager::ParseResponse("", kind);
  }
  EXPECT_TRUE(memberEvents.empty());
  EXPECT_EQ(notificationEvents, 0);
  // No key at all may exist, which also rules out an empty member record having been saved.
  EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(Dispatch, AnnouncesTheOwnMemberAfterEveryNonEmptyReplyEvenOneThatChangedNothing) {
  // The reply carries no id, so the 31 in the event can only come from the stored own member.
  UserPrefs::MemberInfo.Id = 31;
  ParseManager::ParseResponse("{\"Error\":{\"Message\":\"no such member\"}}", Kind::MEMBER_INFO);
  EXPECT_EQ(memberEvents, std::vector<int>{31});
  EXPECT_FALSE(Prefs::HasKey("MemberInfo"));
}

TEST_F(Dispatch, AnnouncesTheNotificationListAfterAnyNonEmptyReply) {
  ParseManager::ParseResponse("Failed", Kind::GENERAL_NOTIFICATIONS);
  EXPECT_EQ(notificationEvents, 1);
}

TEST_F(Dispatch, AProfileReplyThatIsNoMemberIsAnnouncedAsAbsent) {
  for (const char* reply : {"", "Failed", "[1,2]", "{\"Error\":\"x\"}"}) {
    ParseManager::ParseResponse(reply, Kind::MEMBER_INFO_BY_ID);
    ParseManager::ParseResponse(reply, Kind::MEMBER_INFO_BY_ID_WITH_HISTORY);
  }
  // Four replies, each sent as two kinds, give eight events, and each one must be the -1 of an
  // absent member.
  EXPECT_EQ(byIdEvents, std::vector<int>(8, -1));
}

TEST_F(Dispatch, AFullMemberRecordOfAnotherMemberIsAnnouncedTwiceAndLeavesTheOwnMemberAlone) {
  UserPrefs::MemberInfo.Id = 31;
  UserPrefs::MemberInfo.ScreenName = "Own";
  std::vector<std::pair<int, bool>> updated;
  ParseManager::OnMemberUpdated.Add(
      [&](const MemberBO& member) { updated.emplace_back(member.Id, member.fullListLoaded); });
  // The id arrives as the string "77" and has to come out as the number 77.
  ParseManager::ParseResponse("{\"Id\":\"77\",\"ScreenName\":\"Other\"}", Kind::MEMBER_FULL_INFO);
  // The first announcement goes through OnMemberUpdated and must already carry fullListLoaded. The
  // second goes through the social link and names 77, the member in the reply, not the own member
  // 31.
  EXPECT_EQ(updated, (std::vector<std::pair<int, bool>>{{77, true}}));
  EXPECT_EQ(memberEvents, std::vector<int>{77});
  EXPECT_EQ(UserPrefs::MemberInfo.Id, 31);
  EXPECT_EQ(UserPrefs::MemberInfo.ScreenName, "Own");
  EXPECT_FALSE(Prefs::HasKey("MemberInfo"));
}

TEST_F(Dispatch, WritesTheTicketInviteAndReferralRepliesToTheInAppLogOnly) {
  struct Case {
    Kind kind;
    const char* reply;
    const char* line;
  };
  ConsoleCapture console;
  for (const Case& c : {Case{Kind::REWARD_INVITE, "{\"ok\":1}", "[REWARD_INVITE] response: {\"ok\":1}"},
                        Case{Kind::LEAGUE_BUY_TICKET, "Failed", "[LEAGUE_BUY_TICKET] response: Failed"},
                        Case{Kind::LEAGUE_BUY_TICKET, "", "[LEAGUE_BUY_TICKET] response: "},
                        Case{Kind::SEND_REFERRAL_INFO, "", "[FACEBOOK] SEND_REFERRAL_INFO response "}}) {
    // Empties the log before each case, so the text searched below comes from this reply alone.
    UserPrefs::DataToEmail.Replace({});
    ParseManager::ParseResponse(c.reply, c.kind);
    const std::string log = InAppLog();
    ASSERT_FALSE(log.empty()) << c.line;
    // Compares from the start of the expected line to the end of the log: a prefix before it is
    // allowed, but nothing may follow it. For an empty reply the line therefore ends right after
    // "response: ", with its space.
    EXPECT_EQ(log.substr(log.find(c.line)), c.line) << log;
  }
  EXPECT_TRUE(console.Lines().empty());
}

TEST_F(Dispatch, AReferralReplyOfAnyKindForgetsTheDeferredLink) {
  for (const char* reply : {"Failed", "", "{\"Status\":0}"}) {
    // Set again in each round, because the previous reply has removed it and the check would
    // otherwise pass without the call doing anything.
    Prefs::SetString("fb_deferredapplink", "https://example.invalid/promo");
    ParseManager::ParseResponse(reply, Kind::SEND_REFERRAL_INFO);
    EXPECT_FALSE(Prefs::HasKey("fb_deferredapplink")) << reply;
  }
}

TEST_F(Dispatch, TheRetryAfterALostGameKeepsTheAnswerOrItsAbsence) {
  ConsoleCapture console;
  ParseManager::ParseResponse(
      "{\"Status\":0,\"Message\":\"\",\"Data\":{\"Status\":1,\"Crystals\":5,\"Coins\":200}}",
      Kind::SUBSCRIBER_GAMEOVER_RETRY);
  EXPECT_TRUE(UserPrefs::LastRetryResponsed);
  // An assertion rather than an expectation, since the next lines dereference the optional.
  ASSERT_TRUE(UserPrefs::LastRetryResponse);
  EXPECT_EQ(UserPrefs::LastRetryResponse->Crystals, 5);
  EXPECT_EQ(UserPrefs::LastRetryResponse->Coins, 200);
  EXPECT_TRUE(console.Contains("[SUBSCRIBER_GAMEOVER_RETRY] response: {\"Status\":0"));

  for (const char* failed : {"Failed", ""}) {
    // Both values are preset to the opposite of the expected result, so the call itself has to
    // raise the flag and clear the answer left by the successful reply.
    UserPrefs::LastRetryResponsed = false;
    UserPrefs::LastRetryResponse = RetryResponseBO{};
    ParseManager::ParseResponse(failed, Kind::SUBSCRIBER_GAMEOVER_RETRY);
    EXPECT_TRUE(UserPrefs::LastRetryResponsed) << failed;
    EXPECT_FALSE(UserPrefs::LastRetryResponse) << failed;
  }
  // The search is case-sensitive, so a raw "Failed" in the log would not satisfy it; the line must
  // really say FAIL.
  EXPECT_NE(InAppLog().find("[SUBSCRIBER_GAMEOVER_RETRY] response: FAIL"), std::string::npos);
  EXPECT_TRUE(console.Contains("[SUBSCRIBER_GAMEOVER_RETRY] response: FAIL"));
}

TEST_F(Dispatch, TheRetryParserTellsAFailedPostFromAnAnswerWithoutAGrant) {
  struct Case {
    std::string reply;
    bool failed;
  };
  // Only "Failed" and the offline document count as a failed post. An empty reply, an empty object
  // and an inner Status of 0 are answers without a grant, even when that last one lists 5 coins.
  for (const Case& c :
       {Case{"Failed", true}, Case{std::string(NetworkManager::OfflineDocument), true}, Case{"{}", false},
        Case{"", false}, Case{"{\"Status\":0,\"Data\":{\"Status\":0,\"Coins\":5}}", false}}) {
    SCOPED_TRACE(c.reply);
    // Starts from the wrong value, so a parser that left the flag untouched would fail in either
    // direction.
    UserPrefs::LastRetryFailed = !c.failed;
    ParseManager::ParseResponse(c.reply, Kind::SUBSCRIBER_GAMEOVER_RETRY);
    EXPECT_TRUE(UserPrefs::LastRetryResponsed);
    EXPECT_EQ(UserPrefs::LastRetryFailed, c.failed);
  }
}

TEST_F(Dispatch, ARetryAnswerThatDoesNotReadEndsTheRequestAndKeepsTheLastAnswer) {
  // Coins is the third field, hence the 3 expected below.
  UserPrefs::LastRetryResponse = RetryResponseBO{1, 2, 3, 4};
  for (const char* reply :
       {"<Error><Message>x</Message></Error>", "{\"Data\":{\"Coins\":\"many\"}}", "[1]"}) {
    // The exception reaches the caller, and it must be thrown before the stored answer is replaced
    // or reset.
    EXPECT_ANY_THROW(ParseManager::ParseResponse(reply, Kind::SUBSCRIBER_GAMEOVER_RETRY)) << reply;
    ASSERT_TRUE(UserPrefs::LastRetryResponse) << reply;
    EXPECT_EQ(UserPrefs::LastRetryResponse->Coins, 3) << reply;
  }
  // The flag says an answer came, read or not.
  EXPECT_TRUE(UserPrefs::LastRetryResponsed);
}

TEST_F(Dispatch, IgnoredKindsTouchNothing) {
  ConsoleCapture console;
  for (Kind kind :
       {Kind::RECEIPT_VERIFY, Kind::SCORE, Kind::SPECTATORINFO, Kind::CONSUME_ITEM, Kind::REWARD_REQUEST,
        Kind::REPORT_USER, Kind::GOOD_GAME, Kind::KEY_VALUE_SET, Kind::None}) {
    // The last body looks like a real member record, so a kind wrongly routed to a member handler
    // would show up in the events or in Prefs.
    for (const char* reply : {"", "Failed", "{\"Error\":1}", "{\"Id\":5,\"ScreenName\":\"x\"}"}) {
      ParseManager::ParseResponse(reply, kind);
    }
  }
  EXPECT_EQ(InAppLog(), "");
  EXPECT_TRUE(console.Lines().empty());
  EXPECT_TRUE(Prefs::Keys().empty());
  EXPECT_TRUE(memberEvents.empty());
}

TEST_F(Dispatch, AMissingLinkIsNamedOnTheConsoleAndTheReplyStillApplies) {
  // Takes away the link that SetUp hooked into, so the member event has no receiver; the console
  // must then name it, and the call must return without throwing.
  testing_support::RemoveFake<testing_support::FakeSocial>();
  ConsoleCapture console;
  UserPrefs::MemberInfo.Id = 31;
  ParseManager::ParseResponse("{\"Error\":1}", Kind::MEMBER_INFO);
  EXPECT_TRUE(console.Contains("MemberInfoUpdated")) << "the dropped event is named";
}

}  // namespace
