// The notification replies: each kind of the list becomes its banner, dialog line, dialog,
// analytics event and read mark (sent to a loopback game service); broken values are skipped with
// a log line while the rest of the list is read; a list read again after a restart announces
// nothing twice; and the update answers set the result flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/NotificationUpdate.h"
#include "core/UserPrefs.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/Analytics.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/JsonLines.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/dialogs/InAppDialogBox.h"

namespace {

using nlohmann::json;
using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;

// Session stores this token in the settings and the referral rows expect it back in their
// "attribution" line, so both sides share one constant.
constexpr char kReferralToken[] = "ref024";

// Builds one element of the list. Content travels as text inside the JSON: an object is dumped to
// a string first, while a string goes in unchanged, which lets a row send plain text or "not
// json". The id is text and the flags are the words "True" and "False", so the parser has to
// convert them.
json Item(int id, int typeId, const json& content) {
  return {{"Id", std::to_string(id)},
          {"TypeId", typeId},
          {"IsActive", "True"},
          {"IsCompleted", "False"},
          {"IsRead", "False"},
          {"CreateDate", "/Date(1767000000000+0000)/"},
          {"Content", content.is_string() ? content.get<std::string>() : content.dump()}};
}

// Total follows the number of items, so a row that needs a wrong or missing count has to write its
// reply by hand. An unread count above zero brings the extra "You have new notifications." banner,
// unless that was already shown.
std::string List(const std::vector<json>& items, int unread = 0) {
  return json{{"Total", static_cast<int>(items.size())}, {"UnreadCount", unread}, {"Items", items}}.dump();
}

// Equal arguments give equal text, so a row can call this once for the reply and again for the
// dialog line it expects, which repeats the body word for word.
std::string Definition(bool hidePopup, const std::string& expireDate = "") {
  json definition{{"pixelWidth", 600},  {"pixelHeight", 400}, {"title", "Sale"},       {"showTitle", true},
                  {"text", "Big sale"}, {"showText", true},   {"hidePopup", hidePopup}};
  // An empty date leaves the key out altogether, so the parser sees a definition without an expiry
  // rather than one with a blank date.
  if (!expireDate.empty()) definition["expireDate"] = expireDate;
  return definition.dump();
}

// The update body as the service must receive it.
std::string ReadMark(int id, const std::string& content, int typeId) {
  // Compared byte for byte with what the service received. Both dates are constants that do not
  // follow the item's own dates, and Content passes through dump() to get its quotes and escapes.
  // The kind 13 rows expect a small acceptor object as Content, while the rows of kinds 9 and 99
  // pass empty text.
  return R"({"Content":)" + json(content).dump() +
         R"(,"CreateDate":"/Date(1458130239377+0000)/","ExpirationDate":"/Date(1458130239510+0000)/","Id":)" +
         std::to_string(id) + R"(,"IsActive":true,"IsCompleted":false,"IsRead":true,"TypeId":)" +
         std::to_string(typeId) + "}";
}

// One recorded request, reduced to what the tests compare. Lists of these are compared in order,
// so a row with several would also fix their sequence.
struct Put {
  std::string path;
  std::string body;
  bool operator==(const Put&) const = default;
};

// googletest finds this by argument-dependent lookup, which is why it sits in the same namespace
// as Put. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Put& put, std::ostream* out) {
  *out << put.path << " " << put.body;
}

// One client session against the loopback service: the managers the launch scene builds, the
// dialog root, analytics that record and a referral token.
struct Session {
  // The engine member is already built when this body starts, so the managers and the dialog root
  // are created inside a live engine. The service must outlive the session, since only a reference
  // is kept.
  explicit Session(LoopbackHttpServer& service) : server(service) {
    platform::Resources::SetRoot(TestEngine::GameResources());
    // The expected banners are English sentences, so the language has to be fixed before anything
    // is parsed.
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    // The path given here is the prefix of each expected PUT, as in "/v0.1/notifications/401".
    testing_support::UseLoopbackRestService(server.Url("/v0.1/"));
    // The keys and the token are overridden before Initialize runs, so analytics starts with them
    // already in place.
    platform::Settings::Override("AnalyticsGameKey", "gamekey-c0ffee-4711");
    platform::Settings::Override("AnalyticsSecretKey", "secret-d00d-9999");
    platform::Settings::Override("AttributionReferralAcceptedToken", kReferralToken);
    platform::Vendor<platform::Analytics>::Get()->Initialize();
    dialogRoot = &testing_support::CreateDialogueRoot();
    SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberInfo.Id = 42;
    // Has to be above zero: with no games started the parser ignores the whole list, and a later
    // test sets it back to 0 to show that.
    UserPrefs::MemberInfo.GamesStarted = 12;
    // The rows of one test share a server, so its request log still holds the PUTs of earlier
    // sessions. Puts() starts counting from this index.
    requestsBefore = server.Requests().size();
  }

  // "generic <name> <depth>: <message>" or "in-app <name> <depth>", in the root's order.
  std::vector<std::string> Dialogs() const {
    std::vector<std::string> out;
    for (SceneObject* child : dialogRoot->children()) {
      // A dialog on its way out can still hang under the root, and it must not count as shown.
      if (child->IsMarkedForDestroy()) continue;
      auto* panel = child->GetComponent<platform::Panel>();
      // A dialog without a panel reads as depth -1, so the comparison fails with readable text
      // instead of a null access.
      const std::string where = child->name() + " " + std::to_string(panel ? panel->depth() : -1);
      // Children with neither dialog component are passed over, so other objects under the root do
      // not disturb the expected list.
      if (auto* box = child->GetComponent<GenericDialogueBox>()) {
        out.push_back("generic " + where + ": " + (box->Message ? box->Message->Text() : "<no label>"));
      } else if (child->GetComponent<InAppDialogBox>()) {
        out.push_back("in-app " + where);
      }
    }
    return out;
  }

  // "resource <flow> <currency> <amount> <item type> <item id>" and "attribution <token>".
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    // Reads the whole file each time, so the result covers everything recorded since the session's
    // engine started. The replay test depends on this: two events before the restart must still be
    // two after it.
    for (const json& line : testing_support::ReadJsonLines(engine.dataDir() / "analytics.jsonl")) {
      // value() with a default lets lines that lack the key fall through to the next test instead
      // of throwing.
      if (line.value("event", "") == "resource") {
        // The amount is rounded to a whole number before printing. As a double, 5 would print as
        // "5.000000" and not match the "5" in the rows.
        out.push_back("resource " + line["flowName"].get<std::string>() + " " +
                      line["currency"].get<std::string>() + " " +
                      std::to_string(std::llround(line["amount"].get<double>())) + " " +
                      line["itemType"].get<std::string>() + " " + line["itemId"].get<std::string>());
      } else if (line.value("service", "") == "Attribution") {
        out.push_back("attribution " + line.value("token", ""));
      }
    }
    return out;
  }

  // The PUTs that reached the service, once `expected` have arrived and a little longer, so one
  // too many shows.
  std::vector<Put> Puts(std::size_t expected) {
    // Reads the server's log afresh on each call, so it can serve both as the condition of the
    // wait and as the final result.
    const auto puts = [&] {
      std::vector<Put> out;
      const auto requests = server.Requests();
      for (std::size_t i = requestsBefore; i < requests.size(); ++i)
        if (requests[i].method == "PUT") out.push_back({requests[i].path, requests[i].body});
      return out;
    };
    // Ends as soon as enough PUTs are in, or gives up at the limit and lets the comparison fail.
    // When 0 are expected it ends at once, and the fixed wait below does all the checking.
    engine.RunUntil([&] { return puts().size() >= expected; }, 5);
    engine.RunUntil([] { return false; }, 0.3);
    return puts();
  }

  // Copies the queue into a vector, which compares directly with a row's expected list. The queue
  // is a static of UserPrefs, not part of this session, so the replay test has to clear it by
  // hand.
  std::vector<std::string> Banners() const {
    return {UserPrefs::TopHoverNotification.begin(), UserPrefs::TopHoverNotification.end()};
  }
  std::vector<std::string> Lines() const {
    return {UserPrefs::NotificationDialogue.begin(), UserPrefs::NotificationDialogue.end()};
  }

  // Owned by the test fixture and shared by all sessions of that test.
  LoopbackHttpServer& server;
  // Has to stay a member rather than a local of the constructor: the managers, the dialog root and
  // the data directory are used through it for as long as the session lives.
  TestEngine engine;
  // Not owned here; the constructor points it at the root made by CreateDialogueRoot.
  SceneObject* dialogRoot = nullptr;
  // Index into the server's request log, not a count of PUTs. The replay test moves it forward to
  // leave the first launch's requests out.
  std::size_t requestsBefore = 0;
};

// One row of the table. The rows fill the fields by position, so a new field belongs at the end.
// Fields left out default to empty, and empty means that nothing of that sort may appear, not that
// it goes unchecked.
struct Case {
  const char* name;
  std::string reply;
  std::vector<std::string> banners = {};
  std::vector<std::string> lines = {};
  std::vector<std::string> dialogs = {};
  std::vector<std::string> events = {};
  // The size of this list is also the number of PUTs the test waits for, and the id of each needs
  // a scripted answer in SetUp.
  std::vector<Put> puts = {};
  // What the store holds afterwards.
  std::function<void()> stored = [] {};
  // A fragment of the in-app log; empty expects no skipped-value line.
  std::string inAppLog = {};
  // Before the reply.
  std::function<void()> before = [] {};
};

// Looks up a stored item without risking a crash: when the list is unset or too short it records a
// failure and hands back a blank item, so the remaining checks of the row still run.
const Items& At(std::size_t i) {
  static const Items none;
  const auto& items = UserPrefs::generalNotifications.items;
  if (!items || i >= items->size()) {
    ADD_FAILURE() << "no item " << i;
    return none;
  }
  return (*items)[i];
}

// A notification that left the lists: blanked and hidden everywhere.
void ExpectGone(std::size_t i, int id) {
  // The entry keeps its slot and only its contents are blanked, so the items after it do not move
  // up. That is why the slot and the former id are passed separately: the id can no longer be read
  // from the item.
  EXPECT_EQ(At(i).Id, 0);
  EXPECT_FALSE(UserPrefs::generalNotifications.CanShowPopup(id));
  EXPECT_FALSE(UserPrefs::generalNotifications.CanShowInNotificationList(id));
}

// The positions are name, reply, banners, lines, dialogs, events, PUTs, store check, log fragment
// and preparation. A row that needs a preparation but no log line writes "" in the ninth place to
// reach the tenth.
std::vector<Case> Cases() {
  // Kept in a variable because the same text serves as the body sent and as the tail of the dialog
  // line expected.
  const std::string sale = Definition(false);
  return {
      {"FriendRequestQueuesItsHighlightedBannerAndDialogLine",
       List({Item(301, 1, {{"requesterId", "57"}, {"requesterName", "Sam"}})}, 1),
       {"You have new notifications.", "[fcc472]Sam[-] wants to be your friend."},
       {"1,57,[fcc472]Sam[-] wants to be your friend."},
       {},
       {},
       {},
       [] {
         // The unread count of 1 explains the first banner; the second comes from the item. In the
         // dialog line "1,57,..." the fields are the kind, the requester's id and the banner text.
         EXPECT_EQ(UserPrefs::generalNotifications.Total, 1);
         EXPECT_EQ(UserPrefs::generalNotifications.UnreadCount, 1);
         EXPECT_TRUE(UserPrefs::generalNotifications.IsUnreadNotificationMessageShow);
         EXPECT_EQ(At(0).Id, 301);
         EXPECT_EQ(At(0).IsType, Items::isType::FRIEND_REQUEST);
         EXPECT_EQ(At(0).requesterId, 57);
         EXPECT_EQ(At(0).requesterName, "Sam");
         EXPECT_TRUE(At(0).isActive);
         EXPECT_TRUE(At(0).CreateDate);
         EXPECT_TRUE(At(0).Content.empty()) << "only kind 6 keeps its Content";
         // Being announced records the id. A later row plants an id the same way and expects the
         // item to be stored without a banner.
         EXPECT_TRUE(GameManager::ContainsID(301));
         // The reply is kept word for word, because the next launch feeds this stored text through
         // the parser again.
         EXPECT_EQ(platform::Prefs::GetString("NotificationsInfo"),
                   List({Item(301, 1, {{"requesterId", "57"}, {"requesterName", "Sam"}})}, 1));
       }},
      {"TheReceivedBannerIsNotQueuedTwice",
       List({Item(302, 9, {{"acceptorId", "9"}, {"acceptorName", "Omar"}})}, 3),
       {"[fcc472]Omar[-] accepted your friend request."},
       {},
       {},
       {},
       {},
       [] {
         // The unread count is 3, yet only Omar's banner is expected, since the preparation marks
         // the general one as already shown.
         EXPECT_EQ(At(0).acceptorId, 9);
         EXPECT_EQ(At(0).acceptorName, "Omar");
       },
       "",
       [] { UserPrefs::generalNotifications.IsUnreadNotificationMessageShow = true; }},
      {"MissedInvitationNamesTheFriend",
       List({Item(303, 2, {{"friendId", 8}, {"friendName", "Lina"}})}),
       {"You missed a game invitation from [fcc472]Lina[-]."},
       {},
       {},
       {},
       {},
       [] {
         // This id comes as the number 8, where the friend request sent "57" as text; the parser
         // has to accept both forms.
         EXPECT_EQ(At(0).friendId, 8);
         EXPECT_EQ(At(0).friendName, "Lina");
       }},
      {"GeneralUpdateKeepsItsPlainContent",
       List({Item(304, 6, std::string("Maintenance at 5, back soon"))}),
       {},
       {},
       {},
       {},
       {},
       [] { EXPECT_EQ(At(0).Content, "Maintenance at 5, back soon"); }},
      {"TransferHighlightsTheNameAndTheAmount",
       List({Item(305, 10, {{"friendId", "12"}, {"friendName", "Rami"}, {"Amount", "1500"}})}),
       {"[fcc472]Rami[-] sent you [fcc472]1,500[-] coins."},
       {},
       {},
       {},
       {},
       [] {
         // The text "1500" is stored as a number and grouped only for display, which gives "1,500"
         // in the banner.
         EXPECT_EQ(At(0).Amount, 1500);
         EXPECT_EQ(At(0).friendId, 12);
       }},
      {"GoodGameQueuesALineWithoutARequester",
       List({Item(306, 12, {{"fromMemberName", "Huda"}})}),
       {"[fcc472]Huda[-] liked your game."},
       {"12,0,[fcc472]Huda[-] liked your game."},
       {},
       {},
       {},
       [] { EXPECT_EQ(At(0).requesterName, "Huda"); }},
      {"VipDailyRewardCountsItsCrystalsShowsThemAndIsMarkedRead",
       List({Item(401, 13,
                  {{"meta", {{"message-key", "vip-subscription-daily-reward"}, {"crystals", "5"}}}})}),
       {"Your VIP daily drop: 5 crystals."},
       {},
       {},
       {"resource Source Crystals 5 VIP DailyDrop"},
       {{"/v0.1/notifications/401", ReadMark(401, R"({"acceptorId":0,"acceptorName":""})", 13)}},
       [] { EXPECT_EQ(At(0).Id, 401) << "the reward's read mark leaves the notification listed"; }},
      {"VipBonusIsTheFirstSubscription",
       List({Item(402, 13, {{"meta", {{"message-key", "vip-subscription-bonus"}, {"crystals", 30}}}})}),
       {"Welcome to VIP! You received 30 crystals."},
       {},
       {},
       {"resource Source Crystals 30 VIP FirstSubscription"},
       {{"/v0.1/notifications/402", ReadMark(402, R"({"acceptorId":0,"acceptorName":""})", 13)}}},
      {"NewUserBonusCountsCrystalsAndCoinsOnly",
       List({Item(403, 13,
                  {{"meta", {{"message-key", "new-user-bonus"}, {"crystals", "3"}, {"coins", "1000"}}}}),
             Item(404, 13, {{"meta", {{"message-key", "new-user-bonus"}, {"coins", "0"}}}}),
             Item(405, 13, {{"meta", {{"message-key", "weekly-digest"}, {"crystals", "9"}}}})}),
       {},
       {},
       {},
       {"resource Source Crystals 3 Rewards NewAccount_Crystals",
        "resource Source Coins 1000 Rewards NewAccount_Coins"}},
      {"ServerDialogWithPlainTextOpensTheGenericDialogue",
       List({Item(501, 99, {{"title", "News"}, {"body", "Season two starts today"}})}),
       {"[fcc472]News[-]"},
       {"99,News,Season two starts today"},
       {"generic 501 20: Season two starts today"},
       {},
       {},
       [] {
         // The dialog is named after the item's id, and its depth is 20 plus the item's place in
         // the list: this one stands first and gets 20, while item 502 in the next row stands
         // second and gets 21.
         EXPECT_EQ(At(0).Title, "News");
         EXPECT_EQ(At(0).Body, "Season two starts today");
         EXPECT_EQ(static_cast<int>(At(0).IsType), 99);
       }},
      {"ServerDialogWithADefinitionOpensTheInAppDialogAtItsPlace",
       List({Item(304, 6, std::string("first")), Item(502, 99, {{"title", "Sale"}, {"body", sale}})}),
       {"[fcc472]Sale[-]"},
       {"99,Sale," + sale},
       {"in-app 502 21"}},
      {"HiddenDefinitionQueuesOnlyTheBannerAndTheLine",
       List({Item(503, 99, {{"title", "Quiet"}, {"body", Definition(true)}})}),
       {"[fcc472]Quiet[-]"},
       {"99,Quiet," + Definition(true)}},
      {"ReferralRewardCountsOnceAndIsMarkedReadAfterItsDialog",
       List({Item(504, 99,
                  {{"title", "Thanks"},
                   {"body", "Your friend joined"},
                   {"meta", {{"message-key", "new-referral-reward"}, {"crystals", "25"}}}})}),
       {"[fcc472]Thanks[-]"},
       {"99,Thanks,Your friend joined"},
       {"generic 504 20: Your friend joined"},
       {"resource Source Crystals 25 Rewards FriendInvite_Accepted",
        std::string("attribution ") + kReferralToken},
       {{"/v0.1/notifications/504", ReadMark(504, "", 99)}},
       [] { ExpectGone(0, 504); }},
      {"SecondReferralRewardHasNoAttribution",
       List({Item(505, 99,
                  {{"title", "Five games"},
                   {"body", Definition(true)},
                   {"meta", {{"message-key", "referral-second-reward"}, {"crystals", 40}}}})}),
       {"[fcc472]Five games[-]"},
       {"99,Five games," + Definition(true)},
       {},
       {"resource Source Crystals 40 Rewards FriendInvite_After5Games"},
       {{"/v0.1/notifications/505", ReadMark(505, "", 99)}},
       [] { ExpectGone(0, 505); }},
      {"ReferralAlreadyAnnouncedCountsNothingAgain",
       List({Item(506, 99,
                  {{"title", "Thanks"},
                   {"body", "Your friend joined"},
                   {"meta", {{"message-key", "new-referral-reward"}, {"crystals", "25"}}}})}),
       {},
       {},
       {},
       {},
       {{"/v0.1/notifications/506", ReadMark(506, "", 99)}},
       [] { ExpectGone(0, 506); },
       "",
       [] { GameManager::addNotificationID(506); }},
      {"DefinitionPastItsExpiryDateIsMarkedRead",
       List({Item(507, 99, {{"title", "Old sale"}, {"body", Definition(true, "12/31/2025")}})}),
       {"[fcc472]Old sale[-]"},
       {"99,Old sale," + Definition(true, "12/31/2025")},
       {},
       {},
       {{"/v0.1/notifications/507", ReadMark(507, "", 99)}},
       [] { ExpectGone(0, 507); }},
      {"DefinitionBeforeItsExpiryDateStays",
       List({Item(508, 99, {{"title", "New sale"}, {"body", Definition(true, "1/2/2026")}})}),
       {"[fcc472]New sale[-]"},
       {"99,New sale," + Definition(true, "1/2/2026")},
       {},
       {},
       {},
       [] {
         // This row and the one before it hold the test's clock between two dates: 12/31/2025 must
         // count as past and 1/2/2026 as still to come. Moving the time out of that gap breaks one
         // of them.
         EXPECT_EQ(At(0).Id, 508);
         // An ASSERT leaves only this lambda, which is enough to protect the dereference below;
         // the rest of the row is still checked.
         ASSERT_TRUE(At(0).ExpirationDate);
         // The month comes first, so "1/2/2026" is 2 January and not 1 February.
         EXPECT_EQ(platform::FormatDate(*At(0).ExpirationDate, "yyyy-MM-dd"), "2026-01-02");
       }},
      {"ItemPastItsExpirationDateIsStoredThenMarkedRead",
       [] {
         // Here the expiry is a field of the item itself, in milliseconds since 1970, not a date
         // inside the definition. 1766000000000 falls in December 2025, before the item's own
         // CreateDate, and 1800000000000 in January 2027.
         json item = Item(309, 9, {{"acceptorId", 3}, {"acceptorName", "Omar"}});
         item["ExpirationDate"] = "/Date(1766000000000+0000)/";
         json kept = Item(310, 6, std::string("kept"));
         kept["ExpirationDate"] = "/Date(1800000000000+0000)/";
         return List({item, kept});
       }(),
       {"[fcc472]Omar[-] accepted your friend request."},
       {},
       {},
       {},
       {{"/v0.1/notifications/309", ReadMark(309, "", 9)}},
       [] {
         // The expired item was still announced, as Omar's banner shows, and was blanked
         // afterwards. Its neighbour stays in slot 1 and may still be shown.
         ExpectGone(0, 309);
         EXPECT_EQ(At(1).Id, 310);
         EXPECT_TRUE(UserPrefs::generalNotifications.CanShowPopup(310));
       }},
      {"OtherKindsAreStoredWithoutAnnouncement",
       List({Item(311, 3, {{"chatId", 4}})}),
       {},
       {},
       {},
       {},
       {},
       [] {
         EXPECT_EQ(At(0).Id, 311);
         EXPECT_EQ(At(0).IsType, Items::isType::MISSED_PRIVATE_CHAT);
       }},
      {"AnnouncedIdIsStoredAgainWithoutABanner",
       List({Item(312, 1, {{"requesterId", "57"}, {"requesterName", "Sam"}})}),
       {},
       {},
       {},
       {},
       {},
       [] { EXPECT_EQ(At(0).requesterName, "Sam"); },
       "",
       [] { GameManager::addNotificationID(312); }},
      // Broken replies.
      {"FailedChangesNothing",
       "Failed",
       {},
       {},
       {},
       {},
       {},
       [] {
         // "Failed" must not be taken for an empty list: no list is created and nothing is stored
         // for the next launch to replay.
         EXPECT_FALSE(UserPrefs::generalNotifications.items);
         EXPECT_FALSE(platform::Prefs::HasKey("NotificationsInfo"));
       }},
      {"CountsThatAreNoNumbersReadAsZeroAndMissingOnesStay",
       R"({"Total":"many"})",
       {"You have new notifications."},
       {},
       {},
       {},
       {},
       [] {
         // "many" is present but unreadable and becomes 0, while the absent UnreadCount keeps the
         // 4 planted below. That 4 is also what raises the general banner.
         EXPECT_EQ(UserPrefs::generalNotifications.Total, 0);
         EXPECT_EQ(UserPrefs::generalNotifications.UnreadCount, 4);
         EXPECT_FALSE(UserPrefs::generalNotifications.items);
       },
       "",
       [] {
         // Both start above zero, so a value that was reset can be told from one that was left
         // alone.
         UserPrefs::generalNotifications.Total = 9;
         UserPrefs::generalNotifications.UnreadCount = 4;
       }},
      {"ContentThatIsNoObjectIsSkippedAndTheListGoesOn",
       List({Item(313, 1, std::string("not json")),
             Item(314, 9, {{"acceptorId", 2}, {"acceptorName", "Noor"}})}),
       {"[fcc472]Noor[-] accepted your friend request."},
       {},
       {},
       {},
       {},
       [] {
         // The item keeps the id from its outer fields although its Content could not be read.
         EXPECT_EQ(At(0).Id, 313);
         EXPECT_EQ(At(0).requesterName, "");
         // Nothing was announced, so the id must not be recorded as if it had been.
         EXPECT_FALSE(GameManager::ContainsID(313));
         EXPECT_EQ(At(1).acceptorName, "Noor");
       },
       "notification 313: Content is no JSON object"},
      {"ElementThatIsNoObjectIsSkipped",
       json{{"Total", 2}, {"Items", {42, Item(315, 12, {{"fromMemberName", "Huda"}})}}}.dump(),
       {"[fcc472]Huda[-] liked your game."},
       {"12,0,[fcc472]Huda[-] liked your game."},
       {},
       {},
       {},
       [] {
         // The bare 42 still takes up slot 0, which stays blank, and the valid item lands in slot
         // 1.
         EXPECT_EQ(At(0).Id, 0);
         EXPECT_EQ(At(1).Id, 315);
       },
       "item 0 is no object"},
      {"ContentValueThatIsNoNumberIsSkipped",
       List({Item(316, 10, {{"friendId", "x"}, {"friendName", "Rami"}, {"Amount", "lots"}})}),
       {"[fcc472]Rami[-] sent you [fcc472]0[-] coins."},
       {},
       {},
       {},
       {},
       [] {
         // Each unreadable value falls back to 0 by itself. The name beside them is still read, so
         // the banner appears with an amount of 0.
         EXPECT_EQ(At(0).friendId, 0);
         EXPECT_EQ(At(0).Amount, 0);
       },
       "notification 316: \"Amount\" is no integer"},
      {"MetaWithoutItsKeysSendsNoEventButIsMarkedRead",
       List({Item(509, 99, {{"title", "Hi"}, {"body", Definition(true)}, {"meta", json::object()}})}),
       {"[fcc472]Hi[-]"},
       {"99,Hi," + Definition(true)},
       {},
       {},
       {{"/v0.1/notifications/509", ReadMark(509, "", 99)}},
       [] { ExpectGone(0, 509); },
       "notification 509: \"meta\" without \"message-key\""},
      {"ReferralCrystalsThatAreNoNumberCountOnlyTheReferral",
       List({Item(510, 99,
                  {{"title", "Thanks"},
                   {"body", Definition(true)},
                   {"meta", {{"message-key", "new-referral-reward"}, {"crystals", "2.5"}}}})}),
       {"[fcc472]Thanks[-]"},
       {"99,Thanks," + Definition(true)},
       {},
       {std::string("attribution ") + kReferralToken},
       {{"/v0.1/notifications/510", ReadMark(510, "", 99)}},
       [] { ExpectGone(0, 510); },
       "notification 510: \"crystals\" is no integer"},
      {"VipRewardWithoutMessageKeyDoesNothing",
       List({Item(406, 13, {{"meta", {{"crystals", "5"}}}}), Item(407, 13, {{"meta", "vip"}})}),
       {},
       {},
       {},
       {},
       {},
       [] {},
       "notification 406: \"meta\" without \"message-key\""},
      {"ExpiryDateInAnotherFormIsSkipped",
       List({Item(511, 99, {{"title", "Sale"}, {"body", Definition(true, "2025-12-01")}})}),
       {"[fcc472]Sale[-]"},
       {"99,Sale," + Definition(true, "2025-12-01")},
       {},
       {},
       {},
       [] {
         // 2025-12-01 would be past on the test's clock, but the form is not accepted, so no
         // expiry is stored and the item stays listed with no read mark.
         EXPECT_EQ(At(0).Id, 511);
         EXPECT_FALSE(At(0).ExpirationDate);
       },
       "notification 511: \"expireDate\" is not M/d/yyyy"},
  };
}

class NotificationReplies : public testing::Test {
 protected:
  LoopbackHttpServer server;
  void SetUp() override {
    ScriptedReply empty;
    // The ids for which the service has an answer ready. A new row that expects a read mark needs
    // its id added here.
    for (int id : {309, 401, 402, 504, 505, 506, 507, 509, 510, 601, 602})
      server.Reply("PUT", "/v0.1/notifications/" + std::to_string(id), empty);
  }
};

TEST_F(NotificationReplies, EveryKindAnnouncesWhatItsReplySays) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new session for each row, so the managers, the dialog root and the start of the PUT count
    // do not carry over from the row before.
    Session session(server);
    // Runs after the session's own set-up and before parsing, so whatever state it plants is what
    // the parser meets.
    c.before();
    platform::ConsoleCapture console;
    // The log is shared text that may already hold lines. Its length here marks where this row's
    // part begins.
    const std::string logBefore = UserPrefs::DataToEmail.Text();

    // An exception becomes a failure of this row alone: its other checks and all later rows still
    // run, with the row's name in the trace.
    try {
      ParseManager::ParseResponse(c.reply, Kind::GENERAL_NOTIFICATIONS);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the reply ended its request: " << e.what();
    }

    // Banners, lines and dialogs are compared before any wait, so they must be in place when
    // ParseResponse returns. The PUTs need the engine to run and come later.
    EXPECT_EQ(session.Banners(), c.banners);
    EXPECT_EQ(session.Lines(), c.lines);
    EXPECT_EQ(session.Dialogs(), c.dialogs);
    c.stored();
    EXPECT_EQ(session.Puts(c.puts.size()), c.puts);
    EXPECT_EQ(session.Events(), c.events);
    const std::string logAdded = UserPrefs::DataToEmail.Text().substr(logBefore.size());
    if (c.inAppLog.empty()) {
      // The lower-case "notification" matters: it matches the lines about skipped values but not
      // the "Notification received" line.
      EXPECT_EQ(logAdded.find("[ParseManager] notification"), std::string::npos) << logAdded;
    } else {
      EXPECT_NE(logAdded.find(c.inAppLog), std::string::npos) << logAdded;
    }
  }
}

TEST_F(NotificationReplies, AMemberWithNoGamesStartedGetsTheLogLineOnly) {
  Session session(server);
  // Has to follow the Session, whose constructor sets 12.
  UserPrefs::MemberInfo.GamesStarted = 0;
  // With games started this reply would be far from silent: the unread count brings a banner, the
  // item a banner, a line and a dialog, and its meta a read mark. The empty results below
  // therefore come from the member's count alone.
  const std::string reply =
      List({Item(601, 99, {{"title", "Hi"}, {"body", "Welcome"}, {"meta", json::object()}})}, 1);
  int listEvents = 0;
  // The callback writes to the local counter by reference, so it counts list events raised while
  // this test runs.
  testing_support::Fake<testing_support::FakeSocial>().notificationListUpdated =
      [&](const GeneralNotificationsBO&) { ++listEvents; };

  ParseManager::ParseResponse(reply, Kind::GENERAL_NOTIFICATIONS);

  EXPECT_NE(UserPrefs::DataToEmail.Text().find(
                "[ParseManager] Notification received. No games started, ignoring: " + reply),
            std::string::npos);
  EXPECT_TRUE(session.Banners().empty());
  EXPECT_TRUE(session.Lines().empty());
  EXPECT_TRUE(session.Dialogs().empty());
  EXPECT_FALSE(UserPrefs::generalNotifications.items);
  EXPECT_FALSE(platform::Prefs::HasKey("NotificationsInfo"));
  EXPECT_TRUE(session.Puts(0).empty());
  EXPECT_EQ(listEvents, 1) << "the dispatcher still raises the list event";
}

TEST_F(NotificationReplies, AnIdThatIsNoNumberEndsTheListKeepingTheItemsBefore) {
  Session session(server);
  // Item() can only write numeric ids, so the bad one is put in afterwards.
  json broken = Item(0, 9, {{"acceptorId", 1}, {"acceptorName", "B"}});
  broken["Id"] = "seven";
  const std::string reply = List({Item(317, 9, {{"acceptorId", 1}, {"acceptorName", "A"}}), broken,
                                  Item(318, 9, {{"acceptorId", 1}, {"acceptorName", "C"}})});

  // An unreadable id is treated more harshly than other broken values: the exception leaves
  // ParseResponse and the rest of the list is not read.
  EXPECT_THROW(ParseManager::ParseResponse(reply, Kind::GENERAL_NOTIFICATIONS), std::invalid_argument);

  ASSERT_TRUE(UserPrefs::generalNotifications.items);
  // All three slots exist although only one item was read, so the list gets its full size before
  // its elements are parsed. The broken item and the one after it stay blank.
  ASSERT_EQ(UserPrefs::generalNotifications.items->size(), 3u);
  EXPECT_EQ(At(0).acceptorName, "A");
  EXPECT_EQ(At(1).Id, 0);
  EXPECT_EQ(At(2).Id, 0);
  EXPECT_EQ(session.Banners(), std::vector<std::string>{"[fcc472]A[-] accepted your friend request."});
}

TEST_F(NotificationReplies, TheSameListReplayedAfterARestartAnnouncesNothingAgain) {
  const std::string reply =
      List({Item(601, 1, {{"requesterId", "57"}, {"requesterName", "Sam"}}),
            Item(602, 99,
                 {{"title", "Thanks"},
                  {"body", "Your friend joined"},
                  {"meta", {{"message-key", "new-referral-reward"}, {"crystals", "25"}}}}),
            Item(603, 99, {{"title", "Sale"}, {"body", Definition(false)}})},
           1);
  Session session(server);
  // The launch replays the stored replies through the parser, as the client's links do.
  testing_support::Fake<testing_support::FakeNetwork>().parseResponse =
      [](const std::string& text, Kind kind) { ParseManager::ParseResponse(text, kind); };
  ParseManager::ParseResponse(reply, Kind::GENERAL_NOTIFICATIONS);
  // Four banners: the unread count, Sam, Thanks and Sale. Three lines, one for each item; two
  // dialogs, one plain and one from the definition; two events, the crystals and the attribution;
  // and one PUT, for item 602.
  ASSERT_EQ(session.Banners().size(), 4u);
  ASSERT_EQ(session.Lines().size(), 3u);
  ASSERT_EQ(session.Dialogs().size(), 2u);
  ASSERT_EQ(session.Events().size(), 2u);
  ASSERT_EQ(session.Puts(1).size(), 1u);
  // Must come before Reload, which reads the file again: announced ids that were not saved would
  // be forgotten, and the replay would announce everything a second time.
  UserPrefs::Save();

  // The next launch: the store read back from its file, the session and the screen fresh.
  const std::vector<SceneObject*> shown(session.dialogRoot->children().begin(),
                                        session.dialogRoot->children().end());
  // The loop walks a copy of the children, so changes to the root's own list while dialogs are
  // destroyed cannot disturb it.
  for (SceneObject* child : shown) platform::Destroy(child);
  // Gives the engine frames in which to remove the old dialogs before the replay can open new
  // ones.
  session.engine.RunFrames(2);
  platform::Prefs::Reload();
  UserPrefs::InitDefaultValues();
  UserPrefs::TopHoverNotification.clear();
  UserPrefs::NotificationDialogue.clear();
  // Without this the PUT of the first launch would be counted again, and the check for exactly one
  // would fail.
  session.requestsBefore = server.Requests().size();
  // Loading hands the stored reply to the parser through the link set above, so the defaults, the
  // cleared queues and the new request index all have to be in place first.
  UserPrefs::Load();

  ASSERT_TRUE(UserPrefs::generalNotifications.items);
  ASSERT_EQ(UserPrefs::generalNotifications.items->size(), 3u);
  EXPECT_EQ(At(0).requesterName, "Sam");
  EXPECT_EQ(session.Banners(), std::vector<std::string>{"You have new notifications."})
      << "only the count's banner, which belongs to the session";
  EXPECT_TRUE(session.Lines().empty());
  EXPECT_TRUE(session.Dialogs().empty());
  // The file still holds the first launch, so an unchanged total of two means the replay added
  // nothing.
  EXPECT_EQ(session.Events().size(), 2u) << "no referral event again";
  EXPECT_EQ(session.Puts(1), (std::vector<Put>{{"/v0.1/notifications/602", ReadMark(602, "", 99)}}))
      << "the read mark is sent again until the service drops the notification";
}

TEST(NotificationUpdateBody, EscapesEveryTextAndKeepsTheKeyOrder) {
  // The text holds a quote, a line break and a backslash, and each must arrive as its
  // two-character JSON escape.
  EXPECT_EQ(NotificationUpdateBody(7, "say \"hi\"\n\\", 99),
            R"({"Content":"say \"hi\"\n\\","CreateDate":"/Date(1458130239377+0000)/",)"
            R"("ExpirationDate":"/Date(1458130239510+0000)/","Id":7,"IsActive":true,"IsCompleted":false,)"
            R"("IsRead":true,"TypeId":99})");
  EXPECT_EQ(NotificationJsonString("a\x01\xff"), "\"a\\u0001\xEF\xBF\xBD\"") << "broken UTF-8 is replaced";
}

struct UpdateAnswer {
  const char* reply;
  bool success;
};

class NotificationUpdateAnswer : public testing::TestWithParam<UpdateAnswer> {};

TEST_P(NotificationUpdateAnswer, SetsTheResultFlag) {
  TestEngine engine;
  platform::ConsoleCapture console;
  // Starts as the opposite of the expected result, so a parser that leaves the flag alone fails
  // for both outcomes.
  UserPrefs::isSuccess = !GetParam().success;

  ParseManager::ParseResponse(GetParam().reply, Kind::GENERAL_NOTIFICATION_RESPONSE);

  EXPECT_EQ(UserPrefs::isSuccess, GetParam().success);
  // The raw answer is echoed whether it succeeded or not. For the empty answer this can only check
  // the prefix.
  EXPECT_TRUE(console.Contains(std::string("GENERAL_NOTIFICATION_RESPONSE : ") + GetParam().reply));
}

// An empty answer and a JSON object count as success. The word "Failed", a JSON array and an XML
// error do not, so being valid JSON is not enough.
INSTANTIATE_TEST_SUITE_P(Answers, NotificationUpdateAnswer,
                         testing::Values(UpdateAnswer{"", true}, UpdateAnswer{"Failed", false},
                                         UpdateAnswer{R"({"Status":0})", true}, UpdateAnswer{"[1,2]", false},
                                         UpdateAnswer{"<Error><ErrorCode>6</ErrorCode></Error>", false}));

TEST(FriendNotificationAnswer, IsWrittenToTheConsoleAndKeptNowhere) {
  TestEngine engine;
  platform::ConsoleCapture console;
  // Set to true so that the "Failed" answer below would show if it were handled like an update
  // answer, which clears the flag.
  UserPrefs::isSuccess = true;

  ParseManager::ParseResponse(R"({"ok":1})", Kind::FRIEND_NOTIFICATION_RESPONSE);
  ParseManager::ParseResponse("Failed", Kind::FRIEND_NOTIFICATION_RESPONSE);

  EXPECT_TRUE(console.Contains(R"(FriendNotificationResponse : {"ok":1})"));
  EXPECT_TRUE(console.Contains("FriendNotificationResponse : Failed"));
  EXPECT_TRUE(UserPrefs::isSuccess);
}

}  // namespace
