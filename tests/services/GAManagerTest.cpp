// The analytics facade: each report reaches the analytics service and leaves its line in the
// in-app log.
#include "services/GAManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/JsonLines.h"
#include "tests/support/vendor/RecordingAnalytics.h"
#include "tests/support/vendor/RecordingAttribution.h"

namespace {

using platform::ConsoleCapture;
using testing_support::RecordedCall;
using testing_support::RecordingAnalytics;
using testing_support::RecordingAttribution;
using testing_support::TestEngine;

// Cuts the in-app log into its messages. An entry has a comma and a tab before its message, so the
// text after that pair, up to the newline, is one result. An empty log gives an empty vector,
// which is what the table rows without log lines compare with.
std::vector<std::string> LogEntries() {
  std::vector<std::string> entries;
  const std::string text = UserPrefs::DataToEmail.Text();
  for (std::size_t at = text.find(",\t"); at != std::string::npos; at = text.find(",\t", at)) {
    // Moves past the two separator characters. The loop header searches again from this position,
    // so without the step it would find the same separator again and never end.
    at += 2;
    const std::size_t end = text.find('\n', at);
    // An entry that closes the log may have no newline after it. The find then gives npos, and the
    // rest of the text is taken whole.
    entries.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return entries;
}

// A console line as the table writes it: its level and text.
struct Line {
  platform::LogLevel level;
  std::string text;
  // The defaulted comparison checks level and text together. EXPECT_EQ on vectors of lines needs
  // it, so a right text at the wrong level still fails.
  friend bool operator==(const Line&, const Line&) = default;
};

// Copies just the level and the text of a captured line, so the capture can be compared with lines
// written by hand in a table, in the order they were printed.
std::vector<Line> ConsoleLines(const ConsoleCapture& console) {
  std::vector<Line> lines;
  for (const auto& line : console.Lines()) lines.push_back({line.level, line.text});
  return lines;
}

constexpr auto kLog = platform::LogLevel::Log;
constexpr auto kWarning = platform::LogLevel::Warning;

// Runs one report a row against fresh recorders and compares four complete lists: analytics calls,
// attribution calls, log messages and console lines. An extra call, a missing one or a changed
// order within a list fails the row just as a wrong argument does.
TEST(GAManager, EachReportReachesItsServicesWithItsExactLogAndConsoleLines) {
  TestEngine engine;
  using Attribution = GAManager::AttributionEventsDescription;
  // The three tokens stay set for the whole table. The attribution rows expect them back as the
  // first argument of TrackEvent; with no token set, an attribution event is a warning and sends
  // nothing, as a later test shows.
  platform::Settings::Override("AttributionReferralAcceptedToken", "ref024");
  platform::Settings::Override("AttributionPurchaseToken", "pur003");
  platform::Settings::Override("AttributionAdsFinishedToken", "ads025");
  // An empty list in a row is a claim of its own: the report must leave that destination
  // untouched. The design event with a value, for instance, has a log message but an empty console
  // list.
  const struct Case {
    std::string what;
    std::function<void()> report;
    std::vector<RecordedCall> analytics;
    // TrackEvent is recorded as token, amount and currency. An event without revenue still has
    // three arguments, the last two being empty strings.
    std::vector<RecordedCall> attribution;
    std::vector<std::string> log;
    std::vector<Line> console;
  } cases[] = {
      {"a design event",
       [] { GAManager::DesignEvent("GUI:LoginScreen:FacebookBtn"); },
       {{"AddDesignEvent", {"GUI:LoginScreen:FacebookBtn"}}},
       {},
       {"Analytics log (Design Event): GUI:LoginScreen:FacebookBtn"},
       {{kLog, "Analytics log (Design Event): GUI:LoginScreen:FacebookBtn"}}},
      {"a design event with a value, logged without a console copy",
       [] { GAManager::DesignEvent("Tutorial:GameRoom:Bet", 2.5f); },
       {{"AddDesignEvent", {"Tutorial:GameRoom:Bet", std::to_string(2.5f)}}},
       {},
       {"Analytics log (Design Event): Tutorial:GameRoom:Bet Val: 2.5"},
       {}},
      {"an error event: a design event with its line, then the error line and event",
       [] { GAManager::ErrorEvent(platform::ErrorSeverity::Warning, "COMM 13 from EXE"); },
       {{"AddDesignEvent", {"COMM 13 from EXE"}}, {"AddErrorEvent", {"Warning", "COMM 13 from EXE"}}},
       {},
       {"Analytics log (Design Event): COMM 13 from EXE",
        "Analytics log (Error EVENT): COMM 13 from EXE Severity: Warning"},
       {{kLog, "Analytics log (Design Event): COMM 13 from EXE"}}},
      {"an error event off the console",
       [] { GAManager::ErrorEventOffConsole(platform::ErrorSeverity::Error, "ErrorAPI: Status: 500"); },
       {{"AddDesignEvent", {"ErrorAPI: Status: 500"}}, {"AddErrorEvent", {"Error", "ErrorAPI: Status: 500"}}},
       {},
       {"Analytics log (Design Event): ErrorAPI: Status: 500",
        "Analytics log (Error EVENT): ErrorAPI: Status: 500 Severity: Error"},
       {}},
      {"a resource gained",
       [] {
         // The whole amount 25 becomes a float for the service, so the recorder holds "25.000000",
         // the text std::to_string gives for 25.0f. The log line writes the same amount as plain
         // 25.
         GAManager::ResourceEvent(platform::ResourceFlowType::Source, "Crystals", 25, "Rewards",
                                  "FriendInvite_Accepted");
       },
       {{"AddResourceEvent",
         {"Source", "Crystals", std::to_string(25.0f), "Rewards", "FriendInvite_Accepted"}}},
       {},
       {"Analytics log (Resource Event): Source Currency: Crystals Amnt: 25 Item type: Rewards ID: "
        "FriendInvite_Accepted"},
       {{kWarning,
         "Analytics log (Resource Event): Source Currency: Crystals Amnt: 25 Item type: Rewards ID: "
         "FriendInvite_Accepted"}}},
      {"1000 coins spent reach the service as 1000.0",
       [] {
         // The amount stays positive for a sink: the flow type alone tells spending from gaining.
         // The service sees "1000.000000", while the line says 1000.
         GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Coins", 1000, "EntryFee", "League");
       },
       {{"AddResourceEvent", {"Sink", "Coins", std::to_string(1000.0f), "EntryFee", "League"}}},
       {},
       {"Analytics log (Resource Event): Sink Currency: Coins Amnt: 1000 Item type: EntryFee ID: League"},
       {{kWarning,
         "Analytics log (Resource Event): Sink Currency: Coins Amnt: 1000 Item type: EntryFee ID: "
         "League"}}},
      {"a purchase of 199 cents: revenue 1.99, then the line, then 199 cents",
       [] {
         // One price travels in two units. Attribution gets 199 / 100 = 1.99 with the currency,
         // and analytics gets the whole cents, "199". The receipt goes to analytics as an argument
         // but appears in neither the log message nor the console line.
         GAManager::BusinessEvent("USD", 199.0f, "crystalspack", "crystals_100", "Shop", "receipt-body", "");
       },
       {{"AddBusinessEvent", {"USD", "199", "crystalspack", "crystals_100", "Shop", "receipt-body", ""}}},
       {{"TrackEvent", {"pur003", std::to_string(1.99), "USD"}}},
       {"Analytics log (Business Event): USD Val: 199"},
       {{kWarning, "Analytics log (Business Event): USD Val: 199"}}},
      {"a progression",
       [] { GAManager::ProgressionEvent(platform::ProgressionStatus::Complete, "League", "Week2", "", 31); },
       {{"AddProgressionEvent", {"Complete", "League", "Week2", "", "31"}}},
       {},
       {"Analytics log (Progression Event): Complete Val: League"},
       {{kWarning, "Analytics log (Progression Event): Complete Val: League"}}},
      {"an attribution event, with no line",
       [] { GAManager::AttributionEvent(Attribution::REFERRAL_ACCEPTED); },
       {},
       {{"TrackEvent", {"ref024", "", ""}}},
       {},
       {}},
      {"ad revenue: the event, then the record in USD, the amount on the console",
       [] { GAManager::AttributionAdsEvent(Attribution::ADS_FINISHED, 0.0125, "ad-unit-7", "NoAdSource"); },
       {},
       {{"TrackEvent", {"ads025", "", ""}},
        {"TrackAdRevenue", {"NoAdSource", std::to_string(0.0125), "USD", "ad-unit-7", "NoAdSource"}}},
       {},
       {{kLog, "0.0125"}}},
      {"a VIP", [] { GAManager::SetVIP(true); }, {{"SetCustomDimension02", {"True"}}}, {}, {}, {}},
      {"no VIP", [] { GAManager::SetVIP(false); }, {{"SetCustomDimension02", {"False"}}}, {}, {}, {}},
      {"no language chosen",
       [] { GAManager::SetLanguage(UserPrefs::LangTypeEnum::None); },
       {{"SetCustomDimension01", {"None"}}},
       {},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // New recorders for each row start with no calls, so the full-list comparisons below need no
    // offset. The shared pointer is kept here because the recorder is read after the report has
    // run.
    auto analytics = std::make_shared<RecordingAnalytics>();
    platform::ScopedVendor<platform::Analytics> analyticsSwap(analytics);
    auto attribution = std::make_shared<RecordingAttribution>();
    platform::ScopedVendor<platform::Attribution> attributionSwap(attribution);
    // Empties the log of what the previous row wrote. LogEntries reads the whole text, so old
    // messages would otherwise count as this row's.
    UserPrefs::DataToEmail.Replace("");
    ConsoleCapture console;

    c.report();

    // The two services are recorded apart, so the order of calls is compared within each service's
    // own list.
    EXPECT_EQ(analytics->Calls(), c.analytics);
    EXPECT_EQ(attribution->Calls(), c.attribution);
    EXPECT_EQ(LogEntries(), c.log);
    EXPECT_EQ(ConsoleLines(console), c.console);
  }
}

TEST(GAManager, PurchaseCentsRoundToTheEvenNeighbourAtAHalf) {
  TestEngine engine;
  platform::Settings::Override("AttributionPurchaseToken", "pur003");
  const struct {
    float cents;
    std::string sent;
  } cases[] = {{250.5f, "250"}, {251.5f, "252"}, {0.5f, "0"}, {1.5f, "2"}, {199.4f, "199"}, {199.6f, "200"}};
  for (const auto& c : cases) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    platform::ScopedVendor<platform::Analytics> analyticsSwap(analytics);
    // The attribution recorder is handed over without keeping a pointer, since this test reads
    // only the analytics side.
    platform::ScopedVendor<platform::Attribution> attributionSwap(std::make_shared<RecordingAttribution>());
    ConsoleCapture console;
    GAManager::BusinessEvent("USD", c.cents, "bundlepack", "bundle_1", "promodeals", "", "");
    const auto sent = analytics->Calls("AddBusinessEvent");
    // Stops here if the call count is wrong, because the next line indexes the first call.
    // Argument 0 is the currency and argument 1 the cents.
    ASSERT_EQ(sent.size(), 1u) << c.cents;
    EXPECT_EQ(sent[0].args.at(1), c.sent) << c.cents;
  }
}

// NaN, infinity and 3e9 have no 32-bit integer value; the largest is 2147483647. Converting such a
// float to an int is undefined in C++, so the amount has to be refused before the conversion.
TEST(GAManager, APurchaseOfNoWholeNumberOfCentsIsLoggedAndSendsNoBusinessEvent) {
  TestEngine engine;
  auto analytics = std::make_shared<RecordingAnalytics>();
  platform::ScopedVendor<platform::Analytics> analyticsSwap(analytics);
  platform::ScopedVendor<platform::Attribution> attributionSwap(std::make_shared<RecordingAttribution>());
  // One capture spans the whole loop, so the count of three below means one line for each of the
  // three amounts.
  ConsoleCapture console;
  for (const float cents :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e9f})
    GAManager::BusinessEvent("USD", cents, "subscription", "vip_month", "Subscription", "", "");
  EXPECT_TRUE(analytics->Calls().empty());
  EXPECT_EQ(console.Count("no 32-bit number of cents"), 3);
}

// Developer mode must stop a purchase before it reaches either service or the in-app log. A valid
// amount and a set token are used on purpose: neither of them can then be the reason for the
// silence.
TEST(GAManager, APurchaseInDeveloperModeIsOneConsoleLineAndNothingElse) {
  TestEngine engine;
  platform::Settings::Override("AttributionPurchaseToken", "pur003");
  auto analytics = std::make_shared<RecordingAnalytics>();
  platform::ScopedVendor<platform::Analytics> analyticsSwap(analytics);
  auto attribution = std::make_shared<RecordingAttribution>();
  platform::ScopedVendor<platform::Attribution> attributionSwap(attribution);
  GameManager::SetIsDevMode(true);
  // Clears the log just before the purchase, so the check for empty text below speaks of this call
  // alone.
  UserPrefs::DataToEmail.Replace("");
  ConsoleCapture console;

  GAManager::BusinessEvent("USD", 199.0f, "crystalspack", "crystals_100", "Shop", "receipt-body", "");

  EXPECT_TRUE(analytics->Calls().empty());
  EXPECT_TRUE(attribution->Calls().empty());
  EXPECT_EQ(UserPrefs::DataToEmail.Text(), "");
  // The comparison covers the complete console output and the exact text, down to the trailing
  // space.
  EXPECT_EQ(ConsoleLines(console), (std::vector<Line>{{kLog, "BusinessEvent skiped (devMode on) "}}));
}

// Through the local services: the journal is where the attribution service would see the tokens;
// the in-app log, which support uploads carry, never holds one.
TEST(GAManager, TokensReachOnlyTheAttributionJournalAndRevenueIsExact) {
  // No recorder is swapped in here, so the reports run through the local services and end up in
  // analytics.jsonl under the engine's data directory.
  TestEngine engine;
  using Attribution = GAManager::AttributionEventsDescription;
  platform::Settings::Override("AttributionPurchaseToken", "pur003");
  platform::Settings::Override("AttributionAdsFinishedToken", "ads025");
  platform::Settings::Override("AttributionGameEndToken", "end002");
  ConsoleCapture console;

  GAManager::BusinessEvent("USD", 199.0f, "crystalspack", "crystals_100", "Shop", "", "");
  GAManager::AttributionAdsEvent(Attribution::ADS_FINISHED, 0.0125, "ad-unit-7", "Mediation");
  GAManager::AttributionEvent(Attribution::ATTRIBUTION_EVENT_GAME_END);

  // The journal is shared between services, so the lines are filtered by their service name. Three
  // reports leave four attribution lines, in call order: the purchase, the ad event, the ad
  // revenue that the same call adds, and the game end.
  std::vector<nlohmann::json> tracked;
  for (const auto& line : testing_support::ReadJsonLines(engine.dataDir() / "analytics.jsonl"))
    if (line["service"] == "Attribution") tracked.push_back(line);
  ASSERT_EQ(tracked.size(), 4u);
  EXPECT_EQ(tracked[0]["token"], "pur003");
  // Compared as exact doubles. 199 / 100 worked out in double is the same value as the literal
  // 1.99, whereas a detour through float would give about 1.9900000095 and fail.
  EXPECT_EQ(tracked[0]["revenue"], 1.99);
  EXPECT_EQ(tracked[0]["currency"], "USD");
  EXPECT_EQ(tracked[1]["token"], "ads025");
  EXPECT_EQ(tracked[2]["event"], "ad_revenue");
  EXPECT_EQ(tracked[2]["revenue"], 0.0125);
  EXPECT_EQ(tracked[2]["adRevenueUnit"], "ad-unit-7");
  EXPECT_EQ(tracked[3]["token"], "end002");
  // The business line is looked for first. Finding it proves that the log has content, so the
  // missing tokens below mean something.
  const std::string log = UserPrefs::DataToEmail.Text();
  EXPECT_NE(log.find("Analytics log (Business Event): USD Val: 199"), std::string::npos);
  for (const char* token : {"pur003", "ads025", "end002"})
    EXPECT_EQ(log.find(token), std::string::npos) << token;
}

// Fixes the contents and order of the three lists. The full list is the casual events 13 to 18,
// then the VIP events 19 to 22, then 26 and 27.
TEST(GAManager, RoomEventListsAreFixedAndNewOnEveryCall) {
  TestEngine engine;
  using E = GAManager::AttributionEventsDescription;
  // Turns the events into their integers, so the test holds the enum's numeric values in place
  // too. Inserting a member ahead of these would shift them and fail here.
  const auto numbers = [](const std::vector<E>& events) {
    std::vector<int> out;
    for (const E e : events) out.push_back(static_cast<int>(e));
    return out;
  };
  EXPECT_EQ(numbers(GAManager::GetCasualEvents()), (std::vector<int>{13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(numbers(GAManager::GetVipEvents()), (std::vector<int>{19, 20, 21, 22}));
  EXPECT_EQ(numbers(GAManager::GetAllEvents()),
            (std::vector<int>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 26, 27}));

  // Equal contents at different addresses show that a call builds a new vector and does not hand
  // out a shared one.
  std::vector<E> first = GAManager::GetAllEvents();
  const std::vector<E> second = GAManager::GetAllEvents();
  EXPECT_EQ(first, second);
  EXPECT_NE(first.data(), second.data());
  // Overwrites the first element of one copy. A further call must still begin with the original
  // event.
  first[0] = E::FRIENDS;
  EXPECT_EQ(GAManager::GetAllEvents()[0], E::AMMAN_APARTMENT) << "a caller's change stays in its copy";
  EXPECT_EQ(GAManager::Name(E::DUBAI_HEIGHTS_II_VIP), "DUBAI_HEIGHTS_II_VIP");
}

// The lookup goes from a token back to an event name and needs an exact match: "LVL010" does not
// find "lvl010". An empty token gives an empty name, even though events such as REFERRAL_ACCEPTED
// have no token set here and could otherwise match it.
TEST(GAManager, ATokenNamesTheFirstEventItIsSetForAndAnUnknownOneNothing) {
  TestEngine engine;
  platform::Settings::Override("AttributionLevel10Token", "lvl010");
  platform::Settings::Override("AttributionFriendsToken", "frn032");
  // Two events sharing a token: the lower value is found first.
  platform::Settings::Override("AttributionLeagueToken", "shared");
  platform::Settings::Override("AttributionRotating1Token", "shared");
  const struct {
    std::string token;
    std::string name;
  } cases[] = {{"lvl010", "ATTRIBUTION_EVENT_LEVEL_10"},
               {"frn032", "FRIENDS"},
               {"shared", "LEAGUE"},
               {"zzz999", ""},
               {"", ""},
               {"LVL010", ""}};
  for (const auto& c : cases) EXPECT_EQ(GAManager::GetEventDescription(c.token), c.name) << c.token;
}

// No token is overridden in this test, which is the condition under test. The single warning must
// name both the event and the setting that would supply its token, so that a reader of the console
// knows what to configure.
TEST(GAManager, AnAttributionEventWithoutATokenIsOneWarningAndNoEvent) {
  TestEngine engine;
  platform::ScopedVendor<platform::Attribution> attribution(std::make_shared<RecordingAttribution>());
  // The recorder was created in place, so it is reached back through the swap. The static cast is
  // valid because the line above installed exactly this type, and the reference is good while the
  // swap is in scope.
  auto& recording = static_cast<RecordingAttribution&>(*attribution);
  ConsoleCapture console;

  GAManager::AttributionEvent(GAManager::AttributionEventsDescription::REFERRAL_ACCEPTED);

  EXPECT_TRUE(recording.Calls().empty());
  // Stops on a wrong count, since the checks below index the first line.
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_EQ(console.Lines()[0].level, platform::LogLevel::Warning);
  EXPECT_NE(console.Lines()[0].text.find("REFERRAL_ACCEPTED"), std::string::npos);
  EXPECT_NE(console.Lines()[0].text.find("AttributionReferralAcceptedToken"), std::string::npos);
}

TEST(GAManager, TheLanguageSetsCustomDimensionOneToItsMemberName) {
  TestEngine engine;
  using Lang = UserPrefs::LangTypeEnum;
  // The value 7 has no member in the enum, so its number is sent as text. None is an ordinary
  // member and sends its name rather than being skipped.
  const struct {
    Lang language;
    std::string dimension;
  } cases[] = {{Lang::EN, "EN"}, {Lang::AR, "AR"}, {Lang::None, "None"}, {static_cast<Lang>(7), "7"}};
  for (const auto& c : cases) {
    // A new recorder for each language keeps the expected list at exactly one call.
    platform::ScopedVendor<platform::Analytics> analytics(std::make_shared<RecordingAnalytics>());
    auto& recording = static_cast<RecordingAnalytics&>(*analytics);
    GAManager::SetLanguage(c.language);
    EXPECT_EQ(recording.Calls(), (std::vector<RecordedCall>{{"SetCustomDimension01", {c.dimension}}}))
        << c.dimension;
  }
}

}  // namespace
