// The home screen's room carousel and friendly-room openers against a live home screen and a
// loopback game service: the room lists fetched when missing, the carousel over the inert home
// screen, the "INFO" dialog without rooms, and the friendly room's remote switch.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "modes/LevelSelectorScreen.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "services/RemoteConfigurationManager.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeServices;
using testing_support::LoopbackHttpServer;
using testing_support::TestEngine;
using GAME_MODE = GameSettingsBO::GAME_MODE;

// One casual room.
constexpr char kCatalogueWithOneRoom[] =
    R"({"FFA":[{"AltCr":"0","EntryCr":"0","EntryQuorinCoins":"100",)"
    R"("LeavePenalty":"10","LoseCr":"0","LoseQuorinCoins":"100","LoseQuorinXP":"1",)"
    R"("BugattiOnly":"False","AllowChat":"True","AllowTaunt":"True",)"
    R"("HasChatCooldown":"False","KolvisaGameTypeSettingsId":"21","WinCr":"0",)"
    R"("WinQuorinCoins":"190","WinQuorinXP":"10","MinQuorinLevel":"1",)"
    R"("Theme":{"ID":"2","URLHi":"5"},"Key":"BEGINNER"}]})";
// The full target with its query, compared as a whole; the replies are scripted under the path
// alone.
constexpr char kCatalogueTarget[] = "/v0.1/gameTypes/getKolvisaGames?platform=quorin-new";

// Unlike a home screen with the usual member setup, this one is opened once in SetUp and shared by
// all steps of a test, so later steps have to undo what earlier ones left open.
struct GameSelectionScreenRoomsAndFriendsTest : ::testing::Test {
  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackHttpServer http;
  SceneObject* dialogRoot = nullptr;
  // The object that carries the screen component, not the root of the instantiated layout. The
  // carousel is looked up among its direct children.
  SceneObject* home = nullptr;
  GameSelectionScreen* screen = nullptr;
  GameManager* manager = nullptr;
  // Shows whether the home screen takes touches: its collider is switched off and on together with
  // the others under `home`.
  platform::BoxCollider2D* playButton = nullptr;
  // Names of the design events in the order they were reported.
  std::vector<std::string> events;

  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    dialogRoot = &testing_support::CreateDialogueRoot();
    // The callback captures this fixture and appends to its list. It is set before the screen is
    // created, so the start-up events land there too and are cleared at the end of SetUp.
    Fake<FakeServices>().designEvent = [this](std::string_view name) { events.emplace_back(name); };
    GameSelectionScreen::shouldHandleConnection = false;
    SceneObject* root = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(root, nullptr);
    screen = root->GetComponentInChildren<GameSelectionScreen>();
    ASSERT_NE(screen, nullptr);
    // The screen sits on the layout's panel.
    home = &screen->object();
    SceneObject& play = SceneObject::Create("PlayBtn");
    play.SetParent(home);
    playButton = &play.AddComponent<platform::BoxCollider2D>();
    engine.RunFrames(2);
    // The home screen's own start-up request is not what these tests look at.
    Settle();
    events.clear();
  }

  // Alternates transfers with frames, since handling one answer may start the next request. The 3
  // s are real time, and running out of them is not reported. The two closing frames let the last
  // answer's effects show.
  void Settle() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit) {
      platform::Http::Step();
      engine.RunFrames(1);
    }
    engine.RunFrames(2);
  }

  bool HomeTouchable() const { return playButton->enabled(); }

  // Yields one entry per catalogue request, so the size is the number of fetches since the server
  // started; a test compares it with an earlier size.
  std::vector<std::string> CatalogueRequests() const {
    std::vector<std::string> targets;
    for (const auto& request : http.Requests())
      if (request.target == kCatalogueTarget) targets.push_back(request.method);
    return targets;
  }

  // Does not filter out closing boxes, so a test that wants a fresh count destroys the old boxes
  // and runs a frame first.
  std::vector<GenericDialogueBox*> Dialogs() const {
    return dialogRoot->GetComponentsInChildren<GenericDialogueBox>(true);
  }
};

testing_support::ScriptedReply Reply(const char* body) {
  testing_support::ScriptedReply reply;
  reply.body = body;
  return reply;
}

std::vector<GameDataBO> OneRoom() {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = 21;
  return {room};
}

TEST_F(GameSelectionScreenRoomsAndFriendsTest, TheCarouselOpensOverTheInertHomeScreenWhenTheRoomsAreKnown) {
  UserPrefs::GameData.FFA = OneRoom();
  // An empty list is not the same as an unset one: it counts as known, so nothing is fetched.
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  screen->LevelSelectorClicked();
  engine.RunFrames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"GUI:GameSelectionScreen:LevelSelectorBtn",
                                              "GUI:LevelSelector:Loaded"}));
  EXPECT_TRUE(CatalogueRequests().empty()) << "both lists are known";
  SceneObject* carousel = home->FindChild("RoomChoiceScreen");
  ASSERT_NE(carousel, nullptr);
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GAME_MODE::VIP);
  EXPECT_FALSE(HomeTouchable());
  EXPECT_TRUE(Dialogs().empty());
  // What the carousel covers stops drawing 0.4 s after it opened.
  SceneObject* covered = home->children().front();
  EXPECT_TRUE(covered->activeSelf());
  engine.Step(0.5);
  EXPECT_FALSE(covered->activeSelf());

  ASSERT_TRUE(carousel->GetComponent<LevelSelectorScreen>()->QuitBtn->Click());
  engine.RunFrames(1);
  EXPECT_EQ(home->FindChild("RoomChoiceScreen"), nullptr);
  EXPECT_TRUE(HomeTouchable());
  EXPECT_TRUE(covered->activeSelf());
}

// Each case goes through the same path: tap, loader, second tap, answer. Only the answer decides
// between the carousel and the dialog. The good catalogue has no premium list, so casual rooms
// alone are enough to open.
TEST_F(GameSelectionScreenRoomsAndFriendsTest, MissingRoomListsAreFetchedUnderALoaderFirst) {
  struct Case {
    const char* name;
    const char* reply;
    bool opens;
  };
  for (const Case& c :
       {Case{"CatalogueWithARoom", kCatalogueWithOneRoom, true}, Case{"NoCatalogue", "[]", false},
        // A room the parser cannot read ends its request, not the opener.
        Case{"UnreadableRoom", R"({"FFA":[{"Key":"BEGINNER"}]})", false}}) {
    // Brings the shared home screen back to its start: lists unset, old dialogs and carousel gone,
    // touches on again. Without the last step the inert check below would pass on the state left
    // by the case before.
    UserPrefs::GameData = GameDataTypeBO{};
    for (GenericDialogueBox* box : Dialogs()) platform::Scene::Destroy(&box->object());
    if (SceneObject* open = home->FindChild("RoomChoiceScreen")) platform::Scene::Destroy(open);
    GameManager::EnableColliders(home, true);
    engine.RunFrames(1);
    // Held back until the screen has been looked at while it loads.
    testing_support::ScriptedReply held = Reply(c.reply);
    held.hang = true;
    // Held before the tap, so the answer cannot arrive before the loader has been checked and the
    // second tap made.
    http.Hold();
    http.Reply("GET", "/v0.1/gameTypes/getKolvisaGames", held);
    // The server keeps the requests of earlier cases, so only the difference counts.
    const std::size_t before = CatalogueRequests().size();

    screen->LevelSelectorClicked();
    engine.RunFrames(1);
    EXPECT_NE(platform::Scene::Find("Loading"), nullptr)
        << c.name << ": the loader shows while the lists load";
    screen->LevelSelectorClicked();
    http.Release();
    Settle();

    EXPECT_EQ(CatalogueRequests().size(), before + 1) << c.name << ": one fetch, a second tap adds none";
    EXPECT_EQ(platform::Scene::Find("Loading"), nullptr) << c.name;
    EXPECT_EQ(home->FindChild("RoomChoiceScreen") != nullptr, c.opens) << c.name;
    // Inert under the carousel, and under the dialog until it is answered.
    EXPECT_FALSE(HomeTouchable()) << c.name;
    const std::vector<GenericDialogueBox*> dialogs = Dialogs();
    if (c.opens) {
      EXPECT_TRUE(dialogs.empty()) << c.name;
    } else {
      ASSERT_EQ(dialogs.size(), 1u) << c.name;
      EXPECT_EQ(dialogs[0]->Title->Text(), platform::Localization::Get("INFO")) << c.name;
      EXPECT_EQ(dialogs[0]->Message->Text(), platform::Localization::Get("INFO_GAMEDATA_FAILURE")) << c.name;
      // Gives the dialog a few frames to become clickable before OK is pressed.
      engine.RunFrames(3);
      SceneObject* ok = dialogs[0]->object().Find("dialogueParent/OK");
      ASSERT_NE(ok, nullptr) << c.name;
      ASSERT_TRUE(ok->GetComponent<platform::Button>()->Click()) << c.name;
      engine.RunFrames(1);
      EXPECT_TRUE(HomeTouchable()) << c.name << ": the dialog's OK gives the home layout back";
    }
  }
}

// Walks one screen through the four states of the switch in order: no setting, off, on without a
// room, on with a room. Each step builds on the one before.
TEST_F(GameSelectionScreenRoomsAndFriendsTest, TheFriendlyRoomFollowsItsRemoteSwitch) {
  // Without the remote setting the room stays closed, and says so.
  screen->PlayWithFriendsClicked();
  engine.RunFrames(1);
  EXPECT_TRUE(console.Contains("friendly room's remote setting has not arrived"));
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(HomeTouchable());

  // Switched off: its notice in a one-button dialog, in the player's language.
  RemoteConfigurationManager::CUSTOM_ROOM_CONFIG =
      CustomRoomConfig{false, "Soon", "\xd9\x82\xd8\xb1\xd9\x8a\xd8\xa8\xd8\xa7\xd9\x8b",
                       "Friendly rooms open soon.", "\xd9\x82\xd8\xb1\xd9\x8a\xd8\xa8\xd8\xa7\xd9\x8b"};
  screen->PlayWithFriendsClicked();
  engine.RunFrames(2);
  std::vector<GenericDialogueBox*> dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->Title->Text(), "Soon");
  EXPECT_EQ(dialogs[0]->Message->Text(), "Friendly rooms open soon.");
  // Unlike the dialog for absent room lists, this notice leaves the home screen touchable.
  EXPECT_TRUE(HomeTouchable());
  EXPECT_NE(manager->GetCurrentGameState(), GameManager::GameState::GAMEPLAYSCCREEN);

  // Switched on without a friendly room in the catalogue: the home screen stays usable.
  for (GenericDialogueBox* box : Dialogs()) platform::Scene::Destroy(&box->object());
  RemoteConfigurationManager::CUSTOM_ROOM_CONFIG->Enabled = true;
  screen->PlayWithFriendsClicked();
  engine.RunFrames(1);
  // The mode is already set to FRIENDS although no room was found; what does not happen is the
  // change to the table screen.
  EXPECT_EQ(UserPrefs::GameSettings.gameMode, GAME_MODE::FRIENDS);
  EXPECT_TRUE(HomeTouchable());
  EXPECT_NE(manager->GetCurrentGameState(), GameManager::GameState::GAMEPLAYSCCREEN);

  // With one: the table screen, where the friendly room is built.
  UserPrefs::GameData.Friendly = GameDataBO{};
  screen->PlayWithFriendsClicked();
  EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMEPLAYSCCREEN);
  EXPECT_FALSE(HomeTouchable());
  // One event for each of the four taps, so a tap is reported even when the room stays closed.
  EXPECT_EQ(events, (std::vector<std::string>(4, "GUI:GameSelectionScreen:FriendsBtn")));
}

}  // namespace
