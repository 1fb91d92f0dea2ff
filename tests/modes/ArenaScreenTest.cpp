// The arena screen from its real layout inside the real home screen, against a loopback REST
// service, on the manual clock with the local time pinned: the opening, each day's tier slots, the
// entry checks, the lives offer with its video and crystal ways, the life's post, the countdown and
// its refresh, the day pages and the way back from an arena game.
#include "modes/ArenaScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "net/parse/ParseManager.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "services/AdsManager.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/ServiceReports.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::FakeModes;
using testing_support::FakeScreens;
using testing_support::FakeServices;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using State = GameManager::GameState;
using Type = GameDataBO::EventType;

// The two member paths below repeat this id as literal text, so a change here has to be made in
// kLifePath and kMemberPath as well.
constexpr int kMember = 42;
// The id of the event marked "Current" in SetUp; its neighbours in the list are 300 for yesterday
// and 302 for tomorrow.
constexpr int kToday = 301;
const std::string kLivesPath = "/v0.1/gameTypes/getRotatingGameLives";
const std::string kLifePath = "/v0.1/members/42/rotatingLives";
const std::string kMemberPath = "/v0.1/members/42";
// 09:00 UTC plus the three hours of kLocalOffset is 12:00 local time, so both clocks are on the
// same date, 10 March.
const Clock::TimePoint kNowUtc = std::chrono::sys_days(std::chrono::year{2026} / 3 / 10) + 9h;
constexpr auto kLocalOffset = 3h;

// Spelled exactly as NewRequests() returns a request: method, blank, target with its query. The
// whole text is compared, so the order of the query parameters matters.
std::string LivesGet(int event) {
  return "GET " + kLivesPath + "?rotatingGameId=" + std::to_string(event) + "&memberId=42";
}

ScriptedReply Body(std::string body) {
  ScriptedReply reply;
  reply.body = std::move(body);
  return reply;
}

// Bundle and product stay 0 for a plain reward. Two rewards that share a bundle number, such as 9
// in ThreeTiers(), form one bundle.
RewardBO Reward(int id, RewardBO::RewardType type, int quantity, int bundle = 0, int product = 0) {
  RewardBO reward;
  reward.rewardID = id;
  reward.rewardType = type;
  reward.Quantity = quantity;
  reward.BundleID = bundle;
  reward.ProductID = product;
  return reward;
}

// Both languages get the same name. The entry and the prize spell coins differently in these
// records: "quorinCoins" for a fee, "coins" for a win.
RotatingGames Tier(int sub, const std::string& name, int fee, const std::string& feeCurrency, int win,
                   const std::string& winCurrency, std::vector<RewardBO> rewards = {}) {
  RotatingGames tier;
  tier.rotatingGameSubID = sub;
  tier.tierEn = name;
  tier.tierAr = name;
  tier.entryAmount = fee;
  tier.entryCurrency = feeCurrency;
  tier.winAmount = win;
  tier.winCurrency = winCurrency;
  tier.rewards = std::move(rewards);
  return tier;
}

// The event 301 of the checks: tier 0 in coins with two rewards in a bundle, tier 1 plain, tier 2 in
// crystals with one reward.
std::vector<RotatingGames> ThreeTiers() {
  // Slots 0, 1 and 2 hold the sub ids 11, 12 and 13. The number in a name is what the checks look
  // for: "Tier 0" is expected as the label " 0" and, once played, as the game type name "Tier0".
  return {
      Tier(11, "Tier 0", 200, "quorinCoins", 40, "crystals",
           {Reward(0, RewardBO::RewardType::Coins, 900, 9), Reward(0, RewardBO::RewardType::Crystals, 5, 9)}),
      Tier(12, "Tier 1", 100, "quorinCoins", 300, "coins"),
      Tier(13, "Tier 2", 50, "crystals", 500, "coins", {Reward(7, RewardBO::RewardType::Coins, 500)})};
}

// Start and end dates are left unset; a test that needs them sets them on the list entry. The
// length 31 is the win score a played tier must hand over, and the placeholder {0} shows whether a
// description was formatted.
GameDataBO Event(int id, const std::string& day, Type type, std::vector<RotatingGames> tiers) {
  GameDataBO event;
  event.KolvisaGameTypeSettingsId = id;
  event.GameFor = day;
  event.eventType = type;
  event.rotatingGames = std::move(tiers);
  event.TitleEN = "Desert " + day;
  event.TitleAR = "Desert " + day;
  event.descriptionEN = "Play {0} today";
  event.descriptionAR = "{0} lives";
  event.ThemeID = 6;
  event.length = 31;
  event.AllowExtraLife = true;
  event.LifeCrystalCost = 20;
  return event;
}

// The engine is declared first and so destroyed last, after the server and the references into the
// scene. `root` and `arena` are references that turn false once their object is destroyed, which
// the tests use to see that a screen has gone; `home` and `manager` are plain pointers and do not
// tell.
struct ArenaScreenTest : ::testing::Test {
  TestEngine engine;
  testing_support::RecordedServices services;
  testing_support::LoopbackHttpServer http;
  GameManager* manager = nullptr;
  SceneObject* dialogRoot = nullptr;
  platform::Ref<SceneObject> root;
  GameSelectionScreen* home = nullptr;
  platform::Ref<ArenaScreen> arena;
  std::vector<std::string> events;
  std::vector<std::string> infoDialogs;
  // How many of the server's recorded requests NewRequests() has already gone through, skipped
  // ones included.
  std::size_t seen = 0;

  // The clock is pinned and the service address set before any manager exists, and the fakes,
  // replies and user data are in place before a test opens a screen. Tests then change single
  // values, mostly before Open().
  void SetUp() override {
    Clock::Pin(kNowUtc, kLocalOffset);
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    dialogRoot = &testing_support::CreateDialogueRoot();
    Fake<FakeServices>().designEvent = [this](std::string_view name) { events.emplace_back(name); };
    Fake<FakeModes>();
    Fake<FakeDialogs>().showInfoDialog = [this](std::string_view title, std::string_view message) {
      infoDialogs.push_back(std::string(title) + "/" + std::string(message));
    };
    // Starts the open arena's data routine when another part of the client asks for an update;
    // with no arena open the request does nothing.
    Fake<FakeScreens>().updateArenaScreen = [] {
      if (ArenaScreen* open = ArenaScreen::Find()) open->StartRoutine(open->UpdateData());
    };
    // The default for every test: one life left, none of the two extra lives bought. A test that
    // needs other lives calls LivesReply again.
    LivesReply(1, 0, 2);
    http.Reply("GET", kMemberPath, Body("[]"));
    // The home screen's friends bar asks for the friends: none.
    http.Reply("GET", "/v0.1/members/42/quorinfriends", Body(R"({"Total":0,"Items":[]})"));
    GameSelectionScreen::shouldHandleConnection = false;
    UserPrefs::SetMemberId(kMember);
    UserPrefs::MemberInfo.Id = kMember;
    UserPrefs::MemberInfo.Level = 5;
    UserPrefs::MemberInfo.GamesStarted = 3;
    UserPrefs::MemberInfo.GrapeLeaves = 10000;
    UserPrefs::MemberInfo.Crystals = 500;
    UserPrefs::LevelsInfo = std::vector<LevelInfoBO>{LevelInfoBO{}};
    // Tests reach these entries by position: 0 is yesterday, 1 today, 2 tomorrow. The screen
    // itself goes by the GameFor text, so renaming an entry changes its day without moving it.
    UserPrefs::GameData.Rotating = std::vector<GameDataBO>{
        Event(300, "Previous", Type::ThreeTier, ThreeTiers()),
        Event(kToday, "Current", Type::ThreeTier, ThreeTiers()),
        Event(302, "Next", Type::OneTier, {Tier(21, "Tier 1", 70, "quorinCoins", 140, "coins")})};
    // End dates are in local time, hence the added offset: 12:00 local plus 26:05:07 is 14:05:07
    // on 11 March. More than a day ahead, so the countdown has to show hours above 24.
    UserPrefs::GameData.Rotating->at(1).EndDate =
        std::chrono::time_point_cast<std::chrono::milliseconds>(kNowUtc + kLocalOffset + 26h + 5min + 7s);
  }

  // `held`: the reply waits until the server is released; frames then run without waiting for it.
  void LivesReply(int lives, int purchased, int maxExtra, bool held = false) {
    ScriptedReply reply =
        Body("{\"Lives\":" + std::to_string(lives) + ",\"Purchased\":" + std::to_string(purchased) +
             ",\"MaxExtra\":" + std::to_string(maxExtra) + "}");
    reply.hang = held;
    // Registered under the path without its query, so the same lives are answered for any event
    // id. Which event was asked for shows only in the recorded request, as LivesGet(305) or
    // LivesGet(0) check.
    http.Reply("GET", kLivesPath, reply);
  }

  // The home screen, then its arena button, as a player presses it. Without `answered` the
  // arena's requests are left in flight.
  void Open(bool answered = true) {
    // ASSERT needs a function that returns void, so the results are left in `root`, `home` and
    // `arena` instead of being returned. Each call builds a new home screen; a test that opens
    // twice destroys the first one itself.
    SceneObject* made = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(made, nullptr);
    root = platform::Ref<SceneObject>(made);
    home = made->GetComponentInChildren<GameSelectionScreen>();
    ASSERT_NE(home, nullptr);
    // Lets the home screen start before its button is pressed. Its start-up replaces the game
    // settings, which would otherwise undo the mode the arena sets when it opens.
    Advance(2 * TestEngine::kFrame);
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    events.clear();
    // Called for its side effect: it moves `seen` past the home screen's own requests. With the
    // events cleared too, a test sees only what follows the press of the arena button.
    NewRequests();
    home->RotationModeBtnClicked();
    // Advance() would wait in real time for a reply that is being held, up to three seconds a
    // frame, so the unanswered way runs bare frames.
    if (answered)
      Advance(0.5);
    else
      engine.RunFrames(15);
    auto* found = made->GetComponentInChildren<ArenaScreen>(true);
    ASSERT_NE(found, nullptr);
    arena = platform::Ref<ArenaScreen>(found);
  }

  // Runs frames until `seconds` of engine time have passed, letting the requests in flight end
  // after each frame. At least one frame runs, even for 0. The small 1e-9 keeps rounding in the
  // summed frame times from adding a frame at the end.
  void Advance(double seconds) {
    const double end = engine.clock().Now() + seconds - 1e-9;
    do {
      engine.RunFrames(1);
      Finish();
    } while (engine.clock().Now() < end);
  }

  // Measured in real time, because the loopback transfers do not follow the manual clock. The
  // limit of three seconds keeps a held reply from blocking the test for good.
  static void Finish() {
    const auto limit = std::chrono::steady_clock::now() + 3s;
    while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit)
      platform::Http::Step();
  }

  // Returns the requests recorded since the last call, oldest first, and marks them as seen; a
  // second call without new traffic is empty.
  std::vector<std::string> NewRequests() {
    const auto all = http.Requests();
    std::vector<std::string> fresh;
    for (std::size_t i = seen; i < all.size(); ++i) {
      // The home screen's own requests behind the arena.
      if (all[i].path.find("promodeal") != std::string::npos ||
          all[i].path.find("UpdateMemberInfo") != std::string::npos)
        continue;
      // `target` carries the query and `path` does not: the filter above needs only the path, the
      // comparison with LivesGet() needs the query.
      fresh.push_back(all[i].method + " " + all[i].target);
    }
    // Set to the full count, not to the number returned, so the skipped home screen requests are
    // not looked at again.
    seen = all.size();
    return fresh;
  }

  // Whole-name match among the events since Open() cleared them. It tells neither the order nor
  // how often an event was sent.
  bool Sent(std::string_view event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  FakeModes& modes() { return Fake<FakeModes>(); }

  // Relies on the tier slots being the first children of the lower panel, in tier order.
  SceneObject& Slot(int i) const { return arena->LowerPanel->transform().GetChild(i)->object(); }
  std::string SlotText(int i, const char* path) const {
    SceneObject* part = Slot(i).Find(path);
    return part ? part->GetComponent<platform::Label>()->Text() : "<none>";
  }
  // Needs the part and all its parents active, so a part inside a hidden slot counts as hidden. A
  // missing part gives false as well, so a mistyped path satisfies an EXPECT_FALSE.
  bool Shown(int i, const char* path) const {
    SceneObject* part = Slot(i).Find(path);
    return part && part->activeInHierarchy();
  }
  // Looks at each slot's own switch, in ascending order, so the result can be compared directly
  // with a list such as {0, 1, 2}.
  std::vector<int> ShownSlots() const {
    std::vector<int> shown;
    for (int i = 0; i < ArenaScreen::kTierSlots; ++i)
      if (Slot(i).activeSelf()) shown.push_back(i);
    return shown;
  }

  // Boxes that are closing or marked for destruction still sit under the root for a while; they
  // are left out, so a dialog counts as gone as soon as it starts to close.
  std::vector<GenericDialogueBox*> Dialogs() const {
    std::vector<GenericDialogueBox*> open;
    for (GenericDialogueBox* box : dialogRoot->GetComponentsInChildren<GenericDialogueBox>(true))
      if (!box->object().IsMarkedForDestroy() && !box->isClosing()) open.push_back(box);
    return open;
  }

  // Presses the lives button and returns the one box that opens. EXPECT stands here since ASSERT
  // cannot be used in a function that returns a value.
  GenericDialogueBox& OpenLivesOffer() {
    arena->GetLivesButton->Click();
    Advance(0.2);
    EXPECT_EQ(Dialogs().size(), 1u);
    return *Dialogs().front();
  }

  // Counts from the start of the test and is independent of `seen`, so calling NewRequests() in
  // between does not hide a post.
  std::vector<testing_support::RecordedRequest> LifePosts() const {
    std::vector<testing_support::RecordedRequest> posts;
    for (const auto& request : http.Requests("POST"))
      if (request.path == kLifePath) posts.push_back(request);
    return posts;
  }

  // One entry for each recorded call, in call order, holding its arguments as text.
  std::vector<std::vector<std::string>> ResourceEvents() const {
    std::vector<std::vector<std::string>> found;
    for (const auto& call : services.analytics->Calls("AddResourceEvent")) found.push_back(call.args);
    return found;
  }
};

TEST_F(ArenaScreenTest, OpeningTakesTheLastCurrentEventAndCoversTheScreenUntilItsLivesArrive) {
  // A second "Current" entry later in the list is the one that counts.
  UserPrefs::GameData.Rotating->push_back(Event(305, "Current", Type::ThreeTier, ThreeTiers()));
  // Event() leaves the end date unset, so the added entry gets its own, an hour after that of
  // event 301.
  UserPrefs::GameData.Rotating->back().EndDate = UserPrefs::GameData.Rotating->at(1).EndDate + 1h;
  // Any value other than the 21 expected below, so that the check proves the arena set it.
  UserPrefs::GameSettings.WinScore = 2;
  // The reply is held so that the state between the request and its answer can be looked at:
  // overlay up, refresh running, no Loaded event yet.
  LivesReply(1, 0, 2, true);
  Open(false);

  EXPECT_EQ(arena->eventRoomId(), 305);
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::ROTATING);
  // 21 is the score of the open screen; the event's own length, 31, is taken over only when a tier
  // is played.
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 21);
  EXPECT_TRUE(arena->object().FindChild("Loading")) << "the overlay stays while the lives are asked for";
  EXPECT_TRUE(arena->refreshing());
  EXPECT_FALSE(Sent("GUI:RotatingPrepareScreen:Loaded"));

  http.Release();
  Advance(0.2);
  // Full equality, so a second lives request during the opening would fail here too.
  EXPECT_EQ(NewRequests(), std::vector<std::string>{LivesGet(305)});
  EXPECT_FALSE(arena->object().FindChild("Loading"));
  EXPECT_FALSE(arena->refreshing());
  EXPECT_TRUE(Sent("GUI:RotatingPrepareScreen:Loaded"));
  EXPECT_EQ(arena->LivesLabel->Text(), "1/1");
  // Purchased over MaxExtra from the reply: 0 of 2.
  EXPECT_EQ(arena->GetLiveslabel->Text(), "Get lives 0/2");
  EXPECT_EQ(arena->TitleLabel->Text(), "DESERT CURRENT");
  EXPECT_EQ(arena->DescriptionLabel->Text(), "Play {0} today") << "English descriptions are not formatted";
  EXPECT_EQ(arena->Coins->Text(), "10,000");
  EXPECT_EQ(arena->Crystals->Text(), "500");
  // Changed without telling the screen; the 2.1 s that follow are just over one interval of the
  // wallet's own update.
  UserPrefs::MemberInfo.Crystals = 480;
  Advance(2.1);
  EXPECT_EQ(arena->Crystals->Text(), "480") << "the wallet follows every 2 s";
}

TEST_F(ArenaScreenTest, NoCurrentEventGivesTheIdZero) {
  // Leaves the list with one "Previous" and two "Next" entries, so the search for today's event
  // finds nothing.
  UserPrefs::GameData.Rotating->at(1).GameFor = "Next";
  // The home button refuses without a current event: the screen is opened as the menu does.
  SceneObject* made = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
  root = platform::Ref<SceneObject>(made);
  // Puts the arena layout under the home screen by hand; Open() presses the home button and so
  // cannot be used here.
  SceneObject* inner = platform::Resources::Instantiate(ArenaScreen::kLayout, made);
  ASSERT_NE(inner, nullptr);
  Advance(0.3);
  auto* screen = inner->GetComponent<ArenaScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->eventRoomId(), 0);
  const auto requests = NewRequests();
  // Searched for rather than compared as a whole: nothing was marked as seen before, so the home
  // screen's start-up requests are in the list as well.
  EXPECT_NE(std::find(requests.begin(), requests.end(), LivesGet(0)), requests.end());
}

// Refills one open arena with each event type in turn and compares which slots show, their labels
// and their fees.
TEST_F(ArenaScreenTest, EachDayFillsOnlyItsOwnTierSlots) {
  struct Case {
    const char* name;
    Type type;
    std::vector<RotatingGames> tiers;
    std::vector<int> shown;
    std::vector<std::string> tierLabels;  // of the shown slots
    std::vector<std::string> fees;
  };
  // A one-tier day uses the middle slot. Of three records it takes the second, so the fee is 100
  // and the label " 1"; a single record is taken as it is, with its fee of 75. Ladder, untyped and
  // empty days fill no slot.
  const std::vector<Case> cases{
      {"three tiers", Type::ThreeTier, ThreeTiers(), {0, 1, 2}, {" 0", " 1", " 2"}, {"200", "100", "50"}},
      {"dynamic three tiers",
       Type::ThreeTierDynamic,
       ThreeTiers(),
       {0, 1, 2},
       {" 0", " 1", " 2"},
       {"200", "100", "50"}},
      {"one tier of three records", Type::OneTier, ThreeTiers(), {1}, {" 1"}, {"100"}},
      {"one tier of one record",
       Type::OneTierDynamic,
       {Tier(31, "Tier 1", 75, "quorinCoins", 150, "coins")},
       {1},
       {" 1"},
       {"75"}},
      {"ladder", Type::Ladder, ThreeTiers(), {}, {}, {}},
      {"no type", Type::None, ThreeTiers(), {}, {}, {}},
      {"no tiers", Type::ThreeTier, {}, {}, {}, {}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case follows a three-tier day, so nothing of that filling may stay.
    arena->AddDataLower("Previous");
    ASSERT_EQ(ShownSlots(), (std::vector<int>{0, 1, 2}));
    UserPrefs::GameData.Rotating->at(1).eventType = c.type;
    UserPrefs::GameData.Rotating->at(1).rotatingGames = c.tiers;
    // Made after the "Previous" filling, so only console lines written while the case itself is
    // filled are caught.
    platform::ConsoleCapture console;
    arena->AddDataLower("Current");
    EXPECT_EQ(ShownSlots(), c.shown);
    // `k` counts the shown slots, c.shown[k] is the slot's number. For a one-tier day k is 0 while
    // the slot is 1, so labels and fees are looked up by `k` and the scene by c.shown[k].
    for (std::size_t k = 0; k < c.shown.size(); ++k) {
      EXPECT_EQ(SlotText(c.shown[k], "Tier"), c.tierLabels[k]);
      EXPECT_EQ(SlotText(c.shown[k], "PlayBtn/FeeAmt"), c.fees[k]);
      EXPECT_TRUE(Shown(c.shown[k], "PlayBtn")) << "today's tiers are played";
    }
    // Checked both ways: the message must appear for a day without a type and must not for the
    // others, the ladder included.
    EXPECT_EQ(console.Contains("Event type not set!"), c.type == Type::None);
  }
}

// Goes through the three prize looks on today's page, then refills the same slots for the other
// two days to see that nothing of an earlier filling stays.
TEST_F(ArenaScreenTest, TierSlotsShowTheirPrizeAndYesterdayAndTomorrowHaveNoPlay) {
  Open();
  // Tier 0: two rewards in a bundle: the gift picture and no amount at all.
  EXPECT_EQ(Slot(0).Find("PrizeContainer/PrizeMascot")->GetComponent<platform::Sprite>()->spriteName(), "15");
  EXPECT_FALSE(Shown(0, "PrizeAmount"));
  EXPECT_FALSE(Shown(0, "PrizeIcon"));
  // Tier 1: a plain coin prize.
  EXPECT_EQ(SlotText(1, "PrizeAmount"), "300");
  EXPECT_TRUE(Shown(1, "PrizeIcon"));
  // Tier 2: one reward with an id: the coin picture, its quantity, no currency icon; a crystal fee.
  const auto* mascot = Slot(2).Find("PrizeContainer/PrizeMascot")->GetComponent<platform::Sprite>();
  EXPECT_EQ(mascot->spriteName(), "coin_shiny");
  EXPECT_EQ(mascot->atlasName(), "ArenaOne");
  EXPECT_EQ(SlotText(2, "PrizeAmount"), "500");
  EXPECT_FALSE(Shown(2, "PrizeIcon"));
  // Without a currency icon beside it the amount is expected at its own place, not where the
  // layout puts it.
  EXPECT_EQ(Slot(2).Find("PrizeAmount")->transform().localPosition(), (platform::Vector3{10, 75, 0}));
  EXPECT_EQ(Slot(2).Find("PlayBtn/FeeAmt/FeeIcon")->GetComponent<platform::Sprite>()->spriteName(),
            "Crystal@2x~ipad");

  arena->AddDataLower("Previous");
  EXPECT_EQ(ShownSlots(), (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(i, "PlayBtn")) << i;
  EXPECT_TRUE(Shown(1, "PrizeIcon")) << "a slot starts again from its own look";
  arena->AddDataLower("Next");
  EXPECT_EQ(ShownSlots(), std::vector<int>{1});
  EXPECT_FALSE(Shown(1, "PlayBtn"));
  // The fee is filled in although the button around it is hidden, which SlotText can read because
  // it ignores visibility.
  EXPECT_EQ(SlotText(1, "PlayBtn/FeeAmt"), "70");
}

// Refills the middle slot with different tiers and checks that each prize has its picture and
// amount, laid out without overlap.
TEST_F(ArenaScreenTest, ATierOfSeveralRewardsListsEveryPrizeWithItsPicture) {
  struct Prize {
    std::string atlas;
    std::string sprite;
    std::string amount;  // empty: the picture alone
  };
  struct Case {
    const char* name;
    RotatingGames tier;
    std::vector<Prize> prizes;  // empty: the tier's one amount, as before
  };
  using R = RewardBO::RewardType;
  // The currency prize comes first, then the rewards in their order. In the first case that is 40
  // crystals, one item 213 as a picture alone, and five of item 210 with the amount 5. In the
  // second the win amount is 0 and gives no entry, so the list has two. The last has no rewards
  // and must go back to the single amount.
  const std::vector<Case> cases{
      {"a bundle over a crystal prize",
       Tier(12, "Tier 1", 200, "quorinCoins", 40, "crystals",
            {Reward(0, R::Sheesha, 1, 9, 213), Reward(0, R::Taunts, 5, 9, 210)}),
       {{"ArenaOne", "Crystal@2x~ipad", "40"}, {"ArenaTwo", "213", ""}, {"ArenaOne", "210", "5"}}},
      {"several rewards outside a bundle, no currency prize",
       Tier(12, "Tier 1", 200, "quorinCoins", 0, "coins", {Reward(0, R::Coins, 900), Reward(0, R::VIP, 3)}),
       {{"ArenaOne", "coin_shiny", "900"}, {"ArenaOne", "vip-icon", "3 VIP Days"}}},
      {"a plain coin prize in the same slot afterwards",
       Tier(12, "Tier 1", 100, "quorinCoins", 300, "coins"),
       {}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserPrefs::GameData.Rotating->at(1).rotatingGames->at(1) = c.tier;
    arena->AddDataLower("Current");
    SceneObject& slot = Slot(1);
    EXPECT_TRUE(Shown(1, "PrizeLbl"));
    // The single amount and the list exclude each other; exactly one of them is visible in each
    // case.
    EXPECT_EQ(Shown(1, "PrizeAmount"), c.prizes.empty());
    SceneObject* list = slot.Find("PrizeList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->activeInHierarchy(), !c.prizes.empty());
    if (c.prizes.empty()) {
      EXPECT_EQ(SlotText(1, "PrizeAmount"), "300");
      continue;
    }
    EXPECT_EQ(slot.Find("PrizeContainer/PrizeMascot")->GetComponent<platform::Sprite>()->spriteName(), "15");
    // Far left of any position, so the first icon passes the overlap check. From then on it holds
    // the right edge of the last picture or amount placed.
    float right = -1e9f;
    for (int i = 0; i < list->transform().childCount(); ++i) {
      SceneObject& entry = list->transform().GetChild(i)->object();
      // The second case has one prize fewer than the first, so a list entry that was used before
      // has to be switched off again.
      const bool listed = i < static_cast<int>(c.prizes.size());
      EXPECT_EQ(entry.activeSelf(), listed) << i;
      if (!listed) continue;
      const Prize& want = c.prizes[static_cast<std::size_t>(i)];
      const auto* icon = entry.Find("Icon")->GetComponent<platform::Sprite>();
      const auto* amount = entry.Find("Amount")->GetComponent<platform::Label>();
      EXPECT_EQ(icon->atlasName(), want.atlas) << i;
      EXPECT_EQ(icon->spriteName(), want.sprite) << i;
      EXPECT_NE(icon->sprite(), nullptr) << i << ": the picture is in its atlas";
      // A switched-off amount counts as empty, whatever text it still holds.
      EXPECT_EQ(amount->object().activeSelf() ? amount->Text() : "", want.amount) << i;
      // Side by side from left to right, none over another, all inside the slot.
      const float x = entry.transform().localPosition().x;
      // Edges are worked out from the centre. With an entry at -100 and its icon at 0, 60 wide,
      // the icon reaches from -130 to -70, and the next part has to begin to the right of -70.
      const float iconLeft = x + icon->transform().localPosition().x - static_cast<float>(icon->width()) / 2;
      EXPECT_GT(iconLeft, right) << i;
      right = x + icon->transform().localPosition().x + static_cast<float>(icon->width()) / 2;
      if (!want.amount.empty()) {
        // Uses the natural size of the text, so a long amount such as "3 VIP Days" is measured by
        // what it really takes up.
        const float amountLeft = x + amount->transform().localPosition().x - amount->naturalSize().x / 2;
        EXPECT_GT(amountLeft, right) << i;
        right = amountLeft + amount->naturalSize().x;
      }
      // The bounds are in the list's own coordinates, 180 to either side of its middle.
      EXPECT_GT(x + icon->transform().localPosition().x - static_cast<float>(icon->width()) / 2, -180) << i;
      EXPECT_LT(right, 180) << i;
    }
  }
}

TEST_F(ArenaScreenTest, TheDayArrowsCentreThePagesAndFillTheirDay) {
  Open();
  ASSERT_EQ(arena->centredPage(), "Today");
  // Each press moves one page. The 2 s after it let the scrolling end before the page and its
  // contents are checked or the next button is pressed.
  arena->NextBtn->Click();
  Advance(2);
  EXPECT_EQ(arena->centredPage(), "Tomorrow");
  EXPECT_TRUE(Sent("GUI:RotatingPrepareScreen:Next"));
  EXPECT_EQ(ShownSlots(), std::vector<int>{1});
  EXPECT_EQ(arena->TitleLabel->Text(), "DESERT NEXT");
  // Pressed on the last page, where the arrow must leave the centred page as it is.
  arena->NextBtn->Click();
  Advance(1);
  EXPECT_EQ(arena->centredPage(), "Tomorrow") << "nothing lies after tomorrow";
  arena->PreviousBtn->Click();
  Advance(2);
  arena->PreviousBtn->Click();
  Advance(2);
  EXPECT_EQ(arena->centredPage(), "Yesterday");
  EXPECT_TRUE(Sent("GUI:RotatingPrepareScreen:Previous"));
  EXPECT_EQ(arena->TitleLabel->Text(), "DESERT PREVIOUS");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(i, "PlayBtn")) << i;
}

// The cases share one open arena and each starts on the page where the one before ended: today,
// tomorrow, tomorrow again, today, yesterday. They cannot be reordered or run alone.
TEST_F(ArenaScreenTest, EachPageCountsDownToItsOwnEventAndOnlyTodayOffersLives) {
  struct Case {
    const char* name;
    const char* button;  // pressed from the page before; nullptr: the page stays
    bool tomorrowStartKnown;
    std::string caption;  // over the countdown; empty: no countdown at all
    bool livesOffer;
  };
  const std::vector<Case> cases{
      {"today", nullptr, true, "Ends in", true},
      {"tomorrow, starting when today ends", "NextBtn", true, "Starts in", false},
      {"tomorrow without a start", nullptr, false, "", false},
      {"today again", "PreviousBtn", true, "Ends in", true},
      {"yesterday", "PreviousBtn", true, "", false},
  };
  const platform::DateTime todayEnds = UserPrefs::GameData.Rotating->at(1).EndDate;
  // A reference into the list; it holds because nothing is added to the list during this test.
  GameDataBO& tomorrow = UserPrefs::GameData.Rotating->at(2);
  // Yesterday's event still allows extra lives, so its missing offer in the last case comes from
  // the page and not from this flag.
  tomorrow.AllowExtraLife = false;
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the press so that the new page is filled with it. In the case without a press the
    // open page has to notice the change by itself; MinimumDateTime stands for a start that is not
    // known.
    tomorrow.StartDate = c.tomorrowStartKnown ? todayEnds : MinimumDateTime;
    if (c.button) (std::string_view(c.button) == "NextBtn" ? arena->NextBtn : arena->PreviousBtn)->Click();
    Advance(2);
    std::string caption;
    // There are two caption labels for one place. The visible ones are joined, so if both showed,
    // the text would be "Ends inStarts in" and the comparison would fail.
    for (const char* path : {"Content/Countdown/Caption", "Content/Countdown/StartsCaption"}) {
      SceneObject* shown = arena->object().Find(path);
      if (shown && shown->activeInHierarchy()) caption += shown->GetComponent<platform::Label>()->Text();
    }
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(arena->TimeLeft->object().activeInHierarchy(), !c.caption.empty());
    // Tomorrow starts as today ends: both count to the same moment.
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(todayEnds - Clock::LocalNow());
    if (!c.caption.empty()) {
      EXPECT_EQ(arena->TimeLeft->Text(), ArenaScreen::TimeLeftText(left));
    }
    EXPECT_EQ(arena->GetLivesButton->object().activeInHierarchy(), c.livesOffer);
    EXPECT_TRUE(arena->LivesObj->object().activeInHierarchy()) << "every day shows the lives left";
  }
}

TEST_F(ArenaScreenTest, AnEntryThatCannotBePaidOpensItsDialogAndStartsNothing) {
  struct Case {
    const char* name;
    std::string currency;
    int fee;
    long coins;
    int crystals;
    int lives;
    std::string refill;  // the refill asked for; empty: none
    bool livesOffer;
  };
  // The first three rows are one short of the price: 199 of 200 coins or 49 of 50 crystals. The
  // refill is asked for the whole fee and not for the missing one; its first number is 1 for coins
  // and 2 for crystals. The last row can pay exactly, so only the missing life stops it.
  const std::vector<Case> cases{
      {"coins short", "quorinCoins", 200, 199, 500, 1, "OpenCurrencyRefill 1 200", false},
      {"crystals short", "crystals", 50, 10000, 49, 1, "OpenCurrencyRefill 2 50", false},
      {"an unknown currency booked as coins", "gems", 200, 199, 500, 1, "OpenCurrencyRefill 1 200", false},
      {"no lives", "quorinCoins", 200, 200, 0, 0, "", true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    modes().calls.clear();
    UserPrefs::MemberInfo.GrapeLeaves = c.coins;
    UserPrefs::MemberInfo.Crystals = c.crystals;
    // Set after Open(), whose lives reply would otherwise overwrite it.
    UserPrefs::RotatingLives.Lives = c.lives;
    UserPrefs::RotatingLives.MaxExtra = 2;
    // Called directly instead of through a slot's button, so each case can choose its own fee and
    // currency without refilling the slots.
    arena->PlayBtnClicked(kToday, 11, c.currency, 6, 0, c.fee, 0, {}, 40, 31);
    Advance(0.2);
    EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
    EXPECT_TRUE(arena);
    // Other calls may be recorded too; only the refills are picked out and compared.
    std::vector<std::string> refills;
    for (const std::string& call : modes().calls)
      if (call.rfind("OpenCurrencyRefill", 0) == 0) refills.push_back(call);
    EXPECT_EQ(refills, c.refill.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refill});
    EXPECT_EQ(Dialogs().size(), c.livesOffer ? 1u : 0u);
    // Closes the offer before the next case counts dialogs. Dialogs() returns its own list, so
    // destroying boxes inside the loop does not disturb it.
    for (GenericDialogueBox* box : Dialogs()) box->DestroyDialogue();
    Advance(1);
  }
}

TEST_F(ArenaScreenTest, PlayingATierHandsTheEventToTheTable) {
  struct Case {
    const char* name;
    int slot;
    int sub;
    int feeCoins;
    int feeCrystals;
    int coinsPrize;
    int crystalsPrize;
    bool withCrystals;
    std::size_t rewards;
  };
  // The prize fields take the win amount only: tier 0 gives 40 crystals and 0 coins, although its
  // bundle holds 900 coins. The rewards travel separately and are counted at the end of the case.
  for (const Case& c : {Case{"tier 2 in crystals", 2, 13, 0, 50, 500, 0, true, 1},
                        Case{"tier 0 in coins", 0, 11, 200, 0, 0, 40, false, 2}}) {
    SCOPED_TRACE(c.name);
    Open();
    // Goes through the real button, so the check covers what the filling attached to this slot,
    // not just the method behind it.
    ASSERT_TRUE(Slot(c.slot).Find("PlayBtn")->GetComponent<platform::Button>()->Click());
    Advance(0.2);
    const GameSettingsBO& settings = UserPrefs::GameSettings;
    EXPECT_TRUE(Sent("GUI:RotatingPrepareScreen:Play_301:" + std::to_string(c.sub)));
    EXPECT_EQ(manager->GetCurrentGameState(), State::GAMEPLAYSCCREEN);
    EXPECT_FALSE(arena) << "the arena goes";
    EXPECT_EQ(settings.gameType, GameSettingsBO::GAMETYPE::ROTATING_GAME);
    EXPECT_EQ(settings.gameMode, GameSettingsBO::GAME_MODE::ROTATING);
    EXPECT_EQ(settings.RotatingGameID, kToday);
    EXPECT_EQ(settings.RotatingSubID, c.sub);
    EXPECT_EQ(settings.gameTypeName, "Tier" + std::to_string(c.slot));
    EXPECT_EQ(settings.EntryFeeCoins, c.feeCoins);
    EXPECT_EQ(settings.EntryFeeCrystals, c.feeCrystals);
    EXPECT_EQ(settings.CoinsPrize, c.coinsPrize);
    EXPECT_EQ(settings.CrystalsPrize, c.crystalsPrize);
    EXPECT_EQ(settings.PlayWithCrystal, c.withCrystals);
    EXPECT_EQ(settings.WinScore, 31);
    EXPECT_EQ(settings.ThemeID, 6);
    ASSERT_TRUE(settings.rewards);
    EXPECT_EQ(settings.rewards->size(), c.rewards);
    EXPECT_FALSE(UserPrefs::LiveGame().GameReady);
    // Playing destroyed the arena but the home screen is still there. It is removed and the state
    // set back, so the next case opens from the same start.
    platform::Scene::Destroy(root.get());
    Advance(0.1);
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
  }
}

// With the draw won and a video loaded, the game waits for the chest: the state stays on the
// selection screen until the chest's callback is called.
TEST_F(ArenaScreenTest, AWonChestDrawWithAVideoOffersTheChestBeforeTheGame) {
  Open();
  modes().chestShouldShow = true;
  AdsManager::rewardedVideoLoaded = true;
  Slot(1).Find("PlayBtn")->GetComponent<platform::Button>()->Click();
  Advance(0.2);
  EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
  // Fatal if no callback was handed over, since the next line calls it.
  ASSERT_TRUE(modes().chestFinished);
  modes().chestFinished();
  Advance(0.2);
  EXPECT_EQ(manager->GetCurrentGameState(), State::GAMEPLAYSCCREEN);
}

// 20 crystals against a price of 20 is enough. The post is made to fail, to show that it is not
// repeated and that member and lives are read again all the same.
TEST_F(ArenaScreenTest, ExactlyThePriceInCrystalsPaysForOneLifePostedOnce) {
  ScriptedReply failing;
  failing.status = 500;
  failing.body = "{\"Message\":\"down\"}";
  http.Reply("POST", kLifePath, failing);
  UserPrefs::MemberInfo.Crystals = 20;
  Open();
  // Filled last with tomorrow, whose page offers no lives: the life is still today's, at today's price.
  UserPrefs::GameData.Rotating->at(2).LifeCrystalCost = 99;
  UserPrefs::GameData.Rotating->at(2).KolvisaGameTypeSettingsId = 302;
  arena->AddDataLower("Next");
  arena->ShowLifesMessage();
  Advance(0.2);
  ASSERT_EQ(Dialogs().size(), 1u);
  GenericDialogueBox& offer = *Dialogs().front();
  ASSERT_TRUE(offer.PayCrystalButton->object().activeSelf());
  // Drops the requests of the opening, so the list taken after the click starts with the post.
  NewRequests();
  offer.PayCrystalButton->Click();
  Advance(1);

  // The amount is recorded as the text of a float, so std::to_string gives "20.000000" and not
  // "20".
  EXPECT_EQ(ResourceEvents(),
            (std::vector<std::vector<std::string>>{
                {"Sink", "Crystals", std::to_string(20.0f), "Video_Replacement", "Event_ExtraLives"}}));
  const auto posts = LifePosts();
  ASSERT_EQ(posts.size(), 1u) << "a failed life is not asked for again";
  EXPECT_EQ(posts[0].body, "{\"RotatingGameId\":301,\"Lives\":1}");
  EXPECT_FALSE(posts[0].Header("AuthorizationKey").empty());
  EXPECT_TRUE(Dialogs().empty());
  const auto after = NewRequests();
  // Only the first three are fixed: the post, the member, the lives. More may follow.
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[0], "POST " + kLifePath);
  // rfind with position 0 is a prefix test; the member request carries a query that is not
  // compared.
  EXPECT_EQ(after[1].rfind("GET " + kMemberPath + "?", 0), 0u) << after[1];
  EXPECT_EQ(after[2], LivesGet(kToday));
}

// With 19 crystals for a price of 20 nothing is posted or booked. The crystal store opens as a
// child of the arena, and the arena hides its contents beneath it until the store closes.
TEST_F(ArenaScreenTest, OneCrystalShortOpensTheCrystalStoreOverTheArena) {
  UserPrefs::MemberInfo.Crystals = 19;
  platform::Ref<SceneObject> store;
  modes().openStore = [&store](SceneObject& parent, const FakeModes::StoreRequest&) {
    store = platform::Ref<SceneObject>(&SceneObject::Create("ShopScreen", &parent));
    return store.get();
  };
  Open();
  // Taken before the store is added, so it is part of the arena's own contents.
  SceneObject& first = arena->transform().GetChild(0)->object();
  GenericDialogueBox& offer = OpenLivesOffer();
  offer.PayCrystalButton->Click();
  Advance(0.2);
  EXPECT_TRUE(LifePosts().empty());
  EXPECT_TRUE(ResourceEvents().empty());
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(modes().calls.back(), "OpenStore 2 shop");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->parent(), &arena->object());
  EXPECT_FALSE(arena->RtlDescription->object().activeSelf());
  EXPECT_TRUE(first.activeSelf()) << "hidden only 0.4 s later";
  // 0.2 s have passed since the click; 0.3 s more go beyond the 0.4 s after which the contents are
  // hidden.
  Advance(0.3);
  EXPECT_FALSE(first.activeSelf());
  ASSERT_TRUE(modes().storeRequests.back().onClosing);
  // Plays the store's closing; the contents must be back at once, with no frame run in between.
  modes().storeRequests.back().onClosing();
  EXPECT_TRUE(first.activeSelf());
}

TEST_F(ArenaScreenTest, NoExtraLivesLeftSaysSoAndMakesTheArenaTouchableAgain) {
  // Both extra lives are already bought, so the button opens a plain message instead of the offer.
  LivesReply(0, 2, 2);
  Open();
  arena->GetLivesButton->Click();
  Advance(0.2);
  ASSERT_EQ(Dialogs().size(), 1u);
  GenericDialogueBox& box = *Dialogs().front();
  EXPECT_EQ(box.object().name(), "DialogueBox");
  EXPECT_EQ(box.Title->Text(), "No more lives");
  EXPECT_EQ(box.Message->Text(), "You can play again tomorrow");
  // The dialog switches off the touch area of the buttons behind it; the last check makes sure
  // that closing it switches the area on again.
  EXPECT_FALSE(arena->BackBtn->object().GetComponent<platform::BoxCollider2D>()->enabled());
  Advance(0.2);
  box.object().Find("dialogueParent/OK")->GetComponent<platform::Button>()->Click();
  Advance(1);
  EXPECT_TRUE(Sent("GUI:RotatingPrepareScreen:DialogueBox:No"));
  EXPECT_TRUE(arena->BackBtn->object().GetComponent<platform::BoxCollider2D>()->enabled());
}

// The finished signal is shared by all videos, so the arena has to tell its own from others. It is
// raised before the offer, twice after the offer's video, and once more later; only one of these
// may post a life.
TEST_F(ArenaScreenTest, OnlyTheOffersVideoEarnsALifeAndOnlyOnce) {
  http.Reply("POST", kLifePath, Body("{\"Data\":{\"Lives\":1}}"));
  Open();
  AdsManager::AdsFinished.Raise();
  Advance(0.5);
  EXPECT_TRUE(LifePosts().empty()) << "a video the offer did not start";

  AdsManager::rewardedVideoLoaded = true;
  GenericDialogueBox& offer = OpenLivesOffer();
  offer.WatchVideoButton->Click();
  EXPECT_TRUE(Sent("ADS:Events:Success"));
  EXPECT_EQ(AdsManager::lastShownPlacement, AdsPlacement::freecoins);
  EXPECT_EQ(AdsManager::lastShownCoins, 0);
  AdsManager::AdsFinished.Raise();
  // Raised again before a frame has run, so the first signal must already have used up the claim.
  AdsManager::AdsFinished.Raise();
  Advance(0.5);
  ASSERT_EQ(LifePosts().size(), 1u);
  EXPECT_EQ(LifePosts()[0].body, "{\"RotatingGameId\":301,\"Lives\":1}");
  EXPECT_TRUE(Dialogs().empty());
  AdsManager::AdsFinished.Raise();
  Advance(0.5);
  EXPECT_EQ(LifePosts().size(), 1u);
}

// No video is loaded here. The offer reports that and starts nothing, so a finished signal that
// comes later must not earn a life.
TEST_F(ArenaScreenTest, WithoutAVideoTheOfferSaysNoneIsAvailable) {
  Open();
  GenericDialogueBox& offer = OpenLivesOffer();
  offer.WatchVideoButton->Click();
  EXPECT_TRUE(Sent("ADS:Events:NoFill"));
  EXPECT_EQ(infoDialogs, std::vector<std::string>{"FAILED/ADS_UNAVAILABLE"});
  AdsManager::AdsFinished.Raise();
  Advance(0.5);
  EXPECT_TRUE(LifePosts().empty());
}

TEST_F(ArenaScreenTest, TheCountdownKeepsDaysInTheHoursAndItsEndRefreshesOnceAtATime) {
  EXPECT_EQ(ArenaScreen::TimeLeftText(26h + 5min + 7s), "26 : 05 : 07");
  EXPECT_EQ(ArenaScreen::TimeLeftText(9s), "00 : 00 : 09");
  Open();
  // About half a second has run since the clock was pinned, and what is left of 26:05:07 is cut
  // down to whole seconds.
  EXPECT_EQ(arena->TimeLeft->Text(), "26 : 05 : 06");
  NewRequests();
  // Held before the clock is moved, so the refresh that starts at the end of the event cannot
  // finish.
  LivesReply(1, 0, 2, true);
  // Exactly the end of the event, where the time left is zero.
  Clock::SetUtcNow(kNowUtc + 26h + 5min + 7s);
  // The refresh's request is held over many frames.
  engine.RunFrames(60);
  EXPECT_TRUE(arena->refreshing());
  const auto limit = std::chrono::steady_clock::now() + 2s;
  // Steps the transfer until the request reaches the server. Finish() does not fit here, as it
  // waits for a reply that is being held.
  while (http.Requests("GET").size() <= seen && std::chrono::steady_clock::now() < limit)
    platform::Http::Step();
  EXPECT_EQ(NewRequests(), std::vector<std::string>{LivesGet(kToday)}) << "no second refresh while one runs";
  http.Release();
  Advance(0.2);
}

TEST_F(ArenaScreenTest, TheStoreButtonsHideTheDescriptionAndOpenTheirPages) {
  Open();
  arena->AddCrystals->Click();
  EXPECT_EQ(modes().calls.back(), "OpenStore 2 shop");
  EXPECT_FALSE(arena->RtlDescription->object().activeSelf());
  // The first store is not closed in this test, so the description it hid is put back by hand
  // before the second button is pressed.
  arena->EnableDescription(true);
  arena->Addleaves->Click();
  EXPECT_EQ(modes().calls.back(), "OpenStore 3 shop");
}

TEST_F(ArenaScreenTest, AnArabicDescriptionIsFilledWithTheLivesAndABadOneShowsAsSent) {
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;
  // The braces do not close properly, so formatting has to fail and the text has to be shown as it
  // came.
  UserPrefs::GameData.Rotating->at(0).descriptionAR = "{0 lives {x}";
  UserPrefs::RotatingLives.Lives = 1;
  Open();
  // "{0} lives" with one life becomes "1 lives". The expected text goes through the same ArabicFix
  // as the label, because the label does not hold the plain text.
  EXPECT_EQ(arena->RtlDescription->Text(), GameManager::ArabicFix("1 lives"));
  EXPECT_EQ(arena->DescriptionLabel->Text(), "");
  arena->AddDataLower("Previous");
  EXPECT_EQ(arena->RtlDescription->Text(), GameManager::ArabicFix("{0 lives {x}"));
}

// Only the arena is destroyed; the home screen under it stays. The signal raised afterwards checks
// that the closed arena no longer answers to videos.
TEST_F(ArenaScreenTest, BackGoesToTheHomeScreenAndLeavesTheAdvertsAlone) {
  Open();
  arena->BackBtn->Click();
  Advance(1);
  EXPECT_TRUE(Sent("GUI:RotatingPrepareScreen:exitBackBtn"));
  EXPECT_FALSE(arena);
  EXPECT_TRUE(root);
  AdsManager::AdsFinished.Raise();
  Advance(0.2);
  EXPECT_TRUE(LifePosts().empty());
}

TEST_F(ArenaScreenTest, BackFromAnArenaGameTheArenaOpensInArenaMode) {
  // The game manager's own start-up first: the switcher then sees only this change.
  Advance(0.2);
  SceneObject::Create("MenuManager").AddComponent<MenuManager>();
  Advance(0.2);
  // Starts from another mode, so the ROTATING found below has to come from the arena's opening.
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  manager->ChangeState(State::GAMESELECTIONSCREENROTATING);
  Advance(0.5);
  // Open() was not used, so `arena` is empty and the screen is looked up in the scene.
  auto* opened = platform::Scene::FindObjectOfType<ArenaScreen>(true);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->object().name(), "ArenaScreen");
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::ROTATING)
      << "the home screen's start-up replaces the settings before the arena's opening";
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 21);
}

}  // namespace

namespace {

TEST_F(ArenaScreenTest, TheScreenShapeChoosesTheBackgroundAndPlacesThePanels) {
  struct Case {
    int width;
    int height;
    const char* background;
    int livesLeft;
    float slotScale;
    float livesButtonScale;
  };
  // The ratios are 1.78, 1.33 and 1.5. The 3:2 screen in the last row mixes the other two: the
  // wide background and a full-size lives button, but slots scaled to 0.8 as on 4:3.
  for (const Case& c :
       {Case{1920, 1080, "BG/Arena16to9", 510, 1, 1}, Case{1024, 768, "BG/Arena4to3", 450, 0.8f, 0.8f},
        Case{960, 640, "BG/Arena16to9", 410, 0.8f, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    platform::Screen::SetSize(c.width, c.height);
    Open();
    EXPECT_EQ(arena->_bg->pictureName(), c.background);
    EXPECT_EQ(arena->LivesObj->leftAnchor.absolute, c.livesLeft);
    // The lives panel moves but keeps its width of 240: at 1920x1080 it reaches from 510 to 750.
    EXPECT_EQ(arena->LivesObj->rightAnchor.absolute - arena->LivesObj->leftAnchor.absolute, 240);
    EXPECT_FLOAT_EQ(Slot(0).transform().localScale().x, c.slotScale);
    EXPECT_FLOAT_EQ(arena->GetLivesButton->transform().localScale().x, c.livesButtonScale);
    platform::Scene::Destroy(root.get());
    Advance(0.1);
  }
  // The size is set for the whole platform and not for this screen, so it is put back for the
  // tests that follow.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace

namespace {

// Drags the day list by hand instead of using the arrows: five steps of 60 to the left, 300 in
// all, are enough to make tomorrow the nearest page on release.
TEST_F(ArenaScreenTest, ADragReleasedBetweenPagesCentresTheNearestAndFillsItsDay) {
  Open();
  platform::ScrollView& list = *arena->EventList;
  list.OnPointerPress(true);
  for (int step = 0; step < 5; ++step) {
    list.OnPointerDrag({-60, 0});
    engine.RunFrames(1);
  }
  list.OnPointerDragEnd();
  list.OnPointerPress(false);
  // Gives the list time to settle on a page; the title and the slots checked below belong to the
  // page it stops at.
  Advance(3);
  EXPECT_EQ(arena->centredPage(), "Tomorrow");
  EXPECT_EQ(arena->TitleLabel->Text(), "DESERT NEXT");
  EXPECT_EQ(ShownSlots(), std::vector<int>{1});
  EXPECT_FALSE(Shown(1, "PlayBtn"));
}

}  // namespace

namespace {

// Unlike the crystal store, which opens inside the arena, the coin store takes the arena's place:
// it is created under the arena's parent and the arena is destroyed.
TEST_F(ArenaScreenTest, BuyingCoinsOpensTheCoinStoreOverTheHomeScreenInsteadOfTheArena) {
  SceneObject* parent = nullptr;
  modes().openStore = [&parent](SceneObject& under, const FakeModes::StoreRequest&) {
    parent = &under;
    return &SceneObject::Create("ShopScreen", &under);
  };
  Open();
  // Read before the click, because the arena is gone by the time the parents are compared.
  SceneObject* homePanel = arena->object().parent();
  arena->BuyMoreGLBtnClicked();
  Advance(0.2);
  EXPECT_TRUE(Sent("GUI:RotatingPrepareScreen:BuyMoreGL"));
  EXPECT_EQ(modes().calls.back(), "OpenStore 3 shop");
  EXPECT_EQ(parent, homePanel);
  EXPECT_FALSE(arena);
}

}  // namespace
