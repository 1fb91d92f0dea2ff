// The app-analytics SDK and its crash-reporting sibling: the readiness answer on the vendor
// thread, events and crash data in "app-events.jsonl", and doubles for game code.
#include "platform/vendor/AppEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <limits>
#include <thread>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/CrashReports.h"
#include "platform/vendor/Vendor.h"
#include "platform/vendor/VendorThread.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/JsonLines.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/RecordingCrashReports.h"

namespace {

using platform::AppEvents;
using platform::ConsoleCapture;
using platform::CrashReports;
using platform::DependencyStatus;
using platform::Settings;
using platform::Vendor;
using testing_support::ReadJsonLines;
using testing_support::TestEngine;

struct Answer {
  DependencyStatus status;
  // True when the callback ran on the vendor thread, which is where the SDK is expected to answer.
  bool offMain;
};

// Turns the callback into a plain return value by blocking the calling thread until the answer
// comes. It works with the real implementation and with a double.
Answer Check(AppEvents& appEvents) {
  std::promise<Answer> answered;
  // Taken here and copied into the callback, which runs elsewhere and could not find out the
  // caller's id by itself.
  const auto main = std::this_thread::get_id();
  appEvents.CheckAndFixDependencies([&answered, main](DependencyStatus s) {
    // The thread is looked at inside the callback, because afterwards only the waiting thread is
    // left to ask.
    answered.set_value({s, std::this_thread::get_id() != main && platform::VendorThread::IsCurrent()});
  });
  auto future = answered.get_future();
  // The answer may already be there; the promise keeps it until it is read. Without one the wait
  // ends after five seconds, so a lost callback fails the test instead of hanging it.
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // ADD_FAILURE and not FAIL, because FAIL returns without a value and this function has to
    // return an Answer.
    ADD_FAILURE() << "no answer to the dependency check";
    return {DependencyStatus::UnavailableOther, false};
  }
  return future.get();
}

TEST(AppEvents, TheReadinessAnswerComesOffTheMainThreadFromTheStatusSetting) {
  struct Case {
    const char* setting;  // nullptr: not set
    DependencyStatus expected;
  };
  // No setting means available. "broken" is not one of the known words and falls to the general
  // unavailable status.
  for (const Case& c :
       {Case{nullptr, DependencyStatus::Available}, Case{"missing", DependencyStatus::UnavailableMissing},
        Case{"update_required", DependencyStatus::UnavailableUpdateRequired},
        Case{"broken", DependencyStatus::UnavailableOther}}) {
    // A new engine for each case, so the record starts empty and its lines can be counted exactly.
    TestEngine engine;
    ConsoleCapture console;
    // Must be set before the check, which takes its answer from it.
    if (c.setting) Settings::Override("AppEventsStatus", c.setting);
    auto appEvents = Vendor<AppEvents>::Get();
    const Answer answer = Check(*appEvents);
    EXPECT_EQ(answer.status, c.expected) << (c.setting ? c.setting : "unset");
    EXPECT_TRUE(answer.offMain);
    EXPECT_TRUE(console.Contains("[AppEvents] dependency check: " + std::string(platform::Name(c.expected))));

    // Sent whatever the status is. The check itself is recorded in each case, so the record has
    // two lines when the event was accepted and one when it was dropped.
    appEvents->LogEvent("app_open");
    const auto lines = ReadJsonLines(engine.dataDir() / "app-events.jsonl");
    // Only an available SDK takes events.
    EXPECT_EQ(lines.size(), c.expected == DependencyStatus::Available ? 2u : 1u);
    // The record has the status as a number, while the console line above shows its name.
    EXPECT_EQ(lines.at(0)["status"], static_cast<int>(c.expected));
  }
}

TEST(AppEvents, EventsWithParametersAndTheUserIdLandInTheRecord) {
  TestEngine engine;
  auto appEvents = Vendor<AppEvents>::Get();
  // The check has to come first: until it has answered, the calls below would be dropped.
  ASSERT_EQ(Check(*appEvents).status, DependencyStatus::Available);
  appEvents->SetLogLevel(platform::AppEventsLogLevel::Debug);
  appEvents->SetUserId("123456");
  // Parameters can be whole numbers or text, and in the last event a floating-point number.
  appEvents->LogEvent("crystal_sink", {{"quantity", std::int64_t{10}},
                                       {"source", std::string("Shop")},
                                       {"item_name", std::string("Booster_301")}});
  appEvents->LogEvent("screen_view", {{"screen_name", std::string("GameOverScreen")}});
  appEvents->LogEvent("purchase_value", {{"value", 1.25}});

  const auto lines = ReadJsonLines(engine.dataDir() / "app-events.jsonl");
  ASSERT_EQ(lines.size(), 6u);
  for (const auto& line : lines) {
    EXPECT_EQ(line["service"], "AppEvents");
    EXPECT_EQ(line["time"], "2026-01-01T12:00:00.000Z");
  }
  EXPECT_EQ(lines[1]["event"], "log_level");
  EXPECT_EQ(lines[1]["level"], 1);
  EXPECT_EQ(lines[2]["userId"], "123456");
  EXPECT_EQ(lines[3]["name"], "crystal_sink");
  // Compares the whole object, so a missing, renamed or extra parameter fails too.
  EXPECT_EQ(lines[3]["parameters"],
            (nlohmann::json{{"quantity", 10}, {"source", "Shop"}, {"item_name", "Booster_301"}}));
  EXPECT_EQ(lines[4]["parameters"]["screen_name"], "GameOverScreen");
  EXPECT_EQ(lines[5]["parameters"]["value"], 1.25);
}

TEST(AppEvents, EventsBeforeTheCheckOrWithBadNamesAreDropped) {
  TestEngine engine;
  auto appEvents = Vendor<AppEvents>::Get();
  {
    ConsoleCapture console;
    appEvents->LogEvent("login", {{"sign_up_method", std::string("guest")}});
    appEvents->SetUserId("123456");
    // Two different calls, two lines: setting the user id waits for the check just as events do.
    // Neither is kept for later, as the final count shows.
    EXPECT_EQ(console.Count("dropped: dependencies not checked yet"), 2);
  }
  ASSERT_EQ(Check(*appEvents).status, DependencyStatus::Available);
  // Each name breaks one rule: empty, starting with a digit, containing a hyphen, and 43
  // characters long where 40 is the limit.
  for (const char* name : {"", "1st_game", "game-over", "a_name_that_is_much_longer_than_forty_chars"}) {
    ConsoleCapture console;
    appEvents->LogEvent(name);
    EXPECT_TRUE(console.Contains("refused")) << name;
  }
  ConsoleCapture console;
  // The event name is fine here; the parameter alone gets the whole event refused. JSON has no way
  // to write NaN as a number.
  appEvents->LogEvent("level_up", {{"level", std::numeric_limits<double>::quiet_NaN()}});
  EXPECT_TRUE(console.Contains("parameter level is not a number"));
  EXPECT_EQ(ReadJsonLines(engine.dataDir() / "app-events.jsonl").size(), 1u);  // the check only
}

TEST(CrashReports, KeysUserIdLogLinesAndErrorsLandInTheRecordButNotTheConsole) {
  TestEngine engine;
  // Started before the first call, so the checks at the end cover everything printed.
  ConsoleCapture console;
  auto crash = Vendor<CrashReports>::Get();
  // Unlike app events, crash data needs no dependency check first.
  crash->SetCustomKey("MemberId", "123456");
  crash->SetCustomKey("IsVip", "True");
  crash->SetUserId("123456");
  crash->Log("opened the shop with 5000 coins");
  crash->RecordError("JsonParseError", "GameData answer was cut short");

  // Crash data shares its file with the app events; the service field tells the two apart.
  const auto lines = ReadJsonLines(engine.dataDir() / "app-events.jsonl");
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& line : lines) EXPECT_EQ(line["service"], "CrashReports");
  EXPECT_EQ(lines[0]["key"], "MemberId");
  EXPECT_EQ(lines[0]["value"], "123456");
  EXPECT_EQ(lines[1]["value"], "True");
  EXPECT_EQ(lines[2]["userId"], "123456");
  EXPECT_EQ(lines[3]["message"], "opened the shop with 5000 coins");
  EXPECT_EQ(lines[4]["name"], "JsonParseError");
  EXPECT_EQ(lines[4]["reason"], "GameData answer was cut short");
  // Each of the five calls shows on the console, but without its content: the logged text and the
  // member's id may stand in the record only.
  EXPECT_EQ(console.Count("[CrashReports] "), 5);
  EXPECT_FALSE(console.Contains("5000 coins"));
  EXPECT_FALSE(console.Contains("123456"));
}

TEST(AppEvents, GameCodeUsesTheDoublesThatAreSwappedIn) {
  TestEngine engine;
  // The pointer is kept in its own type, so the test can set the status and read the calls without
  // a cast. The crash double below is reached through one instead.
  auto appDouble = std::make_shared<testing_support::RecordingAppEvents>();
  // A status that none of the setting cases above produces, so the answer can't have come from the
  // real implementation.
  appDouble->status = DependencyStatus::UnavailableDisabled;
  platform::ScopedVendor<AppEvents> fakeApp(appDouble);
  platform::ScopedVendor<CrashReports> fakeCrash(std::make_shared<testing_support::RecordingCrashReports>());

  EXPECT_EQ(Check(*Vendor<AppEvents>::Get()).status, DependencyStatus::UnavailableDisabled);
  // The double records the event although its status is unavailable: it does not filter as the
  // real one does.
  Vendor<AppEvents>::Get()->LogEvent("login", {{"sign_up_method", std::string("guest")}});
  Vendor<CrashReports>::Get()->SetCustomKey("Level", "7");

  // The double flattens parameters to "name=value" text after the event name.
  EXPECT_EQ(appDouble->Calls("LogEvent").at(0).args,
            (std::vector<std::string>{"login", "sign_up_method=guest"}));
  auto& crash = static_cast<testing_support::RecordingCrashReports&>(*fakeCrash);
  EXPECT_EQ(crash.Calls("SetCustomKey").at(0).args, (std::vector<std::string>{"Level", "7"}));
  // Neither service may have fallen back to its real implementation, as both write to this file.
  EXPECT_FALSE(std::filesystem::exists(engine.dataDir() / "app-events.jsonl"));
}

}  // namespace
