// Member and account records: defaults, whole-record reading, suspension arithmetic, cloning,
// seats and the friends' online status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/MemberRecords.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Resources.h"
#include "platform/image/Image.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace std::chrono_literals;

// The date becomes a day count from the 1970 epoch, to which the hours and minutes are added, so
// At(2026, 1, 1, 10) is 1767261600000 ms, the instant that the server-style date in the reading
// test spells out.
platform::DateTime At(int y, unsigned m, unsigned d, int h = 0, int mi = 0) {
  using namespace std::chrono;
  return platform::DateTime{sys_days{year{y} / month{m} / day{d}}.time_since_epoch() + hours{h} +
                            minutes{mi}};
}

// Cuts the wall clock down to whole milliseconds, the grain in which the time left is compared
// further down.
platform::DateTime WallNow() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow());
}

// The two pixels differ in colour and in alpha, so a copy that swapped pixels or lost the alpha
// would not compare equal. Each call builds a new image, so pictures from two calls do not share a
// pointer.
std::shared_ptr<platform::Image> Picture() {
  auto image = std::make_shared<platform::Image>(2, 1);
  image->SetPixel(0, 0, {10, 20, 30, 255});
  image->SetPixel(1, 0, {40, 50, 60, 128});
  return image;
}

TEST(MemberRecordsDefaults, FreshRecordsHoldTheirDocumentedDefaults) {
  const MemberBO member;
  EXPECT_EQ(member.FBId, -1);
  EXPECT_EQ(member.accountType, MemberBO::AccountType::NONE);
  // The engine form writes an enum as its number, so the number matters as well as the name:
  // inserting an enumerator before NONE would shift what written records mean.
  EXPECT_EQ(static_cast<int>(member.accountType), 6);
  EXPECT_EQ(member.Wardrobe.Id, 0);
  // A fresh wardrobe has no items array at all, which is a different state from an empty one.
  // DeepClone turns the first into the second, as the clone test shows.
  EXPECT_FALSE(member.Wardrobe.Items.has_value());
  EXPECT_FALSE(member.Birthday || member.LastLoginDate || member.MessageCountLastUpdate || member.SignUpDate);
  EXPECT_EQ(member.SuspendedStartTime, MinimumDateTime);
  EXPECT_EQ(member.SuspendedDueTo, MinimumDateTime);
  // The earliest date stands for "not set" in these non-optional fields and is written like an
  // ordinary date, so its year must keep four digits to be read back.
  EXPECT_EQ(record_json::DateText(MinimumDateTime), "0001-01-01T00:00:00.000Z");
  EXPECT_FALSE(member.TopRankAchievement || member.TopTieredRankAchievement);
  EXPECT_EQ(member.profileTexture, nullptr);
  EXPECT_FALSE(member.isGuest || member.isPremium || member.IsSuspended || member.fullListLoaded);

  // A member starts without this record, but once the record exists both of its achievements are
  // present. That is why the clone test can write through GlobalAchievement directly after
  // emplace().
  const TopRankAchievement badges;
  EXPECT_TRUE(badges.GlobalAchievement.has_value());
  EXPECT_TRUE(badges.LocalAchievement.has_value());
  EXPECT_TRUE(badges.History.empty());
  EXPECT_FALSE(badges.GlobalAchievement->Type || badges.GlobalAchievement->Period ||
               badges.GlobalAchievement->Country);
  EXPECT_EQ(badges.GlobalAchievement->Reference, MinimumDateTime);

  const MinMemberDataBO seat;
  EXPECT_FALSE(seat.displayName || seat.imageURL);
  EXPECT_FALSE(seat.isVIP);

  const GameMemberInfoBO table;
  // By default each local seat maps to the seat of the same number. Clone returns to this order
  // whatever the source table holds.
  EXPECT_EQ(table.localSeats, (std::array<int, 4>{0, 1, 2, 3}));

  EXPECT_EQ(FriendDataContract{}.onlineStatus, FriendDataContract::OnlineStatus::Offline);
  EXPECT_FALSE(ExistEmailBO{}.isEmailExist);
  EXPECT_FALSE(SignUpBO{}.Success);
  EXPECT_EQ(FbBO{}.Id, 0);
  EXPECT_EQ(AssociateFbBO{}.response, "");
}

// Besides mixed key case, the document mixes value forms: 1 and "True" for flags, an enum by its
// name, a date in server form and one in ISO form, and an unknown key with nested content that has
// to be skipped without an error.
TEST(MemberRecordsRead, ReadsAMemberWithKeysInAnyCase) {
  const auto member = RecordJson::Read<MemberBO>(R"({
    "id": 5, "ACCOUNTTYPE": "FB_MEMBER", "fbid": 1234567890123, "screenname": "Samir",
    "ispremium": 1, "issuspended": "True", "SuspendedStartTime": "/Date(1767261600000)/",
    "suspendedMINUTES": 90, "totalpaid": 4.99, "grapeleaves": 9000000000, "birthday": null,
    "WARDROBE": {"ID": 3, "items": [{"productid": 207, "ClosetItemID": 11}]},
    "toprankachievement": {"globalachievement": {"position": 2, "global": true, "type": "Weekly",
                                                 "reference": "2026-01-01T00:00:00Z"},
                           "LocalAchievement": null, "history": [{"Position": 9}]},
    "somethingNew": {"nested": [1, 2, 3]}
  })");
  EXPECT_EQ(member.Id, 5);
  EXPECT_EQ(member.accountType, MemberBO::AccountType::FB_MEMBER);
  // This id and the GrapeLeaves value below exceed 2147483647, so both fields need 64 bits.
  EXPECT_EQ(member.FBId, 1234567890123L);
  EXPECT_EQ(member.ScreenName, "Samir");
  EXPECT_TRUE(member.isPremium);
  EXPECT_TRUE(member.IsSuspended);
  // 1767261600000 ms after the epoch is 10:00 UTC on 1 January 2026.
  EXPECT_EQ(member.SuspendedStartTime, At(2026, 1, 1, 10));
  EXPECT_EQ(member.SuspendedMinutes, 90);
  EXPECT_FLOAT_EQ(member.TotalPaid, 4.99f);
  EXPECT_EQ(member.GrapeLeaves, 9000000000L);
  EXPECT_FALSE(member.Birthday.has_value());
  EXPECT_EQ(member.Wardrobe.Id, 3);
  // An ASSERT ends the test here if the array is absent; with an EXPECT the next lines would
  // dereference an empty optional.
  ASSERT_TRUE(member.Wardrobe.Items.has_value());
  ASSERT_EQ(member.Wardrobe.Items->size(), 1u);
  EXPECT_EQ(member.Wardrobe.Items->front().ProductId, 207);
  EXPECT_EQ(member.Wardrobe.Items->front().ClosetItemId, 11);
  ASSERT_TRUE(member.TopRankAchievement.has_value());
  ASSERT_TRUE(member.TopRankAchievement->GlobalAchievement.has_value());
  EXPECT_EQ(member.TopRankAchievement->GlobalAchievement->Position, 2);
  EXPECT_EQ(member.TopRankAchievement->GlobalAchievement->Type, "Weekly");
  EXPECT_EQ(member.TopRankAchievement->GlobalAchievement->Reference, At(2026, 1, 1));
  // A fresh TopRankAchievement holds a LocalAchievement, so this shows that an explicit null
  // clears an optional, whereas a missing key would leave it as it was.
  EXPECT_FALSE(member.TopRankAchievement->LocalAchievement.has_value());
  ASSERT_EQ(member.TopRankAchievement->History.size(), 1u);
  EXPECT_EQ(member.TopRankAchievement->History[0].Position, 9);
  // Reading is not the member answer: the derived and computed fields stay as they were.
  EXPECT_FALSE(member.isGuest);
  // Start 10:00 plus 90 minutes would give 11:30, but that sum waits for a call to
  // CalculateSuspendDueTo.
  EXPECT_EQ(member.SuspendedDueTo, MinimumDateTime);
}

// Reading is all or nothing: whatever goes wrong, and however deep in the document, the caller's
// record keeps its earlier values. Too large a number is told apart from a wrong kind of value by
// the exception type.
TEST(MemberRecordsRead, RefusedDocumentsLeaveTheTargetUntouched) {
  struct Case {
    const char* json;
    bool overflow;
  };
  // 2147483648 is one more than an int can hold. Digits inside a string are read as a number, so
  // "99999999999" counts as overflow, while "five" is not a number and is a plain read error. The
  // last document breaks off after a valid Id, and even that Id must not reach the target.
  const Case cases[] = {
      {R"({"Id": 3000000000})", true},
      {R"({"Crystals": "99999999999"})", true},
      {R"({"Wardrobe": {"Items": [{"ProductId": 2147483648}]}})", true},
      {R"({"Id": "five"})", false},
      {R"({"Wardrobe": []})", false},
      {R"({"SuspendedStartTime": "yesterday"})", false},
      {R"({"TopRankAchievement": {"History": {"Position": 1}}})", false},
      {R"({"Id": 5,)", false},
  };
  for (const auto& c : cases) {
    // Each case gets a new target with values that differ from both the defaults and the
    // documents, so a partial write cannot go unnoticed.
    MemberBO member;
    member.Id = 77;
    member.ScreenName = "kept";
    std::string error;
    EXPECT_FALSE(RecordJson::TryRead(c.json, member, &error)) << c.json;
    EXPECT_FALSE(error.empty()) << c.json;
    EXPECT_EQ(member.Id, 77) << c.json;
    EXPECT_EQ(member.ScreenName, "kept") << c.json;
    if (c.overflow) {
      EXPECT_THROW(RecordJson::Read<MemberBO>(c.json), RecordOverflowError) << c.json;
    } else {
      EXPECT_THROW(RecordJson::Read<MemberBO>(c.json), RecordReadError) << c.json;
    }
  }
  // localSeats has a fixed size of four; a fifth element is refused instead of being dropped.
  EXPECT_THROW(RecordJson::Read<GameMemberInfoBO>(R"({"localSeats": [0, 1, 2, 3, 4]})"), RecordReadError);
}

// Writes a record, reads it back and writes it again. The fields are chosen to stress the text
// form: quotes and Arabic letters in a name, an optional date, a nested history row and an items
// array.
TEST(MemberRecordsRead, TheEngineFormReadsBackToTheSameRecord) {
  MemberBO member;
  member.Id = 12;
  member.accountType = MemberBO::AccountType::KOLVISA_GUEST_MEMBER;
  member.ScreenName = "سمير \"S\"";
  member.SignUpDate = At(2024, 3, 1, 8, 30);
  member.TopRankAchievement.emplace().History.push_back({});
  member.Wardrobe.Items = std::vector<ItemsBO>{{207, "gold", 3, "", 9}};
  // The picture is set so that its absence from the text proves something; with a null picture the
  // check below would show less.
  member.profileTexture = Picture();

  const std::string engine = RecordJson::ToEngineJson(member);
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test. It pins the order of the first fields and shows the account type written as the number
  // 5.
  EXPECT_EQ(engine.rfind(R"({"Id":12,"accountType":5,"FBId":-1,"GsId":"",)", 0), 0u) << engine;
  EXPECT_EQ(engine.find("profileTexture"), std::string::npos);
  EXPECT_NE(engine.find(R"("SuspendedStartTime":"0001-01-01T00:00:00.000Z")"), std::string::npos);

  const auto back = RecordJson::Read<MemberBO>(engine);
  EXPECT_EQ(RecordJson::ToEngineJson(back), engine);
  // Equal texts would not reveal a value lost on the first write, since both texts would then lack
  // it, so two fields are also compared with the source record.
  EXPECT_EQ(back.ScreenName, member.ScreenName);
  EXPECT_EQ(back.SignUpDate, member.SignUpDate);
}

TEST(MemberBOGuest, MatchesGuestFollowedByDigitsAnywhereCaseSensitive) {
  struct Case {
    const char* name;
    bool guest;
  };
  // The digit must come directly after "guest", which rules out "guestx1". In "xguestguest3" the
  // first "guest" is followed by a letter, so the search has to go on to the second one. Text
  // before the match is allowed, even in another script.
  const Case cases[] = {
      {"guest12", true},     {"myguest7", true}, {"guest0", true},  {"xguestguest3", true},
      {"سمير guest5", true}, {"Guest12", false}, {"GUEST1", false}, {"guest", false},
      {"guestx1", false},    {"gue st1", false}, {"", false},       {"my guest", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MemberBO::IsGuestScreenName(c.name), c.guest) << c.name;
  }
}

TEST(MemberBOSuspension, EndsTheGivenMinutesAfterTheStartOnlyWhenSuspended) {
  struct Case {
    bool suspended;
    int minutes;
    platform::DateTime dueTo;
  };
  const platform::DateTime earlier = At(2020, 5, 5);
  // The third row is 525600 minutes, 365 days, which ends exactly one year later because 2026 is
  // not a leap year. In milliseconds that is 31536000000, more than 32 bits hold, so the sum must
  // be made in a wider type. Zero minutes end the suspension at its start.
  const Case cases[] = {
      {true, 90, At(2026, 1, 1, 11, 30)},
      {true, 0, At(2026, 1, 1, 10)},
      {true, 60 * 24 * 365, At(2027, 1, 1, 10)},
      {false, 90, earlier},
  };
  for (const auto& c : cases) {
    MemberBO member;
    member.IsSuspended = c.suspended;
    member.SuspendedStartTime = At(2026, 1, 1, 10);
    member.SuspendedMinutes = c.minutes;
    // The due date is set beforehand so that the row without a suspension can show it left alone,
    // not reset.
    member.SuspendedDueTo = earlier;
    member.CalculateSuspendDueTo();
    EXPECT_EQ(member.SuspendedDueTo, c.dueTo) << c.minutes << (c.suspended ? " suspended" : " free");
  }
}

TEST(MemberBOSuspension, TimeLeftCountsDownOnTheWallClockAndGoesNegativeAfterTheEnd) {
  // The engine has to exist before the first clock reading. The exact comparisons below hold
  // because time moves by AdvanceClock and does not run on between two statements.
  testing_support::TestEngine engine;
  MemberBO member;
  member.IsSuspended = true;
  // Sixty of the ninety minutes have already gone by, which leaves thirty.
  member.SuspendedStartTime = WallNow() - 60min;
  member.SuspendedMinutes = 90;
  member.CalculateSuspendDueTo();

  EXPECT_EQ(member.SuspendedTimeLeft(), std::chrono::milliseconds(30min));
  // The argument is in seconds: 1799 of the remaining 1800 pass, and one second is left.
  engine.AdvanceClock(30 * 60 - 1);
  EXPECT_EQ(member.SuspendedTimeLeft(), std::chrono::milliseconds(1s));
  engine.AdvanceClock(1);
  EXPECT_EQ(member.SuspendedTimeLeft(), std::chrono::milliseconds(0));
  engine.AdvanceClock(5);
  // The result is not held at zero, so a caller can tell how long ago a suspension ended and must
  // not treat a negative span as time still to wait.
  EXPECT_EQ(member.SuspendedTimeLeft(), std::chrono::milliseconds(-5s));

  // A member never suspended ended long ago.
  EXPECT_LT(MemberBO{}.SuspendedTimeLeft(), std::chrono::milliseconds(0));
}

// XPInCurrentLevel acts as the total at which the current level began, not as the points gained
// inside it: 1500 less 300 leaves 1200. The experience bar test at the end of the file uses it in
// the same sense.
TEST(MemberBOExperience, CurrentXPIsTotalLessTheLevelsShare) {
  MemberBO member;
  member.TotalXP = 1500;
  member.XPInCurrentLevel = 300;
  EXPECT_EQ(member.CurrentXP(), 1200);
}

TEST(MemberBOClone, DeepCloneOwnsItsPictureAndWardrobe) {
  MemberBO member;
  member.Id = 9;
  member.ScreenName = "Lina";
  member.profileTexture = Picture();
  member.Wardrobe.Id = 4;
  member.Wardrobe.Items = std::vector<ItemsBO>{{207, "a", 1, "s", 30}, {208, "b", 2, "", 31}};
  member.TopRankAchievement.emplace().GlobalAchievement->Position = 3;

  MemberBO clone = member.DeepClone();
  // Compared before any change is made. The picture is not part of the engine form, so it is
  // checked separately by pointer, pixels and width.
  EXPECT_EQ(RecordJson::ToEngineJson(clone), RecordJson::ToEngineJson(member));
  ASSERT_NE(clone.profileTexture, nullptr);
  // The pointer must differ while the pixels agree. A plain copy of the shared pointer would pass
  // the pixel check and then let the clone paint over the member's picture.
  EXPECT_NE(clone.profileTexture.get(), member.profileTexture.get());
  EXPECT_EQ(clone.profileTexture->pixels(), member.profileTexture->pixels());
  EXPECT_EQ(clone.profileTexture->width(), 2);

  (*clone.Wardrobe.Items)[0].ProductId = 999;
  // From here the clone is altered in its items, its picture and its achievement, and the member
  // is checked afterwards; any storage the two still shared would show up there.
  clone.Wardrobe.Items->push_back({});
  clone.profileTexture->SetPixel(0, 0, {0, 0, 0, 0});
  clone.TopRankAchievement->GlobalAchievement->Position = 1;
  EXPECT_EQ((*member.Wardrobe.Items)[0].ProductId, 207);
  EXPECT_EQ(member.Wardrobe.Items->size(), 2u);
  EXPECT_EQ(member.profileTexture->Pixel(0, 0), (platform::Rgba{10, 20, 30, 255}));
  EXPECT_EQ(member.TopRankAchievement->GlobalAchievement->Position, 3);

  // A member without picture or items is the edge case. The null picture stays null, but the
  // absent items array becomes an empty one, so such a clone does not have the same engine text as
  // its source.
  const MemberBO plain;
  const MemberBO plainClone = plain.DeepClone();
  EXPECT_EQ(plainClone.profileTexture, nullptr);
  ASSERT_TRUE(plainClone.Wardrobe.Items.has_value());
  EXPECT_TRUE(plainClone.Wardrobe.Items->empty());
}

TEST(MinMemberDataBOCopy, CopiesIdNameLevelAndVipOnly) {
  MemberBO member;
  // These values have no counterpart in the seat record and must survive the copy, while isPremium
  // starts false so that the VIP flag visibly turns it on.
  member.Location = "Jupiter";
  member.Crystals = 40;
  member.isPremium = false;

  MinMemberDataBO seat;
  seat.memberID = 404;
  seat.displayName = "Kivra";
  seat.level = 999;
  seat.imageURL = "";
  seat.isVIP = true;
  seat.CopyToMember(member);
  EXPECT_EQ(member.Id, 404);
  EXPECT_EQ(member.ScreenName, "Kivra");
  EXPECT_EQ(member.Level, 999);
  EXPECT_TRUE(member.isPremium);
  EXPECT_EQ(member.Location, "Jupiter");
  EXPECT_EQ(member.Crystals, 40);
  EXPECT_EQ(member.MemberImage, "");

  // Empty fields overwrite as well: an absent display name does not leave "Kivra" standing, and a
  // seat without VIP takes the premium flag away. The copy is no merge.
  MinMemberDataBO{}.CopyToMember(member);
  EXPECT_EQ(member.ScreenName, "");
  EXPECT_FALSE(member.isPremium);
}

TEST(GameMemberInfoBOClone, ResetsLocalSeatsAndGivesMembersOfTheirOwn) {
  GameMemberInfoBO table;
  // An order other than the default, so that the reset in the clone can be told from a copy.
  table.localSeats = {2, 3, 0, 1};
  table.Seat0MemberInfo.Id = 10;
  table.Seat1MemberInfo.Id = 11;
  table.Seat2MemberInfo.Id = 12;
  table.Seat3MemberInfo.Id = 13;
  // A clone's wardrobe always has an items array; give the originals one so they compare equal.
  for (MemberBO* member : table.GetMembersSeatsInfo()) member->Wardrobe.Items.emplace();
  table.Seat2MemberInfo.profileTexture = Picture();
  // Replaces the empty array given above with one that has a row, so that the change made through
  // the clone has something to hit.
  table.Seat2MemberInfo.Wardrobe.Items = std::vector<ItemsBO>{{207, "", 0, "", 0}};

  GameMemberInfoBO clone = table.Clone();
  EXPECT_EQ(clone.localSeats, (std::array<int, 4>{0, 1, 2, 3}));
  for (int seat = 0; seat < 4; ++seat) {
    // The addresses must differ before the texts are compared; otherwise the comparison would set
    // a member against itself.
    ASSERT_NE(clone.GetMemberForSeat(seat), table.GetMemberForSeat(seat));
    EXPECT_EQ(RecordJson::ToEngineJson(*clone.GetMemberForSeat(seat)),
              RecordJson::ToEngineJson(*table.GetMemberForSeat(seat)))
        << seat;
  }
  EXPECT_NE(clone.Seat2MemberInfo.profileTexture.get(), table.Seat2MemberInfo.profileTexture.get());
  (*clone.Seat2MemberInfo.Wardrobe.Items)[0].ProductId = 1;
  clone.Seat0MemberInfo.Id = 99;
  EXPECT_EQ((*table.Seat2MemberInfo.Wardrobe.Items)[0].ProductId, 207);
  EXPECT_EQ(table.Seat0MemberInfo.Id, 10);
  // The reset applies to the clone alone; cloning does not disturb the source table.
  EXPECT_EQ(table.localSeats, (std::array<int, 4>{2, 3, 0, 1}));

  // An ordinary copy is a plain copy.
  const GameMemberInfoBO copy = table;
  EXPECT_EQ(copy.localSeats, table.localSeats);
  // The copied shared pointer still names the same image, so pixels changed through the copy would
  // also change in the table. Clone is the call for independent pictures.
  EXPECT_EQ(copy.Seat2MemberInfo.profileTexture, table.Seat2MemberInfo.profileTexture);
}

TEST(GameMemberInfoBOSeats, GivesTheMemberOfSeatsZeroToThreeAndNoneOtherwise) {
  GameMemberInfoBO table;
  // A const view of the same object reaches the const overloads, which must hand out the same
  // addresses as the others.
  const GameMemberInfoBO& view = table;
  const MemberBO* expected[] = {&table.Seat0MemberInfo, &table.Seat1MemberInfo, &table.Seat2MemberInfo,
                                &table.Seat3MemberInfo};
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(table.GetMemberForSeat(seat), expected[seat]);
    EXPECT_EQ(view.GetMemberForSeat(seat), expected[seat]);
    EXPECT_EQ(table.GetMembersSeatsInfo()[static_cast<std::size_t>(seat)], expected[seat]);
    EXPECT_EQ(view.GetMembersSeatsInfo()[static_cast<std::size_t>(seat)], expected[seat]);
  }
  // The values just outside the range and the int limits give null, so a caller can pass an
  // unchecked seat number but has to test the result.
  for (int seat : {-1, 4, 5, INT_MIN, INT_MAX}) {
    EXPECT_EQ(table.GetMemberForSeat(seat), nullptr) << seat;
    EXPECT_EQ(view.GetMemberForSeat(seat), nullptr) << seat;
  }
  // The array holds pointers to the seat members and not copies, so writing through it changes the
  // table itself. The pointers are good only as long as the table lives.
  table.GetMembersSeatsInfo()[1]->ScreenName = "through the array";
  EXPECT_EQ(table.Seat1MemberInfo.ScreenName, "through the array");
}

FriendDataContract Friend(const char* name, FriendDataContract::OnlineStatus status) {
  FriendDataContract contract;
  contract.Member.ScreenName = name;
  contract.onlineStatus = status;
  return contract;
}

TEST(FriendDataContractOrder, CreatingComesBeforePlayingThenOnlineThenOffline) {
  using S = FriendDataContract::OnlineStatus;
  // The names are in alphabetical order so the result can be traced: d and h are creating, c is
  // playing, b and e are online, and a, f and g end up together, f having the unknown status 7.
  std::vector<FriendDataContract> friends = {
      Friend("a", S::Offline),      Friend("b", S::Online),       Friend("c", S::PlayingGame),
      Friend("d", S::CreatingGame), Friend("e", S::Online),       Friend("f", static_cast<S>(7)),
      Friend("g", S::Offline),      Friend("h", S::CreatingGame),
  };
  // The comparison sees ranks alone, so equal friends are kept in order by the stable sort; with
  // std::sort the order of b and e would be left open.
  std::stable_sort(friends.begin(), friends.end(), [](const auto& x, const auto& y) {
    return FriendDataContract::OnlineOrder(x.onlineStatus) < FriendDataContract::OnlineOrder(y.onlineStatus);
  });
  std::string order;
  for (const auto& f : friends) order += f.Member.ScreenName;
  // Inside a group the earlier order is kept; an unknown status sorts with the offline friends.
  EXPECT_EQ(order, "dhcbeafg");
  // The array swaps 0 with 2 and 1 with 3 and is therefore its own inverse: it reads the same as
  // rank by status or as status by rank.
  EXPECT_EQ(FriendDataContract::ONLINE_ORDER_MAP, (std::array<int, 4>{2, 3, 0, 1}));
  EXPECT_EQ(FriendDataContract::OnlineOrder(static_cast<S>(-1)), FriendDataContract::OnlineOrder(S::Offline));
}

// Gives each test a small resource tree of its own with two language files. Resource root,
// localization and language preference are global state, so the root and the preference are saved
// before they change and put back afterwards.
class FriendStatusText : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto root = engine_.dataDir() / "resources";
    std::filesystem::create_directories(root / "localization");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it. "Away" differs from the status name on purpose: it separates a translated
    // text from the fixed fallback.
    std::ofstream(root / "localization" / "English.json")
        << R"({"online":"Online","offline":"Away","starting_game":"Starting","in_game":"Playing"})";
    std::ofstream(root / "localization" / "Arabic.json") << R"({"online":"متصل"})";
    savedRoot_ = platform::Resources::Root();
    platform::Resources::SetRoot(root);
    // Reset comes after the new root is in place; each test then chooses its language against
    // these files.
    platform::Localization::Reset();
    savedLanguage_ = UserPrefs::LangType;
  }
  // Runs before the fixture's members are destroyed, so the engine still exists while the global
  // state is put back.
  void TearDown() override {
    UserPrefs::LangType = savedLanguage_;
    platform::Resources::SetRoot(savedRoot_);
    platform::Localization::Reset();
  }

  testing_support::TestEngine engine_;
  UserPrefs::LangTypeEnum savedLanguage_ = UserPrefs::LangTypeEnum::None;
  std::filesystem::path savedRoot_;
};

TEST_F(FriendStatusText, ShowsTheTranslatedStatusInParentheses) {
  using S = FriendDataContract::OnlineStatus;
  ASSERT_TRUE(platform::Localization::SetLanguage("English"));
  // Localization and UserPrefs each hold a language of their own, so both are set to agree.
  UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
  struct Case {
    S status;
    const char* text;
  };
  // A known offline friend shows the translated "(Away)", while the values outside the enum on
  // either side, 4 and -1, give the literal "(Offline)" without a lookup in the language file.
  const Case cases[] = {
      {S::Online, "(Online)"},       {S::Offline, "(Away)"},           {S::CreatingGame, "(Starting)"},
      {S::PlayingGame, "(Playing)"}, {static_cast<S>(4), "(Offline)"}, {static_cast<S>(-1), "(Offline)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Friend("x", c.status).GetOnlineStatusDisplayString(), c.text) << static_cast<int>(c.status);
  }
}

TEST_F(FriendStatusText, ShapesTheArabicTextForRightToLeftDisplay) {
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;
  const std::string shown =
      Friend("x", FriendDataContract::OnlineStatus::Online).GetOnlineStatusDisplayString();
  // The brackets are part of the text that goes into the shaper, so they are added before shaping
  // and not around the shaped word.
  EXPECT_EQ(shown, platform::ArabicShaper::Shape("(متصل)"));
  // Without this check, a shaper that returned its input unchanged would let the comparison above
  // pass.
  EXPECT_NE(shown, "(متصل)");
  // The unknown status stays untranslated and unshaped.
  EXPECT_EQ(Friend("x", static_cast<FriendDataContract::OnlineStatus>(9)).GetOnlineStatusDisplayString(),
            "(Offline)");
}

}  // namespace

TEST(MemberBOExperience, TheBarFollowsTheLevelSpanAndIsFullWhereThereIsNone) {
  struct Case {
    long inLevel, toNext, total;
    float fraction;
  };
  // The fraction is (total - inLevel) / (toNext - inLevel): 50 / 200 gives 0.25 in the first row,
  // which integer division would turn into 0. The fourth row would give 300 / 200 and is cut to 1.
  // Where the span is zero or negative the answer is 1 and no quotient is used; 100 / -100 would
  // otherwise give -1.
  const Case cases[] = {
      {100, 300, 150, 0.25f},  // a quarter of the way
      {100, 300, 100, 0.0f},   // the level just reached
      {100, 300, 300, 1.0f},   // the next level's threshold
      {100, 300, 400, 1.0f},   // a record ahead of its level
      {500, 500, 500, 1.0f},   // the last level: no span to divide by
      {500, 400, 600, 1.0f},   // a broken record with a negative span
  };
  for (const Case& c : cases) {
    MemberBO member;
    member.XPInCurrentLevel = c.inLevel;
    member.XPToNextLevel = c.toNext;
    member.TotalXP = c.total;
    EXPECT_FLOAT_EQ(member.ExperienceFraction(), c.fraction)
        << c.inLevel << " " << c.toNext << " " << c.total;
  }
}
