// Social, notification, leaderboard and service records: defaults, whole-record reading of the
// services' replies, the notification display rules and the request bodies' engine form.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records/RecordJson.h"
#include "core/records/SocialRecords.h"
#include "tests/support/Dates.h"

namespace {

using testing_support::UtcTime;

// These defaults are checked field by field through the enums and optionals, so a failure points
// at the single field that changed.
TEST(SocialRecordsDefaults, FreshRecordsHoldTheirDocumentedDefaults) {
  const Items item;
  EXPECT_EQ(item.IsType, Items::isType::NONE);
  // NONE is 14, not 0, so a notification kind that was merely zeroed would not mean "none". The
  // number is pinned because replies may send the kind as a number.
  EXPECT_EQ(static_cast<int>(item.IsType), 14);
  // Each optional converts to true when it holds a value, so this passes only if all four are
  // absent.
  EXPECT_FALSE(item.Title || item.Body || item.CreateDate || item.ExpirationDate);

  const InviteGame invite;
  EXPECT_EQ(invite.Comm, InviteGame::COMM::NONE);
  EXPECT_EQ(invite.requestResponse, InviteGame::RequestResponse::NONE);
  EXPECT_EQ(invite.ThemeID, 1);
  // 0 belongs to a real message kind. An invite that started at 0 would look like a response to a
  // game invitation, which is why Comm has to start at NONE.
  EXPECT_EQ(static_cast<int>(InviteGame::COMM::GAME_INVITE_RESPONSE), 0);

  const LeaderBoardBO board;
  EXPECT_EQ(board.Status, -1);
  // A fresh board has neither week, so it does not count as loaded.
  EXPECT_FALSE(board.IsLoaded());
  EXPECT_EQ(UserLeaderBoardBO{}.Status, -1);
  EXPECT_FALSE(UserLeaderBoardBO{}.UserData.has_value());

  const DataLeaderBoard row;
  EXPECT_EQ(row.WeekStartDate, platform::DateTime{});
  // A plain date cannot be absent; its default is written as the epoch with milliseconds and a
  // trailing Z.
  EXPECT_EQ(record_json::DateText(row.WeekStartDate), "1970-01-01T00:00:00.000Z");
  EXPECT_FALSE(row.FBImage || row.TopRankAchievement);

  EXPECT_FALSE(FriendCollectionBO{}.FriendDataContract.has_value());
  EXPECT_FALSE(GeneralNotificationsBO{}.items.has_value());
  EXPECT_TRUE(GeneralNotificationsBO{}.NotificationIgnoreList().empty());
  // Invites is a plain list that starts empty, whereas FriendDataContract and items above are
  // optional and start absent.
  EXPECT_TRUE(MemberRewardInvites{}.Invites.empty());
  EXPECT_EQ(ErrorBO{}.ErrorNo, 0);
  const DefaultResponseBO<ErrorBO> envelope;
  // The envelope starts at Status 0, unlike the leaderboard records, which start at -1.
  EXPECT_EQ(envelope.Status, 0);
  EXPECT_FALSE(envelope.Data.has_value());
}

// A rule is stored per notification id and holds separate answers for the list and for the popup.
// An id without a rule is shown in both.
TEST(GeneralNotificationsIgnoreList, ShowsEveryIdUntilARuleReplacesTheLast) {
  GeneralNotificationsBO notifications;
  // Zero, negative and large ids are all valid keys and get the same answer while no rule exists.
  for (int id : {0, 7, -3, 123456}) {
    EXPECT_TRUE(notifications.CanShowInNotificationList(id)) << id;
    EXPECT_TRUE(notifications.CanShowPopup(id)) << id;
  }

  // The last flag governs the notification list and the two before it govern popups. So id 7 stays
  // in the list but gets no popup, and id 8 is unaffected.
  notifications.AddToIgnoreList(7, false, false, true);
  EXPECT_TRUE(notifications.CanShowInNotificationList(7));
  EXPECT_FALSE(notifications.CanShowPopup(7));
  EXPECT_TRUE(notifications.CanShowPopup(8));

  // Every flag is flipped compared with the first call. Both answers must flip too, which shows
  // that the second rule replaces the first and is not merged with it.
  notifications.AddToIgnoreList(7, true, true, false);
  EXPECT_FALSE(notifications.CanShowInNotificationList(7));
  EXPECT_TRUE(notifications.CanShowPopup(7));
  // Still one entry after two calls, because the rules are keyed by id.
  ASSERT_EQ(notifications.NotificationIgnoreList().size(), 1u);
  EXPECT_TRUE(notifications.NotificationIgnoreList().at(7).CanShowTopHoverPopup);

  // The rules are the client's own: they are not part of the record's JSON.
  EXPECT_EQ(RecordJson::ToEngineJson(notifications),
            R"({"items":null,"Total":0,"UnreadCount":0,"IsUnreadNotificationMessageShow":false})");
}

// The table covers all four combinations of the two weeks.
TEST(LeaderBoardBOLoaded, NeedsBothWeeks) {
  struct Case {
    bool current;
    bool previous;
    bool loaded;
  };
  const Case cases[] = {
      {false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    LeaderBoardBO board;
    // emplace() creates an empty list, so what counts is that the week is present, not that it has
    // rows.
    if (c.current) board.CurrentWeek.emplace();
    if (c.previous) board.PreviousWeek.emplace();
    EXPECT_EQ(board.IsLoaded(), c.loaded) << c.current << c.previous;
  }
}

TEST(SocialRecordsRead, ReadsAFriendsListWithKeysInAnyCase) {
  // Not const, because the list is sorted in place further down.
  auto friends = RecordJson::Read<FriendCollectionBO>(R"({
    "TOTAL": 3, "frienddatacontract": [
      {"member": {"ID": 21, "SCREENNAME": "Omar", "ispremium": true}, "ONLINESTATUS": 3, "gameid": 901,
       "GameTypeSetting": 4, "WINSCORE": 41},
      {"Member": {"id": 22, "screenName": "Huda"}, "onlinestatus": "creatinggame", "inGame": "false"},
      {"MEMBER": {"Id": 23}, "OnlineStatus": "Offline", "country": "Jordan", "extra": [true]}
    ], "unknown": {"a": 1}
  })");
  EXPECT_EQ(friends.Total, 3);
  // The reply does not send this field, so it keeps its default.
  EXPECT_EQ(friends.previousTotal, 0);
  ASSERT_TRUE(friends.FriendDataContract.has_value());
  auto& list = *friends.FriendDataContract;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Member.Id, 21);
  EXPECT_EQ(list[0].Member.ScreenName, "Omar");
  EXPECT_TRUE(list[0].Member.isPremium);
  // The nested member leaves out this key too; a missing FBId stays -1 and not 0.
  EXPECT_EQ(list[0].Member.FBId, -1);
  // This status came as the number 3, while the next friend's came as the name "creatinggame";
  // both forms are accepted.
  EXPECT_EQ(list[0].onlineStatus, FriendDataContract::OnlineStatus::PlayingGame);
  EXPECT_EQ(list[0].GameId, 901);
  EXPECT_EQ(list[0].gameTypeSetting, 4);
  EXPECT_EQ(list[0].winScore, 41);
  EXPECT_EQ(list[1].onlineStatus, FriendDataContract::OnlineStatus::CreatingGame);
  EXPECT_FALSE(list[1].InGame);
  EXPECT_EQ(list[2].Country, "Jordan");

  // Friends are ranked through OnlineOrder and not by the enum's own numbers. The stable sort
  // keeps friends of equal rank in the order the service sent them.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return FriendDataContract::OnlineOrder(a.onlineStatus) < FriendDataContract::OnlineOrder(b.onlineStatus);
  });
  // The reply order was 21, 22, 23. Creating a game ranks before playing one, and offline comes
  // last, so 22 moves to the front.
  EXPECT_EQ(list[0].Member.Id, 22);
  EXPECT_EQ(list[1].Member.Id, 21);
  EXPECT_EQ(list[2].Member.Id, 23);
}

TEST(SocialRecordsRead, ReadsALeaderBoardAndTheMembersOwnRanks) {
  const auto board = RecordJson::Read<LeaderBoardBO>(R"({
    "status": 0, "MESSAGE": "ok",
    "currentweek": [{"displayname": "Rana", "MEMBERID": 5, "fbimage": null, "WeekStartDate": "/Date(1767225600000)/",
                     "memberrank": 1, "totalquorincoins": 12000000000, "topRankAchievement":
                     {"LocalAchievement": {"Position": 4, "Country": "JO"}}, "rankedTier": 9}],
    "PREVIOUSWEEK": []
  })");
  EXPECT_EQ(board.Status, 0);
  EXPECT_EQ(board.Message, "ok");
  // PreviousWeek was sent as an empty list, which is present and therefore enough for the board to
  // count as loaded.
  EXPECT_TRUE(board.IsLoaded());
  ASSERT_EQ(board.CurrentWeek->size(), 1u);
  const DataLeaderBoard& row = board.CurrentWeek->front();
  EXPECT_EQ(row.DisplayName, "Rana");
  EXPECT_EQ(row.MemberId, 5);
  EXPECT_FALSE(row.FBImage.has_value());
  // 1767225600000 milliseconds is midnight UTC on 1 January 2026.
  EXPECT_EQ(row.WeekStartDate, UtcTime(2026, 1, 1));
  // Twelve billion is beyond 32 bits, so the coin total must be read at 64-bit width.
  EXPECT_EQ(row.TotalQuorinCoins, 12000000000L);
  ASSERT_TRUE(row.TopRankAchievement.has_value());
  EXPECT_EQ(row.TopRankAchievement->LocalAchievement->Position, 4);
  EXPECT_EQ(row.TopRankAchievement->LocalAchievement->Country, "JO");
  // The reply gives only LocalAchievement, yet GlobalAchievement can still be followed and holds
  // its defaults.
  EXPECT_EQ(row.TopRankAchievement->GlobalAchievement->Position, 0);
  EXPECT_EQ(row.RankedTier, 9);
  EXPECT_TRUE(board.PreviousWeek->empty());

  const auto own = RecordJson::Read<UserLeaderBoardBO>(
      R"({"Status":0,"userdata":{"currentweekrank":"17","PreviousWeekCoins":5000000000}})");
  ASSERT_TRUE(own.UserData.has_value());
  // The rank was sent as the text "17" and still fills a number field.
  EXPECT_EQ(own.UserData->CurrentWeekRank, 17);
  EXPECT_EQ(own.UserData->PreviousWeekCoins, 5000000000L);
  // A rank missing from the reply reads as 0.
  EXPECT_EQ(own.UserData->CurrentWeekRankCountry, 0);
}

TEST(SocialRecordsRead, ReadsANotificationList) {
  const auto notifications = RecordJson::Read<GeneralNotificationsBO>(R"({
    "total": 2, "UNREADCOUNT": 1, "Items": [
      {"id": 31, "ISTYPE": 1, "requesterid": 8, "RequesterName": "Ali", "createdate": "/Date(1767225600000+0300)/",
       "isread": "false", "title": null},
      {"Id": 32, "isType": "SERVER_NOTIFICATION", "Title": "News", "body": "Hello", "amount": 9000000000,
       "ExpirationDate": null}
    ]
  })");
  EXPECT_EQ(notifications.Total, 2);
  EXPECT_EQ(notifications.UnreadCount, 1);
  EXPECT_FALSE(notifications.IsUnreadNotificationMessageShow);
  ASSERT_TRUE(notifications.items.has_value());
  ASSERT_EQ(notifications.items->size(), 2u);
  const Items& request = (*notifications.items)[0];
  EXPECT_EQ(request.Id, 31);
  // The first entry gives its kind as the number 1 and the second by name, so one list may mix
  // both forms.
  EXPECT_EQ(request.IsType, Items::isType::FRIEND_REQUEST);
  EXPECT_EQ(request.requesterId, 8);
  EXPECT_EQ(request.requesterName, "Ali");
  // The +0300 suffix does not shift the time: the milliseconds already count from the epoch in
  // UTC.
  EXPECT_EQ(request.CreateDate, UtcTime(2026, 1, 1));
  // A null title stays absent and does not become an empty string, so a reader can tell the two
  // apart.
  EXPECT_FALSE(request.Title.has_value());
  const Items& news = (*notifications.items)[1];
  EXPECT_EQ(news.IsType, Items::isType::SERVER_NOTIFICATION);
  EXPECT_EQ(news.Title, "News");
  EXPECT_EQ(news.Body, "Hello");
  EXPECT_EQ(news.Amount, 9000000000L);
  EXPECT_FALSE(news.ExpirationDate.has_value());
}

TEST(SocialRecordsRead, ReadsInvitationsAndTheWallOfFameMap) {
  const auto invite = RecordJson::Read<InviteGame>(
      R"({"comm":"GAME_INVITE","MemberIdFrom":4,"memberusernamefrom":"Zaid","REQUESTRESPONSE":1,"themeid":3})");
  EXPECT_EQ(invite.Comm, InviteGame::COMM::GAME_INVITE);
  EXPECT_EQ(invite.memberIDFrom, 4);
  EXPECT_EQ(invite.memberUserNameFrom, "Zaid");
  // The number 1 means YES here.
  EXPECT_EQ(invite.requestResponse, InviteGame::RequestResponse::YES);
  EXPECT_EQ(invite.ThemeID, 3);

  // The outer object is a map, so its keys are data and not field names. They are looked up with
  // exact case, while the keys inside each entry are still matched in any case.
  const auto wall = RecordJson::Read<std::map<std::string, std::vector<WallOfFameBO>>>(R"({
    "MostWins": [{"name": "Rana", "POSITION": 1, "memberid": 5, "counter": 5000000000},
                 {"Name": "Omar", "Position": 2}],
    "Streaks": []
  })");
  ASSERT_EQ(wall.size(), 2u);
  ASSERT_EQ(wall.at("MostWins").size(), 2u);
  EXPECT_EQ(wall.at("MostWins")[0].Name, "Rana");
  EXPECT_EQ(wall.at("MostWins")[0].Counter, 5000000000L);
  EXPECT_EQ(wall.at("MostWins")[1].Position, 2);
  // A category with no entries keeps its key, so at() finds an empty list and does not throw.
  EXPECT_TRUE(wall.at("Streaks").empty());
}

TEST(DefaultResponseBORead, LeavesDataAbsentAndMessageEmptyWhenTheyAreMissing) {
  struct Case {
    const char* json;
    int status;
    const char* message;
    bool hasData;
  };
  // Missing Data and null Data give the same result, and an empty object gives a default envelope.
  // Both rows that carry data use error number 3, which is the value the loop checks.
  const Case cases[] = {
      {R"({"status":1,"message":"done","DATA":{"errorno":3,"ErrorMessage":"late"}})", 1, "done", true},
      {R"({"Status":2,"Message":"no data"})", 2, "no data", false},
      {R"({"Status":3,"Data":{"ErrorNo":3}})", 3, "", true},
      {R"({"Status":4,"Data":null})", 4, "", false},
      {R"({})", 0, "", false},
  };
  for (const auto& c : cases) {
    const auto answer = RecordJson::Read<DefaultResponseBO<ErrorBO>>(c.json);
    EXPECT_EQ(answer.Status, c.status) << c.json;
    EXPECT_EQ(answer.Message, c.message) << c.json;
    // The payload is dereferenced just below, so a mismatch has to stop the test here; the
    // remaining rows are then not run.
    ASSERT_EQ(answer.Data.has_value(), c.hasData) << c.json;
    if (c.hasData) {
      EXPECT_EQ(answer.Data->ErrorNo, 3) << c.json;
    }
  }

  // With nlohmann::json as the payload type, Data keeps whatever shape the service sent.
  const auto any =
      RecordJson::Read<DefaultResponseBO<nlohmann::json>>(R"({"Status":0,"Data":{"a":[1,"b"]}})");
  ASSERT_TRUE(any.Data.has_value());
  // The object is const, so operator[] cannot add a missing key; looking up one that is not there
  // would be undefined behaviour.
  EXPECT_EQ((*any.Data)["a"][1], "b");
}

// TryRead reports both kinds of failure as false, while Read tells them apart by exception type.
TEST(SocialRecordsRead, RefusedDocumentsAndOverflowsLeaveTheTargetUntouched) {
  struct Case {
    const char* json;
    bool overflow;
  };
  // The first three rows are well-formed numbers out of range: 3000000000 is above 2147483647,
  // 1e30 is above any 64-bit integer, and the quoted -2147483649 is one below the 32-bit minimum.
  // The others have a wrong type, an unknown status name, a list at the top level, or a missing
  // closing brace.
  const Case cases[] = {
      {R"({"Total": 3000000000})", true},
      {R"({"FriendDataContract": [{"Member": {"FBId": 1e30}}]})", true},
      {R"({"FriendDataContract": [{"GameId": "-2147483649"}]})", true},
      {R"({"Total": "many"})", false},
      {R"({"FriendDataContract": {"Member": {}}})", false},
      {R"({"FriendDataContract": [{"onlineStatus": "Away"}]})", false},
      {R"([{"Total": 1}])", false},
      {R"({"Total": 1)", false},
  };
  for (const auto& c : cases) {
    FriendCollectionBO friends;
    friends.Total = 5;
    // Creates a list holding one default friend. Together with Total 5 this marks the target,
    // since none of the documents would produce that pair.
    friends.FriendDataContract.emplace(1);
    EXPECT_FALSE(RecordJson::TryRead(c.json, friends)) << c.json;
    EXPECT_EQ(friends.Total, 5) << c.json;
    ASSERT_TRUE(friends.FriendDataContract.has_value()) << c.json;
    EXPECT_EQ(friends.FriendDataContract->size(), 1u) << c.json;
    if (c.overflow) {
      EXPECT_THROW(RecordJson::Read<FriendCollectionBO>(c.json), RecordOverflowError) << c.json;
    } else {
      EXPECT_THROW(RecordJson::Read<FriendCollectionBO>(c.json), RecordReadError) << c.json;
    }
  }
  // 1e20 is too large even for 64 bits, so it overflows whatever the width of the rank field.
  EXPECT_THROW(RecordJson::Read<LeaderBoardBO>(R"({"CurrentWeek":[{"MemberRank":1e20}]})"),
               RecordOverflowError);
  // An unknown notification kind is refused and not quietly read as NONE.
  EXPECT_THROW(RecordJson::Read<GeneralNotificationsBO>(R"({"Items":[{"IsType":"PARTY"}]})"),
               RecordReadError);
}

// The bodies are compared as exact text, so key order, spacing and escaping all matter.
TEST(SocialRecordsEngineForm, WritesRequestBodiesByteForByte) {
  ReportMemberBO report;
  report.Reason = "quorinreport";
  report.Comments = "he said \"hi\"\n";
  EXPECT_EQ(RecordJson::ToEngineJson(report), R"({"Reason":"quorinreport","Comments":"he said \"hi\"\n"})");

  report.Comments = "tab\there, back\\slash, سيء";
  EXPECT_EQ(RecordJson::ToEngineJson(report),
            R"({"Reason":"quorinreport","Comments":"tab\there, back\\slash, سيء"})");

  AdsReferralDataDetail detail;
  detail.Url = "https://kolvisa.example/invite?referrerId=12&game-id=3";
  // The slashes and the ampersand in the address are written unescaped, and an empty PromoCode is
  // still sent.
  EXPECT_EQ(RecordJson::ToEngineJson(detail),
            R"({"Url":"https://kolvisa.example/invite?referrerId=12&game-id=3","PromoCode":""})");

  AdsReferralData referral;
  referral.Origin = "FB";
  // Detail is a string that itself contains JSON, so its quotes are escaped again when the outer
  // record is written. The text is taken at this moment; later changes to detail would not reach
  // referral.
  referral.Detail = RecordJson::ToEngineJson(detail);
  EXPECT_EQ(
      RecordJson::ToEngineJson(referral),
      R"({"Origin":"FB","Detail":"{\"Url\":\"https://kolvisa.example/invite?referrerId=12&game-id=3\",\"PromoCode\":\"\"}"})");
  // Reading back takes two steps, first the outer record and then the text in its Detail, and must
  // return the original address.
  EXPECT_EQ(RecordJson::Read<AdsReferralDataDetail>(
                RecordJson::Read<AdsReferralData>(RecordJson::ToEngineJson(referral)).Detail)
                .Url,
            detail.Url);

  MemberRewardInvites invites;
  // An empty list is written as [], not as null.
  EXPECT_EQ(RecordJson::ToEngineJson(invites), R"({"Invites":[]})");
  // The values are given by position: Channel, Id, InviteDate, MemberId. All four are text, so
  // swapping two would still compile; the date and the member id are written as quoted strings.
  invites.Invites.push_back({"WhatsApp", "abc", "2026-01-01", "12"});
  EXPECT_EQ(RecordJson::ToEngineJson(invites),
            R"({"Invites":[{"Channel":"WhatsApp","Id":"abc","InviteDate":"2026-01-01","MemberId":"12"}]})");
}

}  // namespace
