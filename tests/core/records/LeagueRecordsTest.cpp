// League records: the whole-record read of the league JSON, the league and room windows on a
// pinned UTC clock, and the countdown text in both languages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/UserPrefs.h"
#include "core/records/LeagueRecords.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Resources.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Localization.h"
#include "tests/support/Dates.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::UtcTime;

using namespace std::chrono;
using platform::Clock;
using platform::Localization;
using testing_support::TestEngine;

// Pins the UTC clock that the league and room windows are measured against. The cast brings the
// calendar time to the clock's own tick, since the two time points need not share a resolution.
// The pinned time stays until the next call, so a test that depends on the time calls this before
// it asks the record anything.
void SetNow(platform::DateTime now) {
  Clock::SetUtcNow(time_point_cast<Clock::TimePoint::duration>(now));
}

// Every key in a case the server does not use, and keys the client does not know.
constexpr const char* kLeagueJson = R"({
  "LEAGUESCHEDULE": {"LeagueModeActive": true, "Start": "2024-03-01T0:00:00", "END": "2024-03-08T0:00:00",
                     "timezone": "UTC"},
  "roomschedule": [
    {"Day": "friday", "START": "20:00:00", "Duration": "02:00:00"},
    {"day": "saturday", "start": "9:30:00", "duration": "1.00:00:00"}
  ],
  "Parameters": {
    "RankingIconUrl": "https://cdn.example/rank.png", "MAINICONURL": "https://cdn.example/main.png",
    "gamebackgroundurl": "https://cdn.example/game.png", "ClosedLeagueBackgroundUrl": "https://cdn.example/closed.png",
    "RulesBackgroundUrlEn": "https://cdn.example/rules-en.png", "RulesBackgroundUrlAr": "https://cdn.example/rules-ar.png",
    "PurchaseDialogueBackgroundUrlEn": "https://cdn.example/buy-en.png",
    "PurchaseDialogueBackgroundUrlAr": "https://cdn.example/buy-ar.png",
    "NumberOfGames": "10", "RebuyTicketAllowed": "True",
    "LeagueNameEn": "Spring League", "LeagueNameAr": "دوري الربيع",
    "HasTicketTitleEn": "You are in", "HasTicketBodyEn": "Play your games",
    "HasntTicketTitleEn": "Join now", "HasntTicketBodyEn": "Buy a ticket",
    "HasTicketTitleAr": "أنت مشترك", "HasTicketBodyAr": "العب مبارياتك",
    "HasntTicketTitleAr": "اشترك الآن", "HasntTicketBodyAr": "اشتر تذكرة",
    "themeColour": "#ff0000"
  },
  "TicketParameters": {"Coins": 5000, "Crystals": 20, "TicketPoints": 100},
  "GAMEPARAMETERS": {"GameLength": 21, "EntryPoints": 10, "WinPoints": 30, "CoinsEntryFee": 1000,
                     "CrystalsEntryFee": 0},
  "subscriptioncriteria": {"VorlandsBadgeLastWeek": false, "TopGlobalLastWeek": 100, "NumberOfGamesPlayed": 25,
                           "MinimumLevel": 5, "Country": "JO", "SubscriberOnly": false, "VipOnly": true,
                           "AllowGuest": false},
  "PRIZES": {"PhysicalPrizes": "A phone", "Crystals": 500, "Coins": 100000, "VipDays": 7,
             "Sheeshas": [{"Id": 301, "Amount": 1}], "TAUNTS": [{"ID": 12, "AMOUNT": 3}, {"id": 13}]},
  "version": 4
})";

// Fixture for state that outlives a single test: the static UserPrefs::LangType, the Localization
// tables and the Resources root. The tests change these freely, and TearDown puts them back so
// that the order in which tests run doesn't matter.
class LeagueRecordsTest : public testing::Test {
 protected:
  // Starts from an empty localization state and remembers the language preference before the test
  // body can overwrite it.
  void SetUp() override {
    Localization::Reset();
    savedLanguage_ = UserPrefs::LangType;
  }
  // Runs even when an ASSERT ends the body early, so a failed test doesn't pass its language on to
  // the next one. The resource root has to go back to the fixtures because LoadCountdownTerms
  // points it into this test's own data directory.
  void TearDown() override {
    UserPrefs::LangType = savedLanguage_;
    Localization::Reset();
    platform::Resources::SetRoot(TestEngine::FixtureResources());
  }

  // A small table of the countdown terms in each language.
  void LoadCountdownTerms() {
    // The tables are written under the engine's data directory, which leaves the shared fixture
    // resources unchanged.
    const auto root = engine.dataDir() / "resources";
    std::filesystem::create_directories(root / "localization");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything can load it.
    std::ofstream(root / "localization" / "English.json")
        << R"({"league_ends_countdown":"Ends in","league_ends_countdown_inroom":"Room closes in",)"
           R"("league_starts_countdown":"Starts in","league_starts_countdown_inroom":"Room opens in",)"
           R"("league_days_lbl":"days","league_ended":"League over"})";
    std::ofstream(root / "localization" / "Arabic.json")
        << R"({"league_ends_countdown":"ينتهي خلال","league_ends_countdown_inroom":"تغلق الغرفة خلال",)"
           R"("league_starts_countdown":"يبدأ خلال","league_starts_countdown_inroom":"تفتح الغرفة خلال",)"
           R"("league_days_lbl":"أيام","league_ended":"انتهى الدوري"})";
    // Switched only after both files exist. A test calls SetLanguage after this helper, so that
    // the language is loaded from these tables.
    platform::Resources::SetRoot(root);
  }

  // Builds a league that has only a schedule, with the mode flag on and the dates kept as raw
  // text. Unreadable dates can therefore be passed in as easily as good ones.
  static LeagueDataBO League(const char* start, const char* end) {
    LeagueDataBO league;
    league.leagueSchedule = LeagueSchedule{true, start, end};
    return league;
  }

  // Builds a league that has only room items, in the order given. That order matters, because the
  // room lookups take the first item that matches.
  static LeagueDataBO Rooms(std::vector<LeagueRoomScheduleItem> items) {
    LeagueDataBO league;
    league.roomSchedule = std::move(items);
    return league;
  }

  // Constructed before SetUp and destroyed after TearDown, so its data directory is available
  // through the whole test.
  TestEngine engine;

 private:
  // Holds the preference found by SetUp until TearDown restores it. The initial value is just a
  // placeholder until then.
  UserPrefs::LangTypeEnum savedLanguage_ = UserPrefs::LangTypeEnum::None;
};

// Compares whole JSON strings, so the defaults, the camel-case key names and the order of the keys
// are all fixed here. Absent sections and lists are written as null, not left out or written as
// empty objects. Adding, renaming or reordering a field changes the expected text.
TEST_F(LeagueRecordsTest, FreshRecordsHoldTheirDefaults) {
  struct Case {
    std::string engineJson;
    const char* expected;
  };
  const Case cases[] = {
      {RecordJson::ToEngineJson(LeagueDataBO{}),
       R"({"leagueSchedule":null,"roomSchedule":null,"parameters":null,"ticketParameters":null,)"
       R"("gameParameters":null,"subscriptionCriteria":null,"prizes":null})"},
      {RecordJson::ToEngineJson(LeagueSchedule{}), R"({"leagueModeActive":false,"start":"","end":""})"},
      {RecordJson::ToEngineJson(LeagueRoomScheduleItem{}), R"({"day":"","start":"","duration":""})"},
      {RecordJson::ToEngineJson(LeagueEntryFee{}), R"({"coins":0,"crystals":0,"ticketPoints":0})"},
      {RecordJson::ToEngineJson(LeagueGameParameters{}),
       R"({"gameLength":0,"entryPoints":0,"winPoints":0,"coinsEntryFee":0,"crystalsEntryFee":0})"},
      {RecordJson::ToEngineJson(LeagueSubscriptionCriteria{}),
       R"({"vorlandsBadgeLastWeek":false,"topGlobalLastWeek":0,"numberOfGamesPlayed":0,"minimumLevel":0,)"
       R"("country":"","subscriberOnly":false,"vipOnly":false,"allowGuest":false})"},
      {RecordJson::ToEngineJson(LeaguePrizes{}),
       R"({"physicalPrizes":"","crystals":0,"coins":0,"vipDays":0,"sheeshas":null,"taunts":null})"},
      {RecordJson::ToEngineJson(LeaguePrizesProducts{}), R"({"id":0,"amount":0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.engineJson, c.expected);

  // The parameters record has many text fields, so a number, a flag and a name are sampled instead
  // of spelling out its full JSON.
  const LeagueParameters parameters;
  EXPECT_EQ(parameters.numberOfGames, 0);
  EXPECT_FALSE(parameters.rebuyTicketAllowed);
  EXPECT_TRUE(parameters.leagueNameEn.empty());
}

// With no schedule and no rooms, the lookups give null pointers and the durations are empty
// instead of zero, so a caller can tell "nothing scheduled" from "due now". The countdown still
// has to produce text, and falls back to the ended message, which is why the terms are loaded
// first.
TEST_F(LeagueRecordsTest, AFreshLeagueIsNeitherShownNorOpenAndHasNothingToCountDown) {
  LoadCountdownTerms();
  ASSERT_TRUE(Localization::SetLanguage("English"));
  UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
  const LeagueDataBO league;
  EXPECT_FALSE(league.showLeagueGame());
  EXPECT_FALSE(league.leagueActiveNow());
  EXPECT_EQ(league.CurrentOpenRoom(), nullptr);
  EXPECT_FALSE(league.roomActiveNow());
  EXPECT_EQ(league.NextRoomSchedule(), nullptr);
  EXPECT_FALSE(league.timeToNextOpenRoom().has_value());
  EXPECT_FALSE(league.TimeToLeagueEnd().has_value());
  EXPECT_FALSE(league.TimeToLeagueStart().has_value());
  EXPECT_EQ(league.TimeToString(true), "League over");
}

// Besides the mixed key case, the sample covers loose values: the text "10" reads as the number 10
// and the text "True" as a true flag. Keys without a matching field, such as "timezone",
// "themeColour" and "version", are passed over without failing the read.
TEST_F(LeagueRecordsTest, ReadsTheWholeLeagueJsonWithoutRegardToCase) {
  const auto league = RecordJson::Read<LeagueDataBO>(kLeagueJson);
  // Every section is optional, so the test stops here if one is missing instead of dereferencing
  // an empty value below.
  ASSERT_TRUE(league.leagueSchedule && league.roomSchedule && league.parameters && league.ticketParameters &&
              league.gameParameters && league.subscriptionCriteria && league.prizes);
  EXPECT_TRUE(league.showLeagueGame());
  // The sample writes midnight with a one-digit hour, "T0:00:00", which the schedule has to
  // accept.
  EXPECT_EQ(league.leagueSchedule->StartDate(), UtcTime(2024, 3, 1));
  EXPECT_EQ(league.leagueSchedule->EndDate(), UtcTime(2024, 3, 8));
  ASSERT_EQ(league.roomSchedule->size(), 2u);
  EXPECT_EQ((*league.roomSchedule)[0].day, "friday");
  EXPECT_EQ((*league.roomSchedule)[0].start, "20:00:00");
  // The duration stays as text in the record. The part before the dot is a count of days, so this
  // one lasts 24 hours.
  EXPECT_EQ((*league.roomSchedule)[1].duration, "1.00:00:00");

  const LeagueParameters& p = *league.parameters;
  EXPECT_EQ(p.rankingIconURL, "https://cdn.example/rank.png");
  EXPECT_EQ(p.closedLeagueBackgroundURL, "https://cdn.example/closed.png");
  EXPECT_EQ(p.purchaseDialogueBackgroundURLAr, "https://cdn.example/buy-ar.png");
  EXPECT_EQ(p.numberOfGames, 10);
  EXPECT_TRUE(p.rebuyTicketAllowed);
  EXPECT_EQ(p.leagueNameAr, "دوري الربيع");
  EXPECT_EQ(p.hasntTicketBodyAr, "اشتر تذكرة");

  EXPECT_EQ(league.ticketParameters->coins, 5000);
  EXPECT_EQ(league.ticketParameters->ticketPoints, 100);
  EXPECT_EQ(league.gameParameters->gameLength, 21);
  EXPECT_EQ(league.gameParameters->winPoints, 30);
  EXPECT_EQ(league.gameParameters->coinsEntryFee, 1000);
  EXPECT_EQ(league.subscriptionCriteria->topGlobalLastWeek, 100);
  EXPECT_EQ(league.subscriptionCriteria->country, "JO");
  EXPECT_TRUE(league.subscriptionCriteria->vipOnly);
  EXPECT_FALSE(league.subscriptionCriteria->allowGuest);

  const LeaguePrizes& prizes = *league.prizes;
  EXPECT_EQ(prizes.physicalPrizes, "A phone");
  EXPECT_EQ(prizes.coins, 100000);
  EXPECT_EQ(prizes.vipDays, 7);
  ASSERT_TRUE(prizes.sheeshas && prizes.taunts);
  ASSERT_EQ(prizes.taunts->size(), 2u);
  EXPECT_EQ((*prizes.sheeshas)[0].id, 301);
  EXPECT_EQ((*prizes.taunts)[0].amount, 3);
  EXPECT_EQ((*prizes.taunts)[1].id, 13);
  // The second taunt in the sample has no amount, so the field keeps its default of 0 and the item
  // is still accepted.
  EXPECT_EQ((*prizes.taunts)[1].amount, 0);

  // Writing the record, reading it back and writing it again must give the same text, so the
  // writer's output is itself valid input and nothing is lost on the way.
  const auto back = RecordJson::Read<LeagueDataBO>(RecordJson::ToEngineJson(league));
  EXPECT_EQ(RecordJson::ToEngineJson(back), RecordJson::ToEngineJson(league));
}

// A failed read must be all or nothing. The target starts as a full league, so that even one field
// written before the error would show. In the first case a valid start of "x" comes before the bad
// amount, and that "x" must not reach the target.
TEST_F(LeagueRecordsTest, ARefusedLeagueDocumentLeavesTheTargetUntouched) {
  LeagueDataBO target = RecordJson::Read<LeagueDataBO>(kLeagueJson);
  const std::string before = RecordJson::ToEngineJson(target);
  struct Case {
    const char* json;
    const char* where;
  };
  // The cases are a bad value deep inside a list, an object where a list is expected, text that is
  // not a flag, and a document one closing brace short. List positions in the error path count
  // from zero, so taunts[1] is the second taunt.
  const Case cases[] = {
      {R"({"leagueSchedule":{"start":"x"},"prizes":{"taunts":[{"id":1},{"amount":"three"}]}})",
       "prizes.taunts[1].amount"},
      {R"({"roomSchedule":{"day":"friday"}})", "roomSchedule"},
      {R"({"parameters":{"rebuyTicketAllowed":"sometimes"}})", "parameters.rebuyTicketAllowed"},
      {R"({"leagueSchedule":{"start":"2024-03-01T0:00:00"})", ""},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that a message from one case can't satisfy the check of the
    // next.
    std::string error;
    EXPECT_FALSE(RecordJson::TryRead(c.json, target, &error)) << c.json;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    // The same target is used for every case, so this also shows that failures don't add up to a
    // change.
    EXPECT_EQ(RecordJson::ToEngineJson(target), before) << c.json;
  }
}

// The numbers lie just outside a signed 32-bit field: 2147483648 is one above the largest value
// and -2147483649 one below the smallest. The quoted 99999999999 shows that a number given as text
// gets the same range check. Each must raise the overflow error instead of wrapping round.
TEST_F(LeagueRecordsTest, ANumberTooLargeForItsFieldIsAnOverflow) {
  for (const char* json :
       {R"({"parameters":{"numberOfGames":2147483648}})", R"({"ticketParameters":{"coins":"99999999999"}})",
        R"({"prizes":{"sheeshas":[{"id":-2147483649}]}})"}) {
    EXPECT_THROW(RecordJson::Read<LeagueDataBO>(json), RecordOverflowError) << json;
  }
}

// The accepted form is a four-digit year, two-digit month and day, a "T", an hour of one or two
// digits, then two-digit minutes and seconds, with nothing after them. A one-digit month or
// minute, a space for the "T", a trailing "Z", hour 24 and 30 February all give no date.
TEST_F(LeagueRecordsTest, ScheduleDatesReadOnlyInTheLeagueForm) {
  struct Case {
    const char* text;
    std::optional<platform::DateTime> date;
  };
  const Case cases[] = {
      {"2024-03-01T0:00:00", UtcTime(2024, 3, 1)},
      {"2024-03-01T9:05:07", UtcTime(2024, 3, 1, 9, 5, 7)},
      {"2024-03-01T09:05:07", UtcTime(2024, 3, 1, 9, 5, 7)},
      {"2024-12-31T23:59:59", UtcTime(2024, 12, 31, 23, 59, 59)},
      {"2024-3-01T0:00:00", std::nullopt},
      {"2024-03-01 0:00:00", std::nullopt},
      {"2024-03-01T0:0:00", std::nullopt},
      {"2024-03-01T24:00:00", std::nullopt},
      {"2024-02-30T0:00:00", std::nullopt},
      {"2024-03-01T0:00:00Z", std::nullopt},
      {"/Date(1709251200000)/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The same text goes into both ends, so one table shows that StartDate and EndDate follow the
    // same rules.
    const LeagueSchedule schedule{true, c.text, c.text};
    EXPECT_EQ(schedule.StartDate(), c.date) << c.text;
    EXPECT_EQ(schedule.EndDate(), c.date) << c.text;
  }
}

// Both bounds are exclusive: the league is closed at the start instant, open one millisecond
// later, still open one millisecond before the end and closed at the end itself.
TEST_F(LeagueRecordsTest, TheLeagueIsActiveOnlyStrictlyBetweenItsStartAndEnd) {
  const auto league = League("2024-03-01T0:00:00", "2024-03-08T0:00:00");
  struct Case {
    platform::DateTime now;
    bool active;
  };
  const Case cases[] = {
      {UtcTime(2024, 2, 29, 23, 59, 59), false},
      {UtcTime(2024, 3, 1), false},
      {UtcTime(2024, 3, 1) + 1ms, true},
      {UtcTime(2024, 3, 4, 12), true},
      {UtcTime(2024, 3, 8) - 1ms, true},
      {UtcTime(2024, 3, 8), false},
      {UtcTime(2024, 3, 9), false},
  };
  for (const auto& c : cases) {
    SetNow(c.now);
    EXPECT_EQ(league.leagueActiveNow(), c.active) << platform::FormatDate(c.now, "yyyy-MM-dd HH:mm:ss.fff");
  }
  SetNow(UtcTime(2024, 3, 4, 12));
  // Noon on 4 March is three and a half days from either bound, hence 84 hours. The time to the
  // start is negative once the start has passed and is not clamped to zero, so a caller has to
  // check the sign.
  EXPECT_EQ(league.TimeToLeagueEnd(), milliseconds{84h});
  EXPECT_EQ(league.TimeToLeagueStart(), -milliseconds{84h});
  // A date that does not read never opens the league.
  EXPECT_FALSE(League("2024-03-01", "2024-03-08T0:00:00").leagueActiveNow());
  // The clock still stands at noon on 4 March, inside the window the readable start suggests, so
  // the unreadable end alone keeps the league closed.
  EXPECT_FALSE(League("2024-03-01T0:00:00", "soon").leagueActiveNow());
  // An end that doesn't read gives an empty duration, not zero.
  EXPECT_FALSE(League("2024-03-01T0:00:00", "soon").TimeToLeagueEnd().has_value());
}

// Days count from Sunday as 0 to Saturday as 6, and -1 means no match. Unlike the JSON keys, the
// day value is compared exactly: a capital, a short form or a trailing space is refused.
TEST_F(LeagueRecordsTest, DayNamesAreExactLowerCaseEnglish) {
  struct Case {
    const char* day;
    int number;
  };
  const Case cases[] = {{"sunday", 0},   {"monday", 1}, {"tuesday", 2},  {"wednesday", 3},
                        {"thursday", 4}, {"friday", 5}, {"saturday", 6}, {"Friday", -1},
                        {"FRIDAY", -1},  {"fri", -1},   {"friday ", -1}, {"", -1}};
  for (const auto& c : cases) {
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ((LeagueRoomScheduleItem{c.day, "20:00:00", "02:00:00"}.DayOfWeek()), c.number) << c.day;
  }
}

// An opening falls on the first matching day counted from today, with today as day zero. A Sunday
// room seen on Saturday is one day ahead, and a Saturday room seen on Sunday is six. On the room's
// own day the answer stays today's opening even after it has ended, so such a room is neither open
// nor next until the date changes.
TEST_F(LeagueRecordsTest, RoomOpeningsFallInTheCurrentWeekCountedFromToday) {
  // 2024-03-01 is a Friday.
  struct Case {
    const char* what;
    LeagueRoomScheduleItem item;
    platform::DateTime now;
    std::optional<platform::DateTime> start;
    std::optional<platform::DateTime> end;
    bool open;
    bool next;
  };
  // A room is open strictly between its start and end, and next only while its start is strictly
  // ahead. At the exact start instant it is therefore neither. An unreadable day or start removes
  // the whole window, while an unreadable duration removes only the end: that room can still be
  // announced as next, but can't count as open.
  const Case cases[] = {
      {"own day, inside",
       {"friday", "20:00:00", "02:00:00"},
       UtcTime(2024, 3, 1, 21),
       UtcTime(2024, 3, 1, 20),
       UtcTime(2024, 3, 1, 22),
       true,
       false},
      {"own day, after: today's opening, already passed",
       {"friday", "20:00:00", "02:00:00"},
       UtcTime(2024, 3, 1, 23),
       UtcTime(2024, 3, 1, 20),
       UtcTime(2024, 3, 1, 22),
       false,
       false},
      {"own day, at the start instant",
       {"friday", "20:00:00", "02:00:00"},
       UtcTime(2024, 3, 1, 20),
       UtcTime(2024, 3, 1, 20),
       UtcTime(2024, 3, 1, 22),
       false,
       false},
      {"own day, at the end instant",
       {"friday", "20:00:00", "02:00:00"},
       UtcTime(2024, 3, 1, 22),
       UtcTime(2024, 3, 1, 20),
       UtcTime(2024, 3, 1, 22),
       false,
       false},
      {"own day, before",
       {"friday", "20:00:00", "02:00:00"},
       UtcTime(2024, 3, 1, 8),
       UtcTime(2024, 3, 1, 20),
       UtcTime(2024, 3, 1, 22),
       false,
       true},
      {"sunday room seen on a Saturday",
       {"sunday", "10:00:00", "02:00:00"},
       UtcTime(2024, 3, 2, 12),
       UtcTime(2024, 3, 3, 10),
       UtcTime(2024, 3, 3, 12),
       false,
       true},
      {"saturday room seen on a Sunday",
       {"saturday", "10:00:00", "02:00:00"},
       UtcTime(2024, 3, 3, 12),
       UtcTime(2024, 3, 9, 10),
       UtcTime(2024, 3, 9, 12),
       false,
       true},
      // The window is always this week's, so an opening that runs past midnight is not found
      // from the next day.
      {"sunday late room seen early on Monday",
       {"sunday", "23:00:00", "02:00:00"},
       UtcTime(2024, 3, 4, 0, 30),
       UtcTime(2024, 3, 10, 23),
       UtcTime(2024, 3, 11, 1),
       false,
       true},
      {"a day-long opening",
       {"saturday", "9:30:00", "1.00:00:00"},
       UtcTime(2024, 3, 2, 23),
       UtcTime(2024, 3, 2, 9, 30),
       UtcTime(2024, 3, 3, 9, 30),
       true,
       false},
      {"capitalised day never opens",
       {"Friday", "20:00:00", "02:00:00"},
       UtcTime(2024, 3, 1, 21),
       std::nullopt,
       std::nullopt,
       false,
       false},
      {"start that does not read",
       {"friday", "25:00:00", "02:00:00"},
       UtcTime(2024, 3, 1, 21),
       std::nullopt,
       std::nullopt,
       false,
       false},
      {"duration that does not read",
       {"friday", "20:00:00", "2h"},
       UtcTime(2024, 3, 1, 8),
       UtcTime(2024, 3, 1, 20),
       std::nullopt,
       false,
       true},
  };
  for (const auto& c : cases) {
    SetNow(c.now);
    EXPECT_EQ(c.item.NextStartDate(), c.start) << c.what;
    EXPECT_EQ(c.item.NextEndDate(), c.end) << c.what;
    // With a single item in the league, the two lookups can only answer for that item or give
    // null.
    const auto league = Rooms({c.item});
    EXPECT_EQ(league.CurrentOpenRoom() != nullptr, c.open) << c.what;
    EXPECT_EQ(league.roomActiveNow(), c.open) << c.what;
    EXPECT_EQ(league.NextRoomSchedule() != nullptr, c.next) << c.what;
    if (c.next) {
      // Dereferencing the start is fine here, because each case marked as next also gives one.
      EXPECT_EQ(league.timeToNextOpenRoom(), *c.start - c.now) << c.what;
    } else {
      EXPECT_FALSE(league.timeToNextOpenRoom().has_value()) << c.what;
    }
  }
}

// List order decides, not time. At 21:00 on Friday the second and third items are both open, and
// the second wins. The next room is the Sunday item, although the Saturday item after it in the
// list would open sooner.
TEST_F(LeagueRecordsTest, TheFirstMatchingRoomItemIsTheCurrentAndTheNextRoom) {
  const auto league = Rooms({{"friday", "10:00:00", "02:00:00"},
                             {"friday", "20:00:00", "02:00:00"},
                             {"friday", "20:30:00", "03:00:00"},
                             {"sunday", "10:00:00", "02:00:00"},
                             {"saturday", "20:00:00", "02:00:00"}});
  SetNow(UtcTime(2024, 3, 1, 21));
  ASSERT_NE(league.CurrentOpenRoom(), nullptr);
  // Compares addresses, not contents: the lookup returns a pointer into the league's own list. It
  // is good only while that league lives and its list is not changed.
  EXPECT_EQ(league.CurrentOpenRoom(), &(*league.roomSchedule)[1]);
  EXPECT_EQ(league.NextRoomSchedule(), &(*league.roomSchedule)[3]);
  // From Friday 21:00 to Sunday 10:00 is 3 + 24 + 10 = 37 hours.
  EXPECT_EQ(league.timeToNextOpenRoom(), milliseconds{37h});
}

// Before and at the start instant the text counts down to the start, inside the window it counts
// down to the end, and from the end instant on it is only the ended message. The flag picks the
// league labels when true and the room labels when false.
TEST_F(LeagueRecordsTest, CountdownTextFollowsTheLanguageOrder) {
  LoadCountdownTerms();
  const auto league = League("2024-03-01T0:00:00", "2024-03-08T0:00:00");
  const platform::DateTime end = UtcTime(2024, 3, 8);
  const platform::DateTime start = UtcTime(2024, 3, 1);
  // The expected label comes from the shaper itself, so the test checks that shaping is applied to
  // the label, not which glyphs it yields.
  const std::string shapedEnds = platform::ArabicShaper::Shape("ينتهي خلال");
  const std::string shapedOpens = platform::ArabicShaper::Shape("تفتح الغرفة خلال");
  using L = UserPrefs::LangTypeEnum;
  struct Case {
    L language;
    bool prefix;
    platform::DateTime now;
    std::string expected;
  };
  // The text is label, days, time and a trailing space. Under one day the days part is empty but
  // its separator stays, which gives the double space. Days are padded to two digits and may grow
  // to three, as in 120. Fractions of a second are cut, so 5.5 seconds shows as 00:00:05. Arabic
  // shapes only the leading label, while None with the Arabic table leaves it unshaped.
  const Case cases[] = {
      {L::EN, true, end - (48h + 3h + 4min + 5s), "Ends in 02 days 03:04:05 "},
      {L::EN, false, end - (48h + 3h + 4min + 5s), "Room closes in 02 days 03:04:05 "},
      {L::EN, true, end - (3h + 4min + 5s), "Ends in  03:04:05 "},
      {L::EN, true, end - 5500ms, "Ends in  00:00:05 "},
      {L::EN, true, start - 24h, "Starts in 01 days 00:00:00 "},
      {L::EN, false, start - 90s, "Room opens in  00:01:30 "},
      {L::EN, true, start, "Starts in  00:00:00 "},
      {L::EN, true, start - 120 * 24h, "Starts in 120 days 00:00:00 "},
      {L::EN, true, end, "League over"},
      {L::EN, false, end + 24h, "League over"},
      {L::AR, true, end - (48h + 3h + 4min + 5s), shapedEnds + " 02 أيام 03:04:05 "},
      {L::AR, true, end - (3h + 4min + 5s), shapedEnds + "  03:04:05 "},
      {L::AR, false, start - 90s, shapedOpens + "  00:01:30 "},
      {L::AR, true, end + 1s, "انتهى الدوري"},
      {L::None, true, end - (48h + 3h + 4min + 5s), "ينتهي خلال 02 أيام 03:04:05 "},
  };
  for (const auto& c : cases) {
    UserPrefs::LangType = c.language;
    // The preference and the loaded table are separate settings and both affect the text. None is
    // paired with the Arabic table here, so only the preference differs from the Arabic cases.
    ASSERT_TRUE(Localization::SetLanguage(c.language == L::EN ? "English" : "Arabic"));
    SetNow(c.now);
    EXPECT_EQ(league.TimeToString(c.prefix), c.expected)
        << platform::FormatDate(c.now, "yyyy-MM-dd HH:mm:ss");
  }
}

// These getters choose between the record's own English and Arabic fields, so no localization
// table is loaded. Only the EN preference selects English; None gets the same texts as AR.
TEST_F(LeagueRecordsTest, TextGettersFollowTheLanguageArabicUnlessEnglish) {
  // Takes the parameters by value, so they outlive the temporary league they were read from.
  const auto parameters = RecordJson::Read<LeagueDataBO>(kLeagueJson).parameters.value();
  using L = UserPrefs::LangTypeEnum;
  struct Case {
    L language;
    const char* name;
    const char* title;
    const char* body;
    const char* rules;
    const char* purchase;
  };
  const Case cases[] = {
      {L::EN, "Spring League", "Join now", "Buy a ticket", "https://cdn.example/rules-en.png",
       "https://cdn.example/buy-en.png"},
      {L::AR, "دوري الربيع", "اشترك الآن", "اشتر تذكرة", "https://cdn.example/rules-ar.png",
       "https://cdn.example/buy-ar.png"},
      {L::None, "دوري الربيع", "اشترك الآن", "اشتر تذكرة", "https://cdn.example/rules-ar.png",
       "https://cdn.example/buy-ar.png"},
  };
  for (const auto& c : cases) {
    // The record is const and is read once, so the changing answers show that the preference is
    // looked up at each call and not stored when the record is read.
    UserPrefs::LangType = c.language;
    EXPECT_EQ(parameters.GetLeagueName(), c.name);
    EXPECT_EQ(parameters.GetHasntTicketTitle(), c.title);
    EXPECT_EQ(parameters.GetHasntTicketBody(), c.body);
    EXPECT_EQ(parameters.GetRulesBackgroundURL(), c.rules);
    EXPECT_EQ(parameters.GetPurchaseBackgroundURL(), c.purchase);
  }
  // The title and body for a player who holds a ticket are separate fields from the ones in the
  // table above, so they are checked on their own in both languages.
  UserPrefs::LangType = L::EN;
  EXPECT_EQ(parameters.GetHasTicketTitle(), "You are in");
  EXPECT_EQ(parameters.GetHasTicketBody(), "Play your games");
  UserPrefs::LangType = L::AR;
  EXPECT_EQ(parameters.GetHasTicketTitle(), "أنت مشترك");
  EXPECT_EQ(parameters.GetHasTicketBody(), "العب مبارياتك");
}

}  // namespace
