// Sharing a referral link: its address from the setting, the sharer, the UTC share time and the
// room, handed whole to the share sheet with the translated subject and text.
#include "social/ReferralManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Clock.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "platform/vendor/ShareSheet.h"
#include "tests/support/GameTexts.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;

// Checks the text of the referral link and its hand-over to the share sheet, with the clock pinned
// so that the dates are exact. One test asks ReferralLink for chosen instants; the other sends an
// invite through the instance, runs a frame, and reads the sheet's local record and the recorded
// analytics errors. Both set member 77 first, because the link carries it as referrerId.
TEST(ReferralManagerTest, TheLinkNamesTheSharerTheUtcTimeOnATwelveHourClockAndTheRoom) {
  testing_support::TestEngine engine;
  UserPrefs::SetMemberId(77);
  struct Case {
    std::chrono::sys_seconds utc;
    int gameId;
    std::string link;
  };
  const auto day = [](int y, unsigned m, unsigned d) {
    return std::chrono::sys_days(std::chrono::year{y} / static_cast<int>(m) / static_cast<int>(d));
  };
  // The date reads day, month, two-digit year, hour, minute. Day and month have no leading zero
  // (3_1_27), hour and minute do: 16:05 becomes 04_05. Half past midnight becomes 12_30, and
  // 11:59:59 stays 11_59 because seconds are cut off, not rounded. There is no morning or
  // afternoon mark, so 04:05 and 16:05 give the same text.
  const std::vector<Case> cases{
      {day(2026, 12, 20) + 16h + 5min, 812,
       "https://kolvisa.app/referral?referrerId=77&invite-date=20_12_26_04_05&game-id=812"},
      {day(2027, 1, 3) + 0h + 30min, 0,
       "https://kolvisa.app/referral?referrerId=77&invite-date=3_1_27_12_30&game-id=0"},
      {day(2026, 7, 9) + 11h + 59min + 59s, 5,
       "https://kolvisa.app/referral?referrerId=77&invite-date=9_7_26_11_59&game-id=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // The local offset must not move the date.
    Clock::Pin(c.utc, 5h);
    EXPECT_EQ(ReferralManager::ReferralLink(c.gameId), c.link);
  }
  platform::Settings::Override("ReferralLinkUrl", "https://links.example/referral");
  // rfind with position 0 tests for a prefix: the setting replaces the part before "?", and the
  // closing "&" makes sure the id is exactly 77.
  EXPECT_EQ(ReferralManager::ReferralLink(1).rfind("https://links.example/referral?referrerId=77&", 0), 0u);
}

TEST(ReferralManagerTest, TheShareSheetGetsSubjectTextAndTheLongLinkAndAnUnsharedSheetIsAnError) {
  testing_support::TestEngine engine;
  testing_support::RecordedServices services;
  ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
  Clock::Pin(std::chrono::sys_days(std::chrono::year{2026} / 12 / 20) + 16h + 5min, 0s);
  UserPrefs::SetMemberId(77);
  ReferralManager* referral = ReferralManager::Instance();
  ASSERT_NE(referral, nullptr);
  // Room 0 still shares a link, ending in game-id=0, and one error event is expected beside it.
  referral->SendInvite(0);
  engine.RunFrames(1);
  const std::vector<platform::ShareRequest> shared = platform::ShareSheet::LocalRecord();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].subject, platform::Localization::Get("INVITE_SUBJECT"));
  EXPECT_EQ(shared[0].text, platform::Localization::Get("INVITE_TEXT"));
  // Rules out that both sides of the subject check are merely the untranslated key, which would
  // compare equal.
  EXPECT_NE(shared[0].subject, "INVITE_SUBJECT");
  EXPECT_EQ(shared[0].link,
            "https://kolvisa.app/referral?referrerId=77&invite-date=20_12_26_04_05&game-id=0");
  EXPECT_EQ(testing_support::ErrorEvents(*services.analytics, platform::ErrorSeverity::Error),
            std::vector<std::string>{"APP:GSInvite:Error"})
      << "outside a room";
}

}  // namespace
