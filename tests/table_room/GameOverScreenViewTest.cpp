// The game-over view on a manual clock: where each player sits, the good-game and add-friend
// buttons against a loopback game service, OK and the weekly ranking panel, the prize plan and
// its slot row, the count-up, the experience bar with its level-ups, the interstitial decision
// and where OK and retry end up.
#include "table_room/GameOverScreenView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "core/records/RoomRecords.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Browser.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "ranking/RankScreen.h"
#include "services/RemoteConfigurationManager.h"
#include "table_room/GameOverPanels.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::TestEngine;
using Mode = GameSettingsBO::GAME_MODE;
using Prize = GameOverScreenView::Prize;

// The ids are written out as literals in the request targets the tests expect, such as
// /v0.1/members/42/goodGame?gameId=77&targetMemberId=61, so a changed constant needs those strings
// changed too.
constexpr int kOwnId = 42;
constexpr int kOmar = 61;
constexpr int kLina = 62;
constexpr int kGameId = 77;

// Makes a child object under the parent and returns the component added to it, so Build can hang a
// named widget in the tree and keep a pointer to it in one expression.
template <typename T>
T& Part(const std::string& name, SceneObject& parent) {
  return SceneObject::Create(name, &parent).AddComponent<T>();
}

// The constructor fills the UserPrefs globals, then a test adjusts levels, seats or the sheet, and
// Open builds the view and initializes it from them. Changes meant for the view therefore come
// before Open. After that RunToEnd drives the clock to the end of the sequence, and the counters
// and the fake's call list tell what the view raised.
class GameOverScreenViewTest : public ::testing::Test {
 protected:
  GameOverScreenViewTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    // The server is a member and so already listens when this body runs. The /v0.1 prefix comes
    // back in each request target that a test compares.
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    UserPrefs::SetMemberId(kOwnId);
    UserPrefs::MemberInfo.Id = kOwnId;
    UserPrefs::MemberInfo.ScreenName = "Own";
    UserPrefs::MemberInfo.Level = 2;
    UserPrefs::GameSettings.GameId = kGameId;
    UserPrefs::GameSettings.gameMode = Mode::CASUAL;
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    platform::Localization::Reset();
    EXPECT_TRUE(platform::Localization::SetLanguage("English"));
    // Levels 1 to 4 start at 0, 100, 150 and 250 experience. The member is on level 2, so 120
    // points read as 20 of the 50 between 100 and 150.
    Levels({0, 100, 150, 250});
    // The pointer refers to the value held by CurrentGame, so a write through it changes what the
    // view reads. A later emplace or reset of CurrentGame would leave the tests holding an ended
    // object.
    game = &UserPrefs::CurrentGame.emplace();
    Seats(0, {kOwnId, kOmar, PlayerProfile::kKivraId, kLina});
    modes = &testing_support::Fake<testing_support::FakeModes>();
  }

  // Row i gets level i + 1, its starting experience and 10 crystals per level. Level 3 therefore
  // carries 30 crystals, the number expected in the call OpenLevelUpReward 30.
  static void Levels(const std::vector<long>& thresholds) {
    // The emplace starts from an empty list, so a test that calls Levels again replaces the
    // constructor's table and does not append to it.
    std::vector<LevelInfoBO>& rows = UserPrefs::LevelsInfo.emplace();
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
      LevelInfoBO row;
      row.QuorinLevel = static_cast<int>(i) + 1;
      row.QuorinXP = thresholds[i];
      row.Crystals = 10 * (static_cast<int>(i) + 1);
      rows.push_back(row);
    }
  }

  // Members by absolute seat; the own member sits on `ownSeat`.
  void Seats(int ownSeat, std::array<int, 4> idsFromOwn) {
    // The ids are given in order from the own seat and wrap round the table: with ownSeat 2, i = 0
    // to 3 fills seats 2, 3, 0 and 1. The entry at i = 2 is the partner, two seats away.
    for (int i = 0; i < 4; ++i) {
      MemberBO& member =
          *game->OriginalMembersDetail.GetMembersSeatsInfo()[static_cast<std::size_t>((ownSeat + i) % 4)];
      member.Id = idsFromOwn[static_cast<std::size_t>(i)];
      // Names follow from the ids, so id 61 is Member61 in labels and banners, while the own id
      // gets the same name as UserPrefs::MemberInfo.
      member.ScreenName = member.Id == kOwnId ? "Own" : "Member" + std::to_string(member.Id);
      member.Level = 3;
    }
  }

  // Gives -1 both for a pivot without an avatar and for an avatar without a member, so a missing
  // card fails the comparison instead of ending the test program.
  int IdAt(std::size_t pivot) const {
    auto* avatar = view->profilePivots[pivot]->GetComponentInChildren<PlayerProfile>(true);
    return avatar && avatar->Member() ? avatar->Member()->Id : -1;
  }
  // Needs an avatar under the pivot; unlike IdAt it has no answer for an empty one.
  PlayerProfile::Team TeamAt(std::size_t pivot) const {
    return view->profilePivots[pivot]->GetComponentInChildren<PlayerProfile>(true)->getTeam();
  }
  // The team border the avatar shows.
  std::string BorderAt(std::size_t pivot) const {
    const auto* avatar = view->profilePivots[pivot]->GetComponentInChildren<PlayerProfile>(true);
    const bool red = avatar->redBorder && avatar->redBorder->activeSelf();
    const bool blue = avatar->blueBorder && avatar->blueBorder->activeSelf();
    // Exactly one border has to be active. Two equal states give a text that matches neither
    // expected name, so a card with both borders on cannot pass as red or blue.
    return red == blue ? "both or neither" : red ? "RedBorder" : "BlueBorder";
  }

  // The view as the layout would build it, with a score panel `panelWidth` wide.
  void Build(int panelWidth = 900, int buttonRowWidth = 700) {
    root = &SceneObject::Create("GamePanel");
    SceneObject& holder = SceneObject::Create("GameOverScoreSheet_v2(Clone)", root);
    // The holder stays inactive until all the fields below are filled and the last steps turn it
    // on, so the view never becomes active with half its widgets unset.
    holder.SetActive(false);
    view = &holder.AddComponent<GameOverScreenView>();
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      view->profilePivots.emplace_back(&SceneObject::Create("Pivot" + n, &holder));
      view->profileNames.emplace_back(&Part<platform::Label>("Name" + n, holder));
      SceneObject& panel = SceneObject::Create("Interaction" + n, &holder);
      // GoodGame has to be the first child of its panel, because the helper of that name looks it
      // up by child index 0.
      SceneObject& good = SceneObject::Create("GoodGame", &panel);
      good.AddComponent<platform::Sprite>().SetSpriteName("good_btn");
      good.AddComponent<platform::Button>();
      SceneObject::Create("Thumb", &good);
      view->interactionPanels.emplace_back(&panel);
    }
    view->_scorePanel = &Part<platform::Texture>("ScorePanel", holder);
    view->_scorePanel->SetWidth(panelWidth);
    // Builds one prize slot with a label and sprites of its own. The 300 wide sprite on the slot
    // itself is the one whose width the layout test reads back.
    auto prize = [&](const std::string& name) {
      GameOverPrizePanel& slot = Part<GameOverPrizePanel>(name, holder);
      slot.object().AddComponent<platform::Sprite>().SetWidth(300);
      slot._amountLabel = &Part<platform::Label>("Amount", slot.object());
      slot._prizeSprite = &Part<platform::Sprite>("Picture", slot.object());
      slot._bgSprite = &Part<platform::Sprite>("Bg", slot.object());
      slot._bg2Sprite = &Part<platform::Sprite>("Bg2", slot.object());
      return &slot;
    };
    view->_leaguePrize = prize("LeaguePrize");
    view->_gamePrize = prize("GamePrize");
    view->_sheeshaCoinsPrize = prize("SheeshaPrize");
    view->_itemPrize = prize("ItemPrize");
    view->_experiencePrize = prize("ExperiencePrize");
    view->_levelLabel = &Part<platform::Label>("Level", holder);
    // The 7 here and the word untouched below are marker texts. The test without a level table
    // checks that both are still there at the end, which shows that nothing wrote to them.
    view->_levelLabel->SetText("7");
    view->_earnedExperienceLabel = &Part<platform::Label>("Experience", holder);
    view->_earnedExperienceLabel->SetText("untouched");
    view->_levelProgressBar = &Part<platform::ProgressBar>("Bar", holder);
    view->Winners = &Part<platform::Sprite>("Winners", holder);
    view->Losers = &Part<platform::Sprite>("Losers", holder);
    SceneObject& buttons = SceneObject::Create("Buttons", &holder);
    // The width of this parent is what the placement of OK and retry depends on, so the button
    // tests vary it through buttonRowWidth.
    buttons.AddComponent<platform::Sprite>().SetWidth(buttonRowWidth);
    auto button = [&](const std::string& name) {
      SceneObject& b = SceneObject::Create(name, &buttons);
      b.AddComponent<platform::Sprite>().SetWidth(200);
      return &b.AddComponent<platform::Button>();
    };
    view->_okButton = button("Ok");
    view->_retryButton = button("Retry");
    view->_playAgainButton = button("PlayAgain");
    view->_leaveButton = button("Leave");
    holder.SetActive(true);
    // The handlers only count, so a test can tell a press that raised nothing from one that raised
    // its event twice.
    view->OnOkClickedEvent.Add([this](GameOverScreenView&) { ++okRaised; });
    view->OnPlayAgainClickedEvent.Add([this](GameOverScreenView&) { ++playAgainRaised; });
    view->OnLeaveClickedEvent.Add([this](GameOverScreenView&) { ++leaveRaised; });
  }

  // Writes the outcome to the sheet as well as passing it on, so the two cannot disagree. A test
  // that needs other widths calls Build first; Open then keeps that view.
  void Open(bool isWinner, bool showRetry = false) {
    game->GameOverSheet.isWIN = isWinner;
    if (!view) Build();
    view->Initialize(false, isWinner, showRetry);
    // Two frames let the view act on Initialize before the first expectation reads it.
    engine.RunFrames(2);
  }

  // Returns false when the sequence is still running at the limit. Callers assert on it, since the
  // buttons and final texts they check next belong to the finished sequence.
  bool RunToEnd(double limit = 60) {
    return engine.RunUntil([this] { return view->sequenceFinished(); }, limit);
  }

  std::string Amount(const platform::Ref<GameOverPrizePanel>& slot) const {
    return slot->_amountLabel->Text();
  }
  std::string ExperienceText() const { return view->_earnedExperienceLabel->Text(); }
  // rfind with start position 0 can match only at the beginning, so this is a prefix test: the
  // crystals after the name do not matter, and other recorded calls are left out.
  int LevelUps() const {
    return static_cast<int>(
        std::count_if(modes->calls.begin(), modes->calls.end(),
                      [](const std::string& call) { return call.rfind("OpenLevelUpReward", 0) == 0; }));
  }

  // Joins method and target, query string included, in the order the server recorded them.
  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& request : http.Requests()) out.push_back(request.method + " " + request.target);
    return out;
  }

  // Waits for the number of running requests to reach zero, for at most 5 seconds, then gives the
  // view two frames to react to the replies. A timeout is not reported here; it shows in the
  // expectations that follow.
  void Settle() {
    engine.RunUntil([] { return platform::Http::activeCount() == 0; }, 5);
    engine.RunFrames(2);
  }

  platform::Button* GoodGame(std::size_t panel) const {
    return view->interactionPanels[panel]->transform().GetChild(0)->object().GetComponent<platform::Button>();
  }

  // Members are destroyed in reverse order, so the engine, declared first, outlives the server and
  // the rest of the fixture.
  TestEngine engine;
  LoopbackHttpServer http;
  CurrentGameBO* game = nullptr;
  testing_support::FakeModes* modes = nullptr;
  SceneObject* root = nullptr;
  GameOverScreenView* view = nullptr;
  int okRaised = 0;
  int playAgainRaised = 0;
  int leaveRaised = 0;
};

// The winners' panel is pivots 0 and 1, the losers' is 2 and 3. The own seat comes first in its
// panel and the partner, two seats on, comes second.
TEST_F(GameOverScreenViewTest, AWinnerOnSeatTwoSitsFirstWithThePartnerInTheTablesBlue) {
  Seats(2, {kOwnId, kOmar, PlayerProfile::kKivraId, kLina});
  Open(true);
  // Seats 2, 3, 0 and 1 hold the player, Omar, Kivra and Lina; pivots 0 to 3 show seats 2, 0, 3, 1.
  const std::array<int, 4> expected{kOwnId, PlayerProfile::kKivraId, kOmar, kLina};
  // Seats 2 and 0 are one team, so the first two pivots share blue. The team value and the visible
  // border are checked apart, because a card could store one and show the other.
  for (std::size_t pivot = 0; pivot < 4; ++pivot) {
    EXPECT_EQ(IdAt(pivot), expected[pivot]) << pivot;
    EXPECT_EQ(TeamAt(pivot), pivot < 2 ? PlayerProfile::Team::Blue : PlayerProfile::Team::Red) << pivot;
    EXPECT_EQ(BorderAt(pivot), pivot < 2 ? "BlueBorder" : "RedBorder") << pivot;
  }
  EXPECT_EQ(view->Winners->spriteName(), "winners_en");
  EXPECT_EQ(view->Losers->spriteName(), "losers_en");
  EXPECT_EQ(view->profileNames[2]->Text(), "Member61");
}

// Seats 1, 2, 3 and 0 hold the player, Omar, Lina and Kivra, which makes Lina the partner. Losing
// moves the own team to pivots 2 and 3, yet it stays blue, so the colour does not follow from
// winning or from the panel.
TEST_F(GameOverScreenViewTest, ALoserOnSeatOneKeepsHisTeamsTableBlueInTheLosersPanel) {
  Seats(1, {kOwnId, kOmar, kLina, PlayerProfile::kKivraId});
  // Replaces the English set by the constructor, and has to come before Open, where the banner
  // sprites are chosen.
  UserPrefs::LangType = UserPrefs::LangTypeEnum::None;
  Open(false);
  // Pivots 2, 3, 0, 1 get seats 1, 3, 2, 0.
  EXPECT_EQ(IdAt(2), kOwnId);
  EXPECT_EQ(IdAt(3), kLina);
  EXPECT_EQ(IdAt(0), kOmar);
  EXPECT_EQ(IdAt(1), PlayerProfile::kKivraId);
  EXPECT_EQ(TeamAt(2), PlayerProfile::Team::Blue);
  EXPECT_EQ(TeamAt(3), PlayerProfile::Team::Blue);
  EXPECT_EQ(TeamAt(0), PlayerProfile::Team::Red);
  EXPECT_EQ(BorderAt(2), "BlueBorder");
  EXPECT_EQ(BorderAt(0), "RedBorder");
  EXPECT_EQ(view->Winners->spriteName(), "winners_ar") << "no language set reads Arabic";
}

// The player is on seat 3 and Omar on seat 0. With Omar renamed to the player's screen name, a
// search by name from seat 0 would stop at Omar and put him first; by id, seat 3 comes first and
// Lina on seat 1 is the partner.
TEST_F(GameOverScreenViewTest, TheOwnSeatIsFoundByMemberIdEvenWhenAnotherSharesTheScreenName) {
  Seats(3, {kOwnId, kOmar, kLina, PlayerProfile::kKivraId});
  game->OriginalMembersDetail.Seat0MemberInfo.ScreenName = "Own";
  Open(true);
  EXPECT_EQ(IdAt(0), kOwnId);
  EXPECT_EQ(IdAt(1), kLina);
}

TEST_F(GameOverScreenViewTest, GoodGameWorksOncePerOtherPlayerAndNotForTheComputerOrTheOwnCard) {
  // The reply is registered for the bare path, while the requests that reach it carry a query
  // string.
  http.Reply("POST", "/v0.1/members/42/goodGame", testing_support::ScriptedReply{});
  Seats(0, {kOwnId, kOmar, PlayerProfile::kKivraId, kLina});
  Open(true);
  // Winner on seat 0: own, partner (Kivra), seat 1 (Omar), seat 3 (Lina).
  EXPECT_FALSE(view->interactionPanels[0]->activeSelf());
  EXPECT_FALSE(view->interactionPanels[1]->activeSelf());
  ASSERT_TRUE(view->interactionPanels[2]->activeSelf());
  ASSERT_TRUE(view->interactionPanels[3]->activeSelf());
  // The result of the first press is asserted, those of the next two are not: what counts is that
  // three presses on two panels lead to just two posts, one for each member.
  ASSERT_TRUE(GoodGame(2)->Click());
  GoodGame(2)->Click();
  GoodGame(3)->Click();
  Settle();
  std::vector<std::string> targets = Targets();
  std::sort(targets.begin(), targets.end());  // the two posts race each other
  EXPECT_EQ(targets,
            (std::vector<std::string>{"POST /v0.1/members/42/goodGame?gameId=77&targetMemberId=61",
                                      "POST /v0.1/members/42/goodGame?gameId=77&targetMemberId=62"}));
  EXPECT_EQ(GoodGame(2)->normalSprite, "sent_btn");
  // The check for an empty list has to stop the test, since front() on an empty container is
  // undefined. The first banner belongs to the first press, so it names Member61.
  ASSERT_FALSE(UserPrefs::TopHoverNotification.empty());
  EXPECT_NE(UserPrefs::TopHoverNotification.front().find("[fcc472]Member61[-]"), std::string::npos);
}

TEST_F(GameOverScreenViewTest, GuestNamesAreRefusedAndOtherNamesGoOutUrlSafe) {
  http.Reply("POST", "/v0.1/members/42/friendrequestsN/displayname/TGluYT8_",
             testing_support::ScriptedReply{});
  Open(true);
  struct Case {
    std::string name;
    bool sent;
  };
  // Both spellings of guest are refused, so the check ignores the case of the first letter.
  const std::vector<Case> cases{{"guest12", false}, {"Guest12", false}, {"Lina??", true}};
  for (const Case& c : cases) {
    SceneObject& add = SceneObject::Create("Add" + c.name, root);
    add.AddComponent<platform::Sprite>();
    platform::Button& button = add.AddComponent<platform::Button>();
    SceneObject::Create("Plus", &add);
    // The banners are global and would add up over the cases; clearing them makes the count of one
    // belong to this name.
    UserPrefs::TopHoverNotification.clear();
    // Two presses in a row leave one banner, whether the name is refused or sent. The button shows
    // the sent picture in both cases, so only Sendname and the recorded requests tell them apart.
    view->onAddFriend(c.name, &button);
    view->onAddFriend(c.name, &button);
    Settle();
    EXPECT_EQ(button.normalSprite, "add_friend_sent") << c.name;
    EXPECT_EQ(UserPrefs::TopHoverNotification.size(), 1U) << c.name << ": one banner for both presses";
    EXPECT_EQ(UserPrefs::Sendname == c.name, c.sent) << c.name;
  }
  EXPECT_EQ(Targets(),
            std::vector<std::string>{
                "POST /v0.1/members/42/friendrequestsN/displayname/TGluYT8_?autoAccept=False&base64=true"});
}

// The web page follows the app link after a wait. The steps bracket it: at 0.5 s only the link has
// been opened, at 1.1 s the page as well.
TEST_F(GameOverScreenViewTest, TheSocialButtonOpensTheAppLinkAndTheWebPageOnlyWhenTheAppDidNotTakeOver) {
  platform::Settings::Override("SocialPageAppLink", "https://social.example/_u/kolvisa");
  platform::Settings::Override("SocialPageWebUrl", "https://social.example/kolvisa");
  Open(true);
  view->onSocialButtonClicked();
  engine.Step(0.5);
  EXPECT_EQ(platform::Browser::LocalRecord(), std::vector<std::string>{"https://social.example/_u/kolvisa"});
  engine.Step(0.6);
  EXPECT_EQ(platform::Browser::LocalRecord(), (std::vector<std::string>{"https://social.example/_u/kolvisa",
                                                                        "https://social.example/kolvisa"}));

  // The second round adds the app link as the third record. The pause stands for another app
  // coming to the front, and the 1.5 s step is longer than the wait, so a page that was still due
  // would have made it four.
  view->onSocialButtonClicked();
  engine.Pause();
  engine.Resume();
  engine.Step(1.5);
  EXPECT_EQ(platform::Browser::LocalRecord().size(), 3U) << "paused by the app: no web page";
}

// Both settings hold something other than a web address, so neither the first opening nor the
// later fallback may reach the browser. The 1.5 s step covers the fallback too.
TEST_F(GameOverScreenViewTest, AnAppLinkThatIsNotAWebAddressIsRefused) {
  platform::Settings::Override("SocialPageAppLink", "instagram://user?username=kolvisa");
  platform::Settings::Override("SocialPageWebUrl", "javascript:alert(1)");
  Open(true);
  view->onSocialButtonClicked();
  engine.Step(1.5);
  EXPECT_TRUE(platform::Browser::LocalRecord().empty());
}

// With coins won, Open already prepares the ranking panel but keeps it hidden. OK then swaps the
// view for the panel and raises nothing, and the panel's play-again press comes out through the
// view's own event.
TEST_F(GameOverScreenViewTest, AWinnerWithCoinsSeesTheRankingPanelOnOk) {
  game->GameOverSheet.totalCoins = 500;
  game->GameOverSheet.baseCoins = 500;
  Open(true);
  RankScreen* rank = view->rankScreen();
  ASSERT_NE(rank, nullptr);
  EXPECT_FALSE(rank->object().activeSelf());
  ASSERT_TRUE(RunToEnd());
  ASSERT_TRUE(view->_okButton->Click());
  EXPECT_EQ(okRaised, 0);
  // The panel is active in the hierarchy while the view's object is switched off, so it must not
  // hang below that object.
  EXPECT_TRUE(rank->object().activeInHierarchy());
  EXPECT_TRUE(rank->isShown());
  EXPECT_FALSE(view->object().activeSelf());
  ASSERT_TRUE(rank->playAgainBtn->Click());
  EXPECT_EQ(playAgainRaised, 1);
}

TEST_F(GameOverScreenViewTest, AWinnerWithoutCoinsRaisesOkOnce) {
  Open(true);
  EXPECT_EQ(view->rankScreen(), nullptr);
  ASSERT_TRUE(RunToEnd());
  view->_okButton->Click();
  // Switches the view on again, so that a hidden object cannot be the reason why the second press
  // raises nothing.
  view->object().SetActive(true);
  view->_okButton->Click();
  EXPECT_EQ(okRaised, 1) << "the button is bound for one press";
}

// PrizePlan is checked as a plain function of sheet, mode and outcome, with no view built. Slot
// order matters, because the vectors are compared element by element.
TEST_F(GameOverScreenViewTest, ThePrizePlanFollowsTheModeAndTheRewards) {
  // One sheet serves both outcomes: a win takes 12 from winLP, a loss takes -4 from loseLP with
  // its sign kept.
  GameOverSheetBO league;
  league.winLP = 12;
  league.loseLP = -4;
  league.TotalXP = 30;
  // The game slot is expected to show the base of 5 crystals, not the total of 7 that includes the
  // bonus.
  GameOverSheetBO arena;
  arena.baseCR = 5;
  arena.sheeshaCR = 2;
  arena.TotalCr = 7;
  arena.TotalXP = 20;
  // No crystals and no coins give no game slot at all rather than one showing 0, so experience is
  // the only prize left.
  GameOverSheetBO emptyArena;
  emptyArena.TotalXP = 20;
  // Again the base counts: the game slot shows 300, not 330, and the bonus of 30 gets no entry in
  // the plan.
  GameOverSheetBO casualItem;
  casualItem.baseCoins = 300;
  casualItem.sheeshaCoinsBonus = 30;
  casualItem.totalCoins = 330;
  casualItem.TotalXP = 25;
  // The item slot's amount is the reward's quantity, here 2.
  RewardBO item;
  item.Quantity = 2;
  casualItem.itemRewards = std::vector<RewardBO>{item};
  struct Case {
    std::string what;
    GameOverSheetBO sheet;
    Mode mode;
    bool won;
    std::vector<Prize> slots;
    std::vector<long> amounts;
    bool crystalGame;
  };
  const std::vector<Case> cases{
      {"league win", league, Mode::LEAGUE, true, {Prize::League, Prize::Experience}, {12, 30}, false},
      {"league loss", league, Mode::LEAGUE, false, {Prize::League, Prize::Experience}, {-4, 30}, false},
      {"arena in crystals", arena, Mode::ROTATING, true, {Prize::Game, Prize::Experience}, {5, 20}, true},
      {"arena with nothing", emptyArena, Mode::ROTATING, true, {Prize::Experience}, {20}, false},
      {"casual with an item",
       casualItem,
       Mode::CASUAL,
       true,
       {Prize::Game, Prize::Item, Prize::Experience},
       {300, 2, 25},
       false},
  };
  for (const Case& c : cases) {
    const std::vector<GameOverScreenView::PlannedPrize> plan =
        GameOverScreenView::PrizePlan(c.sheet, c.mode, c.won);
    std::vector<Prize> slots;
    std::vector<long> amounts;
    for (const auto& planned : plan) {
      slots.push_back(planned.slot);
      amounts.push_back(planned.amount);
    }
    EXPECT_EQ(slots, c.slots) << c.what;
    EXPECT_EQ(amounts, c.amounts) << c.what;
    // The crystal flag is read only from a leading game slot. The empty check comes first, since
    // front() needs an element.
    EXPECT_EQ(!plan.empty() && plan.front().slot == Prize::Game && plan.front().isCrystal, c.crystalGame)
        << c.what;
  }
}

// The step is the width shared among the slots, but at most 223. 400 / 2 gives 200, so two slots
// sit at -100 and 100; 900 / 3 would be 300 and is cut to 223. Four slots lie 1.5 and 0.5 steps
// either side of the centre, at 334.5 and 111.5.
TEST_F(GameOverScreenViewTest, SlotRowsAreCentredWithACappedStep) {
  EXPECT_EQ(GameOverScreenView::PrizeSlotPositions(400, 2), (std::vector<float>{-100, 100}));
  EXPECT_EQ(GameOverScreenView::PrizeSlotStep(400, 2), 200);
  EXPECT_EQ(GameOverScreenView::PrizeSlotPositions(900, 3), (std::vector<float>{-223, 0, 223}));
  EXPECT_EQ(GameOverScreenView::PrizeSlotPositions(1000, 4),
            (std::vector<float>{-334.5f, -111.5f, 111.5f, 334.5f}));
  Build(400);
  view->SetPrizeLayout({&view->_gamePrize->transform(), &view->_experiencePrize->transform()});
  EXPECT_EQ(view->_gamePrize->transform().localPosition().x, -100);
  EXPECT_EQ(view->_experiencePrize->transform().localPosition().x, 100);
  // The slot was built 300 wide and is narrowed to 150, which fits within the 200 step.
  EXPECT_EQ(view->_gamePrize->GetComponent<platform::Sprite>()->width(), 150);
}

// 2.5 goes down to 2 and 3.5 up to 4, both to the even neighbour. Rounding halves away from zero,
// as std::lround does, would give 3, -3 and 1 for 2.5, -2.5 and 0.5.
TEST_F(GameOverScreenViewTest, TheCountUpRoundsHalvesToEven) {
  struct Case {
    double value;
    long shown;
  };
  for (const Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{2.4, 2}, Case{2.6, 3}, Case{-2.5, -2}, Case{0.5, 0}})
    EXPECT_EQ(GameOverScreenView::RoundHalfToEven(c.value), c.shown) << c.value;
}

// The player goes from 120 to 160 experience and so passes the 150 of level 3 once. That one
// crossing has to open a popup and hold up the rest of the count.
TEST_F(GameOverScreenViewTest, AWinWithCoinsCountsEachPrizeAndWaitsForTheLevelUp) {
  game->GameOverSheet.baseCoins = 500;
  game->GameOverSheet.sheeshaCoinsBonus = 50;
  game->GameOverSheet.totalCoins = 550;
  game->GameOverSheet.TotalXP = 40;
  game->GameOverSheet.beforeXP = 120;
  SceneObject& popup = SceneObject::Create("LevelUpPopup");
  // Set before Open, so that the popup object already exists when the level-up asks for it.
  modes->rewardPopupObject = &popup;
  Open(true);
  // 120 less the 100 of level 2 is 20, out of the 50 up to level 3.
  EXPECT_EQ(ExperienceText(), "20 / 50") << "the bar starts at the experience before the game";
  EXPECT_EQ(view->_levelLabel->Text(), "2");
  ASSERT_TRUE(engine.RunUntil([this] { return LevelUps() == 1; }, 30));
  EXPECT_EQ(modes->calls.back(), "OpenLevelUpReward 30");
  EXPECT_EQ(Amount(view->_gamePrize), "+500");
  EXPECT_EQ(Amount(view->_sheeshaCoinsPrize), "+50");
  EXPECT_EQ(view->_levelLabel->Text(), "2") << "the previous level shows while the popup is open";
  // Three seconds pass with the popup open. Without the wait the count would go on and bring up OK
  // behind it.
  engine.Step(3);
  EXPECT_FALSE(view->sequenceFinished()) << "the count waits for the popup";
  EXPECT_FALSE(view->_okButton->object().activeSelf());
  // The fake lets go of the popup before it is destroyed, so it never hands out a destroyed
  // object.
  modes->rewardPopupObject = nullptr;
  platform::Destroy(&popup);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(Amount(view->_experiencePrize), "+40");
  EXPECT_EQ(LevelUps(), 1);
  EXPECT_EQ(view->_levelLabel->Text(), "3");
  EXPECT_TRUE(view->_okButton->object().activeSelf());
  EXPECT_FALSE(view->_retryButton->object().activeSelf());
}

// 120 plus 100 is 220, past the 150 of level 3 and the 200 of level 4. The rest is 220 - 200 = 20
// out of the 100 up to level 5, and the two popups carry 30 and 40 crystals.
TEST_F(GameOverScreenViewTest, CrossingTwoLevelsOpensTwoPopupsInTurn) {
  Levels({0, 100, 150, 200, 300, 400});
  game->GameOverSheet.TotalXP = 100;
  game->GameOverSheet.beforeXP = 120;
  SceneObject* popup = &SceneObject::Create("FirstPopup");
  modes->rewardPopupObject = popup;
  Open(false);
  ASSERT_TRUE(engine.RunUntil([this] { return LevelUps() == 1; }, 30));
  engine.Step(2);
  EXPECT_EQ(LevelUps(), 1) << "the second waits for the first to close";
  // The second popup is in place before the first is destroyed. The view goes on as soon as the
  // first is gone, and then needs a new object to wait for.
  SceneObject* second = &SceneObject::Create("SecondPopup");
  modes->rewardPopupObject = second;
  platform::Destroy(popup);
  ASSERT_TRUE(engine.RunUntil([this] { return LevelUps() == 2; }, 5));
  modes->rewardPopupObject = nullptr;
  platform::Destroy(second);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(modes->calls, (std::vector<std::string>{"OpenLevelUpReward 30", "OpenLevelUpReward 40"}));
  EXPECT_EQ(view->_levelLabel->Text(), "4");
  EXPECT_EQ(ExperienceText(), "20 / 100") << "the count ends on the level it reached";
}

// Level 3 is the last row, so there is no next threshold to measure against. 160 + 20 - 150 = 30
// is shown as both parts, with the bar at 1 and no level-up.
TEST_F(GameOverScreenViewTest, TheLastLevelShowsAFullBarWithoutDividing) {
  Levels({0, 100, 150});
  UserPrefs::MemberInfo.Level = 3;
  game->GameOverSheet.beforeXP = 160;
  game->GameOverSheet.TotalXP = 20;
  Open(true);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(ExperienceText(), "30 / 30");
  EXPECT_FLOAT_EQ(view->_levelProgressBar->value(), 1);
  EXPECT_EQ(LevelUps(), 0);
}

// Level 9 is beyond the four rows, so the last row is used. The 160 points are below that row's
// 250, and the sequence still has to end and give back a working OK.
TEST_F(GameOverScreenViewTest, ALevelOutsideTheTableTakesTheNearestRowAndStillEnds) {
  UserPrefs::MemberInfo.Level = 9;
  game->GameOverSheet.beforeXP = 160;
  game->GameOverSheet.TotalXP = 10;
  Open(true);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(view->currentLevel().QuorinLevel, 4);
  EXPECT_TRUE(view->_okButton->object().activeSelf());
  view->_okButton->Click();
  EXPECT_EQ(okRaised, 1);
}

// The level label and the experience text keep the markers from Build, while the prize slot still
// counts to +10: only the bar depends on the table.
TEST_F(GameOverScreenViewTest, WithoutALevelTableTheBarStaysAndTheButtonsStillWork) {
  UserPrefs::LevelsInfo.reset();
  game->GameOverSheet.TotalXP = 10;
  Open(true);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(ExperienceText(), "untouched");
  EXPECT_EQ(view->_levelLabel->Text(), "7");
  EXPECT_EQ(Amount(view->_experiencePrize), "+10");
  view->_okButton->Click();
  EXPECT_EQ(okRaised, 1);
}

// The draw is passed in, so no chance is involved. It has to be below the configured chance: 10 is
// below 50, but 50 is not, and with a chance of 0 even a draw of 0 fails.
TEST_F(GameOverScreenViewTest, TheInterstitialIsWantedOnlyWhenEveryConditionHolds) {
  // The member signed up ten days ago and has paid 5. A minimum age of 3 days lets the ad through
  // and one of 10 does not; a paid limit of 10 does and one of 4 does not.
  UserPrefs::MemberInfo.SignUpDate = std::chrono::time_point_cast<std::chrono::milliseconds>(
      platform::Clock::UtcNow() - std::chrono::hours(24 * 10));
  UserPrefs::MemberInfo.TotalPaid = 5;
  struct Case {
    std::string what;
    bool configured;
    ShowAdsConfig config;
    bool vip;
    int draw;
    bool wanted;
  };
  const ShowAdsConfig usual{50, 10, false, 3};
  const std::vector<Case> cases{
      {"every condition", true, usual, false, 10, true},
      {"no remote setting", false, usual, false, 10, false},
      {"chance 0", true, {0, 10, false, 3}, false, 0, false},
      {"draw at the chance", true, usual, false, 50, false},
      {"install too young", true, {50, 10, false, 10}, false, 10, false},
      {"paid too much", true, {50, 4, false, 3}, false, 10, false},
      {"vip not allowed", true, usual, true, 10, false},
      {"vip allowed", true, {50, 10, true, 3}, true, 10, true},
  };
  for (const Case& c : cases) {
    // The setting is global, so it is cleared for each case; otherwise the case without a remote
    // setting would still see the one before it.
    RemoteConfigurationManager::SHOW_ADS_CONFIG.reset();
    if (c.configured) RemoteConfigurationManager::SHOW_ADS_CONFIG = c.config;
    UserPrefs::MemberInfo.isPremium = c.vip;
    EXPECT_EQ(GameOverScreenView::WantsInterstitial(c.draw), c.wanted) << c.what;
  }
  // Everything else is put back to values that would want the ad, so the missing date alone
  // decides the answer.
  UserPrefs::MemberInfo.SignUpDate.reset();
  RemoteConfigurationManager::SHOW_ADS_CONFIG = usual;
  UserPrefs::MemberInfo.isPremium = false;
  EXPECT_FALSE(GameOverScreenView::WantsInterstitial(0)) << "no sign-up date";
}

// The gap is half the parent's width in whole units, but at least 330: 500 / 2 = 250 is raised to
// 330, and 801 / 2 gives 400. With the flag set the same width gives 360, 40 less.
TEST_F(GameOverScreenViewTest, OkAndRetryArePlacedApart) {
  EXPECT_EQ(GameOverScreenView::ButtonGap(500, false), 330);
  EXPECT_EQ(GameOverScreenView::ButtonGap(801, false), 400);
  EXPECT_EQ(GameOverScreenView::ButtonGap(801, true), 360);
  Build(900, 801);
  Open(false, true);
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(view->_retryButton->object().activeSelf());
  auto* ok = view->_okButton->GetComponent<platform::Sprite>();
  auto* retry = view->_retryButton->GetComponent<platform::Sprite>();
  // The two buttons meet at 0 and reach one gap of 400 to either side, OK on the left and retry on
  // the right.
  EXPECT_EQ(ok->leftAnchor.absolute, -400);
  EXPECT_EQ(ok->rightAnchor.absolute, 0);
  EXPECT_EQ(retry->leftAnchor.absolute, 0);
  EXPECT_EQ(retry->rightAnchor.absolute, 400);
  EXPECT_EQ(ok->topAnchor.absolute, 80);
}

// A lone OK gets offsets of 0 when its parent is wide enough. Otherwise it sticks out evenly: for
// a width of 200 the gap is 330, so (330 - 200) / 2 = 65 on each side, and for a width of 0 it is
// 165.
TEST_F(GameOverScreenViewTest, ALoneOkSpansItsParentButNeverLessThanTheGap) {
  struct Case {
    int parentWidth;
    int left;
    int right;
  };
  for (const Case c : {Case{0, -165, 165}, Case{200, -65, 65}, Case{801, 0, 0}}) {
    SCOPED_TRACE(c.parentWidth);
    Build(900, c.parentWidth);
    Open(true);
    ASSERT_TRUE(RunToEnd());
    EXPECT_FALSE(view->_retryButton->object().activeSelf());
    auto* ok = view->_okButton->GetComponent<platform::Sprite>();
    EXPECT_EQ(ok->leftAnchor.absolute, c.left);
    EXPECT_EQ(ok->rightAnchor.absolute, c.right);
    // Each width needs a fresh tree. The frame lets the destruction take effect, and clearing view
    // keeps a later Open from using the destroyed one.
    platform::Destroy(root);
    engine.RunFrames(1);
    view = nullptr;
  }
}

}  // namespace
