// The attribution SDK's local implementation: events by token and ad revenue in "analytics.jsonl",
// and the tracking authorisation answered on the vendor thread.
#include "platform/vendor/Attribution.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "platform/vendor/VendorThread.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/JsonLines.h"
#include "tests/support/vendor/RecordingAttribution.h"

namespace {

using platform::Attribution;
using platform::ConsoleCapture;
using platform::Settings;
using platform::TrackingAuthorizationStatus;
using platform::Vendor;
using testing_support::ReadJsonLines;
using testing_support::TestEngine;

// The tests get the service through Vendor<Attribution>::Get() inside a TestEngine, call it as
// game code would, then check both the journal in the engine's data directory and the text held by
// a ConsoleCapture. The engine comes first in each test, since the settings overrides, the service
// and the journal path are all used within its lifetime. Authorisation answers cross threads, so
// they are handed back through a promise and awaited with a time limit. The last test swaps in a
// recording double and reads its calls instead of the journal.
TEST(Attribution, EventsAndAdRevenueLandInTheRecord) {
  TestEngine engine;
  ConsoleCapture console;
  auto attribution = Vendor<Attribution>::Get();
  attribution->TrackEvent({"g4m3st", std::nullopt, ""});
  attribution->TrackEvent({"pur123", 1.99, "USD"});
  attribution->TrackAdRevenue({"NoAdSource", 0.0125, "USD", "rewarded-unit-1", "NoAdSource"});

  const auto lines = ReadJsonLines(engine.dataDir() / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) {
    EXPECT_EQ(line["service"], "Attribution");
    // All three lines carry the same exact time, so this holds only while the clock under
    // TestEngine stands still.
    EXPECT_EQ(line["time"], "2026-01-01T12:00:00.000Z");
  }
  EXPECT_EQ(lines[0]["token"], "g4m3st");
  // An event without a revenue leaves the key out altogether, so a reader of the journal can tell
  // it from an event that earned 0.
  EXPECT_FALSE(lines[0].contains("revenue"));
  EXPECT_EQ(lines[1]["revenue"], 1.99);
  EXPECT_EQ(lines[1]["currency"], "USD");
  EXPECT_EQ(lines[2]["event"], "ad_revenue");
  // The comparison is exact: 0.0125 has to survive being written as text and read back, and
  // rounding it to cents would fail here.
  EXPECT_EQ(lines[2]["revenue"], 0.0125);
  EXPECT_EQ(lines[2]["adRevenueUnit"], "rewarded-unit-1");
  EXPECT_EQ(lines[2]["adRevenueNetwork"], "NoAdSource");
  // The tokens name their events in the journal only.
  for (const auto& line : console.Lines()) {
    EXPECT_EQ(line.text.find("g4m3st"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("pur123"), std::string::npos) << line.text;
  }
}

TEST(Attribution, CallsTheServiceWouldRejectAreRefusedAndNotRecorded) {
  TestEngine engine;
  auto attribution = Vendor<Attribution>::Get();
  struct Case {
    platform::AttributionEvent event;
    const char* reason;
  };
  // Each row breaks one rule. "ABC123" has the length but not the case, "abc" has 3 characters,
  // and "abc-12" has 6 but one is a hyphen. The rest fail on the money: a lower-case currency, a
  // negative revenue, and a currency with no revenue beside it.
  for (const Case& c :
       {Case{{"ABC123", std::nullopt, ""}, "6 lower-case"}, Case{{"abc", std::nullopt, ""}, "6 lower-case"},
        Case{{"abc-12", std::nullopt, ""}, "6 lower-case"}, Case{{"abc123", 1.0, "usd"}, "ISO code"},
        Case{{"abc123", -1.0, "USD"}, "0 or more"},
        Case{{"abc123", std::nullopt, "USD"}, "without a revenue"}}) {
    // The capture is new for each row, because three rows share a reason and an earlier row's
    // message must not satisfy a later one.
    ConsoleCapture console;
    attribution->TrackEvent(c.event);
    EXPECT_TRUE(console.Contains(c.reason)) << c.event.token << " " << c.reason;
    EXPECT_FALSE(console.Contains(c.event.token)) << c.event.token;
  }
  ConsoleCapture console;
  attribution->TrackAdRevenue({"", 0.5, "USD", "unit", "net"});
  EXPECT_TRUE(console.Contains("ad revenue refused: no source"));
  // One engine serves all seven refused calls, so this single check covers them: not even an empty
  // journal is created.
  EXPECT_FALSE(std::filesystem::exists(engine.dataDir() / "analytics.jsonl"));
}

TEST(Attribution, TheAuthorisationAnswerArrivesOnTheVendorThreadAndStaysSettled) {
  struct Case {
    const char* answer;
    TrackingAuthorizationStatus expected;
  };
  for (const Case& c : {Case{"authorized", TrackingAuthorizationStatus::Authorized},
                        Case{"denied", TrackingAuthorizationStatus::Denied},
                        Case{"restricted", TrackingAuthorizationStatus::Restricted},
                        Case{"maybe", TrackingAuthorizationStatus::NotDetermined}}) {
    // A settled answer is kept, so each row needs its own engine to start from NotDetermined
    // again.
    TestEngine engine;
    ConsoleCapture console;
    Settings::Override("TrackingAuthorizationAnswer", c.answer);
    auto attribution = Vendor<Attribution>::Get();
    EXPECT_EQ(attribution->GetTrackingAuthorizationStatus(), TrackingAuthorizationStatus::NotDetermined);

    // The thread check is made inside the callback, the one place where the current thread is the
    // answering one. Its result travels with the status as a pair.
    std::promise<std::pair<TrackingAuthorizationStatus, bool>> answered;
    const auto main = std::this_thread::get_id();
    attribution->RequestTrackingAuthorization([&answered, main](TrackingAuthorizationStatus s) {
      answered.set_value({s, std::this_thread::get_id() != main && platform::VendorThread::IsCurrent()});
    });
    auto future = answered.get_future();
    // The wait is bounded because get() alone would block for good if no answer came.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.answer;
    const auto [status, offMain] = future.get();
    EXPECT_EQ(status, c.expected) << c.answer;
    EXPECT_TRUE(offMain) << c.answer;
    if (c.expected == TrackingAuthorizationStatus::NotDetermined) {
      EXPECT_TRUE(console.Contains("TrackingAuthorizationAnswer should be"));
    }
    // The journal is read straight after the answer with no further wait, so its line has to be
    // written before the callback runs. The status is stored as the enum's number.
    EXPECT_EQ(ReadJsonLines(engine.dataDir() / "analytics.jsonl").at(0)["status"],
              static_cast<int>(c.expected));

    // The setting is changed to a different answer first, for example "denied" after Authorized,
    // so a second request that read the setting again would be caught.
    if (c.expected != TrackingAuthorizationStatus::NotDetermined) {
      // The player is asked once; a later request gives the settled answer.
      Settings::Override("TrackingAuthorizationAnswer",
                         c.expected == TrackingAuthorizationStatus::Authorized ? "denied" : "authorized");
      std::promise<TrackingAuthorizationStatus> again;
      attribution->RequestTrackingAuthorization(
          [&again](TrackingAuthorizationStatus s) { again.set_value(s); });
      auto second = again.get_future();
      ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
      EXPECT_EQ(second.get(), c.expected) << c.answer;
      EXPECT_EQ(attribution->GetTrackingAuthorizationStatus(), c.expected);
    }
  }
}

TEST(Attribution, TheStatusSettingGivesTheStartingStatus) {
  TestEngine engine;
  // This setting gives the state before any request, while TrackingAuthorizationAnswer above gives
  // what a request is answered.
  Settings::Override("TrackingAuthorizationStatus", "authorized");
  EXPECT_EQ(Vendor<Attribution>::Get()->GetTrackingAuthorizationStatus(),
            TrackingAuthorizationStatus::Authorized);
}

TEST(Attribution, GameCodeTracksThroughTheDoubleThatIsSwappedIn) {
  TestEngine engine;
  platform::ScopedVendor<Attribution> fake(std::make_shared<testing_support::RecordingAttribution>());
  Vendor<Attribution>::Get()->TrackEvent({"pur123", 1.99, "USD"});
  // The cast is valid only because the object put into the scope two lines up is a
  // RecordingAttribution.
  auto& recording = static_cast<testing_support::RecordingAttribution&>(*fake);
  ASSERT_EQ(recording.Calls("TrackEvent").size(), 1u);
  EXPECT_EQ(recording.Calls("TrackEvent")[0].args.at(0), "pur123");
  EXPECT_EQ(recording.Calls("TrackEvent")[0].args.at(2), "USD");
}

}  // namespace
