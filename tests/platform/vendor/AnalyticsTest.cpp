// The game-analytics SDK's local implementation keeps every event in "analytics.jsonl"; game code
// can swap in a double.
#include "platform/vendor/Analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/JsonLines.h"
#include "tests/support/vendor/RecordingAnalytics.h"

namespace {

using platform::Analytics;
using platform::ConsoleCapture;
using platform::Settings;
using platform::Vendor;
using testing_support::ReadJsonLines;
using testing_support::TestEngine;

// Both values are distinctive text, so finding one in the record or the console means it leaked
// and is no chance match.
constexpr const char* kGameKey = "gamekey-c0ffee-4711";
constexpr const char* kSecret = "secret-d00d-9999";

// Initialize needs both settings, so this has to run before it. The tests about missing keys leave
// it out.
void SetKeys() {
  Settings::Override("AnalyticsGameKey", kGameKey);
  Settings::Override("AnalyticsSecretKey", kSecret);
}

TEST(Analytics, EveryKindOfEventLandsInTheRecordWithItsFieldsAndNoSecret) {
  TestEngine engine;
  // Started before the keys are set, so it would also catch a key printed during initialisation.
  ConsoleCapture console;
  SetKeys();
  auto analytics = Vendor<Analytics>::Get();
  ASSERT_TRUE(analytics->Initialize());
  analytics->AddDesignEvent("GUI:LoginScreen:FacebookBtn");
  analytics->AddDesignEvent("Tutorial:GameRoom:Bet", 2.5f);
  analytics->AddResourceEvent(platform::ResourceFlowType::Sink, "Coins", 1000, "EntryFee", "Shop_Room1");
  // Only the length of the receipt may be recorded: "receipt-body" has 12 characters, which is the
  // 12 expected in receiptBytes.
  analytics->AddBusinessEvent("USD", 199, "crystalspack", "crystals_100", "Shop", "receipt-body", "");
  analytics->AddProgressionEvent(platform::ProgressionStatus::Complete, "League", "Week2", "", 31);
  analytics->AddErrorEvent(platform::ErrorSeverity::Warning, "COMM 13 from EXE");
  analytics->AddAdEvent(platform::AdAction::RewardReceived, platform::AdType::RewardedVideo, "Mediation",
                        "freegift");
  analytics->SetCustomDimension01("AR");
  analytics->SetCustomDimension02("True");

  // One line for the initialisation, seven events and two custom dimensions make ten, in the order
  // of the calls. The indexes below depend on that order.
  const auto lines = ReadJsonLines(engine.dataDir() / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 10u);
  for (const auto& line : lines) {
    EXPECT_EQ(line["service"], "Analytics");
    // The engine's clock stands still without frames, so all lines carry the same time and it can
    // be compared as text.
    EXPECT_EQ(line["time"], "2026-01-01T12:00:00.000Z");
  }
  EXPECT_EQ(lines[0]["event"], "initialize");
  EXPECT_EQ(lines[1]["eventId"], "GUI:LoginScreen:FacebookBtn");
  // An event sent without a value has no such field, which keeps it apart from one sent with the
  // value 0.
  EXPECT_FALSE(lines[1].contains("value"));
  EXPECT_EQ(lines[2]["value"], 2.5);
  EXPECT_EQ(lines[3]["event"], "resource");
  // Enums are recorded as numbers, some with a name beside them. Renumbering the flow types or
  // severities would change the record and fail here.
  EXPECT_EQ(lines[3]["flow"], 2);
  EXPECT_EQ(lines[3]["amount"], 1000.0);
  EXPECT_EQ(lines[3]["itemId"], "Shop_Room1");
  EXPECT_EQ(lines[4]["amount"], 199);
  EXPECT_EQ(lines[4]["cartType"], "Shop");
  EXPECT_EQ(lines[4]["receiptBytes"], 12);
  EXPECT_EQ(lines[5]["statusName"], "Complete");
  EXPECT_EQ(lines[5]["progression02"], "Week2");
  // The empty third level is left out, not written as empty text.
  EXPECT_FALSE(lines[5].contains("progression03"));
  EXPECT_EQ(lines[5]["score"], 31);
  EXPECT_EQ(lines[6]["severity"], 3);
  EXPECT_EQ(lines[6]["message"], "COMM 13 from EXE");
  EXPECT_EQ(lines[7]["adTypeName"], "RewardedVideo");
  EXPECT_EQ(lines[8]["event"], "customDimension01");
  EXPECT_EQ(lines[9]["value"], "True");

  // Searches the raw text, so a secret would be found in any field, including ones the checks
  // above don't look at.
  const std::string file = testing_support::ReadWhole(engine.dataDir() / "analytics.jsonl");
  for (const char* secret : {kGameKey, kSecret, "receipt-body"}) {
    EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(console.Contains(secret)) << secret;
  }
  // One console line for each recorded line, the initialisation included.
  EXPECT_EQ(console.Count("[Analytics] "), 10);
}

TEST(Analytics, WithoutBothKeysNothingIsInitialisedOrRecorded) {
  TestEngine engine;
  ConsoleCapture console;
  // Only the first of the two keys, so the message has to name the other.
  Settings::Override("AnalyticsGameKey", kGameKey);
  auto analytics = Vendor<Analytics>::Get();
  // Missing keys are reported through the return value and the console. Later calls remain allowed
  // and drop their events.
  EXPECT_FALSE(analytics->Initialize());
  analytics->AddDesignEvent("APP:Started:EN");
  EXPECT_TRUE(console.Contains("[Analytics] not initialised: AnalyticsSecretKey not set"));
  EXPECT_TRUE(console.Contains("[Analytics] design event dropped: not initialised"));
  // The message may name the missing setting, but not show the value of the key that is there.
  EXPECT_FALSE(console.Contains(kGameKey));
  // Dropped events don't even create an empty file.
  EXPECT_FALSE(std::filesystem::exists(engine.dataDir() / "analytics.jsonl"));
}

TEST(Analytics, WithoutKeysEachKindOfDroppedEventIsNamedOnce) {
  TestEngine engine;
  ConsoleCapture console;
  auto analytics = Vendor<Analytics>::Get();
  EXPECT_FALSE(analytics->Initialize());
  // Six drops of two kinds, yet two console lines: the first drop of a kind is reported and
  // repeats stay silent, so frequent errors can't flood the console.
  for (int i = 0; i < 3; ++i) {
    analytics->AddDesignEvent("ErrorAPI: Status: 500");
    analytics->AddErrorEvent(platform::ErrorSeverity::Error, "ErrorAPI: Status: 500");
  }
  EXPECT_EQ(console.Count("design event dropped: not initialised"), 1);
  EXPECT_EQ(console.Count("error event dropped: not initialised"), 1);
}

TEST(Analytics, EventsTheServiceWouldRejectAreRefusedWithTheReason) {
  TestEngine engine;
  SetKeys();
  auto analytics = Vendor<Analytics>::Get();
  ASSERT_TRUE(analytics->Initialize());
  using platform::ErrorSeverity;
  using platform::ProgressionStatus;
  using platform::ResourceFlowType;
  // Pairs a call with a piece of the message that must explain its refusal. The calls are stored
  // and run later, each under its own console capture.
  struct Case {
    std::function<void()> call;
    const char* reason;
  };
  // Each entry breaks one rule: a currency in small letters, a flow that is neither source nor
  // sink, an amount below zero, a third progression level without the second, an undefined
  // severity and an empty id.
  const Case cases[] = {
      {[&] { analytics->AddBusinessEvent("usd", 199, "crystalspack", "c1", "Shop", "", ""); }, "ISO code"},
      {[&] { analytics->AddResourceEvent(ResourceFlowType::Undefined, "Coins", 5, "Prize", "x"); },
       "Source or Sink"},
      {[&] { analytics->AddResourceEvent(ResourceFlowType::Source, "Coins", -1, "Prize", "x"); },
       "0 or more"},
      {[&] { analytics->AddProgressionEvent(ProgressionStatus::Start, "League", "", "Week2"); }, "then 02"},
      {[&] { analytics->AddErrorEvent(ErrorSeverity::Undefined, "boom"); }, "Undefined"},
      {[&] { analytics->AddDesignEvent(""); }, "empty event id"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so the count of one covers this call alone and not the
    // refusals before it.
    ConsoleCapture console;
    c.call();
    EXPECT_TRUE(console.Contains(c.reason)) << c.reason;
    EXPECT_EQ(console.Count("[Analytics] "), 1) << c.reason;
  }
  EXPECT_EQ(ReadJsonLines(engine.dataDir() / "analytics.jsonl").size(), 1u);  // the initialisation only
}

TEST(Analytics, AFailedWriteLosesOnlyThatEvent) {
  TestEngine engine;
  SetKeys();
  auto analytics = Vendor<Analytics>::Get();
  ASSERT_TRUE(analytics->Initialize());
  const auto record = engine.dataDir() / "analytics.jsonl";
  // The record written by Initialize has to go first, or no directory could take its name. With
  // the directory there, the file can't be opened for writing.
  std::filesystem::remove(record);
  std::filesystem::create_directory(record);  // in the way of the file
  {
    ConsoleCapture console;
    // The failure must not reach the caller as an exception: it is logged as an error that names
    // the lost event.
    analytics->AddDesignEvent("GUI:Lost");
    EXPECT_TRUE(
        console.Contains(platform::LogLevel::Error, "[Analytics] design event GUI:Lost not recorded"));
  }
  // The directory is empty, so a plain remove is enough to clear the way.
  std::filesystem::remove(record);
  // Works without a second Initialize. The service stays initialised after the failure and has to
  // open the record again by its path.
  analytics->AddDesignEvent("GUI:Kept");
  const auto lines = ReadJsonLines(record);
  // One line: the initialisation went with the deleted file, and the lost event is not written
  // later.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["eventId"], "GUI:Kept");
}

TEST(Analytics, GameCodeReportsToTheDoubleThatIsSwappedIn) {
  TestEngine engine;
  // While this object is in scope, Get returns the double. It is made before the call below for
  // that reason.
  platform::ScopedVendor<Analytics> fake(std::make_shared<testing_support::RecordingAnalytics>());
  // As the game socket reports a warning.
  Vendor<Analytics>::Get()->AddErrorEvent(platform::ErrorSeverity::Warning, "APP:Connection:Lost");
  // The cast holds because the double put in above is of this type.
  auto& recording = static_cast<testing_support::RecordingAnalytics&>(*fake);
  ASSERT_EQ(recording.Calls().size(), 1u);
  // The double keeps arguments as text, the severity by its name where the real record has a
  // number.
  EXPECT_EQ(recording.Calls()[0].args, (std::vector<std::string>{"Warning", "APP:Connection:Lost"}));
  // The real implementation must not have run. The double took the event without keys or
  // Initialize.
  EXPECT_FALSE(std::filesystem::exists(engine.dataDir() / "analytics.jsonl"));
}

}  // namespace
