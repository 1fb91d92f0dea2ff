// The analytics facade: each report reaches the analytics service and leaves its line in the
// in-app log.
#include "services/GAManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAnalytics.h"
#include "tests/support/vendor/RecordingAttribution.h"

namespace {

using platform::ConsoleCapture;
using testing_support::RecordedCall;
using testing_support::RecordingAnalytics;
using testing_support::RecordingAttribution;
using testing_support::TestEngine;

std::vector<std::string> LogEntries() {
  std::vector<std::string> entries;
  const std::string text = UserPrefs::DataToEmail.Text();
  for (std::size_t at = text.find(",\t"); at != std::string::npos; at = text.find(",\t", at)) {
    at += 2;
    const std::size_t end = text.find('\n', at);
    entries.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return entries;
}

TEST(GAManager, ADesignEventReachesTheServiceAndTheLogWithAConsoleCopy) {
  TestEngine engine;
  platform::ScopedVendor<platform::Analytics> analytics(std::make_shared<RecordingAnalytics>());
  auto& recording = static_cast<RecordingAnalytics&>(*analytics);
  ConsoleCapture console;

  GAManager::DesignEvent("GUI:LoginScreen:FacebookBtn");

  EXPECT_EQ(recording.Calls(),
            (std::vector<RecordedCall>{{"AddDesignEvent", {"GUI:LoginScreen:FacebookBtn"}}}));
  EXPECT_EQ(LogEntries(),
            std::vector<std::string>{"Analytics log (Design Event): GUI:LoginScreen:FacebookBtn"});
  EXPECT_TRUE(console.Contains("Analytics log (Design Event): GUI:LoginScreen:FacebookBtn"));
}

TEST(GAManager, AnErrorEventIsADesignEventThenAnErrorEventEachWithItsLine) {
  TestEngine engine;
  platform::ScopedVendor<platform::Analytics> analytics(std::make_shared<RecordingAnalytics>());
  auto& recording = static_cast<RecordingAnalytics&>(*analytics);
  ConsoleCapture console;

  GAManager::ErrorEvent(platform::ErrorSeverity::Warning, "COMM 13 from EXE");

  EXPECT_EQ(recording.Calls(),
            (std::vector<RecordedCall>{{"AddDesignEvent", {"COMM 13 from EXE"}},
                                       {"AddErrorEvent", {"Warning", "COMM 13 from EXE"}}}));
  EXPECT_EQ(LogEntries(),
            (std::vector<std::string>{"Analytics log (Design Event): COMM 13 from EXE",
                                      "Analytics log (Error EVENT): COMM 13 from EXE Severity: Warning"}));
  EXPECT_FALSE(console.Contains("Error EVENT")) << "the error line stays in the in-app log";
}

TEST(GAManager, AnErrorEventOffTheConsoleSendsAndLogsTheSameWithoutAConsoleLine) {
  TestEngine engine;
  platform::ScopedVendor<platform::Analytics> analytics(std::make_shared<RecordingAnalytics>());
  auto& recording = static_cast<RecordingAnalytics&>(*analytics);
  ConsoleCapture console;

  GAManager::ErrorEventOffConsole(platform::ErrorSeverity::Error, "ErrorAPI: Status: 500");

  EXPECT_EQ(recording.Calls(),
            (std::vector<RecordedCall>{{"AddDesignEvent", {"ErrorAPI: Status: 500"}},
                                       {"AddErrorEvent", {"Error", "ErrorAPI: Status: 500"}}}));
  EXPECT_EQ(LogEntries(),
            (std::vector<std::string>{"Analytics log (Design Event): ErrorAPI: Status: 500",
                                      "Analytics log (Error EVENT): ErrorAPI: Status: 500 Severity: Error"}));
  EXPECT_TRUE(console.Lines().empty());
}

TEST(GAManager, AResourceEventReachesTheServiceAndTheLogWithAConsoleCopy) {
  TestEngine engine;
  platform::ScopedVendor<platform::Analytics> analytics(std::make_shared<RecordingAnalytics>());
  auto& recording = static_cast<RecordingAnalytics&>(*analytics);
  ConsoleCapture console;

  GAManager::ResourceEvent(platform::ResourceFlowType::Source, "Crystals", 25, "Rewards",
                           "FriendInvite_Accepted");

  EXPECT_EQ(recording.Calls(), (std::vector<RecordedCall>{{"AddResourceEvent",
                                                           {"Source", "Crystals", std::to_string(25.0f),
                                                            "Rewards", "FriendInvite_Accepted"}}}));
  const std::string line =
      "Analytics log (Resource Event): Source, Crystals, Rewards, 25, FriendInvite_Accepted";
  EXPECT_EQ(LogEntries(), std::vector<std::string>{line});
  EXPECT_TRUE(console.Contains(line));
}

TEST(GAManager, AnAttributionEventIsTrackedWithTheTokenOfItsSetting) {
  TestEngine engine;
  platform::ScopedVendor<platform::Attribution> attribution(std::make_shared<RecordingAttribution>());
  auto& recording = static_cast<RecordingAttribution&>(*attribution);
  platform::Settings::Override("AttributionReferralAcceptedToken", "ref024");
  ConsoleCapture console;

  GAManager::AttributionEvent(GAManager::AttributionEventsDescription::REFERRAL_ACCEPTED);

  EXPECT_EQ(recording.Calls(), (std::vector<RecordedCall>{{"TrackEvent", {"ref024", "", ""}}}));
  EXPECT_FALSE(console.Contains("ref024")) << "the token is a secret setting";
  EXPECT_EQ(static_cast<int>(GAManager::AttributionEventsDescription::REFERRAL_ACCEPTED), 24);
}

TEST(GAManager, AnAttributionEventWithoutATokenIsOneWarningAndNoEvent) {
  TestEngine engine;
  platform::ScopedVendor<platform::Attribution> attribution(std::make_shared<RecordingAttribution>());
  auto& recording = static_cast<RecordingAttribution&>(*attribution);
  ConsoleCapture console;

  GAManager::AttributionEvent(GAManager::AttributionEventsDescription::REFERRAL_ACCEPTED);

  EXPECT_TRUE(recording.Calls().empty());
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0].level, platform::LogLevel::Warning);
  EXPECT_NE(console.Lines()[0].text.find("REFERRAL_ACCEPTED"), std::string::npos);
  EXPECT_NE(console.Lines()[0].text.find("AttributionReferralAcceptedToken"), std::string::npos);
}

TEST(GAManager, TheLanguageSetsCustomDimensionOneToItsMemberName) {
  TestEngine engine;
  using Lang = UserPrefs::LangTypeEnum;
  const struct {
    Lang language;
    std::string dimension;
  } cases[] = {{Lang::EN, "EN"}, {Lang::AR, "AR"}, {Lang::None, "None"}, {static_cast<Lang>(7), "7"}};
  for (const auto& c : cases) {
    platform::ScopedVendor<platform::Analytics> analytics(std::make_shared<RecordingAnalytics>());
    auto& recording = static_cast<RecordingAnalytics&>(*analytics);
    GAManager::SetLanguage(c.language);
    EXPECT_EQ(recording.Calls(), (std::vector<RecordedCall>{{"SetCustomDimension01", {c.dimension}}}))
        << c.dimension;
  }
}

}  // namespace
