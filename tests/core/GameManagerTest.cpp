// The game manager's screen-free helpers: language ids, seats, server dates, the badge week,
// address and name checks and the seen-notification list.
#include "core/GameManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/UserPrefs.h"
#include "platform/engine/Clock.h"
#include "platform/storage/Prefs.h"
#include "platform/text/ArabicShaper.h"
#include "tests/support/Dates.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::UtcTime;

using namespace std::chrono;
using testing_support::TestEngine;

// The server's ids are not the numbers the settings store: EN is stored as 0 and AR as 1, while
// the ids are 1 and 2. With no language chosen the id is -1.
TEST(GameManagerLanguage, GivesTheServerLanguageIdAndShapesOnlyArabic) {
  TestEngine engine;
  const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // "marhaba"
  struct Case {
    UserPrefs::LangTypeEnum language;
    int id;
    bool shaped;
  };
  for (const Case& c :
       {Case{UserPrefs::LangTypeEnum::None, -1, false}, Case{UserPrefs::LangTypeEnum::EN, 1, false},
        Case{UserPrefs::LangTypeEnum::AR, 2, true}}) {
    UserPrefs::LangType = c.language;
    EXPECT_EQ(GameManager::GetLanguageId(), c.id);
    EXPECT_EQ(GameManager::ArabicFix(arabic), c.shaped ? platform::ArabicShaper::Shape(arabic) : arabic);
    // Shaping must recognise text that is already shaped, so a text that passes through two
    // callers is not altered twice.
    EXPECT_EQ(GameManager::ArabicFix(GameManager::ArabicFix(arabic)), GameManager::ArabicFix(arabic))
        << "a fixed text fixed again is unchanged";
    // Text without Arabic letters stays as it is even while the language is AR.
    EXPECT_EQ(GameManager::ArabicFix("Level 12"), "Level 12");
  }
  EXPECT_EQ(GameManager::GetSourceAppId(), 11);
}

// The player's own seat is turned to 0 and the others follow in order, which is (seat - own + 4) %
// 4: with own seat 1, server seat 0 becomes (0 - 1 + 4) % 4 = 3.
TEST(GameManagerSeats, TurnsEveryServerSeatIntoTheSeatThePlayerSees) {
  // expected[own seat][server seat]
  const int expected[4][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}};
  for (int own = 0; own < 4; ++own) {
    for (int seat = 0; seat < 4; ++seat) {
      EXPECT_EQ(GameManager::seatSetting(seat, true, own), expected[own][seat]) << own << " " << seat;
    }
  }
  // A seat outside 0 to 3, the player's own included, gives 0 and is not wrapped round: (5 - 3 +
  // 4) % 4 would be 2. For a player who is not seated the number passes through unchecked, even 7.
  EXPECT_EQ(GameManager::seatSetting(5, true, 3), 0);
  EXPECT_EQ(GameManager::seatSetting(-1, true, 0), 0);
  EXPECT_EQ(GameManager::seatSetting(2, true, 4), 0);
  EXPECT_EQ(GameManager::seatSetting(2, false, 3), 2);
  EXPECT_EQ(GameManager::seatSetting(7, false, 3), 7);
}

// The short form takes the own seat from CurrentGame. PlayerSeat counts only once PlayerSit is
// true, so seat 2 stays 2 until then and afterwards becomes (2 - 3 + 4) % 4 = 3.
TEST(GameManagerSeats, ReadsTheTableOfTheSessionStore) {
  TestEngine engine;
  EXPECT_EQ(GameManager::seatSetting(2), 2) << "no table yet";
  UserPrefs::CurrentGame.emplace();
  UserPrefs::CurrentGame->PlayerSeat = 3;
  EXPECT_EQ(GameManager::seatSetting(2), 2) << "not seated";
  UserPrefs::CurrentGame->PlayerSit = true;
  EXPECT_EQ(GameManager::seatSetting(2), 3);
  EXPECT_EQ(GameManager::seatSetting(3), 0);
  EXPECT_EQ(GameManager::seatSetting(5), 0);
}

TEST(GameManagerDates, ReadsServerDateTextsAsUtc) {
  TestEngine engine;
  const auto newYear = UtcTime(2021, 1, 1);
  struct Case {
    const char* text;
    platform::DateTime when;
  };
  // The number is milliseconds since 1970 in UTC and already fixes the moment, so the offset
  // behind it is dropped: +0300 gives the same date as none. A minus sign in front belongs to the
  // number, as in -86400000, one day before 1970.
  const Case cases[] = {
      {"/Date(1609459200000+0000)/", newYear},
      {"/Date(1609459200000-0000)/", newYear},
      {"/Date(1609459200000)/", newYear},
      {"/Date(1609459200000+0300)/", newYear},
      {"1609459200000", newYear},
      {"/Date(-86400000)/", UtcTime(1969, 12, 31)},
  };
  for (const auto& c : cases) EXPECT_EQ(GameManager::ConvertStringToDate(c.text), c.when) << c.text;

  // Null, empty and digitless texts give the current local time, cut to milliseconds. Comparing
  // for equality works because the test clock stands still between the calls.
  const auto localNow = time_point_cast<milliseconds>(platform::Clock::LocalNow());
  EXPECT_EQ(GameManager::ConvertStringToDate(std::nullopt), localNow);
  EXPECT_EQ(GameManager::ConvertStringToDate(""), localNow);
  EXPECT_EQ(GameManager::ConvertStringToDate("/Date()/"), localNow);

  // Text that is no number and a number too large for 64 bits fail with different exceptions, so
  // callers can tell them apart.
  EXPECT_THROW(GameManager::ConvertStringToDate("/Date(soon)/"), std::invalid_argument);
  EXPECT_THROW(GameManager::ConvertStringToDate("/Date(99999999999999999999)/"), std::overflow_error);
}

TEST(GameManagerDates, BadgeWeekStartsOnTheMondayBeforeTheLastSunday) {
  TestEngine engine;
  // 2026-03-08 is a Sunday; every day up to the Saturday after it refers to Monday 2026-03-02.
  for (unsigned d = 8; d <= 14; ++d) {
    // A Sunday counts as its own last Sunday: from the 8th, six days back is Monday the 2nd, and
    // the Saturday after still goes back to the 8th first. The time of day is carried over, here
    // 15:20.
    platform::Clock::SetUtcNow(sys_days{2026y / 3 / std::chrono::day{d}} + 15h + 20min);
    EXPECT_EQ(GameManager::CurrentBadgeReference(), UtcTime(2026, 3, 2, 15, 20)) << d;
  }
  // The next Sunday moves the reference on by a full week, from the 2nd to the 9th.
  platform::Clock::SetUtcNow(sys_days{2026y / 3 / 15} + 1h);
  EXPECT_EQ(GameManager::CurrentBadgeReference(), UtcTime(2026, 3, 9, 1));
}

TEST(GameManagerChecks, AcceptsWellFormedAddressesOnly) {
  struct Case {
    const char* address;
    bool valid;
  };
  // The accepted rows include quoted names, an address in brackets and letters outside ASCII on
  // both sides of the @. One literal is split in two because a hex escape would swallow the "c"
  // that follows it. Among the refused, the backslash in the unclosed name escapes the second
  // quote, so the quoted part never ends, and \xFF is not valid UTF-8.
  const Case cases[] = {
      {"first.last@example.com", true},
      {"Player_7@mail.example.org", true},
      {"o'neil+cards@example.co", true},
      {"\"quoted name\"@example.com", true},
      {"user@[192.168.0.1]", true},
      {"user@b\xC3\xBC"
       "cher.example",
       true},
      {"j\xC3\xB6rg.k@example.de", true},
      {"UPPER@EXAMPLE.COM", true},
      {"", false},
      {"plainaddress", false},
      {"first..last@example.com", false},
      {".first@example.com", false},
      {"first.@example.com", false},
      {"user@localhost", false},
      {"user@example.c", false},
      {"user@example.abcdefghijklmnopqrstuvwxyz", false},
      {"user@-example.com", false},
      {"user@", false},
      {"a b@example.com", false},
      {"\"unclosed\\\"@example.com", false},
      {"user@bad\xFF.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GameManager::IsValidEmail(c.address), c.valid) << c.address;
}

// The order matters: the refused domain goes first, so any error state it left behind would make
// the good address fail.
TEST(GameManagerChecks, ARefusedDomainDoesNotSpoilTheNextCheck) {
  EXPECT_FALSE(GameManager::IsValidEmail("user@bad\xFF.example"));
  EXPECT_TRUE(GameManager::IsValidEmail("user@example.com"));
}

TEST(GameManagerChecks, UserNamesTakeLettersDigitsAndUnderscoresOnly) {
  // An empty name passes, so this check alone does not tell whether a name was entered.
  for (const char* good : {"", "player_1", "ABCxyz09", "_"})
    EXPECT_TRUE(GameManager::isValidUserName(good)) << good;
  // "name\n" is here because a pattern's end mark may match before a final line feed and let it
  // through.
  for (const char* bad : {"two words", "dash-name", "name\n", "caf\xC3\xA9", "a.b"}) {
    EXPECT_FALSE(GameManager::isValidUserName(bad)) << bad;
  }
}

TEST(GameManagerNotifications, RemembersEachIdOnceAndStoresTheList) {
  TestEngine engine;
  EXPECT_FALSE(GameManager::ContainsID(5));
  // The result tells whether the id was there before: false means it was added just now, true that
  // the list was left alone.
  EXPECT_FALSE(GameManager::addNotificationID(5));
  EXPECT_EQ(UserPrefs::NotificationIDs, "5");
  EXPECT_FALSE(GameManager::addNotificationID(7));
  EXPECT_EQ(UserPrefs::NotificationIDs, "5,7");
  EXPECT_TRUE(GameManager::addNotificationID(5));
  EXPECT_EQ(UserPrefs::NotificationIDs, "5,7");
  // Save is never called here, so after the reload the list can only come from what
  // addNotificationID stored itself.
  platform::Prefs::Reload();
  EXPECT_EQ(platform::Prefs::GetString("NotificationIDs"), "5,7");
}

TEST(GameManagerNotifications, MatchesWholeIdsOnly) {
  TestEngine engine;
  // A plain text search would find 5 in "15" and 7 in "70". The empty item between the commas must
  // not upset the reading of the ids after it.
  UserPrefs::NotificationIDs = "15,,70";
  EXPECT_FALSE(GameManager::ContainsID(5));
  EXPECT_FALSE(GameManager::ContainsID(7));
  EXPECT_TRUE(GameManager::ContainsID(15));
  EXPECT_TRUE(GameManager::ContainsID(70));
}

}  // namespace
