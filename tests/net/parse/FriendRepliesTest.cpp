// The friend and transfer replies as the game service sends them: the friends list (stored,
// cached, announced), the coin transfer's and the friend request's banners, the invitation's
// answer and the Facebook friends' welcome dialog; good replies, broken ones and odd values.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "tests/net/parse/ReplyFixtures.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using nlohmann::json;
using platform::ConsoleCapture;
using platform::Prefs;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
using std::chrono::days;
namespace fx = reply_fixtures;

// The two dates lie five years apart, 2021-01-01 and 2026-01-01 in UTC, so a reader that puts one
// of them into the other's field is found out by the comparison.
constexpr char kSignUp[] = "/Date(1609459200000+0000)/";
constexpr char kLastLogin[] = "/Date(1767225600000+0000)/";

// The expected value goes through the game's own conversion, so a comparison with At() checks
// which text reached which field, not whether the conversion itself is right.
platform::DateTime At(const char* serverDate) {
  return GameManager::ConvertStringToDate(serverDate);
}

// A friend object with every key the friends reader takes, numbers and flags as the service
// writes them.
json Friend(int id, const std::string& name) {
  // Numbers come both bare (31) and as texts ("45"), and flags as "True", "true" and "False", so
  // one friend exercises each spelling. QuorinCoins is 3000000000, above the 2147483647 a signed
  // 32-bit field can hold.
  return {{"FriendID", id},
          {"Country", "Jordan"},
          {"Crystals", "45"},
          {"DeviceTypeId", 2},
          {"FBID", "100200300400"},
          {"FBImageURL", "https://fb.example/f.jpg"},
          {"CountryCode", "JO"},
          {"GameId", 31},
          {"QuorinGamesWon", "30"},
          {"QuorinGamesLost", 20},
          {"QuorinGamesAbandoned", 2},
          {"QuorinGamesStarted", "52"},
          {"MaxConsecutiveWins", 7},
          {"ConsecutiveWins", 3},
          {"Gender", 2},
          {"QuorinCoins", 3000000000LL},
          {"InGame", "True"},
          {"IsPremium", "true"},
          {"Lastlogindate", kLastLogin},
          {"MemberImage", "https://img.example/f.png"},
          {"QuorinLevel", 12},
          {"MemberName", name},
          {"QuorinRank", "Captain"},
          {"QuorinXpNextLevel", 1500},
          {"QuorinXpCurrentLevel", "500"},
          {"QuorinXP", "12500"},
          {"NotRanked", "False"},
          {"SignUpDate", kSignUp},
          {"Tier", 4},
          {"SupportPush", "True"},
          {"TopRankAchievements", json::array()},
          {"TopTieredRankAchievements",
           {{{"MemberId", id}, {"Type", "Weekly"}, {"Tier", 3}, {"Reference", "/Date(1766966400000)/"}}}},
          {"GoodGamesCounter", 11}};
}

// The object is taken by value, so the caller's copy stays as it was. update() replaces a key that
// is already there and adds one that is not; a nested value is replaced whole, not merged.
json With(json object, const json& changes) {
  object.update(changes);
  return object;
}

// The total is independent of the number of items: a test with one friend has to pass 1 itself, or
// the reply says 2.
json FriendsReply(const std::vector<json>& items, int total = 2) {
  return {{"Total", total}, {"Items", items}};
}

// The position is what a test recognises a badge by afterwards. The global flag is written as
// "True" or "0", two spellings the reader has to understand.
json Badge(bool global, int position, platform::DateTime reference) {
  return {{"MemberId", 7},
          {"Type", "Weekly"},
          {"Period", "P"},
          {"Position", position},
          {"Global", global ? "True" : "0"},
          {"Country", "JO"},
          {"Reference", fx::ServerDate(reference)}};
}

// value() throws when no list is stored and at() throws on a bad index, so a missing friend fails
// the test instead of reading stray memory. The reference points into the stored list; take it
// anew after a reply that replaces the list.
const FriendDataContract& Listed(std::size_t index) {
  return UserPrefs::FriendCollection.FriendDataContract.value().at(index);
}

// The ids come in stored order, so comparisons check the order too. A list that was never set and
// an empty one both give an empty result.
std::vector<int> ListedIds() {
  std::vector<int> ids;
  if (UserPrefs::FriendCollection.FriendDataContract)
    for (const FriendDataContract& f : *UserPrefs::FriendCollection.FriendDataContract)
      ids.push_back(f.Member.Id);
  return ids;
}

// What the list held before each reply: friends 7 (with a loaded picture and an e-mail address
// the friends reply never carries) and 9, and a total of 5.
std::shared_ptr<platform::Image> StoreEarlierFriends() {
  // The picture is returned so that a test can check for the very same object later. The name "Old
  // Sami" differs from the "Sami" of the replies, which shows whether friend 7 was overwritten,
  // and the total of 5 does not match the two friends, which shows whether the total was touched.
  auto picture = std::make_shared<platform::Image>(4, 4);
  FriendDataContract seven;
  seven.Member.Id = 7;
  seven.Member.profileTexture = picture;
  seven.Member.Email = "sami@example.com";
  seven.Member.ScreenName = "Old Sami";
  FriendDataContract nine;
  nine.Member.Id = 9;
  UserPrefs::FriendCollection.Total = 5;
  UserPrefs::FriendCollection.FriendDataContract = std::vector<FriendDataContract>{seven, nine};
  return picture;
}

// The ids alone would not prove that nothing changed, because the replies also carry a friend 7;
// the old name does.
void ExpectEarlierFriends() {
  EXPECT_EQ(ListedIds(), (std::vector<int>{7, 9}));
  EXPECT_EQ(Listed(0).Member.ScreenName, "Old Sami");
}

std::string English(const char* key) {
  return platform::Localization::Get(key);
}

// One row of the table the first test walks through. Fields with a default may be left off the end
// of a row, which then expects no caching, no banners, no particular console text and no exception
// in the in-app log.
struct Case {
  const char* name;
  Kind kind;
  std::string reply;
  // Runs after the reply was parsed and two frames have passed, before the checks common to all
  // rows. An ASSERT inside it leaves just this function, and the common checks still run.
  std::function<void()> stored;
  // Whether the reply is cached as "FriendsInfo".
  bool cached = false;
  // The complete list in queue order, compared whole: an extra banner fails the row as much as a
  // missing one. A transfer of 2500 is expected as "2,500", grouped and set between colour tags.
  std::vector<std::string> banners = {};
  // Fragments of the console and of the in-app log; an empty text expects nothing in the log.
  std::vector<std::string> console = {};
  // A fragment to be found in what this reply added to the log, not in the log as a whole.
  std::string inAppLog = {};
};

// Built once, on the first call, and kept until the program ends, so the returned reference stays
// valid. The functions in the rows capture nothing and read the stored state when they are called.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"AFriendsListIsStoredWhole", Kind::FRIEND_LIST,
       FriendsReply({Friend(7, "Sami"), Friend(12, "Lina")}).dump(),
       [] {
         // The total was 5 before the reply and friend 9 was listed, so these two lines also show
         // that the earlier list was replaced.
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 2);
         EXPECT_EQ(ListedIds(), (std::vector<int>{7, 12}));
         // The second friend is the one examined: 12 was not listed before, so its values can come
         // from nowhere but the reply, and reaching it shows that the reader goes on past the
         // first item.
         const FriendDataContract& f = Listed(1);
         const MemberBO& m = f.Member;
         EXPECT_EQ(f.Country, "Jordan");
         EXPECT_EQ(f.GameId, 31);
         EXPECT_TRUE(f.InGame);
         EXPECT_EQ(f.onlineStatus, FriendDataContract::OnlineStatus::Offline) << "until the merge says more";
         EXPECT_EQ(m.Crystals, 45);
         EXPECT_EQ(m.DeviceRegistrationId, 2);
         // The id arrives as a text and is too large for 32 bits, so it needs a 64-bit field.
         EXPECT_EQ(m.FBId, 100200300400LL);
         EXPECT_EQ(m.FBImageURL, "https://fb.example/f.jpg");
         EXPECT_EQ(m.CountryCode, "JO");
         EXPECT_EQ(m.GamesWon, 30);
         EXPECT_EQ(m.GamesLost, 20);
         EXPECT_EQ(m.GamesAbondoned, 2);
         EXPECT_EQ(m.GamesStarted, 52);
         EXPECT_EQ(m.MaxConsecutiveWins, 7);
         EXPECT_EQ(m.ConsecutiveWins, 3);
         EXPECT_EQ(m.Gender, 2);
         EXPECT_EQ(m.GrapeLeaves, 3000000000LL);
         EXPECT_TRUE(m.isPremium);
         EXPECT_EQ(m.MemberImage, "https://img.example/f.png");
         EXPECT_EQ(m.Level, 12);
         EXPECT_EQ(m.ScreenName, "Lina");
         EXPECT_EQ(m.Rank, "Captain");
         EXPECT_EQ(m.XPToNextLevel, 1500);
         EXPECT_EQ(m.XPInCurrentLevel, 500);
         EXPECT_EQ(m.Score, 12500);
         EXPECT_FALSE(m.NotRanked);
         EXPECT_EQ(m.Tier, 4);
         EXPECT_TRUE(m.SupportPush);
         EXPECT_FALSE(f.SupportPush) << "the flag is the member's";
         // Guards the dereference on the next line.
         ASSERT_TRUE(m.TopTieredRankAchievement);
         EXPECT_EQ(m.TopTieredRankAchievement->History.at(0).Tier, 3);
         EXPECT_EQ(m.GoodGamesCounter, 11);
       },
       true},
      {"TheSignUpDateLeavesTheLastLoginDate", Kind::FRIEND_LIST, FriendsReply({Friend(7, "Sami")}, 1).dump(),
       [] {
         EXPECT_EQ(Listed(0).Member.SignUpDate, At(kSignUp));
         EXPECT_EQ(Listed(0).Member.LastLoginDate, At(kLastLogin));
       },
       true},
      {"AnArabicNameIsShapedForRightToLeft", Kind::FRIEND_LIST, FriendsReply({Friend(7, "سامي")}, 1).dump(),
       [] { EXPECT_EQ(Listed(0).Member.ScreenName, GameManager::ArabicFix("سامي")); }, true},
      {"AnErrorAnswerChangesAndCachesNothing", Kind::FRIEND_LIST,
       json{{"Error", {{"Message", "busy"}}}, {"Total", 1}, {"Items", {Friend(7, "Sami")}}}.dump(),
       [] {
         // The reply carries a total of 1 and a good friend besides its error, so an untouched
         // total of 5 shows that the error decides, not the lack of data.
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 5);
         ExpectEarlierFriends();
       }},
      {"AFailedRequestChangesAndCachesNothing",
       Kind::FRIEND_LIST,
       "Failed",
       [] {
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 5);
         ExpectEarlierFriends();
       },
       false,
       {},
       {"the friends reply is no JSON object"}},
      {"NoItemsUpdatesTheTotalOnly", Kind::FRIEND_LIST, json{{"Total", 3}}.dump(),
       [] {
         // A missing "Items" key differs from an empty list: here the friends stay, while an empty
         // list removes them. The reply is cached even so.
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 3);
         ExpectEarlierFriends();
       },
       true},
      {"ItemsThatAreNoListKeepTheListAndSayWhy",
       Kind::FRIEND_LIST,
       json{{"Total", 3}, {"Items", "none"}}.dump(),
       [] {
         // The total is stored before the items are looked at, so it goes from 5 to 3 although the
         // list cannot be read. Total and list are therefore not updated as one unit.
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 3) << "read before the failure";
         ExpectEarlierFriends();
       },
       true,
       {},
       {"Exception: ", " /// at ParseManager::FriendResponse"}},
      {"ANumberBeyondItsFieldKeepsTheListAndGoesToTheInAppLog",
       Kind::FRIEND_LIST,
       FriendsReply({Friend(7, "Sami"), With(Friend(12, "Lina"), {{"Crystals", 999999999999LL}})}).dump(),
       [] {
         // The first friend of this reply is good and still does not show up: the list is swapped
         // in after the last item was read, so one overflowing number in friend 12 keeps back
         // friend 7's new name as well.
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 2);
         ExpectEarlierFriends();
       },
       true,
       {},
       {},
       "Exception : "},
      {"OddValuesAndItemsAreSkippedAndTheRestIsRead",
       Kind::FRIEND_LIST,
       FriendsReply({With(Friend(7, "Sami"), {{"Crystals", nullptr}, {"Gender", "two"}, {"QuorinLevel", ""}}),
                     5, "x", nullptr,
                     With(Friend(12, "Lina"), {{"GameId", 4.5},
                                               {"InGame", "maybe"},
                                               {"Lastlogindate", "/Date(soon)/"},
                                               {"Country", json::array({1})}})},
                    5)
           .dump(),
       [] {
         // Two of the five items are stored. The console counts positions in the reply, skipped
         // ones included, so Lina is "friend 4" there but index 1 in the list.
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 5);
         EXPECT_EQ(ListedIds(), (std::vector<int>{7, 12}));
         const MemberBO& seven = Listed(0).Member;
         // A skipped value leaves the field as it was. Friend 7 is built on its earlier record, so
         // the zero here is that record's value and not one written for the null.
         EXPECT_EQ(seven.Crystals, 0) << "the taken-over member had none";
         EXPECT_EQ(seven.Gender, 0);
         EXPECT_EQ(seven.Level, 0);
         EXPECT_EQ(seven.GamesWon, 30) << "the values after a skipped one are read";
         const FriendDataContract& twelve = Listed(1);
         // 4.5 is no whole number, "maybe" no flag, "/Date(soon)/" no date and a list no text.
         // Each costs its own field and not the friend, whose name is still read below.
         EXPECT_EQ(twelve.GameId, 0);
         EXPECT_FALSE(twelve.InGame);
         EXPECT_FALSE(twelve.Member.LastLoginDate);
         EXPECT_EQ(twelve.Country, "");
         EXPECT_EQ(twelve.Member.ScreenName, "Lina");
       },
       true,
       {},
       {"friend 0: skipped \"Crystals\": it is null", "friend 0: skipped \"Gender\"",
        "friend 0: skipped \"QuorinLevel\"", "skipped friend 1: a number, not an object",
        "skipped friend 2: a string", "skipped friend 3: a null", "friend 4: skipped \"GameId\"",
        "friend 4: skipped \"InGame\"", "friend 4: skipped \"Lastlogindate\"",
        "friend 4: skipped \"Country\""}},
      {"ANullTotalIsSkipped",
       Kind::FRIEND_LIST,
       json{{"Total", nullptr}, {"Items", json::array()}}.dump(),
       [] {
         // The null leaves the earlier total of 5 alone, and reading goes on to the items.
         EXPECT_EQ(UserPrefs::FriendCollection.Total, 5);
         EXPECT_EQ(ListedIds(), std::vector<int>{}) << "an empty list empties the friends";
       },
       true,
       {},
       {"\"Total\" is null"}},

      {"ATransferNamesTheAmountAndTheReceiver",
       Kind::TRANSFER_GL,
       R"({"GLNumber":2500})",
       [] {},
       false,
       {"You sent [fcc472]2,500[-] coins to [fcc472]Sami[-]."},
       {"Transfer : {\"GLNumber\":2500}"}},
      {"ATransferWithoutAnAmountQueuesNothing",
       Kind::TRANSFER_GL,
       R"({"Status":0})",
       [] {},
       false,
       {},
       {"Transfer : "}},
      {"AFailedTransferQueuesNothing", Kind::TRANSFER_GL, "Failed", [] {}, false, {}, {"Transfer : Failed"}},
      {"ABigTransferGoesToTheInAppLog",
       Kind::TRANSFER_GL,
       R"({"GLNumber":99999999999})",
       [] {},
       false,
       {},
       {},
       "Exception : "},

      {"ASentFriendRequestNamesTheMember",
       Kind::ADD_FRIEND_BY_NAME,
       R"({"Status":0,"Message":"ok"})",
       [] {},
       false,
       {"Your friend request was sent to [fcc472]Sami[-]."}},
      {"AFriendAlreadyListedIsNamed",
       Kind::ADD_FRIEND_BY_NAME,
       R"({"Status":1,"Message":"ok"})",
       [] {},
       false,
       {"[fcc472]Sami[-] is already your friend."}},
      {"ARequestSentBeforeIsSaid",
       Kind::ADD_FRIEND_BY_NAME,
       R"({"Status":2})",
       [] {},
       false,
       {"You have already sent this friend request."}},
      {"AnotherStatusShowsTheServersMessage",
       Kind::ADD_FRIEND_BY_NAME,
       R"({"Status":5,"Message":"Member is blocked"})",
       [] {},
       false,
       {"Member is blocked"}},
      {"AnEmptyFriendRequestAnswerQueuesNothing", Kind::ADD_FRIEND_BY_NAME, "", [] {}},
      {"AFailedFriendRequestQueuesNothingAndSaysSo",
       Kind::ADD_FRIEND_BY_NAME,
       "Failed",
       [] {},
       false,
       {},
       {"the friend request's answer is no record: Failed"}},
      {"AFriendRequestAnswerOfAnotherShapeQueuesNothing",
       Kind::ADD_FRIEND_BY_NAME,
       R"({"Status":"soon"})",
       [] {},
       false,
       {},
       {"the friend request's answer does not read"}},

      {"AnInvitationsAnswerIsOnlyLogged",
       Kind::INVITE_USER_BY_API,
       R"({"Status":0})",
       [] {},
       false,
       {},
       {"InviteUserByAPI : {\"Status\":0}"}},
      {"ABrokenInvitationsAnswerIsOnlyLogged",
       Kind::INVITE_USER_BY_API,
       "<html>",
       [] {},
       false,
       {},
       {"InviteUserByAPI : <html>"}},

      {"NoFacebookFriendsOpenNoDialog",
       Kind::FB_FRIEND_LIST,
       "0",
       [] {},
       false,
       {},
       {"FacebookFriendList\t:0"}},
      {"AFailedFacebookListOpensNoDialog",
       Kind::FB_FRIEND_LIST,
       "Failed",
       [] {},
       false,
       {},
       {"FacebookFriendList\t:Failed"}},
  };
  return cases;
}

class FriendReplies : public testing::Test {
 protected:
  // The banners and dialog texts are compared in English, so the game's own resources are set as
  // the root before the language is chosen.
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    testing_support::CreateDialogueRoot();
    platform::SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    // Stands in for the screens that listen for a new friends list. Each event is kept as a copy,
    // so the number of announcements can be checked after the parse.
    testing_support::Fake<testing_support::FakeSocial>().friendsListUpdated =
        [this](const FriendCollectionBO& friends) { announced.push_back(friends); };
    // The transfer and friend-request replies carry no member name; the "Sami" in their banners is
    // taken from here.
    UserPrefs::Sendname = "Sami";
  }

  // Searches the scene anew on each call and gives null when no dialog is open, so it can also be
  // used to wait for one to close.
  static GenericDialogueBox* Dialog() { return platform::Scene::FindObjectOfType<GenericDialogueBox>(); }

  TestEngine engine;
  std::vector<FriendCollectionBO> announced;
};

// All rows share one fixture, so whatever a row may leave behind is reset at the top of the loop.
// The trace puts the row's name on a failure, including one raised inside its stored function.
TEST_F(FriendReplies, EveryKindStoresQueuesAndLogsWhatItsReplySays) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    StoreEarlierFriends();
    // Without this, the copy cached by an earlier row would pass for this row's own.
    Prefs::DeleteKey("FriendsInfo");
    UserPrefs::TopHoverNotification.clear();
    announced.clear();
    // Created inside the loop so that it holds this row's output and a line from an earlier row
    // cannot satisfy the check.
    ConsoleCapture console;
    // The in-app log is not cleared between rows. What this row adds is cut off behind the old
    // length, which relies on the log growing at its end; substr throws if it has become shorter.
    const std::string logBefore = UserPrefs::DataToEmail.Text();

    // Broken replies of these kinds have to be dealt with inside the parser. An exception here
    // ends the whole test, leaving the remaining rows unchecked.
    ASSERT_NO_THROW(ParseManager::ParseResponse(c.reply, c.kind));
    // Gives anything the handler leaves to a later frame the chance to happen before the checks,
    // which matters most for the rows that expect nothing.
    engine.RunFrames(2);

    c.stored();
    EXPECT_EQ(Prefs::HasKey("FriendsInfo"), c.cached);
    // The cache has to hold the reply's own text, byte for byte, not a newly written form of the
    // parsed data.
    if (c.cached) {
      EXPECT_EQ(Prefs::GetString("FriendsInfo"), c.reply);
    }
    EXPECT_EQ(std::vector<std::string>(UserPrefs::TopHoverNotification.begin(),
                                       UserPrefs::TopHoverNotification.end()),
              c.banners);
    for (const std::string& line : c.console) EXPECT_TRUE(console.Contains(line)) << line;
    const std::string logAdded = UserPrefs::DataToEmail.Text().substr(logBefore.size());
    if (c.inAppLog.empty()) {
      // The word "Exception" is what is ruled out; other text may be added to the log.
      EXPECT_EQ(logAdded.find("Exception"), std::string::npos) << logAdded;
    } else {
      EXPECT_NE(logAdded.find(c.inAppLog), std::string::npos) << logAdded;
    }
    // Every friends reply that reaches the parser ends in the list event, whatever it held.
    EXPECT_EQ(announced.size(), c.kind == Kind::FRIEND_LIST ? 1u : 0u);
    // The Facebook rows in the table are the ones without a friend count; the count that does open
    // a dialog has its own test below.
    EXPECT_EQ(Dialog(), nullptr);
  }
}

TEST_F(FriendReplies, AListedFriendKeepsItsMemberAndAFriendNotInTheReplyIsDropped) {
  const std::shared_ptr<platform::Image> picture = StoreEarlierFriends();
  // The new friend comes first and friend 7 second, the other way round from the stored list.
  // Matching by position would hand the old picture to friend 12; matching by id gives it to 7.
  ParseManager::ParseResponse(FriendsReply({Friend(12, "Lina"), Friend(7, "Sami")}).dump(),
                              Kind::FRIEND_LIST);

  EXPECT_EQ(ListedIds(), (std::vector<int>{12, 7})) << "in reply order; 9 is gone";
  const MemberBO& seven = Listed(1).Member;
  // Compares pointers, so the member has to keep the same image object, not an equal copy.
  EXPECT_EQ(seven.profileTexture, picture) << "the loaded picture goes on showing";
  EXPECT_EQ(seven.Email, "sami@example.com") << "what the reply does not carry stays";
  EXPECT_EQ(seven.ScreenName, "Sami") << "what it carries is new";
  EXPECT_EQ(Listed(0).Member.profileTexture, nullptr);
  EXPECT_EQ(Listed(0).Member.Email, "");
}

TEST_F(FriendReplies, BadgesAreOrderedByReferenceAndMatchedByDayOfYearWithoutHistory) {
  const platform::DateTime reference = GameManager::CurrentBadgeReference();
  // Splits the reference into its date and its time of day. The year is changed on the date alone
  // and the time of day is added back, so 2026-01-05 06:00 becomes 2022-01-05 06:00.
  const auto day = std::chrono::floor<days>(reference);
  const std::chrono::year_month_day date{day};
  // Four years back keeps the leap-year pattern, so the day of the year is the same.
  const platform::DateTime sameDayEarlierYear =
      std::chrono::sys_days{(date.year() - std::chrono::years{4}) / date.month() / date.day()} +
      (reference - day);
  json friendObject = Friend(7, "Sami");
  // Positions name the badges. Sorted by reference, the global ones are 2 and then 1, both on the
  // right day, so 2 wins. Of the local ones, 9 is the oldest but lies a week off the day, which
  // leaves 7 and 8 with equal references, and 7 came first. The text among them is skipped.
  friendObject["TopRankAchievements"] = {
      Badge(true, 1, reference),
      Badge(false, 7, reference),
      Badge(true, 2, sameDayEarlierYear),
      Badge(false, 9, reference - days(7)),
      "not a badge",
      Badge(false, 8, reference),
  };
  ParseManager::ParseResponse(FriendsReply({friendObject}, 1).dump(), Kind::FRIEND_LIST);

  const std::optional<::TopRankAchievement>& badges = Listed(0).Member.TopRankAchievement;
  ASSERT_TRUE(badges);
  EXPECT_TRUE(badges->History.empty());
  ASSERT_TRUE(badges->GlobalAchievement);
  EXPECT_EQ(badges->GlobalAchievement->Position, 2)
      << "the oldest of the day comes first; its year is not compared";
  ASSERT_TRUE(badges->LocalAchievement);
  EXPECT_EQ(badges->LocalAchievement->Position, 7) << "equal references keep the reply's order";
  EXPECT_EQ(badges->LocalAchievement->Country, "JO");

  // A single badge one day too early: the record is still created, but neither of its two places
  // is filled. json::array keeps a one-element list a list, where bare braces can be taken for the
  // object itself.
  friendObject["TopRankAchievements"] = json::array({Badge(true, 1, reference - days(1))});
  ParseManager::ParseResponse(FriendsReply({friendObject}, 1).dump(), Kind::FRIEND_LIST);
  // Read through Listed() again, because the second reply replaced the list that the reference
  // above points into.
  ASSERT_TRUE(Listed(0).Member.TopRankAchievement);
  EXPECT_FALSE(Listed(0).Member.TopRankAchievement->GlobalAchievement);
  EXPECT_FALSE(Listed(0).Member.TopRankAchievement->LocalAchievement);
}

TEST_F(FriendReplies, FacebookFriendsFoundOpenTheWelcomeDialog) {
  ConsoleCapture console;
  ParseManager::ParseResponse("12", Kind::FB_FRIEND_LIST);
  // Looked up without running a frame, so the dialog has to be opened within the parse call
  // itself.
  GenericDialogueBox* box = Dialog();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(console.Contains("FacebookFriendList\t:12"));
  EXPECT_EQ(box->object().name(), "DialogueBox");
  EXPECT_EQ(box->object().parent()->name(), "DialogueUI");
  EXPECT_EQ(box->Title->Text(), English("NOTE"));
  EXPECT_EQ(box->Message->Text(), platform::Format(English("TXT_FB_FRIENDS_WELCOME"), 12));
  // The line above would also pass for a translation without a placeholder, since both sides would
  // lack the number; this one makes sure that the count is shown.
  EXPECT_NE(box->Message->Text().find("12"), std::string::npos);

  engine.RunFrames(3);
  platform::SceneObject* ok = box->object().Find("dialogueParent/OK");
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->activeSelf());
  // These buttons may be absent or merely switched off; either way the player sees OK alone of the
  // three.
  for (const char* other : {"dialogueParent/CANCEL", "dialogueParent/YES"}) {
    const platform::SceneObject* button = box->object().Find(other);
    EXPECT_TRUE(button == nullptr || !button->activeSelf()) << other;
  }
  ASSERT_TRUE(ok->GetComponent<platform::Button>()->Click());
  // The dialog is searched for anew, and neither box nor ok is used after the click, since both go
  // away with it.
  EXPECT_TRUE(engine.RunUntil([] { return Dialog() == nullptr; }, 2)) << "closes on its button";
}

}  // namespace
