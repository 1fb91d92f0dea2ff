// The game-over layout as the table adds it: every reference its view and prize slots name lands
// on an object carrying what the screen drives there (the tweens its sequence plays included), the
// retry button's video mark is its third child, each player card's first child is its good-game
// button, and enough prize paths exist for the most prizes shown together. A lost game played to
// its end says which coin slot is which, and at 16:9 and 4:3 shows both teams and the prizes whole
// on the screen, each amount on its plate clear of its currency icon; a won item shows its own
// picture, with its name apart from its amount. With
// KOLVISA_GAME_OVER_PICTURE set to a file the test draws a won game with four avatars there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/RoomRecords.h"
#include "platform/engine/Layout.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "platform/widgets/tween/TweenPath.h"
#include "table_room/GameOverPanels.h"
#include "table_room/GameOverScreenView.h"
#include "tests/support/TestEngine.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// The tests here hold the layout in two forms: the parsed JSON, which says what paths the
// components name, and an instantiated sheet, where those paths are resolved. The reference test
// joins the two through tables of checks keyed by field name. The tests that play a game fill the
// static UserPrefs, set the screen size, step the engine until the view reports its sequence
// finished, and then read labels and world rectangles. That state lives outside the fixture, so a
// test that resizes the screen puts the default size back at its end.
constexpr const char* kLayout = "GamePlay/GameOverScoreSheet_v2";

using Check = std::function<bool(const SceneObject&)>;

template <typename T>
Check Has() {
  // The lambda captures nothing, so the check can be kept in a static table and run on whatever
  // object a path leads to.
  return [](const SceneObject& o) { return o.GetComponent<T>() != nullptr; };
}
template <typename T, typename U>
Check HasBoth() {
  // Both lookups are made on the one object the path names, since a single reference has to serve
  // for the widget and for its tween.
  return
      [](const SceneObject& o) { return o.GetComponent<T>() != nullptr && o.GetComponent<U>() != nullptr; };
}
Check Anything() {
  // Still not an empty check: ExpectReferences has already failed a path that resolves to nothing
  // before it asks this.
  return [](const SceneObject&) { return true; };
}

// What the screen drives on each reference, by field name.
const std::map<std::string, Check>& ViewFields() {
  // Built on the first call and shared afterwards. The keys must match the layout's JSON field
  // names exactly, and a reference is checked only if it is listed here, so a new field of the
  // view needs a row.
  static const std::map<std::string, Check> fields = {
      {"profilePivots", Anything()},
      {"profileNames", Has<platform::Label>()},
      {"interactionPanels", Anything()},
      {"_fadePanel", HasBoth<platform::Sprite, platform::TweenAlpha>()},
      {"panelTeamW", Anything()},
      {"panelTeamL", Anything()},
      {"_victoryBgTexture", HasBoth<platform::Texture, platform::TweenAlpha>()},
      {"_scorePanel", HasBoth<platform::Texture, platform::TweenScale>()},
      {"_victorySprites",
       [](const SceneObject& o) {
         // Three components are wanted on the same object, one more than HasBoth takes, so the
         // check is written out.
         return o.GetComponent<platform::Sprite>() && o.GetComponent<platform::TweenAlpha>() &&
                o.GetComponent<platform::TweenScale>();
       }},
      {"_defeatSprite", HasBoth<platform::Sprite, platform::TweenScale>()},
      {"Winners", Has<platform::Sprite>()},
      {"Losers", Has<platform::Sprite>()},
      {"_leaguePrize", Has<GameOverPrizePanel>()},
      {"_gamePrize", Has<GameOverPrizePanel>()},
      {"_sheeshaCoinsPrize", Has<GameOverPrizePanel>()},
      {"_experiencePrize", Has<GameOverPrizePanel>()},
      {"_itemPrize", Has<GameOverPrizePanel>()},
      {"_levelLabel", Has<platform::Label>()},
      {"_rewardHeader", Has<platform::Label>()},
      {"_earnedExperienceLabel", Has<platform::Label>()},
      {"_progressParticles", Has<platform::ParticleSystem>()},
      {"_levelProgressBar", Has<platform::ProgressBar>()},
      {"_playAgainButton", Has<platform::Button>()},
      {"_leaveButton", Has<platform::Button>()},
      {"_okButton", Has<platform::Button>()},
      {"_retryButton", Has<platform::Button>()},
      {"_retryBtnLabel", Has<platform::Label>()},
      {"socialButton", Has<platform::Button>()},
  };
  return fields;
}

const std::map<std::string, Check>& PrizeFields() {
  // One table serves the five prize slots: a slot that leaves out any of these fields fails under
  // its own name.
  static const std::map<std::string, Check> fields = {
      {"_bgSprite", HasBoth<platform::Sprite, platform::TweenScale>()},
      {"_bg2Sprite", HasBoth<platform::Sprite, platform::TweenScale>()},
      {"_prizeSprite", HasBoth<platform::Sprite, platform::TweenAlpha>()},
      {"_nameBgSprite", HasBoth<platform::Sprite, platform::TweenScale>()},
      {"_amountIconSprite", Has<platform::Sprite>()},
      {"_nameLabel", Has<platform::Label>()},
      {"_amountLabel", HasBoth<platform::Label, platform::TweenScale>()},
      {"_flyParticles", Has<platform::ParticleSystem>()},
      {"_landParticles", Has<platform::ParticleSystem>()},
  };
  return fields;
}

class GameOverLayoutTest : public ::testing::Test {
 protected:
  // Declared first, so it exists before SetUp touches resources or the scene and is destroyed
  // last, after the layout pointer below has been released.
  TestEngine engine;
  // Plain pointers into the scene, not owned here. `sheet` changes with FreshSheet, so a pointer
  // or reference taken from the old sheet must be looked up again after it.
  SceneObject* root = nullptr;
  SceneObject* sheet = nullptr;
  std::shared_ptr<const platform::Layout> layout;

  void SetUp() override {
    // The resource root comes first because the layout is then loaded by a name relative to it. A
    // fatal failure anywhere in SetUp keeps the test body from running, so the tests use `sheet`
    // and `layout` without checking them.
    platform::Resources::SetRoot(TestEngine::GameResources());
    root = &testing_support::CreateDialogueRoot();
    layout = platform::Resources::LoadLayout(kLayout);
    ASSERT_NE(layout, nullptr);
    sheet = platform::Resources::Instantiate(kLayout, root);
    ASSERT_NE(sheet, nullptr);
  }

  // The sheet made again, for another game on it.
  void FreshSheet() {
    // A frame runs between dropping the old sheet and making the new one. The new sheet gets no
    // frame here, so the next game's data can be set before it first runs.
    platform::Destroy(sheet);
    engine.RunFrames(1);
    sheet = platform::Resources::Instantiate(kLayout, root);
    // A fatal assertion returns from this helper alone, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    ASSERT_NE(sheet, nullptr);
  }

  const nlohmann::json* ComponentJson(const nlohmann::json& node, const std::string& type) const {
    // Null means that the node has no components or none of that type; with several of a type the
    // first is returned. The pointer leads into the JSON passed in, so it is good only while the
    // layout is held.
    if (!node.contains("components")) return nullptr;
    for (const auto& component : node.at("components"))
      if (component.value("type", "") == type) return &component;
    return nullptr;
  }

  // Each reference of one component's entry, a path or a list of paths, checked against its table.
  void ExpectReferences(const nlohmann::json& component, const std::map<std::string, Check>& fields,
                        const std::string& owner) const {
    // The walk goes by the table, not by the JSON, so a field missing from the layout is a
    // failure. A missing field or an unresolved path ends the whole walk, while an object lacking
    // a component is reported and the walk goes on.
    for (const auto& [field, check] : fields) {
      SCOPED_TRACE(owner + "." + field);
      ASSERT_TRUE(component.contains(field)) << "not set in the layout";
      const nlohmann::json& value = component.at(field);
      std::vector<std::string> paths;
      if (value.is_array()) {
        for (const auto& path : value) paths.push_back(path.get<std::string>());
        // An empty list would pass the loop below without checking anything, so it counts as a
        // failure.
        EXPECT_FALSE(paths.empty());
      } else {
        // A single path becomes a list of one, so both forms share the loop below.
        paths.push_back(value.get<std::string>());
      }
      for (const std::string& path : paths) {
        // Paths start at the sheet's root for prize slots as well; they are not relative to the
        // slot that names them.
        const SceneObject* target = sheet->Find(path);
        ASSERT_NE(target, nullptr) << path << " resolves to nothing";
        EXPECT_TRUE(check(*target)) << path << " lacks what the screen drives there";
      }
    }
  }
};

TEST_F(GameOverLayoutTest, EveryReferenceOfTheViewAndItsPrizeSlotsLandsOnWhatItDrives) {
  // The view's entry is looked for on the layout's root node, and the next check asks for the
  // matching component on the root of the made sheet.
  const nlohmann::json* view = ComponentJson(layout->root(), "GameOverScreenView");
  ASSERT_NE(view, nullptr);
  EXPECT_NE(sheet->GetComponent<GameOverScreenView>(), nullptr);
  ExpectReferences(*view, ViewFields(), "GameOverScreenView");
  // A missing key reads as an empty string, so it fails this comparison instead of throwing.
  EXPECT_EQ(view->value("_genericAtlas2", ""), "GameOver");

  for (const char* slot :
       {"_leaguePrize", "_gamePrize", "_sheeshaCoinsPrize", "_experiencePrize", "_itemPrize"}) {
    SCOPED_TRACE(slot);
    const SceneObject* object = sheet->Find(view->at(slot).get<std::string>());
    ASSERT_NE(object, nullptr);
    const auto* panel = object->GetComponent<GameOverPrizePanel>();
    ASSERT_NE(panel, nullptr);
    // The JSON checks show that the paths resolve; these two show that the made component really
    // has its references filled in.
    EXPECT_NE(panel->bgSprite(), nullptr);
    EXPECT_NE(panel->landParticles(), nullptr);
    // The slot's own JSON node, found by walking the same path.
    const nlohmann::json* node = &layout->root();
    std::string path = view->at(slot).get<std::string>();
    // For "ScorePanel/Prizes/GamePrize" (27 characters) `start` goes 0, 11, 18. On the last part
    // find returns npos, which min cuts to 27, so the name runs to the end and `start` becomes 28,
    // ending the loop.
    for (std::size_t start = 0; start <= path.size();) {
      const std::size_t end = std::min(path.find('/', start), path.size());
      const std::string name = path.substr(start, end - start);
      const nlohmann::json* next = nullptr;
      if (node->contains("children"))
        for (const auto& child : node->at("children"))
          if (child.value("name", "") == name) next = &child;
      // Stops at the first part with no such child, before the null pointer could become the next
      // node.
      ASSERT_NE(next, nullptr) << name;
      node = next;
      start = end + 1;
    }
    const nlohmann::json* holder = ComponentJson(*node, "GameOverPrizePanel");
    ASSERT_NE(holder, nullptr);
    ExpectReferences(*holder, PrizeFields(), slot);
  }
}

TEST_F(GameOverLayoutTest, TheButtonsCarryTheChildrenTheScreenReachesByPlace) {
  const SceneObject* retry = sheet->Find("Buttons/RetryButton");
  ASSERT_NE(retry, nullptr);
  // The count is asserted before GetChild, here and below, so a missing child is a test failure
  // and not an access past the end.
  ASSERT_GE(retry->transform().childCount(), 3);
  // Places count from zero, so index 2 is the third child. Putting another child before it in the
  // layout breaks this even if the name is kept.
  EXPECT_EQ(retry->transform().GetChild(2)->object().name(), "VideoMark");
  EXPECT_FALSE(retry->transform().GetChild(2)->object().activeSelf()) << "the video look shows it";
  EXPECT_NE(sheet->Find("Buttons")->GetComponent<platform::Widget>(), nullptr)
      << "its width spaces OK and retry";

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Numbering runs on across the teams: 0 and 1 are under PanelTeamW, 2 and 3 under PanelTeamL,
    // so i = 2 looks for "PanelTeamL/Interaction2".
    const std::string team = i < 2 ? "PanelTeamW/" : "PanelTeamL/";
    const SceneObject* panel = sheet->Find(team + "Interaction" + std::to_string(i));
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->transform().childCount(), 1);
    const SceneObject& goodGame = panel->transform().GetChild(0)->object();
    const auto* button = goodGame.GetComponent<platform::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_GE(goodGame.transform().childCount(), 1) << "the mark hidden once pressed";
  }
  // The avatars are copies of a layout of their own, one under each pivot.
  const auto avatar = sheet->GetComponent<GameOverScreenView>()->playerProfilePrefab.Get();
  ASSERT_NE(avatar, nullptr);
  // Made from the view's own prefab reference, so this covers the reference being set as well as
  // the layout it leads to.
  SceneObject* copy = platform::Resources::Instantiate(avatar, sheet->Find("PanelTeamW/Pivot0"));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetComponent<PlayerProfile>(), nullptr);
}

TEST_F(GameOverLayoutTest, ItCarriesAPathForEachPrizeShownTogether) {
  // League, item and experience, or game, sheesha and experience: three at most at once.
  const auto paths = sheet->GetComponents<platform::TweenPath>();
  EXPECT_GE(paths.size(), 3U);
  for (const platform::TweenPath* path : paths) {
    ASSERT_NE(path, nullptr);
    // A path needs at least a start and an end to move anything along it.
    EXPECT_GE(path->Points().size(), 2U);
  }
}

// `over` played from the layout's own controller to its end on a screen `width` wide, in English.
void PlayGameTo(TestEngine& engine, SceneObject& sheet, int width, GameSettingsBO::GAME_MODE mode,
                const GameOverSheetBO& over) {
  // The screen size, language, mode, level table and game are all in place before RunUntil runs a
  // frame. Call this on a sheet that has not played yet; the looping tests take a fresh one for
  // each further game.
  platform::Screen::SetSize(width, 1080);
  // The language is set in the preferences and in Localization, because the tests compare English
  // captions such as "Game prize".
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  platform::Localization::Reset();
  ASSERT_TRUE(platform::Localization::SetLanguage("English"));
  UserPrefs::GameSettings.gameMode = mode;
  UserPrefs::MemberInfo.Level = 1;
  // emplace replaces whatever list an earlier test left, so the table holds just the rows added
  // here.
  std::vector<LevelInfoBO>& levels = UserPrefs::LevelsInfo.emplace();
  for (int level = 1; level <= 3; ++level) {
    LevelInfoBO row;
    row.QuorinLevel = level;
    // Levels 1, 2 and 3 get 0, 100 and 200.
    row.QuorinXP = 100 * (level - 1);
    levels.push_back(row);
  }
  // A new current game replaces any earlier one, so nothing but this sheet is carried into it.
  UserPrefs::CurrentGame.emplace().GameOverSheet = over;
  auto* view = sheet.GetComponent<GameOverScreenView>();
  ASSERT_NE(view, nullptr);
  // The limit makes a sequence that never ends a failure instead of a hang.
  ASSERT_TRUE(engine.RunUntil([view] { return view->sequenceFinished(); }, 30));
  // The teams' slide-in, 4.5 s late and 0.8 s long, is over too.
  engine.Step(6);
}

// A lost casual game with these coins.
void PlayLostGameTo(TestEngine& engine, SceneObject& sheet, int width, long base, long bonus) {
  GameOverSheetBO over;
  over.isWIN = false;
  over.baseCoins = base;
  over.sheeshaCoinsBonus = bonus;
  // The total is kept equal to its parts: 700 and 30 give 730.
  over.totalCoins = base + bonus;
  over.TotalXP = 20;
  PlayGameTo(engine, sheet, width, GameSettingsBO::GAME_MODE::CASUAL, over);
}

TEST_F(GameOverLayoutTest, TheTwoCoinSlotsSayWhichIsTheGamesPrizeAndWhichTheSheeshaBonus) {
  // The two amounts differ, so a slot showing the other one's coins, or the total of 730, is
  // caught.
  PlayLostGameTo(engine, *sheet, 1920, 700, 30);
  struct Slot {
    const char* path;
    const char* amount;
    const char* caption;
  };
  for (const Slot slot : {Slot{"ScorePanel/Prizes/GamePrize", "+700", "Game prize"},
                          Slot{"ScorePanel/Prizes/SheeshaCoinsPrize", "+30", "Sheesha bonus"}}) {
    SCOPED_TRACE(slot.path);
    const SceneObject& panel = *sheet->Find(slot.path);
    ASSERT_TRUE(panel.activeInHierarchy());
    EXPECT_EQ(panel.GetComponent<GameOverPrizePanel>()->amountLabel()->Text(), slot.amount);
    // The caption is searched for among the slot's labels by its text, so it may sit on any of
    // them. Inactive and empty labels are left out: it has to be showing.
    std::vector<std::string> shown;
    for (const platform::Label* label : panel.GetComponentsInChildren<platform::Label>())
      if (label->object().activeInHierarchy() && !label->Text().empty()) shown.push_back(label->Text());
    EXPECT_NE(std::find(shown.begin(), shown.end(), slot.caption), shown.end());
  }
  // The size is static state, so it is put back for the tests that follow.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

TEST_F(GameOverLayoutTest, AtSixteenToNineAndFourToThreeBothTeamsAndThePrizesLieWholeOnTheScreen) {
  // With the height of 1080 that PlayGameTo sets, 1920 is 16:9 and 1440 is 4:3.
  for (const int width : {1920, 1440}) {
    SCOPED_TRACE(width);
    // SetUp has already made the sheet for the first width.
    if (width != 1920) {
      ASSERT_NO_FATAL_FAILURE(FreshSheet());
    }
    PlayLostGameTo(engine, *sheet, width, 0, 0);
    // World x is measured from the middle of the screen, so the edges are at -960 and 960 for
    // 1920, and at -720 and 720 for 1440.
    const float half = static_cast<float>(width) / 2;
    const platform::Rect winners =
        sheet->Find("PanelTeamW/Plate")->GetComponent<platform::Widget>()->worldRect();
    const platform::Rect losers =
        sheet->Find("PanelTeamL/Plate")->GetComponent<platform::Widget>()->worldRect();
    const platform::Rect prizes = sheet->Find("ScorePanel")->GetComponent<platform::Widget>()->worldRect();
    EXPECT_GE(winners.xMin, -half);
    EXPECT_LE(losers.xMax, half);
    // From left to right: winners, prizes, losers. The comparisons are strict, so even touching
    // edges fail.
    EXPECT_LT(winners.xMax, prizes.xMin);
    EXPECT_LT(prizes.xMax, losers.xMin);
    const platform::Rect fade = sheet->Find("Fade")->GetComponent<platform::Widget>()->worldRect();
    EXPECT_LE(fade.xMin, -half) << "the dark background still covers the screen";
    EXPECT_GE(fade.xMax, half);
  }
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

// Where a centred label's text lies, in the world.
platform::Rect TextRect(const platform::Label& label) {
  const platform::Rect box = label.worldRect();
  // World units per unit of the label's own size. A label 400 wide whose box is 200 in the world
  // has scale 0.5, so text of 120 by 40 gets half extents of 30 by 10 around the centre. The
  // width's scale is used for the height too, which needs a uniform scale, and the label's width
  // must not be zero.
  const float scale = box.width() / static_cast<float>(label.width());
  const platform::Vector2 half = label.naturalSize() * (scale / 2);
  const platform::Vector2 c = box.center();
  return {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
}

TEST_F(GameOverLayoutTest, TheItemSlotShowsItsItemsPictureWholeAndItsNameApartFromItsAmount) {
  struct Case {
    RewardBO::RewardType type;
    int product;
    int quantity;
    const char* name;
    const char* amount;
  };
  // The three kinds of reward each play at both widths, six games in all. The expected amount is
  // the quantity with a plus sign, a single item's "+1" included.
  const Case cases[] = {{RewardBO::RewardType::Sheesha, 213, 1, "Emerald sheesha", "+1"},
                        {RewardBO::RewardType::Taunts, 210, 5, "Thumbs Up", "+5"},
                        {RewardBO::RewardType::VIP, 0, 3, "VIP days", "+3"}};
  // The sheet from SetUp serves the first game; each later one needs its own. A flag is used
  // because the new sheet is due across both loops, not just when the width changes.
  bool first = true;
  for (const int width : {1920, 1440})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(width) + " " + c.name);
      if (!first) {
        ASSERT_NO_FATAL_FAILURE(FreshSheet());
      }
      first = false;
      GameOverSheetBO over;
      over.isWIN = true;
      over.baseCoins = 1000;
      over.totalCoins = 1000;
      over.TotalXP = 20;
      RewardBO item;
      item.rewardType = c.type;
      item.ProductID = c.product;
      item.Quantity = c.quantity;
      // The description carries the same string that the name label is compared with below.
      item.Description = c.name;
      over.itemRewards.emplace().push_back(item);
      PlayGameTo(engine, *sheet, width, GameSettingsBO::GAME_MODE::ROTATING, over);

      const SceneObject& slot = *sheet->Find("ScorePanel/Prizes/ItemPrize");
      ASSERT_TRUE(slot.activeInHierarchy());
      const auto& panel = *slot.GetComponent<GameOverPrizePanel>();
      // These references belong to the current sheet and end with it, so they are taken anew in
      // each round.
      const platform::Label& name = *panel.nameLabel();
      const platform::Label& amount = *panel.amountLabel();
      EXPECT_EQ(name.Text(), c.name);
      EXPECT_EQ(amount.Text(), c.amount);
      EXPECT_TRUE(name.isVisible() && amount.isVisible());
      // The text's own extent is compared, not the label boxes, since a box can be larger than the
      // words in it.
      EXPECT_FALSE(TextRect(name).Overlaps(TextRect(amount)));

      const platform::Sprite& picture = *panel.prizeSprite();
      // Asserted first because the proportions below read the picture's size through this pointer.
      ASSERT_NE(picture.sprite(), nullptr) << picture.spriteName() << " is drawn";
      // Cast before dividing, or whole-number division would drop the fraction.
      const float art =
          static_cast<float>(picture.sprite()->width) / static_cast<float>(picture.sprite()->height);
      // The tolerance leaves room for whole-number sizes: a 100 by 70 picture fitted as 96 by 67
      // gives 1.433 against 1.429.
      EXPECT_NEAR(static_cast<float>(picture.width()) / static_cast<float>(picture.height()), art, 0.05F)
          << "in its own proportions";
      EXPECT_LE(picture.width(), 96);
      EXPECT_LE(picture.height(), 96);
      // Together with the two limits this means that the longer side is exactly 96: a 200 by 150
      // picture must come out as 96 by 72. A picture stretched to 96 by 96 would pass here but
      // fail the proportions.
      EXPECT_TRUE(picture.width() == 96 || picture.height() == 96) << "as large as its place allows";
    }
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

TEST_F(GameOverLayoutTest, EachAmountStandsOnItsPlateClearOfItsCurrencyIcon) {
  bool first = true;
  for (const int width : {1920, 1440})
    for (const long coins : {4500L, 30L, 1234567L}) {
      SCOPED_TRACE(std::to_string(width) + " " + std::to_string(coins));
      if (!first) {
        ASSERT_NO_FATAL_FAILURE(FreshSheet());
      }
      first = false;
      // Whole-number division gives the second slot 1500, 10 or 411522, so it is tried at several
      // lengths too.
      PlayLostGameTo(engine, *sheet, width, coins, coins / 3);
      for (const char* path : {"ScorePanel/Prizes/GamePrize", "ScorePanel/Prizes/SheeshaCoinsPrize",
                               "ScorePanel/Prizes/ExperiencePrize"}) {
        SCOPED_TRACE(path);
        const auto& panel = *sheet->Find(path)->GetComponent<GameOverPrizePanel>();
        ASSERT_TRUE(panel.object().activeInHierarchy());
        const platform::Label& amount = *panel.amountLabel();
        const platform::Sprite& icon = *panel.amountIconSprite();
        // Both must be visible, or the rectangles below would say nothing about what the player
        // sees.
        ASSERT_TRUE(amount.isVisible() && icon.isVisible());
        const platform::Rect text = TextRect(amount);
        EXPECT_FALSE(text.Overlaps(icon.worldRect())) << amount.Text();
        const platform::Rect plate = panel.nameBgSprite()->worldRect();
        // Taking the smaller left edge covers whichever of text and icon starts first. One unit of
        // slack is allowed on either side for rounding.
        EXPECT_GE(std::min(text.xMin, icon.worldRect().xMin), plate.xMin - 1) << amount.Text();
        EXPECT_LE(text.xMax, plate.xMax + 1) << amount.Text();
      }
    }
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

TEST_F(GameOverLayoutTest, AWonGameAsThePlayerSeesIt) {
  const char* file = std::getenv("KOLVISA_GAME_OVER_PICTURE");
  // The skip leaves the test body here, so an ordinary run draws nothing and `file` is not null
  // below.
  if (!file) GTEST_SKIP() << "set KOLVISA_GAME_OVER_PICTURE to a file to draw it";
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  // No game is played in this test: the sheet is dressed by hand, so what a won game would not
  // show is switched off and the texts are written straight into the labels.
  sheet->Find("Banner/Defeat")->SetActive(false);
  const char* names[] = {"Noor", "Lina", "Omar", "Sami"};
  // The three arrays go by the same index: entry 2 puts "Omar" on Name2 and his avatar under
  // Pivot2, both on PanelTeamL.
  const char* pivots[] = {"PanelTeamW/Pivot0", "PanelTeamW/Pivot1", "PanelTeamL/Pivot2", "PanelTeamL/Pivot3"};
  const char* labels[] = {"PanelTeamW/Name0", "PanelTeamW/Name1", "PanelTeamL/Name2", "PanelTeamL/Name3"};
  for (int i = 0; i < 4; ++i) {
    SceneObject* avatar =
        platform::Resources::Instantiate("MenusPrefab/PlayerProfile", sheet->Find(pivots[i]));
    ASSERT_NE(avatar, nullptr);
    avatar->transform().SetLocalScale({0.55F, 0.55F, 0.55F});
    sheet->Find(labels[i])->GetComponent<platform::Label>()->SetText(names[i]);
  }
  sheet->Find("PanelTeamW/Interaction0")->SetActive(false);
  struct Prize {
    const char* slot;
    float x;
    const char* amount;
  };
  // Three slots spaced evenly about the middle, 173 apart; the other two are hidden below.
  for (const Prize p : {Prize{"GamePrize", -173, "+1,500"}, Prize{"SheeshaCoinsPrize", 0, "+300"},
                        Prize{"ExperiencePrize", 173, "+120"}}) {
    SceneObject* slot = sheet->Find(std::string("ScorePanel/Prizes/") + p.slot);
    slot->transform().SetLocalPosition({p.x, 0, 0});
    slot->GetComponent<GameOverPrizePanel>()->amountLabel()->SetText(p.amount);
  }
  for (const char* hidden : {"ScorePanel/Prizes/ItemPrize", "ScorePanel/Prizes/LeaguePrize",
                             "Buttons/RetryButton", "Buttons/PlayAgainButton", "Buttons/LeaveButton"})
    sheet->Find(hidden)->SetActive(false);
  sheet->Find("ExperienceBar/Progress")->GetComponent<platform::Label>()->SetText("620 / 1000");
  // 620 of 1000 is 0.62, set by hand so that the bar agrees with the text above it.
  sheet->Find("ExperienceBar")->GetComponent<platform::ProgressBar>()->SetValue(0.62F);
  sheet->Find("ExperienceBar/Level/Lbl")->GetComponent<platform::Label>()->SetText("7");
  // The layout's own tweens (the banner dropping in, the panel growing) play out first.
  engine.Step(2.0);
  std::string why;
  // `why` is filled through the pointer and printed if writing fails.
  EXPECT_TRUE(platform::ScreenCapture::WritePng(std::filesystem::path(file), &why)) << why;
}

}  // namespace
