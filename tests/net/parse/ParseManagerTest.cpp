// The reply parser's dispatch: the kinds and their numbers, the stored language replayed at
// launch, the kinds it leaves alone and the failure filter its handlers share.
#include "net/parse/ParseManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::Localization;
using platform::LogLevel;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;
using Lang = UserPrefs::LangTypeEnum;

// The engine member is built before SetUp and destroyed after TearDown, so both resets of the
// localisation run while it is alive. Each test gets its own fixture object and therefore its own
// engine.
class ParseManagerTest : public testing::Test {
 protected:
  void SetUp() override { Localization::Reset(); }
  void TearDown() override { Localization::Reset(); }

  static std::string InAppLog() { return UserPrefs::DataToEmail.Text(); }

  TestEngine engine;
};

// Plain TEST, since comparing enum constants needs no engine. The listed kinds are samples spread
// over the range: a kind slipped in between two of them that shifts the later numbers shows up at
// the next sample.
TEST(ParseManagerKinds, KeepTheNumbersTheServerAndTheStoredRepliesUse) {
  struct Case {
    Kind kind;
    int value;
  };
  for (const Case& c :
       {Case{Kind::LANG_TYPE, 0}, Case{Kind::MEMBER_INFO, 5}, Case{Kind::SEAT_0_INF0, 6},
        Case{Kind::SEAT_3_INFO, 9}, Case{Kind::GENERAL_NOTIFICATIONS, 17},
        Case{Kind::CATEGORIES_ITEMS_GRAPELEAVE, 22}, Case{Kind::CLOSET, 24}, Case{Kind::RECEIPT_VERIFY, 29},
        Case{Kind::LIST_ITEM, 30}, Case{Kind::SCORE, 40}, Case{Kind::LEADERBOARD_FRIENDS, 50},
        Case{Kind::RATE_APP_INFO, 59}, Case{Kind::MEMBER_INFO_BY_ID_WITH_HISTORY, 61},
        Case{Kind::REWARD_INVITE, 64}, Case{Kind::SUBSCRIBER_GAMEOVER_RETRY, 73}, Case{Kind::TIME_SYNC, 78},
        Case{Kind::None, 79}}) {
    EXPECT_EQ(static_cast<int>(c.kind), c.value);
  }
  EXPECT_EQ(static_cast<int>(ParseManager::MembersType::MEMBER_INFO), 0);
  EXPECT_EQ(static_cast<int>(ParseManager::MembersType::MEMBER_INFO_0), 1);
  EXPECT_EQ(static_cast<int>(ParseManager::MembersType::MEMBER_INFO_3), 4);
  EXPECT_EQ(static_cast<int>(ParseManager::LeaderBoardType::COUNTRY), 0);
  EXPECT_EQ(static_cast<int>(ParseManager::LeaderBoardType::ALL_TIME), 1);
  EXPECT_EQ(static_cast<int>(ParseManager::LeaderBoardType::FRIENDS), 2);
}

TEST_F(ParseManagerTest, TheStoredLanguageSetsTheLanguageTypeAndSwitchesOnlyForEnglishOrArabic) {
  struct Case {
    const char* reply;
    const char* before;  // the localisation language before the reply
    Lang type;
    const char* after;
  };
  // The row "7" shows that a number without a named language is still stored as it is, while the
  // localisation stays put. The last row shows that blanks and line ends around the digit are
  // skipped.
  for (const Case& c :
       {Case{"0", "Arabic", Lang::EN, "English"}, Case{"1", "English", Lang::AR, "Arabic"},
        Case{"-1", "Arabic", Lang::None, "Arabic"}, Case{"7", "English", static_cast<Lang>(7), "English"},
        Case{" 1\n", "English", Lang::AR, "Arabic"}}) {
    ConsoleCapture console;
    ASSERT_TRUE(Localization::SetLanguage(c.before));
    // Starts from a value that differs from the expected one, so the check below can't pass unless
    // the parser really writes. For "0" the type starts as AR and must become EN; for " 1\n" it
    // starts as EN and must become AR.
    UserPrefs::LangType = Lang::AR == c.type ? Lang::EN : Lang::AR;
    ParseManager::ParseResponse(c.reply, Kind::LANG_TYPE);
    EXPECT_EQ(UserPrefs::LangType, c.type) << c.reply;
    EXPECT_EQ(Localization::CurrentLanguage(), c.after) << c.reply;
  }
  EXPECT_EQ(InAppLog(), "");
  EXPECT_FALSE(platform::Prefs::HasKey("LangType")) << "the replay does not store the language again";
}

TEST_F(ParseManagerTest, AStoredLanguageThatIsNoNumberFailsAndChangesNothing) {
  // "1.0" and "0x1" begin with a valid digit, so they catch a reader that stops at the first bad
  // character instead of refusing the whole text. Read that way, "0x1" would give 0 and switch to
  // English.
  for (const char* reply : {"x", "", "1.0", "  ", "0x1"}) {
    ASSERT_TRUE(Localization::SetLanguage("Arabic"));
    UserPrefs::LangType = Lang::AR;
    EXPECT_THROW(ParseManager::ParseResponse(reply, Kind::LANG_TYPE), std::invalid_argument) << reply;
    EXPECT_EQ(UserPrefs::LangType, Lang::AR) << reply;
    EXPECT_EQ(Localization::CurrentLanguage(), "Arabic") << reply;
  }
  EXPECT_EQ(InAppLog(), "") << "the parser itself reports nothing";
}

TEST_F(ParseManagerTest, IgnoredKindsAndNumbersOutsideTheTableTouchNothing) {
  ASSERT_TRUE(Localization::SetLanguage("English"));
  ConsoleCapture console;
  // 29, 40 and 79 are named kinds that are ignored; the others lie outside the table, with 80 just
  // past None. "1" would select Arabic if it reached the language handler, and the empty reply
  // would throw there, so either mistake fails the test.
  for (int kind : {-1, 40, 29, 79, 80, 1000, std::numeric_limits<int>::min()}) {
    ParseManager::ParseResponse("1", static_cast<Kind>(kind));
    ParseManager::ParseResponse("", static_cast<Kind>(kind));
  }
  EXPECT_EQ(UserPrefs::LangType, Lang::None);
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_EQ(InAppLog(), "");
  EXPECT_TRUE(console.Lines().empty());
  EXPECT_TRUE(platform::Prefs::Keys().empty());
}

TEST_F(ParseManagerTest, TheFilterLogsEngineFailuresAndOverflowsAndPassesOthersOn) {
  // Where a failure ends up: swallowed with a console error, swallowed with a line in the in-app
  // log, or thrown on to the caller.
  enum class Goes { Console, InAppLog, Caller };
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*fail)();
    Goes goes;
  };
  const Case cases[] = {
      {"engine", [] { throw ParseManager::EngineFailure("no DialogueUI root"); }, Goes::Console},
      {"layout", [] { throw platform::LayoutError("no object at \"Panel\""); }, Goes::Console},
      {"overflow", [] { throw std::overflow_error("too large for Coins"); }, Goes::InAppLog},
      {"record overflow", [] { throw RecordOverflowError("Coins: 99999999999"); }, Goes::InAppLog},
      {"parsed overflow", [] { ParseManager::ParseInt("99999999999"); }, Goes::InAppLog},
      {"not a number", [] { ParseManager::ParseInt("Failed"); }, Goes::Caller},
      {"refused record", [] { throw RecordReadError("Status: expected a number"); }, Goes::Caller},
      {"missing key", [] { throw std::out_of_range("key 'Data' not found"); }, Goes::Caller},
  };
  for (const Case& c : cases) {
    // The in-app log outlives a row, so it is emptied first; otherwise the overflow rows would
    // leave text that breaks the empty-log check of the rows after them.
    UserPrefs::DataToEmail.Replace({});
    ConsoleCapture console;
    std::string what;
    bool wroteBefore = false;
    bool ranOn = false;
    auto read = [&] {
      wroteBefore = true;
      // Notes the message on its way out, because the filter may swallow the exception and some
      // texts are made inside ParseInt. The bare rethrow keeps the original type, which decides
      // the route; throwing `e` would cut it down to std::exception.
      try {
        c.fail();
      } catch (const std::exception& e) {
        what = e.what();
        throw;
      }
      ranOn = true;
    };
    if (c.goes == Goes::Caller) {
      EXPECT_ANY_THROW(ParseManager::RunGuarded(read)) << c.name;
    } else {
      EXPECT_NO_THROW(ParseManager::RunGuarded(read)) << c.name;
    }
    // Work done before the failure stays done, and the rest of the callback is skipped even when
    // the filter swallows the exception.
    EXPECT_TRUE(wroteBefore) << c.name;
    EXPECT_FALSE(ranOn) << c.name;
    const std::string line = "Exception : " + what;
    // Comparing with the expected destination tests both directions: the line must be in the right
    // place and missing from the other one.
    EXPECT_EQ(console.Contains(LogLevel::Error, line), c.goes == Goes::Console) << c.name;
    EXPECT_EQ(InAppLog().find(line) != std::string::npos, c.goes == Goes::InAppLog) << c.name;
    if (c.goes != Goes::Console) {
      EXPECT_TRUE(console.Lines().empty()) << c.name;
    }
    if (c.goes != Goes::InAppLog) {
      EXPECT_EQ(InAppLog(), "") << c.name;
    }
  }
}

TEST(ParseManagerIntegers, ReadDecimalTextsAsTheServerWritesThem) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  for (const Case& c : {Case{"42", 42}, Case{"-7", -7}, Case{"+3", 3}, Case{" \t12\r\n", 12}, Case{"007", 7},
                        Case{"2147483647", 2147483647}, Case{"-2147483648", -2147483648LL}}) {
    EXPECT_EQ(ParseManager::ParseInt(c.text), c.value) << c.text;
  }
  // Malformed texts give invalid_argument, which the filter passes on, whereas numbers out of
  // range give overflow_error, which it logs. The two types must stay distinct for that routing to
  // work.
  for (const char* text : {"", " ", "x", "-", "1.5", "1e3", "- 1", "1 2", "0x10", "12abc", "--1"}) {
    EXPECT_THROW(ParseManager::ParseInt(text), std::invalid_argument) << text;
  }
  // The first two are one step beyond the 32-bit limits. The third doesn't fit 64 bits either, so
  // a wider intermediate value alone would not be enough to detect it.
  for (const char* text : {"2147483648", "-2147483649", "99999999999999999999999"}) {
    EXPECT_THROW(ParseManager::ParseInt(text), std::overflow_error) << text;
  }
  EXPECT_EQ(ParseManager::ParseInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ParseManager::ParseInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_THROW(ParseManager::ParseInt64("9223372036854775808"), std::overflow_error);
}

}  // namespace
