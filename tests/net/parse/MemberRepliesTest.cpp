// The member replies as the service sends them: the own member, the four seats, the detached full
// record and the profile-view record, the refresh after a life bought in the arena and the
// key-value answer. Observed through what the session store holds, the events raised, the cached
// reply, the in-app log and the console.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "core/records/RecordJson.h"
#include "core/records/RoomRecords.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"
#include "tests/net/parse/ReplyFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAnalytics.h"

namespace {

using nlohmann::json;
using platform::ConsoleCapture;
using platform::LogLevel;
using platform::Prefs;
using reply_fixtures::MemberAnswer;
using reply_fixtures::ServerDate;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
using std::chrono::days;
using std::chrono::minutes;

// The loops over BrokenReplies() test this text in both directions: it has to be on the console
// for a Refused row and absent for a Logged or Throws one.
constexpr char kProfileError[] = "Error in updating profile...!!!";

// The log gathers text across parses, so tests that look for a failure in a loop empty it with
// Replace({}) before each row.
std::string InAppLog() {
  return UserPrefs::DataToEmail.Text();
}

// The answer is taken by value, so each call edits its own copy and the caller's answer stays
// whole. A key that is already there is overwritten and a missing one is added.
json With(json answer, const std::string& key, json value) {
  answer[key] = std::move(value);
  return answer;
}

// Works on a copy as With does. Erasing a key the object does not have changes nothing.
json Without(json answer, const std::string& key) {
  answer.erase(key);
  return answer;
}

// Collects what a parse causes on its separate channels: the two social callbacks, the
// OnMemberUpdated event, the analytics calls, the help desk's user and the console. The tests
// mostly tell the readers apart by which channel stayed silent, so a new channel needs its own
// recorder here. Several tests read UserPrefs without resetting it and so count on starting from
// an untouched store.
class MemberReplies : public testing::Test {
 protected:
  void SetUp() override {
    // Raised for the own member and for the detached full record, so an entry in this list alone
    // does not tell which of the two was parsed.
    testing_support::Fake<testing_support::FakeSocial>().memberInfoUpdated = [this](const MemberBO& member) {
      updated.push_back(member);
    };
    // The profile view raises this once per reply, whether or not it could be read. An empty
    // optional stands for a refused reply, which is why the list holds optionals and not members.
    testing_support::Fake<testing_support::FakeSocial>().memberInfoByIdReceived =
        [this](const std::optional<MemberBO>& member) { byId.push_back(member); };
    // Raised for the full record and not for the own member, whatever the event's name suggests.
    // The first test checks that this list stays empty after MEMBER_INFO.
    ParseManager::OnMemberUpdated.Add([this](const MemberBO& member) { full.push_back(member); });
    // The three settings are put in place before Install is called below, and the assertion on
    // IsInstalled ends the test before its body if that did not work. Otherwise the checks that no
    // user is signed in would pass for the wrong reason.
    platform::Settings::Override("HelpDeskDomain", "desk.example.com");
    platform::Settings::Override("HelpDeskAppId", "kolvisa_test");
    platform::Settings::Override("HelpDeskApiKey", "test-key");
    desk->Install("GameManager", {});
    ASSERT_TRUE(desk->IsInstalled());
  }

  // Turns the answer into text first, so the tests go through the same entry point as a real
  // reply. Replies that are no JSON cannot be written this way and are handed to ParseResponse
  // directly.
  static void Parse(const json& answer, Kind kind) { ParseManager::ParseResponse(answer.dump(), kind); }
  // The profile record of the last profile-view event.
  const MemberBO& Profile() const { return byId.back().value(); }

  // Declared first, so it is built before the other members and destroyed after them. Keep it
  // there when adding members that need a running engine.
  TestEngine engine;
  // Has to stand before deskSwap, which is initialised from it; members are built in the order
  // they are declared. The same holds for analytics and analyticsSwap further down.
  std::shared_ptr<platform::HelpDesk> desk = platform::HelpDesk::MakeLocal();
  platform::ScopedVendor<platform::HelpDesk> deskSwap{desk};
  ConsoleCapture console;
  // One list for each way a member is announced. Nothing empties them between parses, so a test
  // that parses in a loop either clears them per round or checks once at the end for the whole
  // loop.
  std::vector<MemberBO> updated;
  std::vector<std::optional<MemberBO>> byId;
  std::vector<MemberBO> full;
  std::shared_ptr<testing_support::RecordingAnalytics> analytics =
      std::make_shared<testing_support::RecordingAnalytics>();
  platform::ScopedVendor<platform::Analytics> analyticsSwap{analytics};

  // The member's VIP states handed to analytics, in order.
  std::vector<bool> VipCalls() const {
    // A call is true only for the exact text "True"; another spelling would count as false.
    // Returning the whole list lets a test catch a repeated call as well as a wrong state.
    std::vector<bool> states;
    for (const auto& call : analytics->Calls("SetCustomDimension02"))
      states.push_back(call.args.at(0) == "True");
    return states;
  }
};

// Expects the values of MemberAnswer() unchanged, so tests that alter the answer check single
// fields instead. A failed ASSERT leaves only this helper, not the calling test: it guards the
// accesses that follow it here, and the caller goes on.
void ExpectWholeMember(const MemberBO& m) {
  EXPECT_EQ(m.ScreenName, "Nadia");
  EXPECT_FALSE(m.isGuest);
  EXPECT_EQ(m.accountType, MemberBO::AccountType::KOLVISA_MEMBER);
  EXPECT_EQ(m.Rank, "Captain");
  EXPECT_EQ(m.Id, 77);
  // Both figures come from the one key QuorinXP: when that key is unreadable, the experience test
  // further down finds both at 0.
  EXPECT_EQ(m.Score, 12500);
  EXPECT_EQ(m.TotalXP, 12500);
  // 3000000000 is above 2147483647, the largest signed 32-bit value, so a field or a conversion
  // narrowed to 32 bits would fail here. FBId below guards its own field in the same way.
  EXPECT_EQ(m.GrapeLeaves, 3000000000LL);
  EXPECT_EQ(m.Crystals, 45);
  EXPECT_EQ(m.Level, 12);
  EXPECT_TRUE(m.isPremium);
  EXPECT_EQ(m.PremiumRemainingDays, 9);
  EXPECT_EQ(m.MemberImage, "https://img.example/77.png");
  EXPECT_EQ(m.XPInCurrentLevel, 500);
  EXPECT_EQ(m.XPToNextLevel, 1500);
  EXPECT_EQ(m.CountryCode, "JO");
  // Agrees with the two figures above: 500 of 1500 is 33.3 percent, of which the whole part is
  // kept.
  EXPECT_EQ(m.PercentageUntilNextLevel, 33);
  EXPECT_EQ(m.GamesLost, 20);
  EXPECT_EQ(m.GamesWon, 30);
  EXPECT_EQ(m.GamesAbondoned, 2);
  EXPECT_EQ(m.MaxConsecutiveWins, 7);
  // The counters are consistent with each other: 20 lost, 30 won and 2 abandoned make 52 started.
  EXPECT_EQ(m.GamesStarted, 52);
  EXPECT_EQ(m.FBId, 100200300400LL);
  EXPECT_EQ(m.FBImageURL, "https://fb.example/77.jpg");
  EXPECT_EQ(m.FirstName, "Nadia");
  EXPECT_EQ(m.Gender, 2);
  EXPECT_EQ(m.Location, "Amman");
  EXPECT_EQ(m.GoodGamesCounter, 11);
  EXPECT_EQ(m.Tier, 4);
  // The record is optional and its list may have any length, so both are asserted before the first
  // element is touched.
  ASSERT_TRUE(m.TopTieredRankAchievement);
  ASSERT_EQ(m.TopTieredRankAchievement->History.size(), 1u);
  EXPECT_EQ(m.TopTieredRankAchievement->History[0].Tier, 4);
  EXPECT_EQ(m.TopTieredRankAchievement->History[0].Reference,
            platform::DateTime{std::chrono::milliseconds{1766966400000}});
  EXPECT_EQ(m.Wardrobe.Id, 5);
  ASSERT_TRUE(m.Wardrobe.Items);
  ASSERT_EQ(m.Wardrobe.Items->size(), 2u);
  EXPECT_EQ((*m.Wardrobe.Items)[0].ProductId, 207);
  EXPECT_EQ((*m.Wardrobe.Items)[1].ClosetItemId, 902);
}

// The keys the own member, seat and full-record readers take beyond the profile view's.
void ExpectAccountKeys(const MemberBO& m) {
  // Kept apart from ExpectWholeMember because the profile view leaves these keys unread; its test
  // finds ConsecutiveWins and leaguePoints still at 0.
  EXPECT_EQ(m.ConsecutiveWins, 3);
  EXPECT_EQ(m.LanguageId, 2);
  EXPECT_FALSE(m.IsSuspended);
  EXPECT_EQ(m.leaguePoints, 140);
  EXPECT_TRUE(m.hasLeagueTicket);
  EXPECT_EQ(m.leagueGameCount, 6);
  EXPECT_TRUE(m.PremiumSubscriptionActive);
  EXPECT_EQ(m.PremiumSubscriptionRetryCount, 1);
  EXPECT_EQ(m.SuspendedStartTime, platform::DateTime{std::chrono::milliseconds{1609459200000}});
}

TEST_F(MemberReplies, TheOwnMemberIsReplacedCachedAnnouncedAndSignedInToTheHelpDesk) {
  // Kept as text because the cache is compared with it further down: the reply has to be stored
  // exactly as it came, not written out again from the parsed record.
  const std::string reply = MemberAnswer().dump();
  ParseManager::ParseResponse(reply, Kind::MEMBER_INFO);

  const MemberBO& m = UserPrefs::MemberInfo;
  ExpectWholeMember(m);
  ExpectAccountKeys(m);
  // These two fields are checked here and not in ExpectAccountKeys, since the full record shares
  // that helper but leaves both at their defaults.
  EXPECT_EQ(m.SignUpDate, platform::DateTime{std::chrono::milliseconds{1609459200000}});
  EXPECT_FLOAT_EQ(m.TotalPaid, 19.5f);
  EXPECT_TRUE(UserPrefs::isSuccess);
  EXPECT_EQ(Prefs::GetString("MemberInfo"), reply);
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0].Id, 77);
  // Comparing the whole list demands exactly one call, so announcing the state twice would fail
  // too.
  EXPECT_EQ(VipCalls(), std::vector<bool>{true});
  ASSERT_TRUE(desk->State().user);
  EXPECT_EQ(desk->State().user->userName, "Nadia");
  EXPECT_TRUE(full.empty());
  EXPECT_EQ(InAppLog(), "");
}

TEST_F(MemberReplies, TheOwnMemberKeepsTheLoadedPictureAndLosesWhatTheNewAnswerLacks) {
  // The picture is not something the answer can carry, so replacing the record has to hand it
  // over. The later comparison is of pointers: an equal copy of the image would not do.
  auto picture = std::make_shared<platform::Image>(4, 4);
  UserPrefs::MemberInfo.profileTexture = picture;
  // MemberAnswer() brings no e-mail address, so an old one that survived would mean the answer was
  // merged into the record and did not replace it.
  UserPrefs::MemberInfo.Email = "old@example.com";
  Parse(MemberAnswer(), Kind::MEMBER_INFO);
  EXPECT_EQ(UserPrefs::MemberInfo.profileTexture, picture);
  EXPECT_EQ(UserPrefs::MemberInfo.Email, "") << "the record is replaced as a whole";
}

TEST_F(MemberReplies, AFullRecordIsAnnouncedTwiceAndTouchesNoSessionState) {
  // 31 differs from the 77 in the answer, so a write to the session's member would show.
  UserPrefs::MemberInfo.Id = 31;
  Parse(MemberAnswer(), Kind::MEMBER_FULL_INFO);

  ASSERT_EQ(full.size(), 1u);
  const MemberBO& m = full[0];
  ExpectWholeMember(m);
  ExpectAccountKeys(m);
  EXPECT_TRUE(m.fullListLoaded);
  EXPECT_FALSE(m.SignUpDate) << "the full record does not read the sign-up date";
  EXPECT_EQ(m.TotalPaid, 0.0f) << "nor the amount paid";
  // The second of the two announcements: the same record goes out once through OnMemberUpdated and
  // once through the social callback.
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_TRUE(updated[0].fullListLoaded);
  EXPECT_EQ(UserPrefs::MemberInfo.Id, 31);
  EXPECT_FALSE(Prefs::HasKey("MemberInfo"));
  EXPECT_TRUE(VipCalls().empty());
  EXPECT_FALSE(desk->State().user);
}

// Refused: no member (a console line); Logged: "Exception : " in the in-app log; Console: the same
// on the console; Throws: the failure ends the request; Read: taken as a member.
enum class Outcome { Refused, Logged, Console, Throws, Read };

// One reply that is damaged in a single way, with what each family of readers should make of it.
// The text is sent raw, so it may be no JSON at all, and the name appears in the failure messages
// to identify the row.
struct BrokenReply {
  const char* name;
  std::string reply;
  Outcome strict;   // the own member and the full record
  Outcome profile;  // the profile view, which takes what it can
};

// Shared by the three loops below, so a new row is run through the own member, the full record and
// the profile view and needs both outcomes filled in. No row may expect Read from the strict
// readers: the loops handle only Refused, Logged and Throws there.
std::vector<BrokenReply> BrokenReplies() {
  // Changes one key of an otherwise complete answer, so the outcome of a row hangs on that value
  // alone.
  const auto member = [](const std::string& key, const json& value) {
    return With(MemberAnswer(), key, value).dump();
  };
  // For the strict readers, a value that is no JSON object is Refused, a number too large for its
  // field is Logged and a value of the wrong kind Throws. For example 999999999999 is a proper
  // number above the 32-bit limit of 2147483647, while "abc" is no number. The 20-digit values
  // exceed 9223372036854775807, the signed 64-bit limit. The profile view reads past most of
  // these, but trouble inside the badge list is still reported.
  return {
      {"not JSON", "{\"Id\":77,", Outcome::Refused, Outcome::Refused},
      {"Failed", "Failed", Outcome::Refused, Outcome::Refused},
      {"error answer", R"({"Error":{"Message":"No internet connection","ErrorCode":"6"}})", Outcome::Refused,
       Outcome::Refused},
      {"a list", "[1,2]", Outcome::Refused, Outcome::Refused},
      {"a number", "42", Outcome::Refused, Outcome::Refused},
      {"12-digit crystals", member("Crystals", 999999999999LL), Outcome::Logged, Outcome::Read},
      {"coins beyond 64 bits", member("QuorinCoins", "99999999999999999999"), Outcome::Logged, Outcome::Read},
      {"badge date beyond 64 bits",
       member("TopRankAchievements",
              json::array({{{"MemberId", 1}, {"Reference", "/Date(99999999999999999999)/"}}})),
       Outcome::Logged, Outcome::Logged},
      {"VIP as a JSON boolean", member("IsPremium", true), Outcome::Throws, Outcome::Read},
      {"id not a number", member("Id", "abc"), Outcome::Throws, Outcome::Read},
      {"crystals empty", member("Crystals", ""), Outcome::Throws, Outcome::Read},
      {"gender null", member("Gender", nullptr), Outcome::Throws, Outcome::Read},
      {"suspended as a number", member("IsSuspended", 1), Outcome::Throws, Outcome::Read},
      {"screen name an object", member("ScreenName", json::object()), Outcome::Throws, Outcome::Read},
      {"a number for the wardrobe", member("Wardrobe", 5), Outcome::Throws, Outcome::Read},
      {"an object for the worn items", member("Wardrobe", {{"Id", 1}, {"Items", json::object()}}),
       Outcome::Throws, Outcome::Read},
      {"a text for the badges", member("TopRankAchievements", "x"), Outcome::Throws, Outcome::Console},
      {"badge date not a number",
       member("TopRankAchievements", json::array({{{"MemberId", 1}, {"Reference", "/Date(soon)/"}}})),
       Outcome::Throws, Outcome::Console},
      {"suspension date not a date", member("SuspendedStartTime", "/Date(soon)/"), Outcome::Throws,
       Outcome::Read},
  };
}

// A record is taken over as a whole or not at all: even a failure late in the answer must leave no
// early key, such as the screen name, in the session.
TEST_F(MemberReplies, TheOwnMemberStaysAsItWasForEveryReplyItCannotReadWhole) {
  for (const BrokenReply& c : BrokenReplies()) {
    // Every row starts from the same state, since they all run in one test. Id 31 marks the
    // untouched member and isSuccess starts as true so that a row that turns it off can be seen.
    UserPrefs::MemberInfo = MemberBO{};
    UserPrefs::MemberInfo.Id = 31;
    UserPrefs::isSuccess = true;
    UserPrefs::DataToEmail.Replace({});
    updated.clear();
    console.Clear();

    if (c.strict == Outcome::Throws) {
      EXPECT_ANY_THROW(ParseManager::ParseResponse(c.reply, Kind::MEMBER_INFO)) << c.name;
      EXPECT_TRUE(updated.empty()) << c.name << ": a record not read whole is not announced";
    } else {
      EXPECT_NO_THROW(ParseManager::ParseResponse(c.reply, Kind::MEMBER_INFO)) << c.name;
      // A refused or logged reply still raises the callback once, with the old member. Listeners
      // therefore cannot take the event as proof that something changed.
      ASSERT_EQ(updated.size(), 1u) << c.name;
      EXPECT_EQ(updated[0].Id, 31) << c.name << ": announced unchanged";
    }
    EXPECT_EQ(UserPrefs::MemberInfo.Id, 31) << c.name;
    EXPECT_EQ(UserPrefs::MemberInfo.ScreenName, "") << c.name;
    // The cache is not emptied between rows, so one reply stored by mistake would make this row
    // and the later ones fail.
    EXPECT_FALSE(Prefs::HasKey("MemberInfo")) << c.name;
    EXPECT_TRUE(VipCalls().empty()) << c.name;
    EXPECT_FALSE(desk->State().user) << c.name;
    // Of the failures, only a logged one turns the flag off. A refused reply and one that throws
    // leave it as it was, here true.
    EXPECT_EQ(UserPrefs::isSuccess, c.strict != Outcome::Logged) << c.name;
    EXPECT_EQ(console.Contains(kProfileError), c.strict == Outcome::Refused) << c.name;
    EXPECT_EQ(InAppLog().find("Exception : ") != std::string::npos, c.strict == Outcome::Logged) << c.name;
  }
}

// Unlike the own member, which is announced again unchanged, a full record has no earlier state to
// fall back on, so a failed one raises nothing.
TEST_F(MemberReplies, AFullRecordThatCannotBeReadWholeIsNeverAnnounced) {
  for (const BrokenReply& c : BrokenReplies()) {
    UserPrefs::DataToEmail.Replace({});
    console.Clear();
    if (c.strict == Outcome::Throws) {
      EXPECT_ANY_THROW(ParseManager::ParseResponse(c.reply, Kind::MEMBER_FULL_INFO)) << c.name;
    } else {
      EXPECT_NO_THROW(ParseManager::ParseResponse(c.reply, Kind::MEMBER_FULL_INFO)) << c.name;
    }
    EXPECT_EQ(console.Contains(kProfileError), c.strict == Outcome::Refused) << c.name;
    EXPECT_EQ(InAppLog().find("Exception : ") != std::string::npos, c.strict == Outcome::Logged) << c.name;
  }
  // Neither list is cleared in the loop, so these two checks at the end cover all rows together.
  EXPECT_TRUE(full.empty());
  EXPECT_TRUE(updated.empty());
}

TEST_F(MemberReplies, TheProfileViewAnnouncesWhatItCouldReadAndNothingForANonMember) {
  for (const BrokenReply& c : BrokenReplies()) {
    UserPrefs::DataToEmail.Replace({});
    console.Clear();
    byId.clear();
    EXPECT_NO_THROW(ParseManager::ParseResponse(c.reply, Kind::MEMBER_INFO_BY_ID)) << c.name;
    // Exactly one event per reply is the rule, even when nothing was read, so whoever waits for
    // the profile is answered.
    ASSERT_EQ(byId.size(), 1u) << c.name;
    // A failure that was logged or written to the console still hands over a record; only a
    // refused reply gives an empty one.
    EXPECT_EQ(byId[0].has_value(), c.profile != Outcome::Refused) << c.name;
    if (byId[0]) {
      EXPECT_EQ(byId[0]->FirstName, "Nadia") << c.name << ": keys before the failure are kept";
    }
    // The place of the report depends on the failure: a badge date too large for 64 bits goes to
    // the in-app log, while a badge list or date of the wrong kind goes to the console as an
    // error. Rows marked Read report in neither place.
    EXPECT_EQ(InAppLog().find("Exception : ") != std::string::npos, c.profile == Outcome::Logged) << c.name;
    EXPECT_EQ(console.Contains(LogLevel::Error, "Exception : "), c.profile == Outcome::Console) << c.name;
  }
  EXPECT_TRUE(updated.empty());
  EXPECT_FALSE(Prefs::HasKey("MemberInfo"));
}

// The lenient counterpart to the strict rows above. An unreadable number becomes 0 and the keys
// after it are still read, which the intact FBId shows.
TEST_F(MemberReplies, TheProfileViewTakesBadValuesAsZeroAndLeavesMissingNumbersAlone) {
  json answer = MemberAnswer();
  answer["Crystals"] = 999999999999LL;
  answer["Id"] = json::object();
  // Taken as true here, while the strict readers end the request on a JSON boolean for this key.
  answer["IsPremium"] = true;
  answer["QuorinLevel"] = "";
  // Written in lower case on purpose: the name is matched to KOLVISA_FB_MEMBER without regard to
  // case.
  answer["AccountType"] = "kolvisa_fb_member";
  answer.erase("Gender");
  answer.erase("FirstName");
  answer["GoodGamesCounter"] = "lots";
  Parse(answer, Kind::MEMBER_INFO_BY_ID);
  const MemberBO& m = Profile();
  EXPECT_EQ(m.Crystals, 0);
  EXPECT_EQ(m.Id, 0);
  EXPECT_TRUE(m.isPremium);
  EXPECT_EQ(m.Level, 0);
  EXPECT_EQ(m.accountType, MemberBO::AccountType::KOLVISA_FB_MEMBER);
  EXPECT_EQ(m.FirstName, "");
  EXPECT_EQ(m.GoodGamesCounter, 0);
  EXPECT_EQ(m.FBId, 100200300400LL);
  EXPECT_EQ(m.ConsecutiveWins, 0) << "the profile view does not read the account keys";
  EXPECT_EQ(m.leaguePoints, 0);

  // An account type may also come as a number in text form, and "5" selects the guest member by
  // its value.
  Parse(With(MemberAnswer(), "AccountType", "5"), Kind::MEMBER_INFO_BY_ID);
  EXPECT_EQ(Profile().accountType, MemberBO::AccountType::KOLVISA_GUEST_MEMBER);
  Parse(With(MemberAnswer(), "AccountType", "admin"), Kind::MEMBER_INFO_BY_ID);
  // A name that matches no account type gives the raw value 0, hence the cast to int. A missing
  // key is a case of its own below and gives NONE.
  EXPECT_EQ(static_cast<int>(Profile().accountType), 0);
  Parse(Without(MemberAnswer(), "AccountType"), Kind::MEMBER_INFO_BY_ID);
  EXPECT_EQ(Profile().accountType, MemberBO::AccountType::NONE);
}

// Shows that the profile view reads every key ExpectWholeMember checks, and that it raises neither
// of the events the own member and the full record use.
TEST_F(MemberReplies, TheProfileViewReadsTheWholeAnswer) {
  Parse(MemberAnswer(), Kind::MEMBER_INFO_BY_ID_WITH_HISTORY);
  ASSERT_EQ(byId.size(), 1u);
  ExpectWholeMember(Profile());
  EXPECT_TRUE(updated.empty());
  EXPECT_TRUE(full.empty());
}

// Seats are merged, not replaced: the answer here has two keys, and what it does not mention has
// to survive. That is the opposite of the own member, which loses its old e-mail address.
TEST_F(MemberReplies, EachSeatAnswerUpdatesItsSeatInPlace) {
  struct Case {
    Kind kind;
    int seat;
  };
  for (const Case& c : {Case{Kind::SEAT_0_INF0, 0}, Case{Kind::SEAT_1_INFO, 1}, Case{Kind::SEAT_2_INFO, 2},
                        Case{Kind::SEAT_3_INFO, 3}}) {
    // A new game per case clears the name and crystals written by the previous one, which would
    // otherwise be found on a seat that should have none.
    UserPrefs::CurrentGame.emplace();
    for (int seat = 0; seat < 4; ++seat) {
      MemberBO& member = *UserPrefs::CurrentGame->CurrentMembersDetail.GetMemberForSeat(seat);
      // The ids 100 to 103 tell the seats apart, so swapped or overwritten seats would be noticed.
      member.Id = 100 + seat;
      member.Email = "seat@example.com";
    }
    UserPrefs::isSuccess = false;
    Parse({{"ScreenName", "Rami"}, {"Crystals", 9}}, c.kind);

    // Looks at all four seats, not just the one addressed, to catch an answer that lands on the
    // wrong one.
    for (int seat = 0; seat < 4; ++seat) {
      const MemberBO& member = *UserPrefs::CurrentGame->CurrentMembersDetail.GetMemberForSeat(seat);
      EXPECT_EQ(member.Id, 100 + seat) << c.seat << ": kept, the answer has no id";
      EXPECT_EQ(member.Email, "seat@example.com");
      EXPECT_EQ(member.ScreenName, seat == c.seat ? "Rami" : "") << c.seat;
      EXPECT_EQ(member.Crystals, seat == c.seat ? 9 : 0) << c.seat;
    }
    EXPECT_TRUE(UserPrefs::isSuccess);
  }
  EXPECT_TRUE(updated.empty());
  EXPECT_FALSE(Prefs::HasKey("MemberInfo"));
  EXPECT_EQ(UserPrefs::MemberInfo.Id, 0);
}

// There is no rollback for a seat, since it is written in place. The name is read before the
// crystals, where "x" throws, and the level comes after, so it stays 0. The order is the reader's
// own: nlohmann's objects sort their keys, so the text itself has Crystals first.
TEST_F(MemberReplies, ASeatKeepsWhatWasReadBeforeAFailure) {
  UserPrefs::CurrentGame.emplace();
  EXPECT_ANY_THROW(Parse({{"ScreenName", "Half"}, {"Crystals", "x"}, {"QuorinLevel", 8}}, Kind::SEAT_1_INFO));
  const MemberBO& seat = UserPrefs::CurrentGame->CurrentMembersDetail.Seat1MemberInfo;
  EXPECT_EQ(seat.ScreenName, "Half");
  EXPECT_EQ(seat.Level, 0);
}

TEST_F(MemberReplies, ASeatAnswerWithoutALiveTableChangesNothing) {
  // Starts as false because a seat answer that is applied sets it to true; staying false shows
  // that the answer was dropped before that point.
  UserPrefs::isSuccess = false;
  for (Kind kind : {Kind::SEAT_0_INF0, Kind::SEAT_3_INFO}) Parse(MemberAnswer(), kind);
  EXPECT_FALSE(UserPrefs::CurrentGame);
  EXPECT_FALSE(UserPrefs::isSuccess);
  EXPECT_EQ(UserPrefs::MemberInfo.Id, 0);
}

// The word has to be lower case and followed directly by a digit. So "the_guest7_x" counts, while
// "guests1" fails on the letter in between and "guest" for want of a digit.
TEST_F(MemberReplies, GuestNamesAreDigitsAfterALowerCaseGuestAnywhereInTheName) {
  struct Case {
    const char* name;
    bool guest;
  };
  for (Kind kind : {Kind::MEMBER_INFO, Kind::MEMBER_FULL_INFO, Kind::MEMBER_INFO_BY_ID}) {
    for (const Case& c : {Case{"guest123", true}, Case{"Guest123", false}, Case{"the_guest7_x", true},
                          Case{"guest", false}, Case{"guests1", false}, Case{"Nadia", false}}) {
      // Cleared each round so that full.at(0) is the record just parsed and not one from an
      // earlier name. The own member needs no such step because it is replaced in the session.
      full.clear();
      byId.clear();
      Parse(With(MemberAnswer(), "ScreenName", c.name), kind);
      const MemberBO& m = kind == Kind::MEMBER_INFO        ? UserPrefs::MemberInfo
                          : kind == Kind::MEMBER_FULL_INFO ? full.at(0)
                                                           : Profile();
      EXPECT_EQ(m.ScreenName, c.name);
      EXPECT_EQ(m.isGuest, c.guest) << c.name << " kind " << static_cast<int>(kind);
    }
  }
}

TEST_F(MemberReplies, ArabicScreenNamesAreShapedForRightToLeftDisplay) {
  // Set before parsing because the name is shaped while the reply is read, not when it is shown.
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;
  const std::string name = "\xd9\x86\xd8\xa7\xd8\xaf\xd9\x8a\xd8\xa9 12";
  Parse(With(MemberAnswer(), "ScreenName", name), Kind::MEMBER_INFO);
  Parse(With(MemberAnswer(), "ScreenName", name), Kind::MEMBER_INFO_BY_ID);
  // Guards the two checks below: if ArabicFix returned this name unchanged, they would pass even
  // for a reader that never called it.
  ASSERT_NE(GameManager::ArabicFix(name), name);
  EXPECT_EQ(UserPrefs::MemberInfo.ScreenName, GameManager::ArabicFix(name));
  EXPECT_EQ(Profile().ScreenName, GameManager::ArabicFix(name));
}

// With no start given, the moment of reading stands in for it, and the end is that start plus the
// minutes.
TEST_F(MemberReplies, ASuspensionWithoutAStartEndsItsMinutesAfterTheMomentOfReading) {
  json answer = MemberAnswer();
  answer["IsSuspended"] = "True";
  answer["SuspendedMinutes"] = 30;
  answer["SuspendedStartTime"] = nullptr;
  // A missing text is converted to the current time, the same value the readers use for a null
  // start. The exact comparison below needs the clock to stand still between this call and the two
  // parses.
  const platform::DateTime now = GameManager::ConvertStringToDate(std::nullopt);
  for (Kind kind : {Kind::MEMBER_INFO, Kind::MEMBER_FULL_INFO}) Parse(answer, kind);
  for (const MemberBO* m : std::vector<const MemberBO*>{&UserPrefs::MemberInfo, &full.at(0)}) {
    EXPECT_TRUE(m->IsSuspended);
    EXPECT_EQ(m->SuspendedStartTime, now);
    EXPECT_EQ(m->SuspendedDueTo, now + minutes(30));
  }

  // Null minutes count as 0, so the end falls exactly on the given start.
  answer["SuspendedMinutes"] = nullptr;
  answer["SuspendedStartTime"] = "/Date(1609459200000)/";
  Parse(answer, Kind::MEMBER_INFO);
  EXPECT_EQ(UserPrefs::MemberInfo.SuspendedMinutes, 0);
  EXPECT_EQ(UserPrefs::MemberInfo.SuspendedDueTo,
            platform::DateTime{std::chrono::milliseconds{1609459200000}});
}

TEST_F(MemberReplies, AnExperienceTotalThatIsNoNumberCountsAsZeroAndReadingGoesOn) {
  // A text, a null and a number beyond 64 bits. For other keys the strict readers log or throw on
  // such values; the experience total is the exception and becomes 0 in all three readers.
  for (const json& xp : {json("abc"), json(nullptr), json("99999999999999999999")}) {
    full.clear();
    byId.clear();
    for (Kind kind : {Kind::MEMBER_INFO, Kind::MEMBER_FULL_INFO, Kind::MEMBER_INFO_BY_ID}) {
      Parse(With(MemberAnswer(), "QuorinXP", xp), kind);
    }
    for (const MemberBO* m : std::vector<const MemberBO*>{&UserPrefs::MemberInfo, &full.at(0), &Profile()}) {
      EXPECT_EQ(m->Score, 0) << xp;
      EXPECT_EQ(m->TotalXP, 0) << xp;
      EXPECT_EQ(m->GrapeLeaves, 3000000000LL) << xp << ": the keys after it are read";
    }
  }
}

// A seat is used because it keeps its old values, which makes a skipped key visible: each field
// gets a value first that must still be there afterwards. An empty text is not harmless
// everywhere, though: the strict readers throw on one for Crystals.
TEST_F(MemberReplies, EmptyCountersAndNullTextsAreSkippedByTheStrictReaders) {
  UserPrefs::CurrentGame.emplace();
  MemberBO& seat = UserPrefs::CurrentGame->CurrentMembersDetail.Seat0MemberInfo;
  seat.GamesWon = 4;
  seat.GamesStarted = 5;
  seat.FBId = 6;
  seat.FirstName = "Kept";
  seat.Location = "Kept too";
  seat.TotalPaid = 2;
  // The odd one out in this answer: a null rank clears the old one, while a null first name or
  // location leaves it.
  seat.Rank = "Old";
  Parse({{"QuorinGamesWon", ""},
         {"QuorinGamesStarted", nullptr},
         {"FbId", ""},
         {"FirstName", nullptr},
         {"Location", nullptr},
         {"TotalPaid", nullptr},
         {"QuorinRank", nullptr}},
        Kind::SEAT_0_INF0);
  EXPECT_EQ(seat.GamesWon, 4);
  EXPECT_EQ(seat.GamesStarted, 5);
  EXPECT_EQ(seat.FBId, 6);
  EXPECT_EQ(seat.FirstName, "Kept");
  EXPECT_EQ(seat.Location, "Kept too");
  EXPECT_EQ(seat.TotalPaid, 2.0f);
  EXPECT_EQ(seat.Rank, "");
}

// Badges as the answer lists them: Position tells them apart.
json Badge(int memberId, bool global, int position, platform::DateTime reference) {
  // Builds the entry in the service's own form, with the global flag as the text "True" or "False"
  // and the reference as a service date.
  return {{"MemberId", memberId},
          {"Type", "Weekly"},
          {"Period", "W"},
          {"Position", position},
          {"Global", global ? "True" : "False"},
          {"Country", "JO"},
          {"Reference", ServerDate(reference)}};
}

// Keeps the order of the list, so comparing the result checks which badges were kept and also
// their order.
std::vector<int> Positions(const std::vector<TopRankAchievementData>& badges) {
  std::vector<int> positions;
  for (const auto& badge : badges) positions.push_back(badge.Position);
  return positions;
}

// One list, two rules. The own member and the full record take the first badge whose day of the
// year matches the current reference, whereas the profile view ignores dates, skips member id 0
// and lets a later badge replace an earlier one.
TEST_F(MemberReplies, BadgesOfTheCurrentPeriodAreMatchedByDayOfYearForTheMemberAndLastWinsForTheProfile) {
  const platform::DateTime reference = GameManager::CurrentBadgeReference();
  // Splits the reference into its midnight and the rest, so the year can be changed on the
  // calendar date and the time of day added back unchanged.
  const auto day = std::chrono::floor<days>(reference);
  const std::chrono::year_month_day date{day};
  // Four years back keeps the leap-year pattern, so the day of the year is the same.
  const platform::DateTime sameDayEarlierYear =
      std::chrono::sys_days{(date.year() - std::chrono::years{4}) / date.month() / date.day()} +
      (reference - day);
  // The order decides the results. Strict global: 5 is three days off, 2 matches and 1 comes too
  // late. Strict local: 7 matches and 9 is a week off. Profile global: 5, then 2, then 1, which
  // stays. Profile local: 7 is skipped for its member id, which leaves 9. The history keeps 5, 7,
  // 2, 1, 9 for the strict readers and drops the 7 for the profile.
  const json badges = json::array({
      Badge(77, true, 5, reference - days(3)),
      Badge(0, false, 7, reference),
      Badge(77, true, 2, sameDayEarlierYear),
      Badge(77, true, 1, reference),
      Badge(77, false, 9, reference - days(7)),
  });
  const json answer = With(MemberAnswer(), "TopRankAchievements", badges);

  for (Kind kind : {Kind::MEMBER_INFO, Kind::MEMBER_FULL_INFO}) Parse(answer, kind);
  for (const MemberBO* m : std::vector<const MemberBO*>{&UserPrefs::MemberInfo, &full.at(0)}) {
    ASSERT_TRUE(m->TopRankAchievement);
    EXPECT_EQ(Positions(m->TopRankAchievement->History), (std::vector<int>{5, 7, 2, 1, 9}));
    ASSERT_TRUE(m->TopRankAchievement->GlobalAchievement);
    EXPECT_EQ(m->TopRankAchievement->GlobalAchievement->Position, 2) << "the first of the day; not its year";
    ASSERT_TRUE(m->TopRankAchievement->LocalAchievement);
    EXPECT_EQ(m->TopRankAchievement->LocalAchievement->Position, 7) << "member id 0 is kept";
    EXPECT_EQ(m->TopRankAchievement->LocalAchievement->Country, "JO");
    EXPECT_EQ(m->TopRankAchievement->History[0].Reference, reference - days(3));
  }

  // The order of the two parses matters: byId[0] is the profile with history and byId[1] the one
  // without.
  Parse(answer, Kind::MEMBER_INFO_BY_ID_WITH_HISTORY);
  Parse(answer, Kind::MEMBER_INFO_BY_ID);
  ASSERT_EQ(byId.size(), 2u);
  for (const auto& profile : byId) {
    const ::TopRankAchievement& got = profile->TopRankAchievement.value();
    EXPECT_EQ(got.GlobalAchievement->Position, 1) << "the last global badge, whatever its date";
    EXPECT_EQ(got.LocalAchievement->Position, 9) << "member id 0 is skipped";
  }
  EXPECT_EQ(Positions(byId[0]->TopRankAchievement->History), (std::vector<int>{5, 2, 1, 9}));
  EXPECT_TRUE(byId[1]->TopRankAchievement->History.empty()) << "no history asked for";
}

TEST_F(MemberReplies, NoBadgeOfTheCurrentDayLeavesBothBadgesAbsentForTheMember) {
  const platform::DateTime reference = GameManager::CurrentBadgeReference();
  // One day to either side of the reference, so a match that allowed a day's difference would
  // fail. The braces become a JSON array because the elements are objects and not pairs of name
  // and value.
  const json answer =
      With(MemberAnswer(), "TopRankAchievements",
           {Badge(77, true, 1, reference - days(1)), Badge(77, false, 2, reference + days(1))});
  Parse(answer, Kind::MEMBER_INFO);
  ASSERT_TRUE(UserPrefs::MemberInfo.TopRankAchievement);
  EXPECT_FALSE(UserPrefs::MemberInfo.TopRankAchievement->GlobalAchievement);
  EXPECT_FALSE(UserPrefs::MemberInfo.TopRankAchievement->LocalAchievement);
  // Badges that do not match still belong to the history; only the two current ones stay absent.
  EXPECT_EQ(UserPrefs::MemberInfo.TopRankAchievement->History.size(), 2u);

  // The member held a badge record from the parse above, so its absence now also shows that the
  // old one is not carried over.
  Parse(With(MemberAnswer(), "TopRankAchievements", nullptr), Kind::MEMBER_INFO);
  EXPECT_FALSE(UserPrefs::MemberInfo.TopRankAchievement) << "a null list gives no badge record";
}

TEST_F(MemberReplies, WornItemsNullOrMissingLeaveNoItemList) {
  // An explicit null is tried on all three readers; the missing key is added for the profile view
  // just below, as byId's second entry.
  const json nullItems = With(MemberAnswer(), "Wardrobe", {{"Id", 8}, {"Items", nullptr}});
  for (Kind kind : {Kind::MEMBER_INFO, Kind::MEMBER_FULL_INFO, Kind::MEMBER_INFO_BY_ID})
    Parse(nullItems, kind);
  Parse(With(MemberAnswer(), "Wardrobe", {{"Id", 8}}), Kind::MEMBER_INFO_BY_ID);
  for (const MemberBO* m : std::vector<const MemberBO*>{&UserPrefs::MemberInfo, &full.at(0),
                                                        &byId.at(0).value(), &byId.at(1).value()}) {
    EXPECT_EQ(m->Wardrobe.Id, 8);
    EXPECT_FALSE(m->Wardrobe.Items);
  }

  UserPrefs::CurrentGame.emplace();
  MemberBO& seat = UserPrefs::CurrentGame->CurrentMembersDetail.Seat2MemberInfo;
  // One default item is enough to tell a kept list from one that was reset.
  seat.Wardrobe.Items.emplace(1);
  Parse({{"Wardrobe", {{"Id", 3}}}}, Kind::SEAT_2_INFO);
  EXPECT_EQ(seat.Wardrobe.Id, 3);
  EXPECT_TRUE(seat.Wardrobe.Items) << "a seat keeps its items when the answer lists none";
  // A null wardrobe is passed over whole, so the id 3 from the previous answer stays.
  Parse({{"Wardrobe", nullptr}}, Kind::SEAT_2_INFO);
  EXPECT_EQ(seat.Wardrobe.Id, 3);
}

// An absent, null or non-list value leaves the old awards, while a list replaces them, even an
// empty one. The parses build on each other, so their order matters.
TEST_F(MemberReplies, TieredAwardsAreReplacedOnlyWhenTheAnswerListsThem) {
  UserPrefs::CurrentGame.emplace();
  MemberBO& seat = UserPrefs::CurrentGame->CurrentMembersDetail.Seat3MemberInfo;
  seat.TopTieredRankAchievement.emplace();
  seat.TopTieredRankAchievement->History.emplace_back().Tier = 9;

  Parse({{"Id", 5}}, Kind::SEAT_3_INFO);
  ASSERT_TRUE(seat.TopTieredRankAchievement);
  EXPECT_EQ(seat.TopTieredRankAchievement->History.at(0).Tier, 9) << "no list keeps the previous awards";
  Parse({{"TopTieredRankAchievements", nullptr}}, Kind::SEAT_3_INFO);
  EXPECT_EQ(seat.TopTieredRankAchievement->History.size(), 1u);
  // More tolerant than the plain badge list, where a value that is no list makes the strict
  // readers throw.
  Parse({{"TopTieredRankAchievements", 7}}, Kind::SEAT_3_INFO);
  EXPECT_EQ(seat.TopTieredRankAchievement->History.size(), 1u) << "nor does a value that is no list";

  // The one way to clear the awards: an empty list is a list and so replaces the old entry.
  Parse({{"TopTieredRankAchievements", json::array()}}, Kind::SEAT_3_INFO);
  EXPECT_TRUE(seat.TopTieredRankAchievement->History.empty());

  // A good award whose position is a number in text form, an element that is no object, and an
  // award with a bad tier and a null period. The second is dropped with a warning and the other
  // two are kept, so three elements give a history of two.
  const json awards = json::array({{{"Tier", 2}, {"Position", "3"}, {"MemberId", 5}},
                                   "not an award",
                                   {{"Tier", "x"}, {"Type", "Monthly"}, {"Period", nullptr}}});
  // Emptied first, so that the warning checked below comes from this parse.
  console.Clear();
  Parse({{"TopTieredRankAchievements", awards}}, Kind::SEAT_3_INFO);
  const auto& history = seat.TopTieredRankAchievement->History;
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].Tier, 2);
  EXPECT_EQ(history[0].Position, 3);
  EXPECT_EQ(history[0].Type, "");
  EXPECT_EQ(history[1].Tier, 0) << "a number that does not read gives 0";
  EXPECT_EQ(history[1].Type, "Monthly");
  EXPECT_EQ(history[1].Period, "");
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "skipped a tiered award"));

  // The profile view applies the same rule and also keeps two of the three.
  Parse({{"TopTieredRankAchievements", awards}}, Kind::MEMBER_INFO_BY_ID);
  EXPECT_EQ(Profile().TopTieredRankAchievement->History.size(), 2u);
}

// A member answer whose badge, tiered-award and wardrobe lists have `count` elements each, written
// out as text: building them as JSON values first costs more than reading them.
std::string AnswerWithLongLists(int count) {
  json answer = MemberAnswer();
  // The long lists are inserted under these same names later, and a name must not occur twice in
  // the object.
  for (const char* key : {"TopRankAchievements", "TopTieredRankAchievements", "Wardrobe"}) answer.erase(key);
  std::string badges = "[";
  std::string items = "[";
  // 25 characters of fixed text, up to 5 digits, a closing brace and a comma make 32 for indexes
  // up to 99999. An item comes to 13 + 5 + 1 + 1 = 20 by the same count. Larger counts still work
  // and merely grow the strings.
  badges.reserve(static_cast<std::size_t>(count) * 32);
  items.reserve(static_cast<std::size_t>(count) * 20);
  for (int i = 0; i < count; ++i) {
    const char* comma = i ? "," : "";
    // The member id is 1 because the profile view skips badges with member id 0, which would leave
    // its history empty.
    badges += comma + std::string(R"({"MemberId":1,"Position":)") + std::to_string(i) + "}";
    items += comma + std::string(R"({"ProductId":)") + std::to_string(i) + "}";
  }
  badges += "]";
  items += "]";
  std::string text = answer.dump();
  // Position 1 is just behind the opening brace. The inserted text ends with a comma, so at least
  // one other key has to follow it. The badge text serves both the plain and the tiered list.
  text.insert(1, R"("TopRankAchievements":)" + badges + R"(,"TopTieredRankAchievements":)" + badges +
                     R"(,"Wardrobe":{"Id":1,"Items":)" + items + "},");
  return text;
}

class MemberRepliesHugeLists : public MemberReplies, public testing::WithParamInterface<Kind> {};

// Each reader on its own: the own member's strict one and the profile view's lenient one.
TEST_P(MemberRepliesHugeLists, AreReadWhole) {
  // Longer than a 16-bit count could hold.
  constexpr int kCount = 100000;
  ParseManager::ParseResponse(AnswerWithLongLists(kCount), GetParam());
  const MemberBO& m = GetParam() == Kind::MEMBER_INFO ? UserPrefs::MemberInfo : Profile();
  EXPECT_EQ(m.TopRankAchievement->History.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(m.TopTieredRankAchievement->History.size(), static_cast<std::size_t>(kCount));
  // Positions count up from 0, so the last must be 99999. This shows that the end of the list was
  // read and not just its size set.
  EXPECT_EQ(m.TopTieredRankAchievement->History.back().Position, kCount - 1);
  EXPECT_EQ(m.Wardrobe.Items->back().ProductId, kCount - 1);
}

// The profile kind with history is needed here, as the plain one returns an empty history. The
// last argument names each run after its parser type.
INSTANTIATE_TEST_SUITE_P(Readers, MemberRepliesHugeLists,
                         testing::Values(Kind::MEMBER_INFO, Kind::MEMBER_INFO_BY_ID_WITH_HISTORY),
                         [](const testing::TestParamInfo<Kind>& param) {
                           return ParserTypeName(param.param);
                         });

TEST_F(MemberReplies, DeeplyNestedValuesAreRefusedOrReadAsZeroWithoutExhaustingTheStack) {
  struct Case {
    const char* key;
    bool refused;  // by the own member and full record readers
  };
  // A tiered award that is no object is skipped, so that list reads as empty.
  const Case cases[] = {Case{"Id", true}, Case{"ScreenName", true}, Case{"Wardrobe", true},
                        Case{"TopRankAchievements", true}, Case{"TopTieredRankAchievements", false}};
  // Writes the nesting straight into the text: key Id with depth 2 gives "Id":[[]], right behind
  // the opening brace. The original key is erased first so that it does not occur twice.
  const auto replyWith = [](const Case& c, int depth) {
    json answer = MemberAnswer();
    answer.erase(c.key);
    std::string reply = answer.dump();
    reply.insert(1,
                 "\"" + std::string(c.key) + "\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
    return reply;
  };

  // Nested as deep as a reply may be: the value is refused where it does not belong.
  for (const Case& c : cases) {
    const std::string reply = replyWith(c, 60);
    // Set again for each key, because a case that is not refused replaces the member and with it
    // the id.
    UserPrefs::MemberInfo.Id = 31;
    full.clear();
    byId.clear();
    if (c.refused) {
      EXPECT_ANY_THROW(ParseManager::ParseResponse(reply, Kind::MEMBER_INFO)) << c.key;
      EXPECT_EQ(UserPrefs::MemberInfo.Id, 31) << c.key;
      EXPECT_ANY_THROW(ParseManager::ParseResponse(reply, Kind::MEMBER_FULL_INFO)) << c.key;
      EXPECT_TRUE(full.empty()) << c.key;
    } else {
      ParseManager::ParseResponse(reply, Kind::MEMBER_INFO);
      EXPECT_TRUE(UserPrefs::MemberInfo.TopTieredRankAchievement->History.empty());
    }
    // The lenient reader never gives up on such a value; it still delivers a profile made from the
    // rest of the answer.
    EXPECT_NO_THROW(ParseManager::ParseResponse(reply, Kind::MEMBER_INFO_BY_ID)) << c.key;
    ASSERT_EQ(byId.size(), 1u) << c.key;
    EXPECT_TRUE(byId[0]) << c.key;
  }

  // Deeper than any reply: taken as no JSON at all, so nothing is read or announced.
  for (const Case& c : cases) {
    const std::string reply = replyWith(c, 100000);
    UserPrefs::MemberInfo.Id = 31;
    full.clear();
    byId.clear();
    // No exception this time, unlike at depth 60: the reply is turned away before any key is
    // looked at, so the strict readers treat it like other text that is no JSON.
    EXPECT_NO_THROW(ParseManager::ParseResponse(reply, Kind::MEMBER_INFO)) << c.key;
    EXPECT_EQ(UserPrefs::MemberInfo.Id, 31) << c.key;
    EXPECT_NO_THROW(ParseManager::ParseResponse(reply, Kind::MEMBER_FULL_INFO)) << c.key;
    EXPECT_TRUE(full.empty()) << c.key;
    EXPECT_NO_THROW(ParseManager::ParseResponse(reply, Kind::MEMBER_INFO_BY_ID)) << c.key;
    ASSERT_EQ(byId.size(), 1u) << c.key;
    EXPECT_FALSE(byId[0]) << c.key;
  }
  // The key-value reader has no quiet refusal, so the same depth shows up there as an exception.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_ANY_THROW(ParseManager::ParseResponse("{\"gift\":" + deep + "}", Kind::KEY_VALUE_GET));
}

TEST_F(MemberReplies, TheKeyValueAnswerReplacesTheMapAndARefusedOneKeepsIt) {
  ParseManager::ParseResponse(R"({"gift_day":"3","tier_seen":"True"})", Kind::KEY_VALUE_GET);
  ASSERT_TRUE(UserPrefs::CurrentKeyValue);
  EXPECT_EQ(UserPrefs::CurrentKeyValue->at("gift_day"), "3");
  EXPECT_EQ(UserPrefs::CurrentKeyValue->size(), 2u);

  // The second answer lacks tier_seen and the whole map is compared, so a merge that kept the old
  // key would fail.
  ParseManager::ParseResponse(R"({"gift_day":"4"})", Kind::KEY_VALUE_GET);
  EXPECT_EQ(*UserPrefs::CurrentKeyValue, (std::map<std::string, std::string>{{"gift_day", "4"}}));

  // Empty text, plain text, a list and a value that is itself an object. Each throws, and the map
  // is put in place only after a complete read, so the earlier one survives.
  for (const char* refused : {"", "Failed", "[1]", R"({"gift_day":{"a":1}})"}) {
    EXPECT_ANY_THROW(ParseManager::ParseResponse(refused, Kind::KEY_VALUE_GET)) << refused;
    EXPECT_EQ(*UserPrefs::CurrentKeyValue, (std::map<std::string, std::string>{{"gift_day", "4"}}))
        << refused;
  }
  // These failures reach the caller as exceptions and leave no line in the in-app log.
  EXPECT_EQ(InAppLog(), "");
}

// The refresh after a life bought in the arena, against a loopback service.
class LifeRefresh : public MemberReplies {
 protected:
  void SetUp() override {
    // Runs first so that the recorders and the help desk are in place before any request can bring
    // in a member answer.
    MemberReplies::SetUp();
    platform::Settings::Override("RestSigningKey", "0123456789abcdef0123456789abcdef");
    platform::Settings::Override("RestAuthorizationKeyPrefixSecret", "Prefix42");
    platform::Settings::Override("RestRequestHashSecret", "Salt0123456789abcd");
    Constants::SetSERVICE_URL(server.Url("/v0.1/"));
    server.Reply("GET", "/v0.1/members/77/lifeRewardAllowed", Answer(R"({"Status":0,"Data":true})"));
    // Registered without a query, yet it answers the refresh request, which carries a long one;
    // the checks on the recorded targets cover the query instead.
    server.Reply("GET", "/v0.1/members/77", Answer(MemberAnswer().dump()));
    // Takes a copy of the requests made so far at the moment the arena is refreshed. That proves
    // the order: a request sent after the refresh would be missing from the copy.
    testing_support::Fake<testing_support::FakeScreens>().updateArenaScreen = [this] {
      refreshedAfter.push_back(Targets());
    };
    // The id becomes part of the request paths, so it has to match the ones registered above.
    UserPrefs::MemberInfo.Id = 77;
    // The launch scene builds these: the parser runs the follow-up requests, the REST client their
    // retries.
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    platform::SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
  }

  static testing_support::ScriptedReply Answer(std::string body) {
    testing_support::ScriptedReply reply;
    reply.body = std::move(body);
    return reply;
  }
  // Sets the two fields these tests depend on: the id that appears as rotatingGameId in the
  // request, and the text that marks a room as current.
  static GameDataBO Room(int id, const char* gameFor) {
    GameDataBO room;
    room.KolvisaGameTypeSettingsId = id;
    room.GameFor = gameFor;
    return room;
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : server.Requests()) targets.push_back(request.target);
    return targets;
  }

  testing_support::LoopbackHttpServer server;
  // One entry per refresh of the arena, so its length also tells whether the refresh happened more
  // than once.
  std::vector<std::vector<std::string>> refreshedAfter;
};

// The adjacent literals join into one target. It is compared as a whole, so the order of the
// parameters and the capital in True both count.
constexpr char kMemberRefresh[] =
    "/v0.1/members/"
    "77?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=True&self=True";

// The answer's 3 lives exceed the stored 2, so the reward is checked for rooms 12 and 14; room 13
// is marked "Next" and left out.
TEST_F(LifeRefresh, MoreLivesCheckEachCurrentRoomsRewardThenRefreshTheMemberThenTheArena) {
  UserPrefs::GameData.Rotating =
      std::vector<GameDataBO>{Room(12, "Current"), Room(13, "Next"), Room(14, "Current")};
  UserPrefs::RotatingLives.Lives = 2;
  ParseManager::ParseResponse(R"({"Data":{"Lives":3}})", Kind::UPDATE_ROTATING_LIVES);
  // The follow-up requests complete only while the engine runs, so the test drives it until the
  // arena is refreshed or the limit is reached.
  ASSERT_TRUE(engine.RunUntil([&] { return !refreshedAfter.empty(); }, 30));

  const std::vector<std::string> expected{"/v0.1/members/77/lifeRewardAllowed?rotatingGameId=12",
                                          "/v0.1/members/77/lifeRewardAllowed?rotatingGameId=14",
                                          kMemberRefresh};
  EXPECT_EQ(refreshedAfter, std::vector<std::vector<std::string>>{expected});
  EXPECT_EQ(UserPrefs::MemberInfo.ScreenName, "Nadia") << "the member answer was applied";
  // The count in the answer is only compared here, not stored, so the old 2 remains.
  EXPECT_EQ(UserPrefs::RotatingLives.Lives, 2) << "the lives answer of the arena stores the count";
}

TEST_F(LifeRefresh, AnythingElseRefreshesOnlyTheMemberAndTheArena) {
  struct Case {
    const char* reply;
    int storedLives;
    bool rooms;
  };
  // The reward check needs both more lives than stored and a list of rooms. The rows fail one or
  // the other: 3 is not above 3, 2 is below 5, and the second has more lives but no rooms. The
  // unreadable answers run with 0 stored, so taking any of them for a positive count would send a
  // reward request and fail.
  for (const Case& c : {Case{R"({"Data":{"Lives":3}})", 3, true}, Case{R"({"Data":{"Lives":3}})", 2, false},
                        Case{R"({"Data":{"Lives":2}})", 5, true}, Case{R"({"Data":{}})", 0, true},
                        Case{R"({"Data":{"Lives":"many"}})", 0, true}, Case{R"({"Data":5})", 0, true},
                        Case{"Failed", 0, true}, Case{"", 0, true}, Case{"[1]", 0, true}}) {
    UserPrefs::GameData.Rotating.reset();
    if (c.rooms) UserPrefs::GameData.Rotating = std::vector<GameDataBO>{Room(12, "Current")};
    UserPrefs::RotatingLives.Lives = c.storedLives;
    // The server keeps its requests across rows, so the count taken here marks where this row's
    // own begin; the slice below drops the earlier ones.
    const std::size_t before = server.Requests().size();
    refreshedAfter.clear();
    ParseManager::ParseResponse(c.reply, Kind::UPDATE_ROTATING_LIVES);
    // Has to be an ASSERT, because the next statement reads the first refresh. Even "Failed" and
    // an empty reply must get this far, so the arena is refreshed whatever the answer was.
    ASSERT_TRUE(engine.RunUntil([&] { return !refreshedAfter.empty(); }, 30)) << c.reply;
    const std::vector<std::string> sent(refreshedAfter[0].begin() + static_cast<long>(before),
                                        refreshedAfter[0].end());
    EXPECT_EQ(sent, std::vector<std::string>{kMemberRefresh}) << c.reply;
  }
}

}  // namespace
