// The friendly room against the loopback game server speaking real frames (and the member service
// on a loopback HTTP server): the create frame with its password masked in the logs, a joiner's
// one ready frame, the seat requests, the game length picker, the swap cycle, the start with its
// computer players, the host rules for guests, the chat frame and its lines, the join, leave and
// host-left lines, the microphone's switch-on and its charge at the start, the re-invitation of the
// previous game's players, and the home screen's hidden entry in and out of developer mode.
#include "modes/FriendlyScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/RoomRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "platform/crypto/Encoding.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/text/Utf8.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextList.h"
#include "platform/widgets/UIInput.h"
#include "platform/widgets/UIRoot.h"
#include "social/VoiceChatManager.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/BaseTransition.h"
#include "ui/widgets/PlayerProfile.h"
#include "ui/widgets/ScreenTransitionSystem.h"

namespace {

using namespace std::chrono_literals;
using platform::SceneObject;
using testing_support::TestEngine;

// The member on this side of the room, whether a test makes it the host or a guest. Expected
// frames spell this number and the game's out as 42 and 5001, so a change here must be made in
// those texts too.
constexpr int kHost = 42;
constexpr int kGame = 5001;

// Puts the game id in front as a frame's first field. The caller brings the closing semicolon:
// G("7064;") gives "5001,7064;".
std::string G(const std::string& rest) {
  return std::to_string(kGame) + "," + rest;
}

// The table's announcement of a member (frame 30), its JSON in Base64.
std::string NewMember(int id, const std::string& name) {
  // The name goes into the JSON unescaped, so it must hold no quote or backslash. Base64 has no
  // comma, semicolon or asterisk in its alphabet, so the whole record travels as one field of the
  // frame.
  const std::string json =
      R"({"QuorinLevel":"7","MemberImage":"","IsPremium":"False","DisplayName":")" + name + R"("})";
  return G("30,0," + std::to_string(id) + "," + platform::Base64Encode(json) + ";");
}

std::vector<GenericDialogueBox*> Dialogs() {
  return platform::Scene::FindObjectsOfType<GenericDialogueBox>();
}

// Looks the key up in the current language and accepts a message that merely contains the text, so
// extra words around it do not matter. Boxes without a message label are skipped.
bool DialogSays(std::string_view key) {
  const std::string text = platform::Localization::Get(key);
  for (GenericDialogueBox* box : Dialogs())
    if (platform::Label* message = box->Message.get();
        message && message->Text().find(text) != std::string::npos)
      return true;
  return false;
}

// Same search as DialogSays, but hands back the first box that matches, or null. The scene owns
// the box: once it is answered or closed the pointer may dangle, so a test that outlives the box
// holds it in a Ref.
GenericDialogueBox* DialogSaying(std::string_view key) {
  const std::string text = platform::Localization::Get(key);
  for (GenericDialogueBox* box : Dialogs())
    if (platform::Label* message = box->Message.get();
        message && message->Text().find(text) != std::string::npos)
      return box;
  return nullptr;
}

// Builds the scene a room needs without opening one: the managers, the frame parsers, the host's
// identity and the fakes. A test first changes the preferences it cares about, then calls Connect
// and Open, then pushes frames and reads what was sent. The preferences are static, so they must
// be set before Open for the room to start from them.
class FriendlyScreenTest : public ::testing::Test {
 protected:
  FriendlyScreenTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    // The password turns up again in the expected create frame and in the search for leaks in the
    // log, so the three must stay the same.
    platform::Settings::Override("TablePassword", "4321");
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    testing_support::CreateDialogueRoot();
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    engine.RunFrames(1);
    UserPrefs::SetMemberId(kHost);
    UserPrefs::MemberInfo.Id = kHost;
    UserPrefs::MemberInfo.ScreenName = "Host";
    UserPrefs::MemberInfo.Crystals = 5;
    UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
    UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::FRIENDS;
    // The game id lives in two records. The chat test clears only this one to get a room without
    // an id.
    UserPrefs::GameSettings.GameId = kGame;
    UserPrefs::LiveGame().GameId = kGame;
    // With the clock pinned, neither the texts nor the picture at the end depend on when the tests
    // run.
    platform::Clock::Pin(std::chrono::sys_days(std::chrono::year{2026} / 3 / 10) + 21h + 4min + 5s, 3h);
    testing_support::Fake<testing_support::FakeModes>();
    // Counts the messages the UI layer raises. Push compares this count to learn that a frame has
    // reached its listeners.
    KolvisaUILayer::OnUIMessageChange.Add([this](int) { ++raised; });
  }

  // Opens the socket and plays the server's welcome to member 42. It returns after SocketWelcomed
  // turns true, so what a test sends next goes out on a connection that is ready.
  void Connect() {
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
    server.Push("-10,900,42,0,1;");
    ASSERT_TRUE(engine.RunUntil([] { return ClientManager::SocketWelcomed(); }, 2));
  }

  // Creates the room under a fresh root and runs two frames, after which INSTANCE must be set. The
  // checks are EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
  // Tests that must act before the room's first frame build the prefab themselves instead.
  FriendlyScreen& Open() {
    front = &SceneObject::Create("FrontUIRoot");
    SceneObject* made = platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front);
    EXPECT_NE(made, nullptr);
    engine.RunFrames(2);
    EXPECT_NE(FriendlyScreen::INSTANCE, nullptr);
    return *FriendlyScreen::INSTANCE;
  }

  void Push(const std::string& text) {
    // The count is taken before the push, so a message raised while the frame is still on its way
    // is not missed. The wait ends when the server has written everything and at least one message
    // was raised; two more frames then let the room react. The wait's result is ignored, so a
    // frame that raises nothing costs the full limit and the test's own checks decide.
    const int before = raised;
    server.Push(text);
    engine.RunUntil([&] { return server.PushedAll() && raised > before; }, 5);
    engine.RunFrames(2);
  }

  // Every send of the client as one text, in order.
  std::vector<std::string> Sends() const {
    // The sends are read from the console log, so they show the text as logged, with the password
    // masked and the closing asterisk in place. server.Frames() shows what arrived over the wire:
    // the real password and no asterisk. The 12 is the length of "SENDING ::: ".
    std::vector<std::string> out;
    for (const auto& line : console.Lines()) {
      const std::size_t at = line.text.find("SENDING ::: ");
      if (at != std::string::npos) out.push_back(line.text.substr(at + 12));
    }
    return out;
  }
  // Compares the whole logged send, asterisk included. Two frames sent together are one entry, so
  // looking for one of them alone finds nothing.
  bool Sent(const std::string& text) const {
    const auto all = Sends();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  int CountSent(const std::string& text) const {
    const auto all = Sends();
    return static_cast<int>(std::count(all.begin(), all.end(), text));
  }
  // Tests note Sends().size() before an action and pass it here to see only what the action sent.
  // A start beyond the end is cut to the size and gives an empty list.
  std::vector<std::string> SendsAfter(std::size_t from) const {
    auto all = Sends();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
  // Seats as the server shows them, the host on seat 0.
  void Seats(const std::string& ids) { Push(G("6," + ids + ";")); }

  // Members are built from the top down and destroyed from the bottom up, so the engine outlives
  // the servers and the console capture. The constructor's body needs the HTTP server's address,
  // so that server has to be a member as well.
  TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::LoopbackHttpServer http;
  testing_support::LoopbackGameServer server;
  ClientManager* client = nullptr;
  GameManager* manager = nullptr;
  SceneObject* front = nullptr;
  int raised = 0;
};

// The same create frame is checked twice. On the wire it holds member 42, the length 31 and the
// real password 4321; in the log the password's field reads ***. No seats are pushed, so the room
// sends it on opening, of its own accord.
TEST_F(FriendlyScreenTest, TheHostsOpeningCreatesTheRoomWithThePasswordMaskedInTheLogs) {
  Connect();
  Open();
  ASSERT_TRUE(engine.RunUntil([&] { return !server.Frames().empty(); }, 3));
  EXPECT_EQ(server.Frames().front(), "-10,806,42,1,31,1,4321,1,0,25");
  EXPECT_TRUE(Sent("-10,806,42,1,31,1,***,1,0,25*"));
  // Goes through the whole console, not just the sends, so a password printed by any other message
  // fails too.
  for (const auto& line : console.Lines()) EXPECT_EQ(line.text.find("4321"), std::string::npos) << line.text;
  EXPECT_EQ(UserPrefs::GameSettings.gameTypeName, "FriendlyScreen");
  EXPECT_EQ(UserPrefs::GameSettings.ThemeID, 4);
  EXPECT_EQ(UserPrefs::GameSettings.gameType, GameSettingsBO::GAMETYPE::FRIEND_GAME);
}

// The length another screen left behind is not the room's: the room is created to 31, the picker
// stands on 31 with its label marked, and the host's own arrival announces 31 to the room.
TEST_F(FriendlyScreenTest, TheHostsRoomOpensOnTheLengthItIsCreatedWithAndAnnouncesThatLength) {
  // A leftover 21 that the opening must replace with 31, both in the frame and in the preferences.
  UserPrefs::GameSettings.WinScore = 21;
  Connect();
  FriendlyScreen& room = Open();
  ASSERT_TRUE(engine.RunUntil([&] { return !server.Frames().empty(); }, 3));
  EXPECT_EQ(server.Frames().front(), "-10,806,42,1,31,1,4321,1,0,25");
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 31);
  // 46 is the picker's position for the length 31.
  EXPECT_FLOAT_EQ(room.scrollView->transform().localPosition().x, 46);
  EXPECT_EQ(room.currentSelectedGt, 46);
  // Red 136, green 80 and blue 24, each divided by 255. The comparison is exact, so the digits
  // must give the very floats the room uses.
  const platform::Color chosen{0.53333336F, 0.3137255F, 0.09411765F, 1};
  for (platform::Label* label : room.scrollView->object().GetComponentsInChildren<platform::Label>(true)) {
    SCOPED_TRACE(label->Text());
    // Tests both directions at once: the label reading 31 has the colour, and a label with another
    // text must not have it.
    EXPECT_EQ(label->color() == chosen, label->Text() == "31");
  }
  Seats("42,0,0,0");
  // Counted after the seats are shown, so only what the host's own arrival sets off is looked at.
  // Comparing the whole list then also catches a length announced twice.
  const std::size_t before = Sends().size();
  Push(NewMember(kHost, "Host"));
  std::vector<std::string> lengths;
  for (const std::string& sent : SendsAfter(before))
    if (sent.rfind("5001,152,", 0) == 0) lengths.push_back(sent);
  EXPECT_EQ(lengths, std::vector<std::string>{"5001,152,31*"});
}

// A seat's name is drawn whole on one line within its seat, shrunk when it is long, so it never
// runs onto the next seat or over the seat's edge; on a 4:3 screen's narrower seats too.
TEST_F(FriendlyScreenTest, ASeatsNameFitsItsSeatOnOneLine) {
  UserPrefs::MemberInfo.ScreenName = "guest100001";
  Connect();
  for (const int width : {1920, 1440}) {
    SCOPED_TRACE(width);
    platform::Screen::SetSize(width, 1080);
    // Forgets the members of the first pass, so their arrival at the second width is news again.
    UserPrefs::LiveGame().MinimumMemebersDetail.clear();
    FriendlyScreen& room = Open();
    Push(NewMember(kHost, "guest100001"));
    Push(NewMember(7, "Zed"));
    Seats("42,7,0,0");
    for (const std::size_t seat : {0U, 1U}) {
      platform::Button& button = *room.playerButtons[seat];
      SCOPED_TRACE(button.object().name());
      auto* profile = button.object().GetComponentInChildren<PlayerProfile>(true);
      ASSERT_NE(profile, nullptr);
      platform::Label& name = *profile->nameLabel;
      EXPECT_EQ(name.processedText(), seat == 0 ? "guest100001" : "Zed");
      // One more frame after the text is set, so the rectangle and the shrunken size are up to
      // date when measured.
      engine.RunFrames(1);
      // The text is drawn at the centre of the label's rectangle.
      const platform::Rect box = name.worldRect();
      // naturalSize is in the label's own units and has to be scaled to the world. For a label 200
      // units wide drawn 100 wide in the world, a text of 150 units takes 75, so it reaches 37.5
      // to either side of the centre.
      const float wide = name.naturalSize().x * box.width() / static_cast<float>(name.width());
      const float tall = name.naturalSize().y * box.height() / static_cast<float>(name.height());
      const platform::Rect plate = button.object().GetComponent<platform::Sprite>()->worldRect();
      EXPECT_GE(box.center().x - wide / 2, plate.xMin);
      EXPECT_LE(box.center().x + wide / 2, plate.xMax);
      EXPECT_GE(box.center().y - tall / 2, plate.yMin);
    }
    // The old room must be gone before the next Open, or INSTANCE could still mean the first one.
    // Destruction takes effect as frames run.
    platform::Destroy(front);
    engine.RunFrames(2);
  }
  // The screen's size is shared by all tests in the process, so it is put back.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

// The type JOIN_GAME, set before Open, is what makes this player a joiner. The server shows the
// joiner itself as 42 on the second seat, so only Zed's record has to be asked for.
TEST_F(FriendlyScreenTest, AJoinerSendsNoCreateFrameTakesItsSeatOnceAndAsksForTheOthersWithoutWaiting) {
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;
  testing_support::ScriptedReply zed;
  zed.body = R"({"Id":7,"ScreenName":"Zed","QuorinLevel":7})";
  // Scripted before the room opens, because the request goes out as soon as the seats are shown.
  http.Reply("GET", "/v0.1/members/7", zed);
  Connect();
  FriendlyScreen& room = Open();
  Push(NewMember(7, "Zed"));
  Push(NewMember(kHost, "Host"));
  Seats("7,42,0,0");
  Push(G("16,0,0,0,0;"));
  ASSERT_TRUE(engine.RunUntil([&] { return !server.Frames().empty(); }, 3));
  // Gives a second ready frame time to appear. The comparison with the full list then rules out
  // both a repeated ready and a create frame.
  engine.Step(0.5);
  EXPECT_EQ(server.Frames(), std::vector<std::string>{"5001,68,1"});
  ASSERT_TRUE(engine.RunUntil([&] { return !http.Requests("GET").empty(); }, 3));
  const auto gets = http.Requests("GET");
  ASSERT_EQ(gets.size(), 1U) << "the own seat is no request";
  EXPECT_EQ(
      gets[0].target,
      "/v0.1/members/7?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=False"
      "&self=False");
  // A taken seat carries its member's id as its object's name. An empty one stays hidden under the
  // prefab's name, "ActiveState".
  EXPECT_EQ(room.playerButtons[0]->object().name(), "7");
  EXPECT_EQ(room.playerButtons[1]->object().name(), "42");
  EXPECT_FALSE(room.playerButtons[2]->object().activeSelf());
  EXPECT_EQ(room.playerButtons[2]->object().name(), "ActiveState");
  ASSERT_TRUE(
      engine.RunUntil([] { return UserPrefs::LiveGame().CurrentMembersDetail.Seat0MemberInfo.Id == 7; }, 3))
      << "the answer fills the seat's record in place";
  Seats("7,42,0,0");
  EXPECT_EQ(http.Requests("GET").size(), 1U) << "a seat already showing its member asks nothing again";
}

// A guest's tap on an invitation builds the room and sends its join in one frame; on loopback the
// room's header can be read before the room's first frame, and it sets the type of an open room.
// The room still joins rather than creating one of its own.
TEST_F(FriendlyScreenTest, AJoinerWhoseRoomAnswersBeforeItsFirstFrameStillCreatesNoRoom) {
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;
  Connect();
  // Not through Open, which would run two frames: the room must exist here without having had its
  // first one.
  front = &SceneObject::Create("FrontUIRoot");
  ASSERT_NE(platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front), nullptr);
  // Hands the split frame straight to the parser, past the socket, so that it is handled before
  // the room's first frame for certain. It turns the type from JOIN_GAME into FRIEND_GAME, and a
  // room that read the type only at its first frame would take itself for a host.
  platform::Scene::FindObjectOfType<KolvisaUILayer>()->UIMessagesParser(
      {std::to_string(kGame), "-10", "853", "0", "0", "1"});
  ASSERT_EQ(UserPrefs::GameSettings.gameType, GameSettingsBO::GAMETYPE::FRIEND_GAME);
  engine.RunFrames(2);
  // The condition is never true, so this simply runs the engine for 0.3 and gives an unwanted
  // frame time to go out.
  engine.RunUntil([] { return false; }, 0.3);
  EXPECT_FALSE(Sent("-10,806,42,1,31,1,***,1,0,25*"));
  EXPECT_TRUE(server.Frames().empty()) << "the room sends nothing of its own before its seats are known";
}

TEST_F(FriendlyScreenTest, ThePickerSnapsToTheNearestLengthTiesGoingToTheLongerAndSendsIt) {
  Connect();
  FriendlyScreen& room = Open();
  Seats("42,0,0,0");
  struct Case {
    float x;
    std::string sent;
    int winScore;
  };
  // At 10 the distances to -24 and 46 are 34 and 36, so the picker goes to -24, length 41. At 11
  // both are 35, and the tie goes to 46, length 31. Values beyond the ends, 300 and -200, stop at
  // the outermost positions. The last length is sent as "1" but kept as a win score of 2.
  for (const Case& c : {Case{10, "41", 41}, Case{11, "31", 31}, Case{300, "1", 2}, Case{-200, "61", 61}}) {
    SCOPED_TRACE(c.x);
    platform::ScrollView& picker = *room.scrollView;
    platform::Vector3 at = picker.transform().localPosition();
    at.x = c.x;
    picker.transform().SetLocalPosition(at);
    const std::size_t before = Sends().size();
    picker.onDragFinished.Raise();
    EXPECT_EQ(SendsAfter(before), std::vector<std::string>{"5001,152," + c.sent + "*"});
    EXPECT_EQ(UserPrefs::GameSettings.WinScore, c.winScore);
    // The lengths and the positions are parallel arrays: the index of the sent text is also the
    // index of the place where the picker must come to rest. Reordering one means reordering the
    // other.
    const auto index =
        std::find(FriendlyScreen::kGameTypeValues.begin(), FriendlyScreen::kGameTypeValues.end(), c.sent) -
        FriendlyScreen::kGameTypeValues.begin();
    EXPECT_FLOAT_EQ(picker.transform().localPosition().x,
                    static_cast<float>(FriendlyScreen::kPositions[static_cast<std::size_t>(index)]));
  }
}

// findClosest and getClosest are static and work on plain numbers, so no scene or server is set
// up.
TEST(FriendlyScreenPickerTest, FindClosestOnThePositions) {
  struct Case {
    int target;
    int closest;
  };
  // The positions -24, 46, 116 and 186 are 70 apart, so 11, 81 and 151 lie exactly in the middle
  // and go up. The first gap, from -95 to -24, is 71 and has no whole number in the middle: -60 is
  // 35 from -95 and goes down, -59 is 35 from -24 and goes up.
  for (const Case c :
       {Case{-500, -95}, Case{-95, -95}, Case{-60, -95}, Case{-59, -24}, Case{10, -24}, Case{11, 46},
        Case{81, 116}, Case{80, 46}, Case{151, 186}, Case{186, 186}, Case{999, 186}}) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(FriendlyScreen::findClosest(FriendlyScreen::kPositions, c.target), c.closest);
  }
  EXPECT_EQ(FriendlyScreen::getClosest(-24, 46, 11), 46) << "a tie goes to the larger value";
}

TEST_F(FriendlyScreenTest, AnotherPlayersGameLengthMovesThePickerAndSetsTheWinScore) {
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;
  Connect();
  FriendlyScreen& room = Open();
  // The length reaches the room through this link, which the fixture leaves unset, so the test
  // joins it to the open room. It answers false when there is none.
  testing_support::Fake<testing_support::FakeScreens>().friendlyRoomSetGameType =
      [](std::string_view length) {
        if (!FriendlyScreen::INSTANCE) return false;
        FriendlyScreen::INSTANCE->OnSetGameType(std::string(length));
        return true;
      };
  Seats("7,42,0,0");
  // Length 1 is again kept as a win score of 2, here for a length that comes in rather than one
  // the player picks.
  Push(G("152,1;"));
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 2);
  EXPECT_FLOAT_EQ(room.scrollView->transform().localPosition().x, 186);
  EXPECT_EQ(room.currentSelectedGt, 186);
  Push(G("152,41;"));
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 41);
  EXPECT_EQ(room.currentSelectedGt, -24);
  Push(G("152,17;"));
  EXPECT_EQ(UserPrefs::GameSettings.WinScore, 17) << "a number off the picker still counts";
  EXPECT_EQ(room.currentSelectedGt, -24) << "and leaves the picker where it is";
}

// The exchanges come in a fixed round of three, 2 with 1, 1 with 3 and 3 with 2. Each swap makes
// two sends, the notice to the room first and the exchange after it.
TEST_F(FriendlyScreenTest, ThreeSwapsCycleTheExchangesAndAPressMidSwapSendsNothing) {
  Connect();
  FriendlyScreen& room = Open();
  Push(NewMember(7, "Zed"));
  Seats("42,7,404,0");
  EXPECT_TRUE(room.SwapButton->object().activeSelf());
  const std::size_t before = Sends().size();
  for (const std::string exchange : {"2,1", "1,3", "3,2"}) {
    SCOPED_TRACE(exchange);
    const std::size_t start = Sends().size();
    room.SwapPlayers();
    room.SwapPlayers();  // still swapping
    EXPECT_EQ(SendsAfter(start),
              (std::vector<std::string>{"5001,1003,7064,1*", "5001,61," + exchange + "*"}));
    // Traffic from the table in the middle of a swap must not end it.
    Push(G("28,7,0;"));
    engine.Step(0.4);
    // Together the two steps bracket the swap's length: it is still going after 0.4 and over after
    // 0.6, give or take the few frames Push runs.
    EXPECT_TRUE(room.isSwaping);
    engine.Step(0.2);
    EXPECT_FALSE(room.isSwaping);
  }
  EXPECT_EQ(SendsAfter(before).size(), 6U);
}

TEST_F(FriendlyScreenTest, StartWithEmptySeatsAsksThenFillsOnlyTheEmptyOnesReadiesAndStarts) {
  Connect();
  FriendlyScreen& room = Open();
  // Seats 1 and 3 are empty and seat 2 is taken, so a fill that just counted up from the first
  // seat would be noticed.
  Seats("42,0,9,0");
  const std::size_t before = Sends().size();
  room.StartGameClicked();
  GenericDialogueBox* ask = DialogSaying("FRIENDLY_MISSING_PLAYERS");
  ASSERT_NE(ask, nullptr);
  EXPECT_TRUE(SendsAfter(before).empty());
  // Raises the answer directly, without a click, so the dialog's buttons need not be bound yet.
  // The order of the sends matters: both computer players in a single send, then the ready, then
  // the start.
  ask->YESClickEvent.Raise(*ask);
  EXPECT_EQ(SendsAfter(before),
            (std::vector<std::string>{"5001,63,1*,5001,63,3*", "5001,68,0*", "5001,40,0*"}));
}

// The dialog's close button, like its no, leaves the room as it was with its touches back.
TEST_F(FriendlyScreenTest, ClosingTheMissingPlayersQuestionSendsNothingAndGivesTheRoomBack) {
  Connect();
  FriendlyScreen& room = Open();
  Seats("42,0,9,0");
  const std::size_t before = Sends().size();
  room.StartGameClicked();
  // Held in a Ref because the box destroys itself after closing. The Ref turns empty then, which
  // the wait below relies on; a plain pointer would dangle.
  platform::Ref<GenericDialogueBox> ask(DialogSaying("FRIENDLY_MISSING_PLAYERS"));
  ASSERT_TRUE(ask);
  engine.RunFrames(3);  // the dialog's buttons are bound two frames after creation
  platform::Button* close = nullptr;
  for (platform::Button* button : ask->object().GetComponentsInChildren<platform::Button>(false))
    if (button->object().name() == "CloseButton") close = button;
  ASSERT_NE(close, nullptr);
  close->Click();
  // The room lets go of the dialog at the click itself, before the box has left the scene.
  EXPECT_FALSE(room.currentPopup);
  engine.RunUntil([&] { return !ask; }, 3);
  EXPECT_TRUE(SendsAfter(before).empty());
}

TEST_F(FriendlyScreenTest, StartWithFourSeatsStartsAtOnce) {
  Connect();
  FriendlyScreen& room = Open();
  // With no 0 among the seats there is nothing to ask, and the start frame goes out alone, without
  // fills or a ready.
  Seats("42,7,9,11");
  const std::size_t before = Sends().size();
  room.StartGameClicked();
  EXPECT_EQ(SendsAfter(before), std::vector<std::string>{"5001,40,0*"});
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(FriendlyScreenTest, EachHostActionOfAGuestOpensItsRuleDialogAndSendsNothing) {
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;
  Connect();
  FriendlyScreen& room = Open();
  Seats("7,42,0,0");
  // A joiner sends its ready by itself shortly after the seats are known. The step lets that pass,
  // so it is not counted against the first press.
  engine.Step(0.5);
  struct Case {
    std::string key;
    // The lambdas capture nothing, so they convert to plain function pointers and the table can
    // hold them.
    void (*press)(FriendlyScreen&);
  };
  const Case cases[] = {
      {"HOST_GAME_START", [](FriendlyScreen& r) { r.StartGameClicked(); }},
      {"HOST_INVITE_FREIND", [](FriendlyScreen& r) { r.InviteClicked(); }},
      {"HOST_CHANGE_GAMETYPE", [](FriendlyScreen& r) { r.scrollView->onDragFinished.Raise(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::size_t before = Sends().size();
    c.press(room);
    GenericDialogueBox* rule = DialogSaying(c.key);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(SendsAfter(before).empty());
    rule->OKClickEvent.Raise(*rule);
    // The answered box is removed, so the next search cannot find it and the room has no dialog
    // open when the next action is pressed.
    platform::Destroy(&rule->object());
    engine.RunFrames(2);
  }
}

TEST_F(FriendlyScreenTest, InArabicTheRoomNumberReadsArabic) {
  // Set before the room opens, so its labels are made in Arabic. The language is static and is put
  // back at the end.
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  Connect();
  FriendlyScreen& room = Open();
  engine.Step(1.5);
  const std::string shown = room.RoomIdLabel->Text();
  EXPECT_TRUE(platform::ArabicShaper::ContainsArabic(shown)) << shown;
  // The words turn Arabic while the number keeps its Western digits, so "5001" is still found as
  // it is.
  EXPECT_NE(shown.find(std::to_string(kGame)), std::string::npos) << shown;
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
}

TEST_F(FriendlyScreenTest, TheGameStartRemovesTheRoom) {
  Connect();
  Open();
  Seats("42,7,9,11");
  Push(G("100,1;"));
  // INSTANCE is empty as soon as the start has been handled; the layout object is looked for after
  // two more frames, when its destruction is done.
  EXPECT_EQ(FriendlyScreen::INSTANCE, nullptr);
  engine.RunFrames(2);
  EXPECT_EQ(front->Find(std::string(FriendlyScreen::kLayoutObject)), nullptr);
}

TEST_F(FriendlyScreenTest, ChatGoesOutAsOneFieldAndComesBackWholeInTheSendersColour) {
  Connect();
  FriendlyScreen& room = Open();
  Seats("42,7,0,0");
  Push(NewMember(7, "Zed"));
  // Holds the three characters that mean something in a frame. The comma and the semicolon become
  // spaces, while the asterisk becomes {|delim|} and can be restored by the receiver.
  room.chatInput->SetValue("a,b;c*d");
  room.SendChatLine();
  EXPECT_TRUE(Sent("5001,69,Host,a b c{|delim|}d*"));
  EXPECT_TRUE(room.chatInput->value().empty());
  Push(G("69,Zed,at 10:30 5{|delim|}3;"));
  const auto& lines = room.chatTextList->paragraphs();
  ASSERT_FALSE(lines.empty());
  // The token is an asterisk again and the colon within 10:30 survives, so the line is not split
  // at colons. The sender's name has the colour given at the join, the text is white, and the
  // outer colour wraps the whole line.
  EXPECT_EQ(lines.back(), "[a05b4b][00FF00]Zed:[-][FFFFFF] at 10:30 5*3[-][-]");
}

TEST_F(FriendlyScreenTest, AChatLineBeforeTheRoomHasAGameIdStaysLocal) {
  // Without an id there is no room to address, so the line is shown but not sent. It also appears
  // without a name in front.
  UserPrefs::GameSettings.GameId = 0;
  Connect();
  FriendlyScreen& room = Open();
  const std::size_t before = Sends().size();
  room.chatInput->SetValue("hello");
  room.SendChatLine();
  EXPECT_TRUE(SendsAfter(before).empty());
  ASSERT_FALSE(room.chatTextList->paragraphs().empty());
  EXPECT_EQ(room.chatTextList->paragraphs().back(), "[a05b4b]hello[-]");
}

TEST_F(FriendlyScreenTest, JoinAndLeaveLinesGiveTheColourAndTakeItBack) {
  Connect();
  FriendlyScreen& room = Open();
  Seats("42,7,0,0");
  Push(NewMember(7, "Zed"));
  // A reference to the list's own lines, not a copy, so back() also sees the lines added by the
  // later pushes.
  const auto& lines = room.chatTextList->paragraphs();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(platform::Format(platform::Localization::Get("TXT_PLAYER_JOINED"), "Zed")),
            std::string::npos);
  EXPECT_EQ(room.playerColorMap.at("Zed"), "[00FF00]");
  EXPECT_TRUE(Sent("5001,152,31*")) << "the host re-announces the room's game length to the newcomer";
  Push(G("28,7,0;"));
  EXPECT_NE(lines.back().find(platform::Format(platform::Localization::Get("TXT_PLAYER_LEFT"), "Zed")),
            std::string::npos);
  EXPECT_FALSE(room.playerColorMap.contains("Zed"));
  // The leaver's colour goes back to the end of the free colours, so it can be handed out again
  // and a long-lived room does not run out.
  EXPECT_EQ(room.playerNickColors.back(), "[00FF00]");
  EXPECT_TRUE(UserPrefs::LiveGame().MinimumMemebersDetail.empty());
}

// The chat label draws each Arabic line of the room as that line alone would be drawn: right to
// left from its first word, the name where the text puts it.
TEST_F(FriendlyScreenTest, TheRoomsArabicLinesAreDrawnInReadingOrder) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;
  Connect();
  FriendlyScreen& room = Open();
  Seats("7,42,9,0");
  platform::Label& label = *room.chatTextList->textLabel;
  // The label's last line, left to right as drawn.
  auto lastLineDrawn = [&label] {
    // Finds the highest line number among the placed glyphs, then joins the characters of that
    // line in the order they are drawn. The result is in visual order, which is why it is compared
    // with ToVisual and not with the text itself.
    std::string drawn;
    int last = 0;
    for (const platform::GlyphPlacement& g : label.layout().glyphs) last = std::max(last, g.line);
    for (const platform::GlyphPlacement& g : label.layout().glyphs)
      if (g.line == last) platform::AppendUtf8(drawn, g.codepoint);
    return drawn;
  };
  const std::string hello = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645";
  struct Case {
    std::string frame;
    std::string shown;
    bool rightToLeft;
  };
  // The flag is the line's base direction, taken from its first word. The chat line begins with
  // the Latin name Zed and so runs left to right, though its message is Arabic; the three notices
  // begin with an Arabic word.
  const Case cases[] = {
      {NewMember(9, "Zed"), platform::Format(platform::Localization::Get("TXT_PLAYER_JOINED"), "Zed"), true},
      {G("69,Zed," + hello + ";"), "Zed: " + hello, false},
      {G("28,9,0;"), platform::Format(platform::Localization::Get("TXT_PLAYER_LEFT"), "Zed"), true},
      {G("7064;"), platform::Localization::Get("HOST_SWAPED_PLAYERS"), true},
  };
  // Without this check, a missing translation would leave the notices in English and the
  // comparison below would prove little about Arabic.
  ASSERT_TRUE(platform::ArabicShaper::ContainsArabic(cases[0].shown));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Push(c.frame);
    EXPECT_EQ(lastLineDrawn(), platform::ArabicShaper::ToVisual(c.shown, c.rightToLeft));
  }
}

TEST_F(FriendlyScreenTest, AGuestSeeingTheHostLeaveIsToldAndLeavesTheRoom) {
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;
  Connect();
  Open();
  Push(NewMember(7, "Zed"));
  // The host sits on seat 0, so here 7 is the host and this player, 42, the guest. The same leave
  // frame from another seat would only add a line to the chat.
  Seats("7,42,0,0");
  Push(G("28,7,0;"));
  GenericDialogueBox* left = DialogSaying("HOST_LEFT");
  ASSERT_NE(left, nullptr);
  left->OKClickEvent.Raise(*left);
  // The leave frame names the game and the member who goes, and the state returns to the game
  // selection.
  EXPECT_TRUE(Sent("5001,71,5001,42*"));
  EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMESELECTIONSCREEN);
}

TEST_F(FriendlyScreenTest, AGuestWaitingForTheHostAfterAGameIsToldTheHostLeftAfterTwelveSeconds) {
  // The type alone would make this player a host who creates a room. The waiting overlay, already
  // shown before the first frame, is what marks a returning guest.
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::FRIEND_GAME;
  Connect();
  front = &SceneObject::Create("FrontUIRoot");
  SceneObject* made = platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front);
  ASSERT_NE(made, nullptr);
  // As the game-over screen leaves a returning guest: the overlay shown before the first frame.
  made->Find("WaitingOtherPlayers")->SetActive(true);
  const std::size_t before = Sends().size();
  // The steps of 11.8 and 0.4 stand on either side of the twelve seconds: silence at 11.8, the
  // overlay gone and the message shown by 12.2.
  engine.Step(11.8);
  EXPECT_FALSE(DialogSays("HOST_LEFT"));
  EXPECT_TRUE(SendsAfter(before).empty()) << "a waiting guest creates no room";
  engine.Step(0.4);
  EXPECT_FALSE(made->Find("WaitingOtherPlayers")->activeSelf());
  GenericDialogueBox* left = DialogSaying("HOST_LEFT");
  ASSERT_NE(left, nullptr);
  left->OKClickEvent.Raise(*left);
  EXPECT_TRUE(Sent("5001,71,5001,42*"));
  EXPECT_EQ(manager->GetCurrentGameState(), GameManager::GameState::GAMESELECTIONSCREEN);
}

TEST_F(FriendlyScreenTest, TheMicrophoneIsSwitchedOnOnceAndChargedOnlyWhenTheGameStarts) {
  Connect();
  FriendlyScreen& room = Open();
  Seats("42,7,9,11");
  // The second call finds the microphone already on and sends nothing, which the count of 1
  // confirms. The charge waits for the start frame, which takes the crystals from 5 to 4.
  room.EnableVoice();
  room.EnableVoice();
  EXPECT_EQ(CountSent("5001,7063,1*"), 1);
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 5) << "nothing is charged before the start";
  EXPECT_TRUE(DialogSays("MIC_ENABLED_FEEDBACK"));
  Push(G("100,1;"));
  EXPECT_TRUE(Sent("5001,109,42,5001,4,0,1*"));
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 4);
}

TEST_F(FriendlyScreenTest, AFreeMicrophoneIsNeverChargedAndTooFewCrystalsOpenTheRefill) {
  Connect();
  {
    // The cost is static and is read when the room is set up, so it is changed before Open. At a
    // cost of 0 the room shows its free badge.
    VoiceChatConfig::MIC_CRYSTAL_COST = 0;
    FriendlyScreen& room = Open();
    EXPECT_TRUE(room.FreeVip->object().activeSelf());
    Seats("42,7,9,11");
    room.EnableVoice();
    EXPECT_TRUE(Sent("5001,7063,1*"));
    Push(G("100,1;"));
    for (const auto& sent : Sends()) EXPECT_EQ(sent.find("5001,109,"), std::string::npos) << sent;
  }
  VoiceChatConfig::MIC_CRYSTAL_COST = 3;
  // Two crystals against a cost of 3. The refill is asked for the whole cost, 3, not for the one
  // that is missing, and the microphone stays off with nothing sent.
  UserPrefs::MemberInfo.Crystals = 2;
  int refills = 0;
  testing_support::Fake<testing_support::FakeModes>().openCurrencyRefill = [&](auto currency, int amount) {
    EXPECT_EQ(currency, ModesLink::Currency::CRYSTALS);
    EXPECT_EQ(amount, 3);
    ++refills;
    return static_cast<SceneObject*>(nullptr);
  };
  FriendlyScreen& again = Open();
  Seats("42,7,9,11");
  const std::size_t before = Sends().size();
  again.EnableVoice();
  EXPECT_EQ(refills, 1);
  EXPECT_TRUE(SendsAfter(before).empty());
  EXPECT_FALSE(again.usesMic);
}

TEST_F(FriendlyScreenTest, AGuestHearingTheVoiceSwitchShowsTheSpeakerOnceTheVoiceLoginSucceeds) {
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;
  Connect();
  FriendlyScreen& room = Open();
  Seats("7,42,0,0");
  // The switch alone closes the offer for this guest and shows the notice. The speaker waits for
  // the guest's own voice login, which the test sets off by hand below.
  Push(G("7063,1;"));
  EXPECT_FALSE(room.canEnableVoiceChat);
  EXPECT_TRUE(DialogSays("MIC_ENABLED_FEEDBACK"));
  EXPECT_FALSE(room.SpeakerFeedback->activeSelf());
  VoiceChatManager::Instance()->LoginAndInit();
  engine.RunFrames(2);
  EXPECT_TRUE(room.SpeakerFeedback->activeSelf());
  EXPECT_TRUE(FriendlyScreen::VOICE_CHAT_ENABLED);
}

TEST_F(FriendlyScreenTest, TheReopenedRoomInvitesEachPreviousPlayerOnce) {
  // The list holds this player's own id and a -1, and both have to be passed over, which leaves 7
  // and 9. The list and the flag are static, so they carry over from the previous game's room and
  // are set before this one opens.
  FriendlyScreen::LastGameIds = {kHost, 7, -1, 9};
  FriendlyScreen::inviteFrindsFromLastGame = true;
  Connect();
  Open();
  Seats("42,0,0,0");
  Push(NewMember(kHost, "Host"));
  // A second arrival must not send the invitations again; the flag, cleared by the first round,
  // prevents it.
  Push(NewMember(11, "Amy"));
  std::vector<std::string> invitations;
  for (const auto& frame : server.Frames())
    if (frame.rfind("-10,504,", 0) == 0) invitations.push_back(frame.substr(0, frame.find(',', 8)));
  EXPECT_EQ(invitations, (std::vector<std::string>{"-10,504,7", "-10,504,9"}));
  EXPECT_FALSE(FriendlyScreen::inviteFrindsFromLastGame);
}

TEST_F(FriendlyScreenTest, TheHomeScreensHiddenEntryActsOnlyInDeveloperModeAfterAFiveSecondHold) {
  UserPrefs::GameData.Friendly.emplace();
  // The pass without developer mode must come first: the console capture keeps its lines, so a
  // warning from the other pass would still be found.
  for (const bool dev : {false, true}) {
    SCOPED_TRACE(dev);
    GameManager::SetIsDevMode(dev);
    UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::NONE;
    manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
    SceneObject* home = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(home, nullptr);
    auto* entry = home->GetComponentInChildren<DebugFriendsModeButton>(true);
    ASSERT_NE(entry, nullptr);
    engine.RunFrames(1);
    // The touch goes to where the button really lies on the screen, so it is asked for after a
    // frame has laid the home screen out.
    const auto at = platform::UIInput::ScreenPointOf(entry->object());
    ASSERT_TRUE(at.has_value());
    platform::Input::TouchDown(0, *at);
    // Held for 4.9 nothing may happen in either mode; 0.3 later the five seconds have passed. The
    // finger is lifted only then, as letting go earlier would not be a full hold.
    engine.Step(4.9);
    EXPECT_EQ(UserPrefs::GameSettings.gameMode, GameSettingsBO::GAME_MODE::NONE);
    engine.Step(0.3);
    platform::Input::TouchUp(0, *at);
    engine.RunFrames(1);
    EXPECT_EQ(UserPrefs::GameSettings.gameMode,
              dev ? GameSettingsBO::GAME_MODE::FRIENDS : GameSettingsBO::GAME_MODE::NONE);
    EXPECT_EQ(manager->GetCurrentGameState(),
              dev ? GameManager::GameState::GAMEPLAYSCCREEN : GameManager::GameState::GAMESELECTIONSCREEN);
    EXPECT_EQ(console.Contains("**WARNING** DEBUG BUTTON PRESSED. LOADING FRIENDS MODE!"), dev);
    platform::Destroy(home);
    engine.RunFrames(1);
  }
}

}  // namespace

namespace {

TEST_F(FriendlyScreenTest, TheStoreShortcutsSlideTheirPageInOverTheRoomAndGiveItBackItsTouches) {
  auto& transitions = SceneObject::Create("ScreenTransitionSystem").AddComponent<ScreenTransitionSystem>();
  auto& fade = SceneObject::Create("Fade").AddComponent<platform::Panel>();
  // The fade starts invisible, so an alpha above 0 later can only come from the transition.
  fade.SetAlpha(0);
  transitions.fadePanel = platform::Ref<platform::Panel>(&fade);
  auto& modes = testing_support::Fake<testing_support::FakeModes>();
  platform::Ref<SceneObject> store;
  // Stands in for the real store: an empty page with the panel and the transition it needs to
  // slide in, created under the parent the room passes. The Ref lets the test look at the page and
  // remove it afterwards.
  modes.openStore = [&store](SceneObject& parent, const testing_support::FakeModes::StoreRequest&) {
    store = platform::Ref<SceneObject>(&SceneObject::Create("ShopScreen", &parent));
    store->AddComponent<platform::Panel>();
    store->AddComponent<DefaultTransition>();
    return store.get();
  };
  Connect();
  FriendlyScreen& room = Open();
  // The back button's collider stands for the room's touches: they are off while its collider is
  // disabled.
  auto* back = room.BackBtn->object().GetComponent<platform::BoxCollider2D>();
  ASSERT_NE(back, nullptr);
  struct Case {
    platform::Button* button;
    const char* call;
  };
  for (const Case& c :
       {Case{room.AddLeaves.get(), "OpenStore 3 page"}, Case{room.AddCrystals.get(), "OpenStore 2 page"}}) {
    ASSERT_NE(c.button, nullptr) << c.call;
    c.button->Click();
    EXPECT_EQ(modes.calls.back(), c.call);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->parent(), &room.object());
    EXPECT_FALSE(back->enabled()) << "the room is still while the store is over it";
    // Looks into the middle of the transition, when the fade is partly visible, and then lets it
    // finish.
    engine.Step(0.2);
    EXPECT_GT(fade.alpha(), 0.F) << "the store comes in through the screen's fade";
    engine.Step(1);
    EXPECT_TRUE(store->activeInHierarchy()) << c.call;
    EXPECT_NE(FriendlyScreen::INSTANCE, nullptr) << "the room stays behind the store";
    // Calls what the store would call on closing. That alone gives the room its touches back; the
    // page itself is still there and is destroyed by the test.
    modes.storeRequests.back().onClosing();
    EXPECT_TRUE(back->enabled()) << c.call;
    platform::Destroy(store.get());
    engine.RunFrames(1);
  }
}

// On a 16:9 phone and a 4:3 tablet alike, the room's seats, buttons, chat and top bar lie inside
// the screen and apart from each other, and each empty seat's frame lies on its seat's card.
TEST_F(FriendlyScreenTest, TheRoomFitsTheScreenAtSixteenByNineAndFourByThree) {
  Connect();
  for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{1440, 1080}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    platform::Screen::SetSize(width, height);
    front = &SceneObject::Create("FrontUIRoot");
    auto& root = front->AddComponent<platform::UIRoot>();
    // The scale is worked out again for the new size before the room is built, so that its anchors
    // are laid out against the right screen.
    root.UpdateScale();
    front->AddComponent<platform::Panel>();
    SceneObject* made = platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front);
    ASSERT_NE(made, nullptr);
    engine.RunFrames(2);
    Seats("42,0,404,0");
    engine.RunFrames(2);
    platform::Rect screen{};
    {
      // Corners 0 and 2 lie opposite each other, so between them they give the least and the
      // greatest x and y.
      const auto corners = root.worldScreenCorners();
      screen = {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
    }
    FriendlyScreen& room = *FriendlyScreen::INSTANCE;
    auto rectOf = [made](const std::string& path) {
      SceneObject* object = made->Find(path);
      EXPECT_NE(object, nullptr) << path;
      auto* widget = object ? object->GetComponent<platform::Widget>() : nullptr;
      EXPECT_NE(widget, nullptr) << path;
      return widget ? widget->worldRect() : platform::Rect{};
    };
    // Where the seat's card lies, shown or not.
    auto card = [&room](std::size_t seat) {
      auto* widget = room.playerButtons[seat]->object().GetComponent<platform::Widget>();
      // A hidden card is not laid out with the frames, so its anchors are brought up to date
      // before it is measured.
      widget->UpdateAnchors();
      return widget->worldRect();
    };
    // Half a unit of tolerance, so rounding at an edge does not count as leaving the screen.
    auto inside = [&screen](const platform::Rect& r) {
      return r.xMin >= screen.xMin - 0.5F && r.xMax <= screen.xMax + 0.5F && r.yMin >= screen.yMin - 0.5F &&
             r.yMax <= screen.yMax + 0.5F;
    };
    // Left to right: the seats 0 and 2 (taken), the swap button, the seats 1 and 3 (empty).
    const std::vector<platform::Rect> row{card(0), card(2), rectOf("Seats/SwapBtn"),
                                          rectOf("Seats/Seat1/Outline"), rectOf("Seats/Seat3/Outline")};
    for (std::size_t a = 0; a < row.size(); ++a) {
      EXPECT_TRUE(inside(row[a])) << "seat row " << a << " leaves the screen";
      // Compares neighbours only. As each must end before the next begins, the whole row is free
      // of overlaps.
      if (a + 1 < row.size()) {
        EXPECT_LT(row[a].xMax, row[a + 1].xMin) << "seat row " << a;
      }
    }
    for (const char* path :
         {"Buttons/BackBtn", "Buttons/MicBtn", "Buttons/InviteBtn", "Buttons/StartGame", "Chat/RightBG",
          "Chat/Lines/Text", "Chat/Input", "Chat/SendBtn", "CenterBG", "RoomTitle", "PlayerData/Plate",
          "PlayerData/Level", "PlayerData/VIP/AddVIP", "PlayerData/Coins/Addleaves", "Picker/Band"})
      EXPECT_TRUE(inside(rectOf(path))) << path << " leaves the screen";
    EXPECT_LT(rectOf("CenterBG").xMax, rectOf("Chat/RightBG").xMin);
    EXPECT_LT(row.back().xMax, rectOf("CenterBG").xMax) << "the seats lie on the room's background";
    const std::vector<std::string> bottom{"Buttons/BackBtn", "Buttons/MicBtn", "Buttons/InviteBtn",
                                          "Buttons/StartGame"};
    for (std::size_t a = 0; a + 1 < bottom.size(); ++a)
      EXPECT_LT(rectOf(bottom[a]).xMax, rectOf(bottom[a + 1]).xMin) << bottom[a];
    for (std::size_t seat = 0; seat < 4; ++seat) {
      SCOPED_TRACE(seat);
      // Puts the four frames in seat order so that one index serves both the frame and the card.
      // The loop takes in the taken seats as well, since their frames have a place even when not
      // shown.
      const platform::Widget* frame = std::array{room.OutineSeat0.get(), room.OutineSeat1.get(),
                                                 room.OutineSeat2.get(), room.OutineSeat3.get()}[seat];
      ASSERT_NE(frame, nullptr);
      EXPECT_NEAR(frame->worldRect().xMin, card(seat).xMin, 1) << "an empty seat's frame lies on its card";
      EXPECT_NEAR(frame->worldRect().xMax, card(seat).xMax, 1);
    }
    platform::Destroy(front);
    engine.RunFrames(2);
  }
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

TEST_F(FriendlyScreenTest, PictureOfTheHostsRoomWithAFriendAChatLineAndTheMicrophoneOffer) {
  // The size is part of the stored picture: another size gives another image.
  platform::Screen::SetSize(960, 540);
  VoiceChatConfig::MIC_TEXT_EN = "Voice chat for the whole room";
  Connect();
  front = &SceneObject::Create("FrontUIRoot");
  front->AddComponent<platform::UIRoot>().UpdateScale();
  front->AddComponent<platform::Panel>();
  ASSERT_NE(platform::Resources::Instantiate("MenusPrefab/FriendlyScreen", front), nullptr);
  engine.RunFrames(2);
  FriendlyScreen& room = *FriendlyScreen::INSTANCE;
  // The members are announced before the seats, so both names are known when the seats are drawn.
  Push(NewMember(kHost, "Host"));
  Push(NewMember(7, "Zed"));
  Seats("42,7,404,0");
  Push(G("69,Zed,hi all: ready?;"));
  // Puts the picker on 46, the length 31, so the picture does not depend on where it stood.
  room.UpdateGametypeButton(46);
  engine.Step(1.5);
  // Compares with the picture stored under this name, so an intended change to the room's looks
  // needs that picture made anew.
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "friendly_room_host");
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace
