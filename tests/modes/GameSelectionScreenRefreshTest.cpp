// The home screen's periodic work against a loopback game service on the manual clock and pinned
// wall clocks: what it sends when it opens and afterwards, the weekly full refresh and the
// throttled one by their stored times, the ban notice, the arena countdown, the account switch
// and the developer tools.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "net/services/GameDataRequests.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/LoopbackTcpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::Prefs;
using platform::SceneObject;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using TimePoint = Clock::TimePoint;

// The replies are scripted by path alone, while a recorded target also carries the query; that is
// why these paths and the full targets further down are kept apart.
constexpr int kMember = 4711;
const std::string kMemberPath = "/v0.1/members/4711";
const std::string kPromoPath = "/v0.1/members/4711/promodeal";
const std::string kLanguagePath = "/v0.1/members/4711/UpdateMemberInfo";
const std::string kOnlinePath = "/v0.1/scores/quorinGameStats";
const std::string kFriendsPath = "/v0.1/members/4711/quorinfriends";

// 2026-01-05 is a Monday.
TimePoint Utc(int day, int hour, int minute = 0) {
  // Takes a day of January 2026 and a UTC time, so Utc(4, 22) is Sunday 22:00 UTC. The local time
  // a case means comes only from the offset it hands to Clock::Pin.
  return std::chrono::sys_days(std::chrono::year{2026} / std::chrono::January / day) +
         std::chrono::hours(hour) + std::chrono::minutes(minute);
}

// Same text form as the stored times: whole milliseconds since the epoch in decimal. It both seeds
// the prefs and gives the expected values, so the two cannot differ in rounding.
std::string UnixMsText(TimePoint when) {
  return std::to_string(
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
}

// A stored Unix-milliseconds text within a second after `when` (the screen reads the clock a
// frame or so after the test pinned it).
bool StoredJustAfter(const std::string& text, TimePoint when) {
  // std::stoll throws on text that does not start with a number, so an empty or unreadable stored
  // time ends the test with an exception instead of returning false.
  const long long stored = std::stoll(text);
  const long long expected = std::stoll(UnixMsText(when));
  // The lower bound is included and the upper is not: a time stored before the pinned one fails,
  // as does one a full second later.
  return stored >= expected && stored < expected + 1000;
}

// Each test gets a fresh engine, console capture and server. Members are destroyed in reverse
// order, so the server goes first and the engine last.
struct GameSelectionScreenRefreshTest : ::testing::Test {
  TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::LoopbackHttpServer http;
  SceneObject* dialogRoot = nullptr;
  // Index of the first recorded request that NewRequests has not handed out yet. It only follows
  // the length of the server's list, so it has no meaning after http.Reset().
  std::size_t seen = 0;

  // The service address, the replies and the member have to be in place before a home screen
  // exists, because the screen sends its requests within its first frame. A failed ASSERT here
  // also keeps the test body from running.
  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    dialogRoot = &testing_support::CreateDialogueRoot();
    // Replies every parser reads as nothing new, so none is retried and the store stays as set.
    for (const std::string& path : {kMemberPath, kPromoPath, kOnlinePath, kFriendsPath}) {
      ScriptedReply reply;
      // The online counts need an object with a "Data" list; the other three paths are answered
      // with an empty list.
      reply.body = path == kOnlinePath ? R"({"Data":[{"type":"Casual","countPlayers":"12"}]})" : "[]";
      http.Reply("GET", path, reply);
    }
    http.Reply("POST", kLanguagePath, ScriptedReply{});
    // A static of the screen class, so it is set before any instance is created.
    GameSelectionScreen::shouldHandleConnection = false;
    UserPrefs::SetMemberId(kMember);
    // The member id is held in two places, the stored MemberId and MemberInfo.Id. Both are set to
    // the same member here, and the account switch test checks that both move together.
    UserPrefs::MemberInfo.Id = kMember;
    UserPrefs::MemberInfo.ScreenName = "Noor";
    UserPrefs::LogInApproved = 1;
    SceneObject::Create("GameDataRequests").AddComponent<GameDataRequests>();
    // Its own first-frame catalogue request is not the home screen's.
    Advance(TestEngine::kFrame);
    // Called for its side effect: it moves `seen` past the requests of the setup, so a test's
    // first call returns only what the home screen sent.
    NewRequests();
  }

  // Runs one frame and finishes its transfers, so on return the opening requests are recorded and
  // answered. EXPECT is used because ASSERT cannot appear in a function that returns a value; a
  // failed load therefore hands the caller a null pointer.
  SceneObject* OpenHome() {
    SceneObject* root = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    EXPECT_NE(root, nullptr);
    Advance(TestEngine::kFrame);
    return root;
  }

  // Runs frames for `seconds` of manual time, finishing every transfer in flight before each
  // frame, so a loopback round trip takes no manual time.
  void Advance(double seconds) {
    // The tiny amount taken off keeps rounding in the summed frame times from adding a frame at
    // the end. The loop tests after its body, so even zero seconds runs one frame.
    const double end = engine.clock().Now() + seconds - 1e-9;
    do {
      engine.RunFrames(1);
      Finish();
    } while (engine.clock().Now() < end);
  }

  // The limit is in real time, since the manual clock stands still in here. After 3 s it returns
  // without failing and leaves the transfers in flight, so a hung request shows up in a later
  // expectation.
  void Finish() {
    const auto limit = std::chrono::steady_clock::now() + 3s;
    while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit)
      platform::Http::Step();
  }

  // "METHOD target" of the requests since the last call.
  std::vector<std::string> NewRequests() {
    // One copy serves both the loop and the new `seen`, so a request recorded in the meantime is
    // left for the next call instead of being skipped.
    const auto all = http.Requests();
    std::vector<std::string> fresh;
    for (std::size_t i = seen; i < all.size(); ++i) fresh.push_back(all[i].method + " " + all[i].target);
    seen = all.size();
    return fresh;
  }

  // Makes a comparison independent of the order in which requests arrived. Reading the map with []
  // gives how often a request went out, 0 if never, while count() tells only whether it went out
  // at all.
  static std::map<std::string, int> Counted(const std::vector<std::string>& requests) {
    std::map<std::string, int> counts;
    for (const std::string& request : requests) ++counts[request];
    return counts;
  }

  // Leaves out boxes that are closing or marked for destruction, since these can still hang under
  // the root for some frames. The result is what the player still has to answer.
  std::vector<GenericDialogueBox*> Dialogs() const {
    std::vector<GenericDialogueBox*> open;
    for (GenericDialogueBox* box : dialogRoot->GetComponentsInChildren<GenericDialogueBox>(true))
      if (!box->object().IsMarkedForDestroy() && !box->isClosing()) open.push_back(box);
    return open;
  }
};

// The weekly and the ordinary refresh differ in a single query value, fullAchievementsHistory.
// Targets are compared as whole text, so the order of the parameters counts too.
std::string MemberRefresh(bool weekly) {
  return "GET /v0.1/members/4711?IncludeWardrobe=False&IncludeRank=False&InfoLevel=Private&"
         "fullAchievementsHistory=" +
         std::string(weekly ? "True" : "False") + "&self=True&forceUpdate=True&includeAchievements=True";
}
// Asks for the wardrobe and the rank and has no forceUpdate, so it can never be taken for either
// form of MemberRefresh.
const std::string kThrottledRefresh =
    "GET "
    "/v0.1/members/"
    "4711?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=False&"
    "self=True";
const std::string kOnline = "GET /v0.1/scores/quorinGameStats";
const std::string kFriends = "GET /v0.1/members/4711/quorinfriends?localeId=";

// The waits add up from the opening: 5.1 s, 33.1 s, 33.6 s, 66.5 s, 67.5 s and 101.0 s. Each stop
// lies just before or just after an expected send, so changing one wait shifts all the later
// checks.
TEST_F(GameSelectionScreenRefreshTest, OpeningSendsThePromotionTheRefreshTheLanguageAndTheOnlineCounts) {
  OpenHome();
  // The whole map is compared, so a request that is not listed fails the test as surely as one
  // that is absent or sent twice.
  EXPECT_EQ(Counted(NewRequests()),
            (std::map<std::string, int>{{"GET /v0.1/members/4711/promodeal", 1},
                                        {MemberRefresh(false), 1},
                                        {"POST /v0.1/members/4711/UpdateMemberInfo", 1},
                                        {kOnline, 1},
                                        {kFriends, 1}}));
  const auto all = http.Requests();
  const auto language =
      std::find_if(all.begin(), all.end(), [](const auto& r) { return r.path == kLanguagePath; });
  ASSERT_NE(language, all.end());
  EXPECT_EQ(language->body, R"({"LanguageId":1})");
  EXPECT_TRUE(UserPrefs::LanguageIdSent);

  // The online counts 5 s after each answer, the friends again at 30 s, and nothing else until the
  // refresh at 33.5 s.
  Advance(5.1);
  EXPECT_EQ(NewRequests(), std::vector<std::string>{kOnline});
  Advance(28.0);
  // Between 5.1 s and 33.1 s the counts come due near 10, 15, 20, 25 and 30 s, which makes five.
  // Loopback answers take no manual time, so waiting 5 s after each answer hardly drifts.
  EXPECT_EQ(Counted(NewRequests()), (std::map<std::string, int>{{kOnline, 5}, {kFriends, 1}}));
  Advance(0.5);
  EXPECT_EQ(Counted(NewRequests())[MemberRefresh(false)], 1) << "the member refresh at 33.5 s";
  // At 67 s only the ban check runs; the next refresh comes at 100.5 s.
  Advance(66.5 - 33.6);
  NewRequests();
  Advance(1.0);
  EXPECT_EQ(Counted(NewRequests())[MemberRefresh(false)], 0) << "67 s is the ban check's turn";
  Advance(33.5);
  EXPECT_EQ(Counted(NewRequests())[MemberRefresh(false)], 1) << "the refresh at 100.5 s";
}

// Two home screens are opened per language. The first one's report sets LanguageIdSent, and the
// second must then stay silent.
TEST_F(GameSelectionScreenRefreshTest, TheLanguageIsReportedOncePerSignInWithItsNumber) {
  struct Case {
    UserPrefs::LangTypeEnum language;
    const char* body;
  };
  for (const Case& c : {Case{UserPrefs::LangTypeEnum::AR, R"({"LanguageId":2})"},
                        Case{UserPrefs::LangTypeEnum::EN, R"({"LanguageId":1})"}}) {
    // Clearing the flag is what makes each round count as a new sign-in; without it the second
    // language would never be reported.
    UserPrefs::LanguageIdSent = false;
    UserPrefs::LangType = c.language;
    for (int screen = 0; screen < 2; ++screen) {
      SceneObject* home = OpenHome();
      platform::Scene::Destroy(home);
      // One frame lets the destruction take effect before the next home screen opens.
      Advance(TestEngine::kFrame);
    }
    std::vector<std::string> bodies;
    for (const auto& request : http.Requests())
      if (request.path == kLanguagePath) bodies.push_back(request.body);
    // The expectation compares all recorded language reports, so the first round's must be dropped
    // before the second begins. The reply is scripted again for the same reason: each round starts
    // from a reset server.
    http.Reset();
    http.Reply("POST", kLanguagePath, ScriptedReply{});
    EXPECT_EQ(bodies, std::vector<std::string>{c.body}) << "one report for two home screens";
  }
}

// The first half opens a home screen per case and looks at which member refresh it sends. The
// second half keeps one screen open and calls the throttled refresh directly.
TEST_F(GameSelectionScreenRefreshTest, TheStoredTimesDecideTheWeeklyRefreshAndTheThrottle) {
  struct Case {
    const char* name;
    TimePoint now;
    std::chrono::hours localOffset;
    std::optional<std::string> lastUpdateCall;  // "LastUpdateCallTime"; none: missing
    bool weekly;
  };
  // For the last two cases it is Sunday 20:00 local time, so the week began on Monday 29 December
  // at 00:00 local, 05:00 UTC. A call at 4 January 15:00 UTC is in that week; one at 29 December
  // 04:00 UTC is an hour before it and asks for the weekly refresh.
  const Case cases[] = {
      {"Missing", Utc(7, 12), 0h, std::nullopt, false},
      {"NotANumber", Utc(7, 12), 0h, "soon", false},
      {"BeforeMonday", Utc(7, 12), 0h, UnixMsText(Utc(4, 12)), true},
      {"AfterMonday", Utc(7, 12), 0h, UnixMsText(Utc(5, 1)), false},
      // Sunday 20:00 five hours west of UTC is already Monday in UTC: the week is the local one.
      {"WestSundayEveningSameWeek", Utc(5, 1), -5h, UnixMsText(Utc(4, 15)), false},
      {"WestSundayEveningLastWeek", Utc(5, 1), -5h, UnixMsText(Utc(5, 4) - std::chrono::days(7)), true},
  };
  for (const Case& c : cases) {
    // Each opening may write the time itself, so the prefs are emptied first; otherwise a
    // "Missing" case would find the time of the case before it.
    Prefs::DeleteAll();
    Clock::Pin(c.now, c.localOffset);
    if (c.lastUpdateCall) Prefs::SetString("LastUpdateCallTime", *c.lastUpdateCall);
    SceneObject* home = OpenHome();
    const auto counts = Counted(NewRequests());
    // Checks both forms: the expected one went out and the other did not, so a screen that sent
    // both would fail.
    EXPECT_EQ(counts.count(MemberRefresh(c.weekly)), 1u) << c.name;
    EXPECT_EQ(counts.count(MemberRefresh(!c.weekly)), 0u) << c.name;
    const std::string stored = Prefs::GetString("LastUpdateCallTime");
    // A missing time is written at once although no weekly refresh ran, which gives later openings
    // something to compare with. An unreadable one is left as it is, like a time from the current
    // week.
    if (c.weekly || !c.lastUpdateCall)
      EXPECT_TRUE(StoredJustAfter(stored, c.now)) << c.name << ": the refresh time moves on, " << stored;
    else
      EXPECT_EQ(stored, *c.lastUpdateCall) << c.name;
    platform::Scene::Destroy(home);
    Advance(TestEngine::kFrame);
    NewRequests();
  }

  struct ThrottleCase {
    const char* name;
    std::optional<std::string> cache;  // "UpdateMemberDataCache"; none: missing
    bool runs;
  };
  const TimePoint now = Utc(7, 12);
  // The offset is set apart from UTC on purpose. If local time were compared with the stored UTC
  // milliseconds, one minute would look like three hours and one minute, and the "OneMinute" case
  // would run.
  Clock::Pin(now, 3h);
  Prefs::DeleteAll();
  SceneObject* home = OpenHome();
  auto* screen = home->GetComponentInChildren<GameSelectionScreen>();
  ASSERT_NE(screen, nullptr);
  NewRequests();
  // One minute holds the refresh back and two minutes let it run, so the limit lies between them.
  // An hour and one minute guards against reading only the minutes part of the span, which would
  // be 1 and would hold it back.
  for (const ThrottleCase& c :
       {ThrottleCase{"Missing", std::nullopt, true}, ThrottleCase{"NotANumber", "x", true},
        ThrottleCase{"OneMinute", UnixMsText(now - 1min), false},
        ThrottleCase{"TwoMinutes", UnixMsText(now - 2min), true},
        ThrottleCase{"OneHourOneMinute", UnixMsText(now - 1h - 1min), true}}) {
    // A refresh that runs stores its own time, so the key is cleared before each case sets its own
    // or leaves it out.
    Prefs::DeleteKey("UpdateMemberDataCache");
    if (c.cache) Prefs::SetString("UpdateMemberDataCache", *c.cache);
    screen->DoUpdateMemberData();
    // The clock was pinned once, before the loop, and the frames of all cases count towards the
    // second that StoredJustAfter allows. Longer waits in here would push the later cases out of
    // it.
    Advance(TestEngine::kFrame);
    const auto counts = Counted(NewRequests());
    EXPECT_EQ(counts.count(kThrottledRefresh), c.runs ? 1u : 0u) << c.name;
    const std::string stored = Prefs::GetString("UpdateMemberDataCache");
    if (c.runs)
      EXPECT_TRUE(StoredJustAfter(stored, now)) << c.name << ": " << stored;
    else
      EXPECT_EQ(stored, *c.cache) << c.name;
  }
}

// GetLastMonday returns a UTC instant for a local midnight. At 4 January 22:00 UTC with +3 h it is
// Monday 01:00 local, and that day's midnight is 4 January 21:00 UTC. At exactly Monday midnight
// the answer is that same instant, not the week before.
TEST_F(GameSelectionScreenRefreshTest, TheWeeklyBoundaryIsTheLocalMondayMidnight) {
  struct Case {
    TimePoint now;
    std::chrono::hours offset;
    TimePoint boundary;
  };
  for (const Case& c : {Case{Utc(7, 12), 0h, Utc(5, 0)}, Case{Utc(5, 0), 0h, Utc(5, 0)},
                        // Sunday evening west of UTC: the Monday before, at local midnight.
                        Case{Utc(5, 1), -5h, Utc(5, 5) - std::chrono::days(7)},
                        // Monday 01:00 east of UTC is still Sunday in UTC.
                        Case{Utc(4, 22), 3h, Utc(4, 21)}}) {
    Clock::Pin(c.now, c.offset);
    // No frame runs between pinning and asking, so exact equality can be expected here.
    EXPECT_EQ(GameSelectionScreen::GetLastMonday(), c.boundary);
  }
}

TEST_F(GameSelectionScreenRefreshTest, TheArenaCountdownKeepsWholeDaysInTheHours) {
  struct Case {
    std::chrono::seconds span;
    const char* text;
  };
  // Hours are padded to two digits but never wrapped into days or cut off: 26 h stays "26" and 100
  // h takes three digits.
  for (const Case& c : {Case{24h + 2h + 3min + 4s, "26:03:04"}, Case{5s, "00:00:05"},
                        Case{59min + 59s, "00:59:59"}, Case{100h, "100:00:00"}})
    EXPECT_EQ(GameSelectionScreen::CountdownText(c.span), c.text);

  GameDataBO event;
  event.GameFor = "Current";
  // The end is given in local time, like the clock it is measured against. The extra 500 ms keeps
  // both readings away from a change of second: just under 4.5 s in the seconds place shows 04,
  // and a second later just under 3.5 s shows 03.
  event.EndDate = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::LocalNow() + 24h + 2h +
                                                                          3min + 4s + 500ms);
  UserPrefs::GameData.Rotating = std::vector<GameDataBO>{event};
  SceneObject* home = OpenHome();
  SceneObject* label =
      home->Find("GameSelectionPanel/Content/RotationModeBtn/OnlineUsersEvents/Timer/RotatingTimerLbl");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->activeInHierarchy());
  EXPECT_EQ(label->GetComponent<platform::Label>()->Text(), "Ends in 26:03:04");
  Advance(1.0);
  EXPECT_EQ(label->GetComponent<platform::Label>()->Text(), "Ends in 26:03:03");
  // Once the end has passed the label keeps its last text.
  engine.AdvanceClock(27 * 3600.0);
  Advance(1.0);
  const std::string last = label->GetComponent<platform::Label>()->Text();
  Advance(1.0);
  EXPECT_EQ(label->GetComponent<platform::Label>()->Text(), last);
}

// The first casual room and a running arena event of one tier, as the catalogue brings them.
void StoreCasualRoomAndEvent(int entry, int win, int tierEntry, int tierWin, std::chrono::hours left) {
  GameDataBO casual;
  casual.EntryGL = entry;
  casual.WinGL = win;
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{casual};
  GameDataBO event;
  event.GameFor = "Current";
  event.EndDate = std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::LocalNow() + left);
  RotatingGames tier;
  tier.entryAmount = tierEntry;
  tier.winAmount = tierWin;
  event.rotatingGames = std::vector<RotatingGames>{tier};
  UserPrefs::GameData.Rotating = std::vector<GameDataBO>{event};
}

// Works from the text as drawn rather than from the label's box, because the first glyph need not
// start at the box's left edge.
TEST_F(GameSelectionScreenRefreshTest, EachTilesCoinStandsBesideItsFeeNotOverIt) {
  StoreCasualRoomAndEvent(500, 900, 1000, 2000, 5h);
  SceneObject* home = OpenHome();
  Advance(0.5);
  for (const char* tileName : {"RotationModeBtn", "FFAModeBtn"}) {
    SCOPED_TRACE(tileName);
    SceneObject* tile = home->Find(std::string("GameSelectionPanel/Content/") + tileName);
    ASSERT_NE(tile, nullptr);
    platform::Label* fee = nullptr;
    for (platform::Label* label : tile->GetComponentsInChildren<platform::Label>())
      if (label->object().name().find("EntryFee") != std::string::npos) fee = label;
    platform::Sprite* coin = nullptr;
    for (platform::Sprite* sprite : tile->GetComponentsInChildren<platform::Sprite>())
      if (sprite->object().name() == "FeeCoin") coin = sprite;
    ASSERT_NE(fee, nullptr);
    ASSERT_NE(coin, nullptr);
    // The first glyph is read below, and front() on an empty list is undefined, so this has to be
    // fatal.
    ASSERT_FALSE(fee->layout().glyphs.empty());
    EXPECT_TRUE(coin->isVisible());
    // The drawn text: its box starts at the label's left edge, its first glyph where laid out.
    const platform::Rect box = fee->worldRect();
    // Converts layout units to world units. With a box from 100 to 300 and a label 100 wide the
    // scale is 2, so a first glyph at 10 is drawn at 120.
    const float scale = box.width() / static_cast<float>(fee->width());
    const float textLeft = box.xMin + fee->layout().glyphs.front().position.x * scale;
    const platform::Rect picture = coin->worldRect();
    const float gap = textLeft - picture.xMax;
    // The limits are shares of the coin's own width, so they hold at any screen scale. A negative
    // gap, the coin over the amount, fails the first one.
    EXPECT_GE(gap, 0.15f * picture.width()) << "a clear space between the coin and the amount";
    EXPECT_LE(gap, 0.6f * picture.width()) << "close enough to read as the amount's currency";
    EXPECT_NEAR(picture.center().y, box.center().y, 0.1f * picture.height());
  }
}

TEST_F(GameSelectionScreenRefreshTest, TheHomeScreensAmountsAndCountsShowTheirThousands) {
  ScriptedReply counts;
  counts.body = R"({"Data":[{"type":"FFA","countPlayers":"1234"},{"type":"Rotating","countPlayers":"2048"},)"
                R"({"type":"VIP1","countPlayers":"1500"}]})";
  // Replaces the counts scripted in SetUp. It has to happen before the screen opens, because the
  // first counts are fetched on opening.
  http.Reply("GET", kOnlinePath, counts);
  StoreCasualRoomAndEvent(2500, 4500, 2500, 45000, 2h);
  GameDataBO vip;
  // Chosen to show the other number style: the premium prize is shortened to "22.5k", while the
  // amounts and counts below keep all their digits and get a comma.
  vip.WinGL = 22500;
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{vip};
  UserPrefs::MemberInfo.GrapeLeaves = 25000;
  UserPrefs::MemberInfo.Crystals = 1200;

  SceneObject* home = OpenHome();
  Advance(1.0);
  const std::string content = "GameSelectionPanel/Content/";
  // Also pins which count goes to which tile: "FFA" to the casual label, "Rotating" to the events
  // label and "VIP1" to the premium one.
  const std::pair<const char*, const char*> shown[] = {
      {"TopBar/GrapeLeavesLbl", "25,000"},
      {"TopBar/CrystalLbl", "1,200"},
      {"FFAModeBtn/FFAEntryFee", "2,500"},
      {"FFAModeBtn/Prize/FFAPrice", "4,500"},
      {"FFAModeBtn/CasualPlayersOnlineLabel", "1,234"},
      {"RotationModeBtn/OnlineUsersEvents/RotatingEntryFee", "2,500"},
      {"RotationModeBtn/OnlineUsersEvents/Prize/RotatingPrice", "45,000"},
      {"RotationModeBtn/OnlineUsersEvents/EventsPlayersOnlineLabel", "2,048"},
      {"PremiumRoomModeBtn/Prize/VIPPrice", "22.5k"},
      {"PremiumRoomModeBtn/PremiumPlayersOnlineLabel", "1,500"},
  };
  for (const auto& [path, text] : shown) {
    SceneObject* label = home->Find(content + path);
    ASSERT_NE(label, nullptr) << path;
    EXPECT_EQ(label->GetComponent<platform::Label>()->Text(), text) << path;
  }
}

// The left and right edges, on the screen, of what a widget draws: a label its text, centred.
std::pair<float, float> DrawnEdges(const platform::Widget& widget) {
  const platform::Rect rect = widget.worldRect();
  float drawn = rect.xMax - rect.xMin;
  if (const auto* label = dynamic_cast<const platform::Label*>(&widget))
    drawn *= label->naturalSize().x / static_cast<float>(label->width());
  const float centre = (rect.xMin + rect.xMax) / 2;
  return {centre - drawn / 2, centre + drawn / 2};
}

TEST_F(GameSelectionScreenRefreshTest, RoomsAndEventsThatArriveAfterTheScreenOpenedFillItsTiles) {
  // Emptied before opening, so that the tiles start without rooms and the later fill can come only
  // from the open screen looking at the data again.
  UserPrefs::GameData.FFA.reset();
  UserPrefs::GameData.Rotating.reset();
  SceneObject* home = OpenHome();
  Advance(1.0);
  const std::string content = "GameSelectionPanel/Content/";
  SceneObject* events = home->Find(content + "RotationModeBtn/OnlineUsersEvents");
  ASSERT_NE(events, nullptr);
  EXPECT_FALSE(events->activeSelf()) << "no event yet";

  StoreCasualRoomAndEvent(500, 900, 1000, 2000, 2h);
  // Nothing tells the screen about the new data; the wait gives its periodic work time to pick it
  // up.
  Advance(2.5);
  EXPECT_EQ(home->Find(content + "FFAModeBtn/FFAEntryFee")->GetComponent<platform::Label>()->Text(), "500");
  EXPECT_TRUE(home->Find(content + "FFAModeBtn/Prize")->activeSelf());
  EXPECT_TRUE(events->activeSelf());
  EXPECT_EQ(home->Find(content + "RotationModeBtn/OnlineUsersEvents/RotatingEntryFee")
                ->GetComponent<platform::Label>()
                ->Text(),
            "1,000");
}

TEST_F(GameSelectionScreenRefreshTest, TheVipOfferFitsBetweenItsIconAndItsButtonInEitherLanguageAndShape) {
  // No premium days left is the state in which the bar shows the offer text checked below.
  UserPrefs::MemberInfo.PremiumRemainingDays = 0;
  // At a height of 1080 these widths give 16:9 and 4:3. The narrower shape leaves the text less
  // room.
  for (const int width : {1920, 1440}) {
    for (const UserPrefs::LangTypeEnum language :
         {UserPrefs::LangTypeEnum::EN, UserPrefs::LangTypeEnum::AR}) {
      SCOPED_TRACE(std::to_string(width) +
                   (language == UserPrefs::LangTypeEnum::AR ? " Arabic" : " English"));
      // Size and language are set before the screen is opened, and the screen is destroyed after
      // each round, so each combination is laid out from the start.
      platform::Screen::SetSize(width, 1080);
      UserPrefs::ChangeLanguage(language);
      SceneObject* home = OpenHome();
      Advance(0.1);
      const std::string bar = "GameSelectionPanel/Content/TopBar/";
      const auto* offer = home->Find(bar + "VIPLbl")->GetComponent<platform::Label>();
      EXPECT_EQ(offer->Text(), platform::Localization::Get("get_vip"));
      // A few pixels clear of both, so the text does not run under the button's rim.
      const auto [left, right] = DrawnEdges(*offer);
      EXPECT_GE(left, DrawnEdges(*home->Find(bar + "VipIcon")->GetComponent<platform::Widget>()).second + 6);
      EXPECT_LE(right, DrawnEdges(*home->Find(bar + "VipBtn")->GetComponent<platform::Widget>()).first - 6);
      // The text could meet both edge checks simply by shrinking; this limit rules that out.
      EXPECT_GE(offer->finalFontSize(), 20) << "still readable";
      platform::Destroy(home);
      Advance(0.1);
    }
  }
  // Puts back the size and the language that the loop changed.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
}

TEST_F(GameSelectionScreenRefreshTest, TheRunningLeagueShowsItsCountdownAndItsIconFromThePictureCache) {
  // The odd size of 3 by 2 identifies the picture: a shown width of 3 means that the downloaded
  // image reached the icon.
  platform::Image picture(3, 2);
  http.Reply("GET", "/icons/league.png",
             ScriptedReply{200, picture.EncodePng().value(), "image/png", {}, false});
  // The league data, its schedule and its parameters are optionals inside one another, so the
  // outer one must be filled before the inner ones can be.
  GameDataBO league;
  league.LeagueData.emplace();
  league.LeagueData->leagueSchedule.emplace().leagueModeActive = true;
  league.LeagueData->parameters.emplace().mainIconURL = http.Url("/icons/league.png");
  UserPrefs::GameData.League = league;
  SceneObject* home = OpenHome();
  // Long enough for the screen's tick to ask for the icon several times, which is what gives the
  // single download below its meaning.
  Advance(2.0);
  SceneObject* icon = home->Find("GameSelectionPanel/Content/LeagueGroup/leagueMainIcon");
  ASSERT_NE(icon, nullptr);
  const auto& shown = icon->GetComponent<platform::Texture>()->image();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width(), 3);
  int downloads = 0;
  for (const auto& request : http.Requests()) downloads += request.target == "/icons/league.png" ? 1 : 0;
  EXPECT_EQ(downloads, 1) << "later ticks are answered by the picture cache";
}

TEST_F(GameSelectionScreenRefreshTest, ABanShowsOneNoticeAcrossHomeScreensAndALiftedSuspensionClosesIt) {
  UserPrefs::MemberInfo.IsBanned = true;
  SceneObject* home = OpenHome();
  // The opening frame has already run, so this wait takes the clock just past the first check.
  Advance(GameSelectionScreen::kBanCheckSeconds);
  EXPECT_EQ(Dialogs().size(), 1u);
  ASSERT_NE(GameSelectionScreen::BannedDialog(), nullptr);
  // The notice hangs under the dialogue root and is reached through a static, so destroying the
  // home screen does not take it along. The next screen has to find it there instead of opening a
  // second one.
  platform::Scene::Destroy(home);
  Advance(TestEngine::kFrame);
  home = OpenHome();
  Advance(2 * GameSelectionScreen::kBanCheckSeconds);
  EXPECT_EQ(Dialogs().size(), 1u) << "a new home screen sees the notice still open";
  platform::Scene::Destroy(home);
  Advance(TestEngine::kFrame);

  // A suspension lifted while the notice is up: closed at the next check.
  UserPrefs::MemberInfo.IsBanned = false;
  UserPrefs::MemberInfo.IsSuspended = true;
  home = OpenHome();
  EXPECT_EQ(Dialogs().size(), 1u);
  UserPrefs::MemberInfo.IsSuspended = false;
  // The extra second leaves time for the check to run and for the closing to be noticed.
  Advance(GameSelectionScreen::kBanCheckSeconds + 1);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(GameSelectionScreen::BannedDialog(), nullptr);
}

// First a switch that must be refused, then one for each of the two grounds that allow it, with
// the other ground switched off.
TEST_F(GameSelectionScreenRefreshTest, SwitchingThePlayerNeedsDeveloperModeOrTheSubscriptionsOwner) {
  SceneObject* home = OpenHome();
  auto* screen = home->GetComponentInChildren<GameSelectionScreen>();
  ASSERT_NE(screen, nullptr);
  NewRequests();
  const std::string switched =
      "GET "
      "/v0.1/members/77?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=True&"
      "self=True";
  ScriptedReply empty;
  empty.body = "[]";
  http.Reply("GET", "/v0.1/members/77", empty);

  // Anyone else: logged, nothing changes.
  UserPrefs::SubscriptionValidity.SubscriptionOwner = 12;
  screen->StartRoutine(screen->ChangeCurrentPlayer(77));
  Advance(0.2);
  EXPECT_EQ(UserPrefs::MemberId(), kMember);
  EXPECT_TRUE(console.Contains("refused to switch to member 77"));
  EXPECT_EQ(Counted(NewRequests()).count(switched), 0u);

  struct Case {
    const char* name;
    bool devMode;
    int owner;
  };
  for (const Case& c : {Case{"DeveloperMode", true, -1}, Case{"SubscriptionOwner", false, 77}}) {
    // The case before left member 77 signed in, so the start is restored; otherwise the second
    // case would pass without switching anything.
    UserPrefs::SetMemberId(kMember);
    Prefs::DeleteAll();
    GameManager::SetIsDevMode(c.devMode);
    UserPrefs::SubscriptionValidity.SubscriptionOwner = c.owner;
    // Set to 0 so that the stored 1 checked below can come only from the switch.
    UserPrefs::LogInApproved = 0;
    screen->StartRoutine(screen->ChangeCurrentPlayer(77));
    Advance(0.2);
    EXPECT_EQ(Counted(NewRequests()).count(switched), 1u) << c.name;
    EXPECT_EQ(UserPrefs::MemberId(), 77) << c.name;
    EXPECT_EQ(UserPrefs::MemberInfo.Id, 77) << c.name;
    // Reads the prefs anew, so the checks cover what was saved and not just the values in memory.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("MemberId"), 77) << c.name;
    EXPECT_EQ(Prefs::GetInt("LogInApproved"), 1) << c.name;
  }
}

TEST_F(GameSelectionScreenRefreshTest, TheDeveloperToolsOpenOnlyInDeveloperMode) {
  // The stored flag and GameManager's developer mode are separate switches; only the second may
  // open the tools.
  UserPrefs::isDev = 1;
  SceneObject* home = OpenHome();
  SceneObject* changer = home->Find("GameSelectionPanel/URLChanger");
  SceneObject* editor = home->Find("GameSelectionPanel/InAppMsgEditor");
  ASSERT_NE(changer, nullptr);
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(changer->activeSelf()) << "a stored developer flag alone opens nothing";
  EXPECT_FALSE(editor->activeSelf());
  // No frame runs before the checks, so the open screen must react to the change itself and not on
  // a later tick.
  GameManager::SetIsDevMode(true);
  EXPECT_TRUE(changer->activeSelf());
  EXPECT_TRUE(editor->activeSelf());
  platform::Scene::Destroy(home);
  Advance(TestEngine::kFrame);

  // Here the mode was on before the screen existed, so there is no change to react to and the
  // screen has to read the state when it starts.
  home = OpenHome();
  EXPECT_TRUE(home->Find("GameSelectionPanel/URLChanger")->activeSelf())
      << "developer mode already on at start";
}

// Opens a home screen twice, without and then with a connected client. The two requests must
// appear only the second time, in a fixed order.
TEST_F(GameSelectionScreenRefreshTest, AHomeScreenOverAWelcomedSocketSyncsTheMemberThenTheCloset) {
  const std::string memberSync =
      "GET "
      "/v0.1/members/"
      "4711?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=True&"
      "self=True";
  const std::string closet = "GET /v0.1/members/4711/closet?forQuorin=true";
  // Without a welcomed socket neither goes out.
  SceneObject* home = OpenHome();
  Advance(1.0);
  auto counts = Counted(NewRequests());
  EXPECT_EQ(counts.count(memberSync), 0u);
  EXPECT_EQ(counts.count(closet), 0u);
  platform::Scene::Destroy(home);
  Advance(TestEngine::kFrame);

  // What the connection's own full sync asks for reads as nothing new.
  for (const char* path :
       {"/v0.1/gameTypes/getKolvisaGames", "/v0.1/gameTypes/getRotatingGameLives",
        "/v0.1/scores/lobbystatsIphone", "/v0.1/scores/GetQuorinLevels", "/v0.1/members/4711/closet",
        "/v0.1/categories/", "/v0.1/members/rewardedVideos"}) {
    ScriptedReply reply;
    reply.body = std::string(path) == "/v0.1/members/rewardedVideos" ? "Failed" : "[]";
    http.Reply("GET", path, reply);
  }
  ScriptedReply packs;
  packs.body = "{}";
  http.Reply("GET", "/v0.1/members/PurchasesOptions", packs);
  testing_support::LoopbackTcpServer tcp;
  auto* client = &SceneObject::Create("ClientManager").AddComponent<ClientManager>();
  ClientManager::HostAddress() = "127.0.0.1";
  ClientManager::port() = tcp.port();
  // The loopback server sends nothing, so the limit is set far beyond the test's length; otherwise
  // the client could take the silence for a lost connection.
  client->receiveTimeoutTime = 1e6;
  // Set by hand, as the loopback server never answers a handshake.
  client->_handShakeDone = true;
  client->ConnectSocket();
  ASSERT_TRUE(tcp.Accept());
  ASSERT_TRUE(engine.RunUntil([&] { return client->isConnected.load(); }, 5));
  // Lets the connection's own sync finish and then drops its requests. It may ask for the same
  // targets, and only those of the home screen opened next are to be judged.
  Advance(1.0);
  NewRequests();

  OpenHome();
  Advance(1.0);
  const std::vector<std::string> requests = NewRequests();
  // Searches the ordered list, not the counts, because the sequence is the point here. Both must
  // be found before their positions can be compared.
  const auto member = std::find(requests.begin(), requests.end(), memberSync);
  const auto closetAt = std::find(requests.begin(), requests.end(), closet);
  ASSERT_NE(member, requests.end());
  ASSERT_NE(closetAt, requests.end());
  EXPECT_LT(member - requests.begin(), closetAt - requests.begin()) << "the closet after the member";
  EXPECT_EQ(Counted(requests)[closet], 1);
}

}  // namespace
