// The in-game menu "MenusPrefab/InGameSettingScreen" and the computer player's dialog
// "GamePlay/KivraProfileDialogue" under a table root, with the socket client connected to a loopback
// game server, the analytics recorded, the manual clock and the preference files of the test's data
// directory; member 42 sits on seat 1 of game 5001.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIRoot.h"
#include "services/GAManager.h"
#include "services/RemoteConfigurationManager.h"
#include "table_room/InGameSettingsScreen.h"
#include "table_room/KivraProfileDialogue.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TableScreenTest.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAnalytics.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeTableRoom;
using testing_support::TestEngine;
using Mode = GameSettingsBO::GAME_MODE;
using Sound = GameManager::SoundState;

// Both ids also appear written out in the expected frames, such as "5001,71,5001,42", so a change
// here has to be made there too.
constexpr int kMember = 42;
constexpr int kGame = 5001;
// The head of the menu's design events; the tests append the button's part, as in "QuitBtn".
constexpr const char* kMenuEvent = "GUI:GamePlayScreen:InGameSettingScreen:";

// Builds a small table by hand: a root with a panel for the menu or dialog, and one button whose
// collider stands for the rest of the table. Design events and sound states go into one log, so a
// test can compare their order across both sources.
class TableMenuTest : public ::testing::Test {
 protected:
  TableMenuTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("TablePassword", "4321");
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    testing_support::CreateDialogueRoot();
    // What the calls were, in order: design events and sound states side by side.
    analytics->onCall = [this](const testing_support::RecordedCall& call) {
      // Keeps the first argument, the event's name, and ignores other kinds of analytics calls.
      if (call.name == "AddDesignEvent") log.push_back(call.args.at(0));
    };
    // The gameplay events of the core reach the analytics as the installed services pass them on.
    Fake<testing_support::FakeServices>().designEvent = [](std::string_view name) {
      GAManager::DesignEvent(name);
    };
    // Sound states are logged by number, so the expected lists hold entries such as "sound 0", the
    // state that goes with a button press.
    manager->OnSoundStateChange.Add([this] {
      log.push_back("sound " + std::to_string(static_cast<int>(manager->GetCurrentSoundState())));
    });
    table = &SceneObject::Create("GamePlay");
    table->AddComponent<platform::UIRoot>();
    table->AddComponent<platform::Panel>();
    panel = &SceneObject::Create("GamePanel", table);
    SceneObject& button = SceneObject::Create("SettingsBtn", table);
    // Tests switch this collider off by hand or through a dialog, then check whether closing
    // switches it on again.
    tableCollider = &button.AddComponent<platform::BoxCollider2D>();
  }

  void SetUp() override {
    // The game manager's first frame reads the stored settings (the language among them).
    engine.RunFrames(1);
    // Set a second time because the frame just run may have replaced the constructor's choice with
    // the stored language, and the tests compare English texts.
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    UserPrefs::SetMemberId(kMember);
    UserPrefs::MemberInfo.Id = kMember;
    // Any number but zero makes this a later game, so the first-game event stays out of the log
    // unless a test sets zero.
    UserPrefs::MemberInfo.GamesStarted = 5;
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
    // The game id is kept in two places, the settings and the live game, and both have to agree
    // for the tests that leave the table.
    UserPrefs::GameSettings.GameId = kGame;
    CurrentGameBO& game = UserPrefs::LiveGame();
    game.GameId = kGame;
    game.PlayerSeat = 1;
    game.CurrentMembersDetail.Seat1MemberInfo.Id = kMember;
    // Another member holds seat 0, the host's seat, so the player is a guest by default. Tests of
    // the host's view put kMember here.
    game.CurrentMembersDetail.Seat0MemberInfo.Id = 7001;
    // Drops what start-up and connecting have logged, so a test can compare the whole log with its
    // own presses.
    log.clear();
  }

  // The menu as the table adds it, after its first frame.
  InGameSettingsScreen* OpenMenu() {
    // Gives null if the prefab cannot be made, which is why callers assert on the result before
    // using it.
    SceneObject* made = platform::Resources::Instantiate("MenusPrefab/InGameSettingScreen", panel);
    if (!made) return nullptr;
    engine.RunFrames(1);
    return made->GetComponent<InGameSettingsScreen>();
  }

  KivraProfileDialogue* OpenKivraDialog(const std::string& seat) {
    SceneObject* made = platform::Resources::Instantiate("GamePlay/KivraProfileDialogue", panel);
    if (!made) return nullptr;
    auto* dialog = made->GetComponent<KivraProfileDialogue>();
    // The seat is set between creation and the first frame, so the dialog already has it when it
    // starts.
    dialog->SeatNo = seat;
    engine.RunFrames(1);
    return dialog;
  }

  // False for an unset reference as well as for a click the button did not take, so one assertion
  // covers both.
  static bool Press(const platform::Ref<platform::Button>& button) { return button && button->Click(); }

  static std::string Text(const platform::Ref<platform::Label>& label) {
    return label ? label->Text() : "<none>";
  }

  // Reads the sprite on the button's own object, which is the picture shown now and not the one
  // the button has stored for its states.
  static std::string Look(const platform::Ref<platform::Button>& button) {
    const auto* sprite = button ? button->object().GetComponent<platform::Sprite>() : nullptr;
    return sprite ? sprite->spriteName() : "<none>";
  }

  // The leave confirmation, once it has slid in and bound its buttons.
  GenericDialogueBox* Confirmation() {
    engine.Step(0.5);
    // Null if no dialog box has appeared by then.
    return platform::Scene::FindObjectOfType<GenericDialogueBox>();
  }

  static bool PressDialog(GenericDialogueBox& box, const std::string& name) {
    SceneObject* button = nullptr;
    // Looks below "dialogueParent" first and then directly under the box. The first hit is kept,
    // so a button found in both places is taken from the parent.
    for (SceneObject* candidate : {box.object().Find("dialogueParent/" + name), box.object().Find(name)})
      if (candidate && !button) button = candidate;
    auto* b = button ? button->GetComponent<platform::Button>() : nullptr;
    return b && b->Click();
  }

  // Counts frames equal to the whole text; a frame with one more field is not counted.
  // ReceivedStartingWith is the one to use for a prefix.
  std::size_t Received(const std::string& frame) const {
    const std::vector<std::string> frames = server.Frames();
    return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), frame));
  }

  // Frames received that begin with `prefix`, after a little time for the socket.
  std::size_t ReceivedStartingWith(const std::string& prefix) {
    // Always waits the full 0.3 seconds, so that a count of zero means that nothing came, not that
    // it was read too early.
    engine.RunUntil([] { return false; }, 0.3);
    const std::vector<std::string> frames = server.Frames();
    return static_cast<std::size_t>(std::count_if(
        frames.begin(), frames.end(), [&](const std::string& f) { return f.rfind(prefix, 0) == 0; }));
  }

  bool Logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  // The index of the entry's first occurrence. An entry that is not in the log gives log.size(),
  // which is greater than any real index.
  std::ptrdiff_t Where(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) - log.begin();
  }

  // Declared first, so the engine exists before the other members are built and goes away after
  // them.
  TestEngine engine;
  platform::ConsoleCapture console;
  std::shared_ptr<testing_support::RecordingAnalytics> analytics =
      std::make_shared<testing_support::RecordingAnalytics>();
  // Has to come after analytics, which it is built from. The recorder then takes the calls for as
  // long as the fixture lives.
  platform::ScopedVendor<platform::Analytics> analyticsSwap{analytics};
  testing_support::LoopbackGameServer server;
  GameManager* manager = nullptr;
  ClientManager* client = nullptr;
  SceneObject* table = nullptr;
  SceneObject* panel = nullptr;
  platform::Collider* tableCollider = nullptr;
  std::vector<std::string> log;
};

// ---- What the table is --------------------------------------------------------------------------

struct DetailsCase {
  // Names the row in the trace of a failed check.
  const char* what;
  Mode mode;
  int coinsPrize;
  int crystalsPrize;
  int entryFee;
  // The room's number, which is looked up in the restriction list.
  int setting;
  // Without a value no restriction is configured at all, which differs from one that is present
  // but switched off.
  std::optional<RestrictionConfig> restrictions;
  bool reward;
  const char* prize;
  const char* icon;  // empty: hidden
  // Follows the entry fee, not the fee label: -20 when the table has no fee and -92 when it has
  // one, even if a restriction hides the label.
  float prizeX;
  bool feeShown;
  const char* fee;  // the fee label's text, when the table has a fee
};

TEST_F(TableMenuTest, DetailsShowTheTypePrizeFeeAndGameOfTheTable) {
  // The rows settle which prize wins and how numbers look. A reward's description and the league
  // points each go before coins; 4500 is written "4,500" and 12500 "12.5k". The restriction rows
  // need whole entries to match: "12,25" contains the digit 5 but does not name room 5.
  const std::vector<DetailsCase> cases = {
      {"friendly", Mode::FRIENDS, 0, 0, 0, 0, std::nullopt, false, "Prize: 0", "coin_small", -20, false, ""},
      {"casual coins", Mode::CASUAL, 12500, 0, 500, 5, std::nullopt, false, "Prize: 12.5k", "coin_small", -92,
       true, "Entry: 500"},
      {"crystals", Mode::CASUAL, 0, 3, 500, 5, std::nullopt, false, "Prize: 3", "james", -92, true,
       "Entry: 500"},
      {"thousands", Mode::CASUAL, 4500, 0, 2500, 5, std::nullopt, false, "Prize: 4,500", "coin_small", -92,
       true, "Entry: 2,500"},
      {"league points over coins", Mode::LEAGUE, 900, 0, 200, 5, std::nullopt, false, "Prize: 20",
       "LeaguePointsIconSmall", -92, true, "Entry: 200"},
      {"reward by its description", Mode::ROTATING, 900, 0, 200, 5, std::nullopt, true, "Prize: VIP week", "",
       -92, true, "Entry: 200"},
      {"12,25 does not name room 5", Mode::CASUAL, 900, 0, 200, 5, RestrictionConfig{true, "12,25"}, false,
       "Prize: 900", "coin_small", -92, true, "Entry: 200"},
      {"12,25 names room 25", Mode::CASUAL, 900, 0, 200, 25, RestrictionConfig{true, "12,25"}, false,
       "Prize: 900", "coin_small", -92, false, "Entry: 200"},
      {"ALL", Mode::CASUAL, 900, 0, 200, 5, RestrictionConfig{true, "ALL"}, false, "Prize: 900", "coin_small",
       -92, false, "Entry: 200"},
      {"switched off", Mode::CASUAL, 900, 0, 200, 5, RestrictionConfig{false, "ALL"}, false, "Prize: 900",
       "coin_small", -92, true, "Entry: 200"},
  };
  GameDataBO league;
  league.LeagueData.emplace().gameParameters.emplace();
  // The league row shows the points won less the points paid to enter: 30 - 10 = 20.
  league.LeagueData->gameParameters->winPoints = 30;
  league.LeagueData->gameParameters->entryPoints = 10;
  UserPrefs::GameData.League = league;
  // Set here so that the version label has a known text to be compared with.
  GameManager::BuildVersion = "V1.2 B34";
  for (const DetailsCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameSettingsBO& settings = UserPrefs::GameSettings;
    settings.gameMode = c.mode;
    settings.CoinsPrize = c.coinsPrize;
    settings.CrystalsPrize = c.crystalsPrize;
    settings.EntryFeeCoins = c.entryFee;
    settings.GameTypeSetting = c.setting;
    // Cleared for each row, or the reward row's prize would carry over into the rows after it.
    settings.rewards.reset();
    if (c.reward) {
      RewardBO reward;
      reward.Name = "vip_7";
      // Description is the text expected in English; neither the name "vip_7" nor the Arabic text
      // may show up in the label.
      reward.Description = "VIP week";
      reward.DescriptionAr = "أسبوع VIP";
      settings.rewards = std::vector<RewardBO>{reward};
    }
    // The restrictions are static and outlast a row, so each row writes its own, including none.
    RemoteConfigurationManager::ROOM_RESTRICTIONS = c.restrictions;
    InGameSettingsScreen* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Text(menu->prizeLbl), c.prize);
    // An empty icon in the row means that the sprite must be hidden; its name is compared only
    // when it is shown.
    EXPECT_EQ(menu->prizeSprite->object().activeSelf(), std::string(c.icon) != "");
    if (std::string(c.icon) != "") {
      EXPECT_EQ(menu->prizeSprite->spriteName(), c.icon);
    }
    EXPECT_EQ(menu->prizeHolder->transform().localPosition().x, c.prizeX);
    EXPECT_EQ(menu->betLbl->object().activeSelf(), c.feeShown);
    // For a table without a fee the label is hidden and its text does not matter.
    if (c.entryFee > 0) {
      EXPECT_EQ(Text(menu->betLbl), c.fee);
    }
    EXPECT_EQ(Text(menu->gameIdValLbl), "5001");
    EXPECT_EQ(Text(menu->versionLbl), "V1.2 B34");
    EXPECT_EQ(Text(menu->gameTypeLbl), settings.GetGameTypeString());
    // The old menu has to go before the next row opens its own; the frame that follows lets the
    // removal take effect.
    platform::Destroy(&menu->object());
    engine.RunFrames(1);
  }
}

TEST_F(TableMenuTest, TheOpenMenuIsKnownUntilItCloses) {
  InGameSettingsScreen* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(InGameSettingsScreen::InstanceGo.get(), &menu->object());
  // Switched off by hand, so that finding it on at the end proves that closing the menu did it.
  tableCollider->SetEnabled(false);
  ASSERT_TRUE(Press(menu->QuitBtn));
  engine.RunFrames(1);
  EXPECT_EQ(InGameSettingsScreen::InstanceGo.get(), nullptr);
  EXPECT_EQ(platform::Scene::Find("InGameSettingScreen(Clone)"), nullptr);
  EXPECT_TRUE(tableCollider->enabled()) << "the table is live again";
  // The whole log is compared: one event and one press sound, in that order, and nothing else.
  EXPECT_EQ(log, (std::vector<std::string>{std::string(kMenuEvent) + "QuitBtn", "sound 0"}));
}

TEST_F(TableMenuTest, ProblemReportAsksForASupportConversationAndCloses) {
  InGameSettingsScreen* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  tableCollider->SetEnabled(false);
  ASSERT_TRUE(Press(menu->reportBugBtn));
  engine.RunFrames(1);
  EXPECT_TRUE(Logged(std::string(kMenuEvent) + "ReportBug"));
  // No support conversation can open in this setting, so the warning is the sign that the request
  // got as far as the game manager.
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "the support conversation cannot open"))
      << "the game manager was asked for the conversation";
  EXPECT_EQ(InGameSettingsScreen::InstanceGo.get(), nullptr);
  EXPECT_TRUE(tableCollider->enabled());
}

// ---- Switches -----------------------------------------------------------------------------------

TEST_F(TableMenuTest, SoundOffThenOnClicksOnceBeforeTheSoundIsBack) {
  InGameSettingsScreen* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Look(menu->SoundBtn), "Kolvisa-Settings_4a");
  // Switching off logs the event and then state 1, without a press sound. Switching on plays the
  // press sound first, then logs the event and then state 2.
  ASSERT_TRUE(Press(menu->SoundBtn));
  EXPECT_EQ(UserPrefs::Sound, 0);
  EXPECT_EQ(Look(menu->SoundBtn), "Kolvisa-Settings_4");
  // The button's stored pictures are checked along with the one on show. Were they left at the old
  // name, the button could bring the old picture back when its state changes.
  EXPECT_EQ(menu->SoundBtn->normalSprite, "Kolvisa-Settings_4");
  EXPECT_EQ(menu->SoundBtn->pressedSprite, "Kolvisa-Settings_4");
  ASSERT_TRUE(Press(menu->SoundBtn));
  EXPECT_EQ(UserPrefs::Sound, 1);
  EXPECT_EQ(Look(menu->SoundBtn), "Kolvisa-Settings_4a");
  const std::vector<std::string> expected = {std::string(kMenuEvent) + "SoundBtn:Sound-Off", "sound 1",
                                             "sound 0", std::string(kMenuEvent) + "SoundBtn:Sound-On",
                                             "sound 2"};
  EXPECT_EQ(log, expected);
}

TEST_F(TableMenuTest, MusicAndVibrationClickAndFlip) {
  InGameSettingsScreen* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // The two switches are pressed in turn, so the log also shows that neither one's entries get
  // mixed up with the other's.
  ASSERT_TRUE(Press(menu->MusicBtn));
  ASSERT_TRUE(Press(menu->VibrateBtn));
  EXPECT_EQ(UserPrefs::Music, 0);
  EXPECT_EQ(UserPrefs::Vibrate, 0);
  EXPECT_EQ(Look(menu->MusicBtn), "Kolvisa-Settings_4");
  EXPECT_EQ(Look(menu->VibrateBtn), "Kolvisa-Settings_4");
  ASSERT_TRUE(Press(menu->MusicBtn));
  ASSERT_TRUE(Press(menu->VibrateBtn));
  EXPECT_EQ(UserPrefs::Music, 1);
  EXPECT_EQ(UserPrefs::Vibrate, 1);
  const std::string e = kMenuEvent;
  // Each press gives "sound 0" and then its event. Music adds a state of its own after that, 3 for
  // off and 4 for on.
  const std::vector<std::string> expected = {
      "sound 0", e + "MusicBtn:Music-Off", "sound 3", "sound 0", e + "VibrateBtn:Vibrate-Off",
      "sound 0", e + "MusicBtn:Music-On",  "sound 4", "sound 0", e + "VibrateBtn:Vibrate-On"};
  EXPECT_EQ(log, expected) << "vibration raises no sound state of its own";
}

TEST_F(TableMenuTest, SwitchesSurviveARestart) {
  InGameSettingsScreen* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // Goes over pointers to the menu's own references, so each button is pressed through the menu's
  // field. All three switches start on and end up off.
  for (auto* button : {&menu->SoundBtn, &menu->MusicBtn, &menu->VibrateBtn}) ASSERT_TRUE(Press(*button));
  platform::Destroy(&menu->object());
  engine.RunFrames(1);

  // The next run reads the preference files back.
  ASSERT_TRUE(platform::Prefs::Save());
  // Drops the values held in memory, so that what is read next has to come from the saved files.
  platform::Prefs::Reload();
  // Set to on, the opposite of what was saved, so the zeros below can only have been read back by
  // InitDefaultValues.
  UserPrefs::Sound = UserPrefs::Music = UserPrefs::Vibrate = 1;
  UserPrefs::InitDefaultValues();
  EXPECT_EQ(UserPrefs::Sound, 0);
  EXPECT_EQ(UserPrefs::Music, 0);
  EXPECT_EQ(UserPrefs::Vibrate, 0);
  // A new menu has to take its pictures from the restored values, not just from presses.
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  for (auto* button : {&menu->SoundBtn, &menu->MusicBtn, &menu->VibrateBtn})
    EXPECT_EQ(Look(*button), "Kolvisa-Settings_4");
}

// ---- Leaving ------------------------------------------------------------------------------------

TEST_F(TableMenuTest, LeavingAsksFirstWithTheWholeTableInert) {
  InGameSettingsScreen* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Press(menu->QuitGameButton));
  GenericDialogueBox* box = Confirmation();
  ASSERT_NE(box, nullptr);
  // The confirmation uses this plain name, unlike the menu, whose object keeps the "(Clone)"
  // ending.
  EXPECT_EQ(box->object().name(), "DialogueBox");
  EXPECT_EQ(Text(box->Title), "Warning");
  EXPECT_EQ(Text(box->Message), "Do you really want to leave this game?");
  // Asking already makes the table inert, before any answer is given.
  EXPECT_FALSE(tableCollider->enabled());
  EXPECT_FALSE(menu->QuitBtn->object().GetComponent<platform::Collider>()->enabled()) << "the menu too";
  // Only the question has been logged so far. The event for a yes comes when that button is
  // pressed.
  EXPECT_EQ(log, (std::vector<std::string>{std::string(kMenuEvent) + "QuitGameBtn", "sound 0"}));
}

// The NO button and the close button must have the same result: no leave frame, the game id kept,
// the colliders on again and the menu still open.
TEST_F(TableMenuTest, AnsweringNoOrClosingKeepsPlayingWithTheMenuOpen) {
  for (const char* answer : {"NO", "CloseButton"}) {
    SCOPED_TRACE(answer);
    log.clear();
    InGameSettingsScreen* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(Press(menu->QuitGameButton));
    GenericDialogueBox* box = Confirmation();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PressDialog(*box, answer));
    // One second lets the box finish closing before the colliders and the menu are checked.
    engine.Step(1);
    // For a refusal the event ends with the name of the menu's object, not with the name of the
    // button pressed.
    EXPECT_TRUE(Logged(std::string(kMenuEvent) + "InGameSettingScreen(Clone)"));
    EXPECT_TRUE(tableCollider->enabled());
    EXPECT_TRUE(menu->QuitBtn->object().GetComponent<platform::Collider>()->enabled());
    EXPECT_EQ(InGameSettingsScreen::InstanceGo.get(), &menu->object()) << "the menu stays";
    EXPECT_EQ(UserPrefs::CurrentGameId(), kGame);
    EXPECT_EQ(ReceivedStartingWith("5001,71"), 0u);
    platform::Destroy(&menu->object());
    engine.RunFrames(1);
  }
}

struct LeaveCase {
  const char* what;
  // Zero stands for no game, and then no leave frame may be sent.
  int gameId;
  // Zero marks the member's first game, which adds the first-game event to the log.
  int gamesStarted;
  bool tutorial;
};

// Leaving has a fixed order: the tutorial hides, the quit event goes out, and then the event of
// the yes button. Afterwards the game id, the settings and the run of wins are reset and the game
// selection screen is the current state, even if there was no game id.
TEST_F(TableMenuTest, YesLeavesForHomeInItsOrder) {
  const std::vector<LeaveCase> cases = {
      {"a game", kGame, 5, false},
      {"no game id", 0, 5, false},
      {"the first game, in the tutorial", kGame, 0, true},
  };
  GameDataBO room;
  // The same number as GameTypeSetting below, so the room being left can be found in the list.
  room.KolvisaGameTypeSettingsId = 5;
  room.RoomType = "FFA_ROOM_5";
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{room};
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    Fake<FakeTableRoom>().calls.clear();
    // Stays empty until the quit event is seen, so the later check can tell an event that never
    // came from one that came before any tutorial call.
    std::optional<std::size_t> tutorialCallsAtQuit;
    // Replaces the fixture's callback with one that also notes how many tutorial calls had been
    // made when the quit event arrived.
    analytics->onCall = [&](const testing_support::RecordedCall& call) {
      if (call.name != "AddDesignEvent") return;
      log.push_back(call.args.at(0));
      if (call.args.at(0).rfind("GAMEPLAY_NEW:GameQuit", 0) == 0)
        tutorialCallsAtQuit = Fake<FakeTableRoom>().calls.size();
    };
    // The server keeps its frames from case to case, so each case compares with the count it
    // started from.
    const std::size_t leavesBefore = Received("5001,71,5001,42");
    UserPrefs::GameSettings = {};
    UserPrefs::GameSettings.gameMode = Mode::CASUAL;
    UserPrefs::GameSettings.GameTypeSetting = 5;
    UserPrefs::GameSettings.GameId = c.gameId;
    UserPrefs::LiveGame().GameId = c.gameId;
    UserPrefs::MemberInfo.GamesStarted = c.gamesStarted;
    // A run of four wins, so that the zero expected afterwards shows a real reset.
    UserPrefs::MemberInfo.ConsecutiveWins = 4;
    // Only the tutorial case is put into a tutorial state; in the others "TutorialHide" must not
    // be called.
    manager->ChangeState(c.tutorial ? GameManager::TutorialState::GameRoom_Bet
                                    : GameManager::TutorialState::None);
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);

    InGameSettingsScreen* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(Press(menu->QuitGameButton));
    GenericDialogueBox* box = Confirmation();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PressDialog(*box, "YES"));

    if (c.gameId != 0) {
      EXPECT_TRUE(engine.RunUntil([&] { return Received("5001,71,5001,42") > leavesBefore; }, 3));
      EXPECT_EQ(Received("5001,71,5001,42"), leavesBefore + 1) << "once";
    }
    // Frames that begin with 5001,71 and frames equal to the full text must be the same in number,
    // so no leave frame with other fields slipped in.
    EXPECT_EQ(ReceivedStartingWith("5001,71"), Received("5001,71,5001,42"));
    EXPECT_EQ(ReceivedStartingWith("0,71"), 0u) << "no leave without a game id";
    EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMESELECTIONSCREEN);
    EXPECT_EQ(UserPrefs::CurrentGameId(), 0);
    EXPECT_EQ(UserPrefs::GameSettings.GameId, 0);
    EXPECT_EQ(UserPrefs::GameSettings.gameMode, Mode::NONE) << "fresh settings";
    EXPECT_EQ(UserPrefs::MemberInfo.ConsecutiveWins, 0);

    const std::vector<std::string>& calls = Fake<FakeTableRoom>().calls;
    const bool hidden = std::find(calls.begin(), calls.end(), "TutorialHide") != calls.end();
    EXPECT_EQ(hidden, c.tutorial);
    ASSERT_TRUE(tutorialCallsAtQuit.has_value());
    // In the tutorial case one call, the hiding, was already made when the quit event came. In the
    // other cases there was none.
    EXPECT_EQ(*tutorialCallsAtQuit, c.tutorial ? 1u : 0u) << "the tutorial hides before anything else";
    const std::ptrdiff_t quit =
        std::find_if(log.begin(), log.end(),
                     [](const std::string& e) { return e.rfind("GAMEPLAY_NEW:GameQuit", 0) == 0; }) -
        log.begin();
    EXPECT_LT(quit, Where(std::string(kMenuEvent) + "QuitGameBtn:YesBtn"));
    const bool firstGameEnd = std::any_of(log.begin(), log.end(), [](const std::string& e) {
      return e.rfind("GAMEPLAY_NEW:FIRT_GAME_END", 0) == 0;
    });
    EXPECT_EQ(firstGameEnd, c.gamesStarted == 0);
    // Gives the closing dialog and menu a second to go before the next case opens its own.
    engine.Step(1);
  }
}

// ---- The computer player's dialog ---------------------------------------------------------------

TEST_F(TableMenuTest, HostRemovesTheComputerPlayerFromItsSeatOnce) {
  // Puts the member on seat 0 and so makes it the host, who gets the remove button instead of a
  // second way to close.
  UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id = kMember;
  tableCollider->SetEnabled(false);
  KivraProfileDialogue* dialog = OpenKivraDialog("2");
  ASSERT_NE(dialog, nullptr);
  SceneObject* label = dialog->RemoveKivra->object().Find("RemoveBtnLbl");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<platform::Label>()->Text(), "Remove Kivra");

  auto* picture = dialog->ProfilePic->GetComponent<platform::Texture>();
  ASSERT_TRUE(picture && picture->image());
  // The picture is cut to a circle in its pixels: the corner at 0, 0 is fully transparent while
  // the middle at 64, 64 of the 128 wide image is not.
  const platform::Image& round = *picture->image();
  EXPECT_EQ(round.width(), 128);
  EXPECT_EQ(round.Pixel(0, 0).a, 0) << "outside the circle";
  EXPECT_GT(round.Pixel(64, 64).a, 0);

  ASSERT_TRUE(Press(dialog->RemoveKivra));
  // The second press comes before another frame has run. It has to be refused, or the server would
  // get the removal twice.
  EXPECT_FALSE(Press(dialog->RemoveKivra)) << "the dialog is on its way out";
  // The frame holds the game, the command 66 and the seat text that was given to the dialog.
  EXPECT_TRUE(engine.RunUntil([&] { return Received("5001,66,2") == 1; }, 3));
  EXPECT_EQ(ReceivedStartingWith("5001,66"), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"GUI:KivraProfileDialogue:RemoveKivra"});
  EXPECT_TRUE(tableCollider->enabled());
  EXPECT_EQ(platform::Scene::FindObjectOfType<KivraProfileDialogue>(), nullptr);
}

// For a guest both buttons read "Close" and just close the dialog. The second one still logs its
// event under RemoveKivra, whatever its label says.
TEST_F(TableMenuTest, GuestSeesCloseTwiceAndSendsNothing) {
  for (const bool second : {true, false}) {
    SCOPED_TRACE(second ? "second button" : "close button");
    log.clear();
    KivraProfileDialogue* dialog = OpenKivraDialog("2");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->RemoveKivra->object().Find("RemoveBtnLbl")->GetComponent<platform::Label>()->Text(),
              "Close");
    EXPECT_EQ(dialog->CloseBtn->object().Find("Lbl")->GetComponent<platform::Label>()->Text(), "Close");
    tableCollider->SetEnabled(false);
    ASSERT_TRUE(Press(second ? dialog->RemoveKivra : dialog->CloseBtn));
    engine.RunFrames(1);
    EXPECT_EQ(log, std::vector<std::string>{second ? "GUI:KivraProfileDialogue:RemoveKivra"
                                                   : "GUI:KivraProfileDialogue:Close"});
    EXPECT_TRUE(tableCollider->enabled());
    EXPECT_EQ(platform::Scene::FindObjectOfType<KivraProfileDialogue>(), nullptr);
  }
  // Checked after both rounds, so neither button sent a removal.
  EXPECT_EQ(ReceivedStartingWith("5001,66"), 0u);
}

TEST_F(TableMenuTest, SeatTextGoesOutAsOneFieldAndAnEmptyOneAsNothing) {
  UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id = kMember;
  // The star and the commas in the seat text arrive as spaces, so "2*5001,63,1" becomes the single
  // field "2 5001 63 1". Left as they were, they could split the text into more fields or a second
  // frame, which the check for 5001,63 rules out.
  KivraProfileDialogue* dialog = OpenKivraDialog("2*5001,63,1");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Press(dialog->RemoveKivra));
  EXPECT_TRUE(engine.RunUntil([&] { return Received("5001,66,2 5001 63 1") == 1; }, 3));
  EXPECT_EQ(ReceivedStartingWith("5001,63"), 0u);

  dialog = OpenKivraDialog("");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Press(dialog->RemoveKivra));
  // Still the one frame from the first dialog; the empty seat added none and left a warning
  // instead.
  EXPECT_EQ(ReceivedStartingWith("5001,66"), 1u);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "no seat set"));
  EXPECT_EQ(platform::Scene::FindObjectOfType<KivraProfileDialogue>(), nullptr) << "it closes all the same";
}

}  // namespace

// ---- On the real table screen, with pictures ----------------------------------------------------

namespace {

// Takes its pictures on the full table screen at a fixed size of 960 by 540, since a golden
// picture can only be compared with a capture of the same size.
class TableMenuPictureTest : public testing_support::TableScreenTest {
 protected:
  void SetUp() override {
    platform::Screen::SetSize(960, 540);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  }
  void TearDown() override {
    // The screen size is static and would otherwise reach into the tests that run later.
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }
};

TEST_F(TableMenuPictureTest, SettingsButtonOpensTheMenuOnTheTable) {
  // Mode, prize, fee and music are set before the table opens, so the picture shows known values
  // and, with music at 0, one switch that is off.
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  UserPrefs::GameSettings.CoinsPrize = 2500;
  UserPrefs::GameSettings.EntryFeeCoins = 250;
  UserPrefs::Music = 0;
  OpenTable();
  // The waiting room would cover the table and the menu in the picture, so it is removed instead
  // of waited for.
  if (SceneObject* waiting = Find("MatchingScreen(Clone)")) platform::Destroy(waiting);
  SceneObject* settings = screen->Find("SettingsBtn");
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(settings->GetComponent<platform::Button>()->Click());
  engine.RunFrames(2);
  SceneObject* menu = Find("InGameSettingScreen(Clone)");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(InGameSettingsScreen::InstanceGo.get(), menu);
  // Gives the menu half a second to settle, so that the capture does not catch it halfway.
  engine.Step(0.5);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "table_menu_casual");

  // Asking to leave makes the whole table inert; staying makes it live again.
  ASSERT_TRUE(menu->GetComponent<InGameSettingsScreen>()->QuitGameButton->Click());
  // Checked straight after the click, before the confirmation has had time to slide in: the table
  // may not stay live in between.
  EXPECT_FALSE(settings->GetComponent<platform::Collider>()->enabled());
  engine.Step(0.5);
  auto* box = platform::Scene::FindObjectOfType<GenericDialogueBox>();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->object().Find("dialogueParent/NO")->GetComponent<platform::Button>()->Click());
  EXPECT_TRUE(settings->GetComponent<platform::Collider>()->enabled());
  // Saying no closes the confirmation alone; the menu below it stays.
  EXPECT_NE(Find("InGameSettingScreen(Clone)"), nullptr);
}

TEST_F(TableMenuPictureTest, ComputerPlayersDialogForTheHost) {
  OpenTable();
  if (SceneObject* waiting = Find("MatchingScreen(Clone)")) platform::Destroy(waiting);
  // Makes the player the host, so the picture shows the remove button and not the guest's second
  // "Close".
  UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id = kOwnId;
  SceneObject* made = platform::Resources::Instantiate("GamePlay/KivraProfileDialogue", Find("FrontUIRoot"));
  ASSERT_NE(made, nullptr);
  // Set before a frame has run, as the dialog needs its seat when it starts.
  made->GetComponent<KivraProfileDialogue>()->SeatNo = "1";
  engine.Step(0.5);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "computer_player_dialog_host");
}

}  // namespace
