// The table screen joins by its game settings, gives up on a table that never answers, rejoins a
// running game from the last-table record, and tells the server of pauses, sending a player away
// who was gone too long.
#include "table/GamePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/MenuManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Label.h"
#include "services/RemoteConfigurationManager.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/PrevGame.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAttribution.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using Mode = GameSettingsBO::GAME_MODE;
using Type = GameSettingsBO::GAMETYPE;
using State = GameManager::GameState;

// The member id and the table password appear as 42 and 4321 inside the expected frames, so those
// literals have to change along with these constants.
constexpr int kOwnId = 42;
constexpr const char* kPassword = "4321";

// The constructor sets up the scene a table needs and connects a real socket client to the
// loopback server. A test then fills UserPrefs, notes in mark how many frames the server has,
// opens the table and compares what arrived since. Several tests open a table per case, so they
// also clean up the table, its dialogs and the global settings.
class GamePlayJoinTest : public ::testing::Test {
 protected:
  GamePlayJoinTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("TablePassword", kPassword);
    testing_support::CreateDialogueRoot();
    testing_support::CreateUICamera();
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    // The tests about giving up and long absence tell a player sent home by a change of this
    // state, so it starts on the table screen.
    manager->SetCurrentGameState(State::GAMEPLAYSCCREEN);
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    // Connects after the parser and the tagged receivers exist, so that incoming frames find them
    // in the scene.
    client = testing_support::ConnectSocketClient(engine, server);
    EXPECT_NE(client, nullptr);
    // After the game manager's first frame, which reads the stored member.
    UserPrefs::SetMemberId(kOwnId);
  }

  // Builds the table from its resource and runs three frames, in which it starts and sends its
  // join. Take the mark before calling this, or the join is not counted as new.
  void OpenTable() {
    table = platform::Resources::Instantiate("GamePlay/GamePlay");
    ASSERT_NE(table, nullptr);
    engine.RunFrames(3);
  }

  // The condition is never true, so the engine runs for the whole time and late or surplus frames
  // are caught too. Only frames from mark on are returned; the min keeps the start inside the list
  // when fewer have arrived.
  std::vector<std::string> FramesAfter(double seconds) {
    engine.RunUntil([] { return false; }, seconds);
    const std::vector<std::string> all = server.Frames();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end()};
  }

  // An empty text means that no dialogue box is open, which lets one comparison cover both the
  // silent and the reported cases.
  std::string DialogMessage() {
    const auto boxes = platform::Scene::FindObjectsOfType<GenericDialogueBox>();
    return boxes.empty() ? "" : boxes.front()->Message->Text();
  }

  TestEngine engine;
  testing_support::LoopbackGameServer server;
  GameManager* manager = nullptr;
  ClientManager* client = nullptr;
  SceneObject* table = nullptr;
  std::size_t mark = 0;
};

// The second field of the frame tells the kind of join: 800 for casual, 805 for VIP with computer
// players and 801 for the arena. A type that this screen does not join for sends nothing.
TEST_F(GamePlayJoinTest, ANewGameSendsTheJoinOfItsType) {
  struct Case {
    const char* name;
    Type type;
    int level;
    bool tutorial;
    int computerPlayers;
    std::optional<std::string> currency;
    // A single reward is sent by its own id: 7 gives the fields 7,0. With several, the reward
    // field is 0 and the first one's bundle id follows, so 7 and 8 give 0,1007. No rewards give
    // 0,0.
    std::vector<int> rewards;  // reward ids; the bundle id is the reward id + 1000
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases{
      {"casual, low level", Type::PLAY_GAME, 3, false, 0, {}, {}, {"-10,800,42,1,21,0,4321,1,2,12,1"}},
      {"casual, above the fast level",
       Type::PLAY_GAME,
       6,
       false,
       0,
       {},
       {},
       {"-10,800,42,1,21,0,4321,1,2,12,0"}},
      {"casual, tutorial", Type::PLAY_GAME, 6, true, 0, {}, {}, {"-10,800,42,1,21,0,4321,1,2,12,1"}},
      {"VIP with computer players",
       Type::PREMIUM_PLAY,
       6,
       false,
       1,
       {},
       {},
       {"-10,805,42,1,21,1,4321,1,2,12,0"}},
      {"arena in crystals",
       Type::ROTATING_GAME,
       6,
       false,
       0,
       "Crystals",
       {7},
       {"-10,801,42,31,32,50,1,300,30,0,7,0,21"}},
      {"arena in coins",
       Type::ROTATING_GAME,
       6,
       false,
       0,
       "quorinCoins",
       {},
       {"-10,801,42,31,32,500,0,300,30,0,0,0,21"}},
      {"arena, two rewards",
       Type::ROTATING_GAME,
       6,
       false,
       0,
       "Crystals",
       {7, 8},
       {"-10,801,42,31,32,50,1,300,30,0,0,1007,21"}},
      {"another type", Type::INVITE_TO_GAME, 6, false, 0, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are global, so each case starts from defaults; otherwise the rewards or
    // currency of one arena case would reach the next.
    UserPrefs::GameSettings = GameSettingsBO{};
    GameSettingsBO& settings = UserPrefs::GameSettings;
    settings.gameMode = c.type == Type::ROTATING_GAME ? Mode::ROTATING : Mode::CASUAL;
    settings.gameType = c.type;
    settings.WinScore = 21;
    settings.MinLevel = 2;
    settings.GameTypeSetting = 12;
    settings.isPremiumAddKivras = c.computerPlayers;
    settings.RotatingGameID = 31;
    settings.RotatingSubID = 32;
    // Both fees and both prizes are set in every case, so only the currency decides the fee sent:
    // 50 followed by 1 for crystals, 500 followed by 0 for coins.
    settings.EntryFeeCoins = 500;
    settings.EntryFeeCrystals = 50;
    settings.CoinsPrize = 300;
    settings.CrystalsPrize = 30;
    settings.EntryCurrency = c.currency;
    // Without rewards the optional list stays unset instead of being present and empty.
    if (!c.rewards.empty()) {
      settings.rewards.emplace();
      for (int id : c.rewards) {
        RewardBO reward;
        reward.rewardID = id;
        reward.BundleID = id + 1000;
        settings.rewards->push_back(reward);
      }
    }
    UserPrefs::MemberInfo.Level = c.level;
    // Level 3 is under this limit and ends the casual join with 1, level 6 is over it and ends it
    // with 0. The tutorial gives 1 even at level 6.
    RemoteConfigurationManager::MATCHING_FAST_MATCHING_LEVEL = 5;
    manager->ChangeState(c.tutorial ? GameManager::TutorialState::GameRoom_Bet
                                    : GameManager::TutorialState::None);
    mark = server.Frames().size();
    OpenTable();
    EXPECT_EQ(FramesAfter(0.5), c.frames);
    // The frame after the destruction lets it take effect, so the next case has only its own table
    // sending.
    platform::Scene::Destroy(table);
    engine.RunFrames(1);
  }
}

// The join names the room from JoinGameId, 555, and carries the password. Unlike a casual table,
// this one does not run the setup timeout.
TEST_F(GamePlayJoinTest, AFriendsRoomJoinSendsTheFriendlyJoin) {
  UserPrefs::GameSettings.gameMode = Mode::FRIENDS;
  UserPrefs::GameSettings.gameType = Type::JOIN_GAME;
  UserPrefs::GameSettings.JoinGameId = 555;
  mark = server.Frames().size();
  OpenTable();
  EXPECT_EQ(FramesAfter(0.5), (std::vector<std::string>{"-10,803,42,555,4321,1,-1"}));
  EXPECT_FALSE(table->FindChild("GamePanel") &&
               table->FindChild("GamePanel")->GetComponent<GamePlay>()->SetupTimeoutRunning());
}

// A guest at a finished friendly table accepts the host's next invitation at once: the screen
// switcher builds the new table screen before it destroys the old one, and the new one holds the
// friendly room it joins.
TEST_F(GamePlayJoinTest, TheHostsNextInvitationOpensTheFriendlyRoomOnTheNewTable) {
  engine.RunFrames(1);  // the game manager's start-up first: the switcher then sees only this change
  SceneObject::Create("MenuManager").AddComponent<MenuManager>();
  engine.RunFrames(1);
  UserPrefs::GameSettings.gameMode = Mode::FRIENDS;
  UserPrefs::GameSettings.gameType = Type::FRIEND_GAME;
  // 9001 is the host of the finished game. The invitation pushed below comes from the same id,
  // which is what ties it to the automatic acceptance.
  UserPrefs::CurrentGame.emplace().PlayerState.Player0ID = 9001;
  manager->ChangeState(State::GAMEPLAYSCCREEN);
  engine.RunFrames(3);
  table = platform::Scene::FindWithTag("GamePlayScreen");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->Find("FrontUIRoot/FriendlyScreen(Clone)"), nullptr);
  // The reference turns false once its object is destroyed, which a plain pointer could not show.
  const platform::Ref<SceneObject> old(table);
  Lobby::AutoAcceptFromFinishedTable();  // as the game-over screen does for a guest
  ASSERT_TRUE(Lobby::AUTO_ACCEPT);

  mark = server.Frames().size();
  // The invitation names room 556, and the join expected from the new table carries that number.
  // Only the last frame is compared, as others may come before it.
  server.Push("-10,504,42,03/07/2026 09:00:00,7,556,9001,Host,{\"gameid\":556};");
  EXPECT_EQ(FramesAfter(1).back(), "-10,803,42,556,4321,1,-1") << "the new table joins the host's room";
  const std::vector<SceneObject*> screens = platform::Scene::FindAllWithTag("GamePlayScreen");
  // Exactly one screen has to be left, and this check must stop the test, since the next lines
  // index the first entry.
  ASSERT_EQ(screens.size(), 1U);
  EXPECT_FALSE(old) << "the old table is gone";
  EXPECT_NE(screens[0]->Find("FrontUIRoot/FriendlyScreen(Clone)"), nullptr);
}

TEST_F(GamePlayJoinTest, AGameStartIsAttributedToTheLevelAndToTheRoomOfItsEnglishName) {
  // The recording object takes the place of the attribution service for this scope only.
  platform::ScopedVendor<platform::Attribution> attribution(
      std::make_shared<testing_support::RecordingAttribution>());
  auto& recording = static_cast<testing_support::RecordingAttribution&>(*attribution);
  // Each setting gets its own name as value, so a recorded token says which setting it was read
  // from. The Venice token is set as well, to show that a room which does not match is not
  // reported.
  for (const char* setting : {"AttributionGameStartToken", "AttributionLevel3Token",
                              "AttributionAmmanApartmentToken", "AttributionVeniceStudioToken"})
    platform::Settings::Override(setting, setting);
  // The player reads Arabic; the room is matched, exactly, by its English title (a key without a term is its
  // own title).
  platform::Localization::SetLanguage("Arabic");
  GameDataBO room;
  // This id equals the GameTypeSetting below; through it the table finds the room and its title.
  room.KolvisaGameTypeSettingsId = 12;
  room.gameMode = Mode::CASUAL;
  room.RoomType = "AMMAN APARTMENT";
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{room};
  UserPrefs::GameSettings.gameMode = Mode::CASUAL;
  UserPrefs::GameSettings.gameType = Type::PLAY_GAME;
  UserPrefs::GameSettings.GameTypeSetting = 12;
  UserPrefs::MemberInfo.Level = 3;
  OpenTable();
  std::vector<std::string> tokens;
  for (const auto& call : recording.Calls())
    if (call.name == "TrackEvent") tokens.push_back(call.args.at(0));
  EXPECT_EQ(tokens, (std::vector<std::string>{"AttributionGameStartToken", "AttributionLevel3Token",
                                              "AttributionAmmanApartmentToken"}));
  // Finding the English title must not leave the player's language changed.
  EXPECT_EQ(platform::Localization::CurrentLanguage(), "Arabic");
}

// Looks up the controller in the scene, so it relies on there being one table at a time. The loops
// therefore destroy a table and run a frame before opening the next.
GamePlay* Controller() {
  return platform::Scene::FindObjectOfType<GamePlay>();
}

// The steps bracket the limit: nothing at 29 s, given up at 30.5 s. At a time scale of 3.5 those
// 29 s are 101.5 scaled seconds, so a timeout on scaled time would have ended far too early.
TEST_F(GamePlayJoinTest, ATableThatNeverAnswersGivesUpAfterThirtyUnscaledSeconds) {
  struct Case {
    const char* name;
    double timeScale;
    bool answered;
  };
  for (const Case& c :
       std::vector<Case>{{"plain", 1, false}, {"during a replay", 3.5, false}, {"answered", 1, true}}) {
    SCOPED_TRACE(c.name);
    // A case that gave up leaves the selection screen as the state, so it is set back for the next
    // one.
    manager->SetCurrentGameState(State::GAMEPLAYSCCREEN);
    UserPrefs::GameSettings = GameSettingsBO{};
    UserPrefs::GameSettings.gameMode = Mode::CASUAL;
    UserPrefs::CurrentGame.emplace().GameId = 77;
    OpenTable();
    GamePlay* play = Controller();
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->SetupTimeoutRunning());
    platform::Time::SetTimeScale(c.timeScale);
    if (c.answered) {
      // The frame is addressed to game 77, the id set above. Once it is handled the timeout stops,
      // and the same 30.5 s pass without a dialogue.
      server.Push("77,100,0;");
      EXPECT_TRUE(engine.RunUntil([play] { return !play->SetupTimeoutRunning(); }, 5));
    }
    engine.Step(29);
    EXPECT_EQ(manager->GetCurrentGameState(), State::GAMEPLAYSCCREEN) << "too early";
    EXPECT_EQ(DialogMessage(), "");
    engine.Step(1.5);
    // The time scale is global, so it goes back to 1 before the next case.
    platform::Time::SetTimeScale(1);
    if (c.answered) {
      EXPECT_FALSE(play->SetupTimeoutRunning());
      EXPECT_EQ(manager->GetCurrentGameState(), State::GAMEPLAYSCCREEN);
    } else {
      EXPECT_EQ(DialogMessage(), platform::Localization::Get("Error_Setting_Up_Game"));
      EXPECT_EQ(manager->GetCurrentGameState(), State::GAMESELECTIONSCREEN);
    }
    // The boxes are destroyed separately from the table; one left over would spoil the next case's
    // check that no dialogue is open.
    for (GenericDialogueBox* box : platform::Scene::FindObjectsOfType<GenericDialogueBox>())
      platform::Scene::Destroy(&box->object());
    platform::Scene::Destroy(table);
    engine.RunFrames(1);
  }
}

// The request is always for game 88. A record of 88 restores fee, prize, win score, room setting
// and mode; a record of 87 leaves the defaults. The rejoin frames are the same in both cases, so
// the record affects only the settings.
TEST_F(GamePlayJoinTest, ARejoinRestoresTheSettingsOnlyFromARecordOfThatGame) {
  for (int recorded : {88, 87}) {
    SCOPED_TRACE(recorded);
    UserPrefs::GameSettings = GameSettingsBO{};
    UserPrefs::GameSettings.gameMode = Mode::CASUAL;
    PrevGame::SetPrev(PrevGame(recorded, 250, 900, 41, true, "VIP", 17, 3));
    UserPrefs::ReconnectRequest = ReconnectRequestBO{88, 2, 5};
    mark = server.Frames().size();
    OpenTable();
    const bool restored = recorded == 88;
    const GameSettingsBO& settings = UserPrefs::GameSettings;
    EXPECT_EQ(settings.EntryFeeCoins, restored ? 250 : 0);
    EXPECT_EQ(settings.CoinsPrize, restored ? 900 : 0);
    EXPECT_EQ(settings.WinScore, restored ? 41 : GameSettingsBO{}.WinScore);
    EXPECT_EQ(settings.GameTypeSetting, restored ? 17 : 0);
    EXPECT_EQ(settings.gameMode, restored ? Mode::VIP : Mode::CASUAL);
    EXPECT_EQ(FramesAfter(0.5), (std::vector<std::string>{"-10,903,88,42,2,1", "88,68,2"}));
    // The request is used up by the rejoin, so a later table does not rejoin the same game.
    EXPECT_EQ(UserPrefs::ReconnectRequest.GameID, 0);
    EXPECT_FALSE(Controller()->SetupTimeoutRunning());
    platform::Scene::Destroy(table);
    engine.RunFrames(1);
  }
}

// The limit lies between 59 and 61 seconds away. Past it a casual player is sent home with a
// message, but not from a friendly room before its first bid and not while the game-over screen is
// open.
TEST_F(GamePlayJoinTest, PausesAreToldAndALongAbsenceSendsThePlayerHome) {
  struct Case {
    const char* name;
    double away;
    Mode mode;
    bool booted;
    bool gameOverOpen = false;
  };
  const std::vector<Case> cases{{"59 s", 59, Mode::CASUAL, false},
                                {"61 s", 61, Mode::CASUAL, true},
                                {"61 s in a friendly room before its first bid", 61, Mode::FRIENDS, false},
                                {"61 s with the game-over screen open", 61, Mode::CASUAL, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->SetCurrentGameState(State::GAMEPLAYSCCREEN);
    UserPrefs::GameSettings = GameSettingsBO{};
    UserPrefs::GameSettings.gameMode = c.mode;
    UserPrefs::ReconnectRequest = ReconnectRequestBO{};
    UserPrefs::CurrentGame.emplace().GameId = 77;
    const std::size_t beforeJoin = server.Frames().size();
    OpenTable();
    // The table's join reaches the server in real time: what the pause sends is counted after it.
    ASSERT_TRUE(engine.RunUntil([&] { return server.Frames().size() > beforeJoin; }, 2));
    // A bare object is enough here: it is the presence of a game-over screen that keeps the player
    // at the table.
    if (c.gameOverOpen) Controller()->gameOverScreen = &SceneObject::Create("GameOverScoreSheet_v2(Clone)");
    mark = server.Frames().size();
    engine.Pause();
    // The clock moves between pause and resume, so the absence is a jump in time and not a run of
    // frames.
    engine.AdvanceClock(c.away);
    engine.Resume();
    engine.RunFrames(2);
    // Pause and resume send the same frame, ending in 1 and then 0. Being sent home adds a third
    // one after them.
    std::vector<std::string> expected{"77,78,42,1", "77,78,42,0"};
    if (c.booted) expected.push_back("77,71,77,42");
    EXPECT_EQ(FramesAfter(0.5), expected);
    EXPECT_EQ(manager->GetCurrentGameState(), c.booted ? State::GAMESELECTIONSCREEN : State::GAMEPLAYSCCREEN);
    EXPECT_EQ(DialogMessage(), c.booted ? platform::Localization::Get("TXT_MISSED_TURNS") : "");
    // A player who stays at a casual table catches up at the replay speed. 59 missed seconds take
    // 59 / 3.5, about 16.9, and the extra second makes sure that the normal speed is back.
    if (!c.booted && c.mode == Mode::CASUAL) {
      EXPECT_TRUE(Controller()->SpeedingUp());
      EXPECT_DOUBLE_EQ(platform::Time::timeScale(), GamePlay::kReplayTimeScale);
      engine.Step(c.away / 3.5 + 1);
      EXPECT_DOUBLE_EQ(platform::Time::timeScale(), 1);
    }
    for (GenericDialogueBox* box : platform::Scene::FindObjectsOfType<GenericDialogueBox>())
      platform::Scene::Destroy(&box->object());
    platform::Scene::Destroy(table);
    engine.RunFrames(1);
  }
}

}  // namespace
