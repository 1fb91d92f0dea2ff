// The table chat panel on the real table screen: member 42 "Ann" on seat 1 of game 5001, the game
// socket against a loopback game server, the REST service against a loopback HTTP server, the
// manual clock, and recording analytics.
#include "table_room/ChatController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/media/AudioSource.h"
#include "platform/net/Http.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/AppEvents.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/UIInput.h"
#include "services/AppEventsManager.h"
#include "table/GamePlay.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/TauntScript.h"
#include "table/TauntTargetSelect.h"
#include "table_room/ChatBtnCoolDown.h"
#include "tests/net/parse/ReplyFixtures.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/ServiceReports.h"
#include "tests/table_room/ChatPanelFixtures.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeModes;
using testing_support::RecordedCall;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;
using Sound = SoundManager::SoundType;
using Taunt = TauntScript::TauntEnum;

// The game id opens each table frame, so it is also what the helpers below filter on.
constexpr int kGame = 5001;
constexpr int kOwnId = 42;
constexpr const char* kThumbsUpFrame =
    "5001,6969,42,eyJmcm9tTWVtYmVyIjoxLCJ0b01lbWJlciI6MSwidGF1bnRUeXBlIjoyMTB9*";

using chat_fixtures::Json;
using chat_fixtures::Owned;
using chat_fixtures::Pack;

// A complete table for each test, with helpers that come in two kinds: those that run the manual
// clock for a set game time, and those that wait for a loopback server in wall time.
class ChatControllerTest : public ::testing::Test {
 protected:
  // Builds what the table screen expects to find: texts, settings, the managers, the frame parser,
  // the dialogue root and the camera. The connection and the screen itself follow in OpenTable, so
  // a test can still change the language or the screen size first.
  ChatControllerTest() {
    EXPECT_TRUE(testing_support::UseGameTextsInEnglish());
    platform::Settings::Override("TablePassword", "4321");
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    testing_support::CreateDialogueRoot();
    testing_support::CreateUICamera();
    SceneObject& sounds = SceneObject::Create("SoundManager");
    effects = &sounds.AddComponent<platform::AudioSource>();
    auto& manager = sounds.AddComponent<SoundManager>();
    // All sounds but the two of the chat stay without a clip name, so a bubble's sound can be told
    // by its name.
    manager.NewSounds.assign(SoundManager::kSoundTypeCount, SoundManager::Clip());
    manager.NewSounds[static_cast<std::size_t>(Sound::IN_GAME_TEXT_MESSAGE)] =
        SoundManager::Clip("Audio/Sounds/InGameTextMessage");
    manager.NewSounds[static_cast<std::size_t>(Sound::EMOJI)] = SoundManager::Clip("Audio/Sounds/Emoji");
    SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
    Fake<FakeModes>();
    // The address names closet entry 88, which is the thumbs-up given to the member in OpenTable.
    http.Reply("PUT", "/v0.1/members/42/closet/88/5001/consumeItem", Json(200, "true"));
  }

  // The table of game 5001 with Ann on seat 1 and Cy, Dee and Bob on seats 0, 2 and 3; a case
  // table builds a fresh table screen per case on the same connection.
  void OpenTable() {
    // The first call alone connects; later calls in the same test keep the connection and just
    // rebuild the screen.
    if (!client) {
      engine.RunFrames(1);
      ASSERT_TRUE(RunUntilReal([] { return AppEventsManager::Instance()->initialized(); }, 5));
      client = testing_support::ConnectSocketClient(engine, server);
      ASSERT_NE(client, nullptr);
    }
    // The member's data is written anew on each call, so crystals or taunts used up by one case do
    // not reach the next.
    UserPrefs::SetMemberId(kOwnId);
    UserPrefs::MemberInfo.Id = kOwnId;
    UserPrefs::MemberInfo.ScreenName = "Ann";
    UserPrefs::MemberInfo.Crystals = 100;
    UserPrefs::TauntItems = std::vector<ClosetItemsBO>{
        Pack(207, "Punch", 30, 5),     Pack(208, "Slap", 30, 5),     Pack(209, "Chair", 40, 5),
        Pack(210, "Thumbs up", 20, 5), Pack(211, "Hurry up", 20, 5), Pack(212, "High five", 20, 5)};
    // The numbers are closet entry, product and quantity: one thumbs-up (210) and two high fives
    // (212). The other four taunts are on offer but not owned.
    UserPrefs::Closet.ClosetItems = std::vector<ClosetItemsBO>{Owned(88, 210, 1), Owned(89, 212, 2)};
    UserPrefs::GameSettings.GameId = kGame;
    UserPrefs::CurrentGame.emplace().GameId = kGame;
    screen = platform::Resources::Instantiate("GamePlay/GamePlay");
    ASSERT_NE(screen, nullptr);
    // The second frame seats the four members by id, from seat 0 to seat 3. It carries no names,
    // which are therefore written straight into the records below.
    Push("5001,100,0;5001,6,7001,42,7002,7003;");
    GameMemberInfoBO& members = UserPrefs::LiveGame().CurrentMembersDetail;
    const char* names[4] = {"Cy", "Ann", "Dee", "Bob"};
    const int ids[4] = {7001, kOwnId, 7002, 7003};
    for (int seat = 0; seat < 4; ++seat) {
      members.GetMemberForSeat(seat)->ScreenName = names[seat];
      members.GetMemberForSeat(seat)->Id = ids[seat];
    }
    chat = screen->Find("ChatPanel")->GetComponent<ChatController>();
    ASSERT_NE(chat, nullptr);
    // Lets the panel start, then drops the sounds and analytics that opening the table caused, so
    // tests can compare whole lists.
    engine.RunFrames(3);
    effects->ClearPlayed();
    analytics->Clear();
  }

  // Pushes server text and runs until each of its frames was decoded.
  void Push(const std::string& text) {
    // Taken before the push, so a frame decoded quickly is still counted as new.
    const std::size_t before = decoded;
    server.Push(text);
    // Server text ends each frame with a semicolon, so their number is the number of frames to
    // wait for.
    const auto frames = static_cast<std::size_t>(std::count(text.begin(), text.end(), ';'));
    RunUntilReal([&] { return server.PushedAll() && decoded >= before + frames; }, 5);
  }

  // The frames of game 5001 with that code the server received, each closed by its "*" again.
  std::vector<std::string> FramesWith(const std::string& code) const {
    // The comma after the code matters: without it, a search for 69 would also find the taunts
    // sent with 6969.
    std::vector<std::string> out;
    for (const std::string& frame : server.Frames())
      if (frame.rfind("5001," + code + ",", 0) == 0) out.push_back(frame + "*");
    return out;
  }

  // Runs frames until `done` or, on a busy machine, until `seconds` of wall time went by: the
  // loopback servers answer in real time.
  bool RunUntilReal(const std::function<bool()>& done, double seconds) {
    // The steady clock cannot be set back or forward, and the engine's manual clock says nothing
    // about how long a server has really taken.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      // Moves the HTTP requests on before each frame, so that an answer can reach the routines
      // waiting for it in that frame.
      platform::Http::Step();
      engine.RunFrames(1);
    }
    return true;
  }

  // Runs until the server holds `count` frames of the code, then a little longer so one too
  // many shows.
  std::vector<std::string> FramesWithin(const std::string& code, std::size_t count) {
    // A timeout is not reported here; the caller's comparison then fails and shows the frames that
    // did arrive.
    RunUntilReal([&] { return FramesWith(code).size() >= count; }, 5);
    engine.RunUntil([] { return false; }, 0.3);
    return FramesWith(code);
  }

  // Runs frames while requests are under way, over several rounds so that a request started at
  // the end of another is waited for too.
  void Settle() {
    // The three frames after each wait give a finished request's routine the chance to start a
    // follow-up, which the next round then waits for.
    for (int round = 0; round < 4; ++round) {
      RunUntilReal([] { return platform::Http::activeCount() == 0; }, 5);
      engine.RunFrames(3);
    }
  }

  std::vector<RecordedRequest> Requests(const std::string& method) const { return http.Requests(method); }

  // Keeps the event's name, the first argument, and leaves out the rest.
  std::vector<std::string> DesignEvents() const {
    std::vector<std::string> out;
    for (const RecordedCall& call : analytics->Calls("AddDesignEvent")) out.push_back(call.args.at(0));
    return out;
  }

  std::vector<std::vector<std::string>> ResourceEvents() const {
    std::vector<std::vector<std::string>> out;
    for (const RecordedCall& call : analytics->Calls("AddResourceEvent")) out.push_back(call.args);
    return out;
  }

  std::vector<std::string> Sounds() const {
    std::vector<std::string> out;
    for (const auto& p : effects->played())
      if (p.oneShot) out.push_back(p.clip);
    return out;
  }

  // Returns a reference, so the tab has to exist in the layout.
  platform::Toggle& TabToggle(const std::string& name) const {
    return *screen->Find("ChatPanel/Tabs/" + name)->GetComponent<platform::Toggle>();
  }

  void OpenTab(const std::string& name) {
    // A click flips the toggle, so calling this on an open tab would close it. It also fails on a
    // tab that is locked by a cooldown.
    ASSERT_TRUE(TabToggle(name).Click()) << name;
    engine.RunFrames(2);
  }

  // The waiting room gone and the chat buttons shown, as once the trump is named.
  void ShowPlayingTable() {
    // The waiting room may be gone already, hence the check. The 0.6 seconds afterwards give the
    // buttons time to appear.
    if (SceneObject* waiting = platform::Scene::Find("MatchingScreen(Clone)")) platform::Destroy(waiting);
    screen->Find("GamePanel")->GetComponent<GamePlay>()->ShowChatButtons();
    engine.RunUntil([] { return false; }, 0.6);
  }

  // Bubbles are numbered by local seat, counted from the own one: with the member on seat 1, seat
  // 3 is (3 - 1 + 4) % 4 = 2.
  SceneObject& Bubble(int local) const { return *screen->Find("ChatBubbles/Bubble" + std::to_string(local)); }
  float BubbleAlpha(int local) const { return Bubble(local).GetComponent<platform::Widget>()->alpha(); }
  // Both parts are needed, because a bubble that has faded away stays active and is merely
  // transparent.
  bool BubbleShown(int local) const { return Bubble(local).activeSelf() && BubbleAlpha(local) > 0; }

  // A row carries its product id as its name; null means the taunt is not listed.
  SceneObject* TauntRow(int productId) const {
    return screen->Find("ChatPanel/TauntMenu/Scroll/Grid/" + std::to_string(productId));
  }

  // A missing child or label gives a text of its own, so a comparison fails with a readable
  // message instead of a crash.
  static std::string Text(SceneObject& row, const std::string& path) {
    SceneObject* child = row.Find(path);
    platform::Label* label = child ? child->GetComponentInChildren<platform::Label>(true) : nullptr;
    return label ? label->Text() : "<none>";
  }

  // Null while no dialog is open, which is what Buy waits on.
  GenericDialogueBox* Dialog() const {
    const auto boxes = platform::Scene::FindObjectsOfType<GenericDialogueBox>();
    return boxes.empty() ? nullptr : boxes.front();
  }

  // Looked up on each call, since a test with several cases replaces the table and the script with
  // it.
  TauntScript* Taunts() const {
    return platform::Scene::FindWithTag("GameLogicObject")->GetComponent<TauntScript>();
  }

  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::LoopbackGameServer server;
  testing_support::LoopbackHttpServer http;
  testing_support::RecordedServices services;
  std::shared_ptr<testing_support::RecordingAnalytics> analytics = services.analytics;
  std::shared_ptr<testing_support::RecordingAppEvents> appEvents =
      std::make_shared<testing_support::RecordingAppEvents>();
  // Puts the recording service in place for as long as the fixture lives, so it has to follow the
  // member it is built from.
  platform::ScopedVendor<platform::AppEvents> appEventsSwap{appEvents};
  platform::AudioSource* effects = nullptr;
  ClientManager* client = nullptr;
  SceneObject* screen = nullptr;
  ChatController* chat = nullptr;
  std::size_t decoded = 0;
  // Declared after the counter it raises, so that counter is already initialised when the first
  // message arrives.
  platform::EventToken counter = KolvisaUILayer::OnUIMessageChange.Add([this](int) { ++decoded; });
};

// What goes out is the key of the line, not its text, and a receiving table looks the text up in
// its own language. The closing fields are the sender's name, the key and the seat.
TEST_F(ChatControllerTest, ACannedLineGoesOutAsItsKeyClosesTheChatAndMakesNoBubble) {
  OpenTable();
  OpenTab("CannedTab");
  SceneObject* row = screen->Find("ChatPanel/CannedMenu/Scroll/Grid/TXT_CANNEDCHAT_5");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Text(*row, "Lbl"), platform::Localization::Get("TXT_CANNEDCHAT_5"));
  ASSERT_TRUE(row->GetComponent<platform::Button>()->Click());
  EXPECT_EQ(FramesWithin("69", 1), std::vector<std::string>{"5001,69,Ann,TXT_CANNEDCHAT_5,1*"});
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"GUI:GamePlay:SendChatMessage:TXT_CANNEDCHAT_5"});
  // Sending switches the tab's toggle off and hides its menu.
  EXPECT_FALSE(TabToggle("CannedTab").value());
  EXPECT_FALSE(screen->Find("ChatPanel/CannedMenu")->activeSelf());
  for (int local = 0; local < 4; ++local) EXPECT_FALSE(BubbleShown(local)) << local;
}

// Comma, star and semicolon all mean something in a frame, so each turns into a space. The name
// becomes "A n n ", and the key stays the field after it.
TEST_F(ChatControllerTest, ANameThatCouldSplitTheFrameGoesOutAsOneField) {
  OpenTable();
  UserPrefs::MemberInfo.ScreenName = "A,n*n;";
  chat->SendChatMessage("TXT_CANNEDCHAT_1");
  EXPECT_EQ(FramesWithin("69", 1), std::vector<std::string>{"5001,69,A n n ,TXT_CANNEDCHAT_1,1*"});
}

// Six moves of 15 add up to 90 pixels, far enough to count as a scroll, so the release over a row
// must not be taken as a click on it.
TEST_F(ChatControllerTest, DraggingOverTheCannedRowsScrollsThemAndSendsNothing) {
  OpenTable();
  ShowPlayingTable();
  OpenTab("CannedTab");
  SceneObject* row = screen->Find("ChatPanel/CannedMenu/Scroll/Grid/TXT_CANNEDCHAT_2");
  ASSERT_NE(row, nullptr);
  const auto at = platform::UIInput::ScreenPointOf(*row);
  ASSERT_TRUE(at);
  // Remembered before the touch, because the row itself moves with the list.
  const float before = row->transform().position().y;
  platform::Input::TouchDown(0, *at);
  engine.RunFrames(1);
  for (int step = 1; step <= 6; ++step) {
    platform::Input::TouchMove(0, *at + platform::Vector2{0, 15.0F * static_cast<float>(step)});
    engine.RunFrames(1);
  }
  EXPECT_GT(std::abs(row->transform().position().y - before), 20) << "the list follows the finger";
  platform::Input::TouchUp(0);
  // Half a second more would show a message sent late.
  engine.RunUntil([] { return false; }, 0.5);
  EXPECT_TRUE(FramesWith("69").empty()) << "a drag is no tap";
}

// An emoticon travels in the same field as a line, marked by "-e-" in front of its sprite name, so
// sprite 15 is sent as -e-15.
TEST_F(ChatControllerTest, AnEmoticonRowSendsItsSpriteName) {
  OpenTable();
  OpenTab("EmoticonTab");
  SceneObject* row = screen->Find("ChatPanel/EmoticonMenu/Scroll/Grid/15");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetComponent<platform::Sprite>()->spriteName(), "15");
  ASSERT_TRUE(row->GetComponent<platform::Button>()->Click());
  EXPECT_EQ(FramesWithin("69", 1), std::vector<std::string>{"5001,69,Ann,-e-15,1*"});
}

TEST_F(ChatControllerTest, AReceivedLineShowsInTheSendersBubbleAndFadesAway) {
  OpenTable();
  Push("5001,69,Bob,TXT_CANNEDCHAT_4,3;");
  // Push returns once the frame is decoded, so this lies close to the moment the bubble starts to
  // show.
  const double start = platform::Time::time();
  EXPECT_TRUE(Bubble(2).activeSelf());
  EXPECT_EQ(screen->Find("ChatBubbles/Bubble2/Lbl")->GetComponent<platform::Label>()->Text(),
            platform::Localization::Get("TXT_CANNEDCHAT_4"));
  EXPECT_FALSE(screen->Find("ChatBubbles/Bubble2/Emoticon")->activeSelf());
  EXPECT_EQ(Sounds(), std::vector<std::string>{"InGameTextMessage"});
  engine.RunUntil([&] { return platform::Time::time() - start >= 0.55; }, 2);
  EXPECT_FLOAT_EQ(BubbleAlpha(2), 1);
  engine.RunUntil([&] { return platform::Time::time() - start >= 4.05; }, 5);
  EXPECT_FLOAT_EQ(BubbleAlpha(2), 0);
  EXPECT_TRUE(Bubble(2).activeSelf()) << "left active, only transparent";
  for (int local : {0, 1, 3}) EXPECT_FALSE(Bubble(local).activeSelf()) << local;
}

// The second line arrives in a label already sized for the first. The label has to widen, or the
// longer text would be shrunk into the old width.
TEST_F(ChatControllerTest, ALongerLineAfterAShortOneIsShownWhole) {
  OpenTable();
  Push("5001,69,Bob,TXT_CANNEDCHAT_9,3;");
  auto* label = screen->Find("ChatBubbles/Bubble2/Lbl")->GetComponent<platform::Label>();
  // Read before the second push, which changes the same label.
  const int shortWidth = label->width();
  Push("5001,69,Bob,TXT_CANNEDCHAT_19,3;");
  EXPECT_EQ(label->Text(), platform::Localization::Get("TXT_CANNEDCHAT_19"));
  EXPECT_GT(label->width(), shortWidth);
  EXPECT_EQ(label->finalFontSize(), label->fontSize()) << "not shrunk to the earlier line's width";
}

// The label is emptied as the sprite shows, so no text of an earlier line stays beside the face.
TEST_F(ChatControllerTest, AReceivedEmoticonShowsItsSpriteWithTheEmojiSound) {
  OpenTable();
  Push("5001,69,Cy,-e-15,0;");
  const int local = 3;  // seat 0 seen from seat 1
  EXPECT_TRUE(Bubble(local).activeSelf());
  SceneObject* face = screen->Find("ChatBubbles/Bubble3/Emoticon");
  EXPECT_TRUE(face->activeSelf());
  EXPECT_EQ(face->GetComponent<platform::Sprite>()->spriteName(), "15");
  EXPECT_EQ(screen->Find("ChatBubbles/Bubble3/Lbl")->GetComponent<platform::Label>()->Text(), "");
  EXPECT_EQ(Sounds(), std::vector<std::string>{"Emoji"});
}

// The seat in the frame decides the bubble, and the name is used when the frame has none. If
// neither leads to a seat, or the room allows no chat, there must be no bubble and no sound.
TEST_F(ChatControllerTest, ReceivedLinesThatCannotBePlacedShowNothing) {
  struct Case {
    const char* what;
    const char* frame;
    int bubble;  // -1: none
    bool chatForbidden = false;
  };
  const Case cases[] = {
      {"a frame without a seat places the sender by name", "5001,69,Bob,TXT_CANNEDCHAT_4;", 2},
      {"a name at no seat", "5001,69,Zed,TXT_CANNEDCHAT_4;", -1},
      {"a seat the table does not have", "5001,69,Bob,TXT_CANNEDCHAT_4,7;", -1},
      {"a room without chat", "5001,69,Bob,TXT_CANNEDCHAT_4,3;", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTable();
    if (c.chatForbidden) chat->DisableChatAndEmoji();
    Push(c.frame);
    // Each bubble is compared with the expected number; -1 matches none of them, so all four must
    // be hidden.
    for (int local = 0; local < 4; ++local) EXPECT_EQ(Bubble(local).activeSelf(), local == c.bubble) << local;
    if (c.bubble < 0) {
      EXPECT_TRUE(Sounds().empty());
    }
    // The old screen has to be gone before the next case opens its own, because objects are found
    // by name.
    platform::Destroy(screen);
    engine.RunFrames(1);
  }
  // The console is not emptied between the cases, so the warning of the third case can still be
  // found here.
  EXPECT_TRUE(console.Contains(platform::LogLevel::Warning, "seat 7, which is no seat of the table"));
}

// Sending a message locks the tabs when the room has a cooldown. One tab's message locks the other
// tabs as well, except for taunts where the room forbids them.
TEST_F(ChatControllerTest, CooldownsFollowTheRoomsRules) {
  struct Case {
    const char* what;
    bool cooldown;
    bool tauntsForbidden;
    bool cannedLocked, emoticonLocked, tauntLocked;
  };
  const Case cases[] = {
      {"a room without cooldown locks nothing", false, false, false, false, false},
      {"a room with cooldown locks all three", true, false, true, true, true},
      {"without taunts only the two chat tabs", true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTable();
    // The rules are set before the message, as a room would have set them before anyone can write.
    if (c.cooldown) chat->EnableCooldown();
    if (c.tauntsForbidden) chat->DisableTaunt();
    chat->SendChatMessage("TXT_CANNEDCHAT_2");
    const auto locked = [&](const char* tab) { return !TabToggle(tab).enabled(); };
    const auto fill = [&](const char* tab) {
      return screen->Find(std::string("ChatPanel/Tabs/") + tab + "/Fill");
    };
    // Two frames, so that the lock started by the message reaches the toggles and their fill
    // sprites.
    engine.RunFrames(2);
    EXPECT_EQ(locked("CannedTab"), c.cannedLocked);
    EXPECT_EQ(locked("EmoticonTab"), c.emoticonLocked);
    EXPECT_EQ(locked("TauntTab"), c.tauntLocked);
    EXPECT_EQ(fill("CannedTab")->activeSelf(), c.cannedLocked);
    if (c.cannedLocked) {
      EXPECT_FALSE(TabToggle("CannedTab").Click()) << "inert while cooling down";
      // A cooldown lasts about ten seconds: after five the fill stands near one half and the tab
      // is still locked, and within six more it must open.
      engine.RunUntil([] { return false; }, 5);
      const float half = fill("CannedTab")->GetComponent<platform::Sprite>()->fillAmount();
      EXPECT_NEAR(half, 0.5, 0.05);
      EXPECT_TRUE(locked("CannedTab"));
      engine.RunUntil([&] { return !locked("CannedTab"); }, 6);
      EXPECT_FALSE(locked("CannedTab"));
      EXPECT_FALSE(fill("CannedTab")->activeSelf());
    }
    platform::Destroy(screen);
    engine.RunFrames(1);
  }
}

// Without chat just the three taunts aimed at another seat remain: 207, 208 and 209. Those
// numbered 210 to 212 are left out, even though the member owns two of them.
TEST_F(ChatControllerTest, WithoutChatTheTauntTabListsOnlyTheTauntsThrownAtASeat) {
  OpenTable();
  chat->DisableChatAndEmoji();
  EXPECT_FALSE(screen->Find("ChatPanel/Tabs/CannedTab")->activeSelf());
  EXPECT_FALSE(screen->Find("ChatPanel/Tabs/EmoticonTab")->activeSelf());
  OpenTab("TauntTab");
  std::vector<std::string> rows;
  for (SceneObject* row :
       screen->Find("ChatPanel/TauntMenu/Scroll/Grid")->GetComponent<platform::Grid>()->GetChildList())
    rows.push_back(row->name());
  // Compared in the grid's order, so the test also fixes how the rows are sorted.
  EXPECT_EQ(rows, (std::vector<std::string>{"207", "208", "209"}));
}

// The amount decides which button a row has: 212 is owned twice and can be used, while 207 is
// owned 0 times and can be bought at its price of 30 for a pack of 5.
TEST_F(ChatControllerTest, TauntRowsShowWhatIsOwnedAndWhatIsForSale) {
  OpenTable();
  OpenTab("TauntTab");
  SceneObject* owned = TauntRow(212);
  SceneObject* forSale = TauntRow(207);
  ASSERT_TRUE(owned && forSale);
  EXPECT_EQ(Text(*owned, "AmountLbl"), "2");
  EXPECT_EQ(Text(*owned, "Canvas/Name"), "High five");
  EXPECT_TRUE(owned->Find("USE")->activeSelf());
  EXPECT_FALSE(owned->Find("BUY")->activeSelf());
  EXPECT_EQ(Text(*owned, "Canvas/USE"), platform::Localization::Get("taunt_use"));
  EXPECT_EQ(Text(*forSale, "AmountLbl"), "0");
  EXPECT_TRUE(forSale->Find("BUY")->activeSelf());
  EXPECT_FALSE(forSale->Find("USE")->activeSelf());
  EXPECT_EQ(Text(*forSale, "BUY/Price/Lbl"), "30");
  EXPECT_EQ(Text(*forSale, "Canvas/Description"),
            platform::Format(platform::Localization::Get("taunt_buy"), 5));
}

// The language is switched before the table opens, so the rows are built in Arabic from the start.
// The number goes into the text first, then the whole text is run through ArabicFix a single time.
TEST_F(ChatControllerTest, APackTextInArabicIsFormattedThenFixedOnce) {
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  OpenTable();
  OpenTab("TauntTab");
  EXPECT_EQ(Text(*TauntRow(207), "Canvas/Description"),
            GameManager::ArabicFix(platform::Format(platform::Localization::Get("taunt_buy"), 5)));
}

// A thumbs-up needs no target, so one click sends it and uses it up. It was the last one, so the
// row has to change from use to buy.
TEST_F(ChatControllerTest, AThumbsUpGoesToTheOwnSeatAtOnceAndUsesTheLastOne) {
  OpenTable();
  OpenTab("TauntTab");
  ASSERT_TRUE(TauntRow(210)->Find("USE")->GetComponent<platform::Button>()->Click());
  EXPECT_EQ(platform::Scene::Find("TauntTargetSelect(Clone)"), nullptr) << "no picker";
  EXPECT_EQ(FramesWithin("6969", 1), std::vector<std::string>{kThumbsUpFrame});
  // The frame goes out over the socket, while the use is reported by a separate request that may
  // take longer.
  Settle();
  const auto puts = Requests("PUT");
  ASSERT_EQ(puts.size(), 1U);
  // The request names closet entry 88 and the game, not product 210.
  EXPECT_EQ(puts[0].target, "/v0.1/members/42/closet/88/5001/consumeItem");
  EXPECT_EQ(
      ResourceEvents(),
      (std::vector<std::vector<std::string>>{{"Sink", "Taunts", "1.000000", "Used", "Taunt_Thumbs_Up"}}));
  EXPECT_FALSE(TabToggle("TauntTab").value()) << "the chat closed";
  // The chat closed itself after the send, so the tab is opened again to read the new amount.
  OpenTab("TauntTab");
  EXPECT_EQ(Text(*TauntRow(210), "AmountLbl"), "0");
  EXPECT_TRUE(TauntRow(210)->Find("BUY")->activeSelf());
  EXPECT_FALSE(TauntRow(210)->Find("USE")->activeSelf());
}

// Choosing a taunt that needs a target just opens the picker. Nothing is sent, reported or taken
// from the closet until a seat is picked, so a player who backs out loses nothing.
TEST_F(ChatControllerTest, AHighFiveIsUsedOnlyWhenATargetIsPicked) {
  OpenTable();
  chat->TauntUseClicked(static_cast<int>(Taunt::High_Five));
  engine.RunFrames(1);
  SceneObject* picker = platform::Scene::Find("TauntTargetSelect(Clone)");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->parent(), screen->Find("FrontUIRoot"));
  // Waits before checking that nothing went out, so that a frame or request sent too early would
  // be seen.
  engine.RunUntil([] { return false; }, 0.5);
  EXPECT_TRUE(FramesWith("6969").empty());
  EXPECT_EQ(UserPrefs::Closet.ClosetItems->at(1).Quantity, 2);
  EXPECT_TRUE(Requests("PUT").empty());
  // The picker's buttons carry local seats, and the frame carries table seats: from seat 1, local
  // 2 is (2 + 1) % 4 = 3.
  ASSERT_TRUE(picker->Find("2")->GetComponent<platform::Button>()->Click());
  const auto frames = FramesWithin("6969", 1);
  ASSERT_EQ(frames.size(), 1U);
  TauntMessageBO sent;
  const std::string prefix = "5001,6969,42,";
  ASSERT_EQ(frames[0].rfind(prefix, 0), 0U);
  // Cuts off the 13 characters of the prefix and the closing star, which leaves the encoded
  // record.
  ASSERT_TRUE(sent.Deserialize(frames[0].substr(prefix.size(), frames[0].size() - prefix.size() - 1)));
  EXPECT_EQ(sent.fromMember, 1);
  EXPECT_EQ(sent.toMember, 3);
  EXPECT_EQ(sent.tauntType, 212);
  EXPECT_EQ(UserPrefs::Closet.ClosetItems->at(1).Quantity, 1);
}

// Table seats are turned into local ones before the taunt plays: seen from seat 1, seat 3 is local
// 2 and seat 1 is local 0. Seat 4 has no local seat, so that taunt is dropped.
TEST_F(ChatControllerTest, AReceivedTauntPlaysBetweenTheLocalSeats) {
  struct Case {
    const char* what;
    int from, to;
    bool plays;
  };
  const Case cases[] = {{"seat 3 to seat 1", 3, 1, true}, {"a seat the table does not have", 4, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTable();
    TauntMessageBO record;
    record.fromMember = c.from;
    record.toMember = c.to;
    record.tauntType = static_cast<int>(Taunt::Punch);
    // Fetched after the table opens, since each case has its own script.
    TauntScript* taunts = Taunts();
    Push("5001,6969,7003," + record.Serialize() + ";");
    if (c.plays) {
      // A punch stays out for 3 seconds, so it is still the current taunt when the push returns.
      EXPECT_EQ(taunts->currentTaunt, Taunt::Punch);
      EXPECT_EQ(taunts->startTauntIndex, 2);
      EXPECT_EQ(taunts->endTauntIndex, 0);
    } else {
      EXPECT_EQ(taunts->currentTaunt, Taunt::None);
    }
    platform::Destroy(screen);
    engine.RunFrames(1);
  }
}

// With 10 crystals and a price of 30 the purchase must stop before any request, and the refill is
// opened with the price it has to cover.
TEST_F(ChatControllerTest, TooFewCrystalsOpenTheRefillWithThePrice) {
  OpenTable();
  UserPrefs::MemberInfo.Crystals = 10;
  chat->BuyTauntPack(207);
  EXPECT_EQ(Fake<FakeModes>().calls, std::vector<std::string>{"OpenCurrencyRefill 2 30"});
  // Gives a wrongly started purchase time to show up as a POST.
  Settle();
  EXPECT_TRUE(Requests("POST").empty());
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 10);
}

class ChatPurchaseTest : public ChatControllerTest {
 protected:
  // Sets the closet as the server would report it after the purchase: the two entries already
  // owned, plus five of product 207. The panel can get the new amount from this answer.
  ChatPurchaseTest() {
    nlohmann::json items = nlohmann::json::array();
    for (auto [entry, product, quantity] : {std::tuple{88, 210, 1}, {89, 212, 2}, {90, 207, 5}}) {
      nlohmann::json item = reply_fixtures::StoreItem();
      item["Id"] = entry;
      item["ProductId"] = product;
      item["Quantity"] = quantity;
      items.push_back(item);
    }
    http.Reply("GET", "/v0.1/members/42/closet",
               Json(200, nlohmann::json{{"Id", 1}, {"Items", items}}.dump()));
    // The member record never comes back here, so the crystals are the panel's own count.
    ScriptedReply member = Json(200, R"({"Id":42,"ScreenName":"Ann","Crystals":999})");
    // The reply holds 999 crystals but is never completed, so a count of 70 in the test can come
    // from nowhere but the panel's own subtraction.
    member.hang = true;
    http.Reply("GET", "/v0.1/members/42", member);
  }

  // Clicks the buy button and waits for the dialog that ends a purchase, whether it went well or
  // not. The loading cover must be there right after the click, before any answer can have come.
  void Buy() {
    OpenTab("TauntTab");
    ASSERT_TRUE(TauntRow(207)->Find("BUY")->GetComponent<platform::Button>()->Click());
    EXPECT_NE(platform::Scene::Find("Loading"), nullptr);
    ASSERT_TRUE(RunUntilReal([&] { return Dialog() != nullptr; }, 10));
  }
};

// One purchase leaves its mark in several places: a single POST, fresh requests for closet and
// member, the dialog, the crystals, two kinds of analytics and the row itself.
TEST_F(ChatPurchaseTest, ABoughtPackLowersTheCrystalsAndFillsTheRow) {
  http.Reply("POST", "/v0.1/members/42/cart/1/items", Json(200, "417"));
  OpenTable();
  Buy();
  const auto posts = Requests("POST");
  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].target, "/v0.1/members/42/cart/1/items?InstantBuy=True&withCrystals=True");
  EXPECT_EQ(posts[0].body, R"({"ProductId":207,"Attributes":""})");
  std::vector<std::string> gets;
  for (const RecordedRequest& r : Requests("GET")) gets.push_back(r.target);
  EXPECT_NE(std::find(gets.begin(), gets.end(), "/v0.1/members/42/closet?forQuorin=true"), gets.end());
  // The dialog can appear before the member request is sent, so the test waits until all three
  // requests have arrived.
  RunUntilReal([&] { return http.Requests().size() >= 3; }, 5);
  const std::vector<RecordedRequest> all = http.Requests();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const RecordedRequest& r) {
    return r.target ==
           "/v0.1/members/"
           "42?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=False"
           "&self=True";
  }));
  EXPECT_EQ(Dialog()->Message->Text(), platform::Localization::Get("INFO_SUCCESS"));
  EXPECT_EQ(Dialog()->Title->Text(), platform::Localization::Get("INFO"));
  // The pack costs 30, so 100 crystals become 70.
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 70);
  EXPECT_EQ(platform::Scene::Find("Loading"), nullptr);
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"GUI:ShopScreen:BuyProduct_ChatPanel"});
  // Each purchase is booked twice: five taunts coming in and 30 crystals going out.
  EXPECT_EQ(ResourceEvents(), (std::vector<std::vector<std::string>>{
                                  {"Source", "Taunts", "5.000000", "Purchase_TXN", "Shop_Punch"},
                                  {"Sink", "Crystals", "30.000000", "Purchase_TXN", "Shop_Punch"}}));
  // Other app events may be logged as well, so the two kinds that belong to a purchase are picked
  // out first.
  std::vector<RecordedCall> spends;
  for (const RecordedCall& call : appEvents->Calls("LogEvent"))
    if (call.args.at(0) == "crystal_sink" || call.args.at(0) == "item_earn") spends.push_back(call);
  EXPECT_EQ(
      spends,
      (std::vector<RecordedCall>{
          {"LogEvent", {"crystal_sink", "quantity=30", "source=Game_InGame", "item_name=ClosetItemsBO_207"}},
          {"LogEvent", {"item_earn", "quantity=5", "source=Game_InGame", "item_name=ClosetItemsBO_207"}}}));
  // The five come from the closet's answer, where entry 90 holds five of product 207; the row was
  // updated without opening the tab again.
  EXPECT_EQ(Text(*TauntRow(207), "AmountLbl"), "5");
  EXPECT_TRUE(TauntRow(207)->Find("USE")->activeSelf());
}

// The success flag of an earlier purchase is still set when this one fails. The panel must judge
// by the new answer, so it shows the failure, keeps the 100 crystals and books nothing.
TEST_F(ChatPurchaseTest, AFailureAfterASuccessPostsOnceAndKeepsTheCrystals) {
  OpenTable();
  UserPrefs::storePurchase.success = true;
  http.Reply("POST", "/v0.1/members/42/cart/1/items", Json(500, ""));
  Buy();
  // One more second, in which a second attempt at the POST would show.
  engine.RunUntil([] { return false; }, 1);
  EXPECT_EQ(Requests("POST").size(), 1U) << "a purchase is never posted twice";
  EXPECT_EQ(Dialog()->Message->Text(), platform::Localization::Get("INFO_FAILURE"));
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 100);
  EXPECT_TRUE(ResourceEvents().empty());
}

// The size is set before the table opens, so the layout is built for the size of the stored
// picture.
TEST_F(ChatControllerTest, PictureOfTheCannedTabAndABubble) {
  platform::Screen::SetSize(960, 540);
  OpenTable();
  ShowPlayingTable();
  OpenTab("CannedTab");
  // Two bubbles at once: a text for Bob on seat 3 and an emoticon for the member's own seat.
  Push("5001,69,Bob,TXT_CANNEDCHAT_4,3;5001,69,Ann,-e-22,1;");
  // After 0.6 seconds the bubbles have finished fading in and are far from fading out, so the
  // picture does not depend on the exact frame.
  engine.RunUntil([] { return false; }, 0.6);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "table_chat_canned_tab");
  // The size is set through a static call and is not tied to the fixture, so the default is put
  // back for the tests that follow.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

// The rows show both kinds of button, as two taunts are owned and four are for sale. The short
// wait lets the opened tab settle before the picture is taken.
TEST_F(ChatControllerTest, PictureOfTheTauntTab) {
  platform::Screen::SetSize(960, 540);
  OpenTable();
  ShowPlayingTable();
  OpenTab("TauntTab");
  engine.RunUntil([] { return false; }, 0.3);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "table_chat_taunt_tab");
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace
