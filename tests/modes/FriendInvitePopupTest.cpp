// The friendly room's invite popup against a loopback game server and game service: its rows from
// the stored friends, an invitation per row (the frame, the push request, the button, the banner),
// the friend's answer, the shared link, closing, and the background on odd screen shapes.
#include "modes/FriendInvitePopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/ShareSheet.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "platform/widgets/Widget.h"
#include "table/Lobby.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/ServiceReports.h"

namespace {

using namespace std::chrono_literals;
using platform::Clock;
using platform::SceneObject;
using Status = FriendDataContract::OnlineStatus;

// Plays the host of a friendly room and watches what an invitation sends over two channels, socket
// frames to one loopback server and GET requests to another. SetUp pins the clock, scripts the
// HTTP replies, connects the client and stores the friends, all before a popup opens, since the
// rows are built from those stored friends. Opening the popup sends one GET for the friends list,
// so a push request is the second GET. RunUntil waits for frames, while Gets waits for requests
// and steps the HTTP layer itself.
constexpr int kHost = 42;
constexpr int kRoom = 5001;
constexpr int kZed = 101, kAmy = 102, kBob = 103, kCal = 104, kDan = 105;

// The default level lets the tests give only Zed a level of his own, 7, which is then looked for
// in his row.
FriendDataContract Friend(int id, const std::string& name, Status status, int level = 3) {
  FriendDataContract f;
  f.Member.Id = id;
  f.Member.ScreenName = name;
  f.Member.Level = level;
  f.onlineStatus = status;
  return f;
}

struct FriendInvitePopupTest : ::testing::Test {
  testing_support::TestEngine engine;
  testing_support::RecordedServices services;
  testing_support::LoopbackHttpServer http;
  testing_support::LoopbackGameServer server;
  SceneObject* dialogRoot = nullptr;
  ClientManager* client = nullptr;
  std::vector<std::string> events;

  void SetUp() override {
    // The pinned instant is 21:04:05 UTC on 10 March, and the 3 hour offset makes it 00:04:05 on
    // 11 March locally. Local and UTC dates thus differ in the day too, so mixing them up shows.
    Clock::Pin(std::chrono::sys_days(std::chrono::year{2026} / 3 / 10) + 21h + 4min + 5s, 3h);
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    testing_support::ScriptedReply ok;
    // An empty object answers both requests. It holds no friends, so the rows the tests see come
    // from the stored list.
    ok.body = "{}";
    http.Reply("GET", "/v0.1/members/42/quorinfriends", ok);
    http.Reply("GET", "/v0.1/pushnotifications/push", ok);
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    dialogRoot = &testing_support::CreateDialogueRoot();
    testing_support::AddFrameParser();
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    client = testing_support::ConnectSocketClient(engine, server);
    ASSERT_NE(client, nullptr);
    testing_support::CollectDesignEvents(*services.analytics, events);

    UserPrefs::SetMemberId(kHost);
    UserPrefs::MemberInfo.Id = kHost;
    // The comma is deliberate: frames separate their fields by commas, so the name must arrive as
    // "Ho st" to stay one field.
    UserPrefs::MemberInfo.ScreenName = "Ho,st";
    UserPrefs::LiveGame().GameId = kRoom;
    UserPrefs::GameSettings.EntryFeeCoins = 0;
    UserPrefs::GameSettings.ThemeID = 4;
    UserPrefs::GameSettings.GameTypeSetting = 25;
    // Stored neither by status nor by name, so the order of the rows has to come from the popup.
    UserPrefs::FriendCollection.FriendDataContract = std::vector<FriendDataContract>{
        Friend(kZed, "Zed", Status::Online, 7), Friend(kAmy, "Amy", Status::Offline),
        Friend(kBob, "Bob", Status::PlayingGame), Friend(kCal, "Cal", Status::CreatingGame),
        Friend(kDan, "Dan", Status::Online)};
    // Dan is online but already sits in the room, so he must get no row.
    MinMemberDataBO seated;
    seated.memberID = kDan;
    seated.displayName = "Dan";
    UserPrefs::LiveGame().MinimumMemebersDetail = {seated};
  }

  // The screen size is static and outlives the fixture, so a test that changes it would otherwise
  // pass its shape on to the next one.
  void TearDown() override {
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  }

  // Returns null if the popup did not open, which callers check. The two frames let it set itself
  // up before its rows are read.
  FriendInvitePopup* OpenPopup() {
    FriendInvitePopup* popup = FriendInvitePopup::Open();
    if (popup) engine.RunFrames(2);
    return popup;
  }

  // Runs frames until the loopback service has `count` GETs, or 5 s have passed.
  std::vector<std::string> Gets(std::size_t count) {
    // Uses the steady clock because the platform clock is pinned and could not end the wait.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (http.Requests("GET").size() < count && std::chrono::steady_clock::now() < limit) {
      platform::Http::Step();
      engine.RunFrames(1);
    }
    // After a timeout this returns whatever has arrived, so the caller's comparison fails and
    // shows the targets that did come.
    std::vector<std::string> targets;
    for (const auto& request : http.Requests("GET")) targets.push_back(request.target);
    return targets;
  }

  // Finds labels by child position: 2 is the level and 3 is the name. Reordering the row layout
  // breaks these helpers. The fallback text makes a missing label readable in a failed comparison.
  static std::string RowText(const SceneObject& row, int child) {
    const auto* label = row.transform().GetChild(child)->object().GetComponent<platform::Label>();
    return label ? label->Text() : "<no label>";
  }
  static platform::Button* InviteButton(const SceneObject& row) {
    return row.transform().GetChild(4)->object().GetComponent<platform::Button>();
  }
  // Rows are named after the friend's id, such as "101" for Zed. A friend without a row gives
  // null.
  static SceneObject* RowOf(FriendInvitePopup& popup, int friendId) {
    for (const auto& row : popup.Rows())
      if (row.get() && row->name() == std::to_string(friendId)) return row.get();
    return nullptr;
  }
};

TEST_F(FriendInvitePopupTest, RowsComeAtOnceByStatusThenNameWithoutTheSeatedFriend) {
  FriendInvitePopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->object().parent(), dialogRoot);

  std::vector<std::string> names;
  std::vector<float> ys;
  for (const auto& row : popup->Rows()) {
    names.push_back(RowText(*row, 3));
    ys.push_back(row->transform().localPosition().y);
    EXPECT_FLOAT_EQ(row->transform().localPosition().x, -14);
  }
  // The order by status is creating a game, playing, online, offline. Dan, seated, is missing
  // although he is online.
  EXPECT_EQ(names, (std::vector<std::string>{"Cal", "Bob", "Zed", "Amy"}));
  // Rows lie 94 apart going down from 0, so the fourth is at -3 * 94 = -282.
  EXPECT_EQ(ys, (std::vector<float>{0, -94, -188, -282}));
  SceneObject* zed = RowOf(*popup, kZed);
  ASSERT_NE(zed, nullptr);
  EXPECT_EQ(RowText(*zed, 2), "Lvl 7");
  const auto tint = [&](int id) {
    return RowOf(*popup, id)->transform().GetChild(0)->object().GetComponent<platform::Sprite>()->color();
  };
  EXPECT_EQ(tint(kAmy), (platform::Color{1, 0.13725491F, 0.13725491F, 1}));
  EXPECT_NE(tint(kZed), tint(kAmy));
  EXPECT_EQ(Gets(1), std::vector<std::string>{"/v0.1/members/42/quorinfriends?localeId="});
  platform::Destroy(&popup->object());
  // Lets the destroyed popup go before the next one opens in another language.
  engine.RunFrames(1);
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  FriendInvitePopup* arabic = OpenPopup();
  ASSERT_NE(arabic, nullptr);
  const std::string level = RowText(*RowOf(*arabic, kZed), 2);
  EXPECT_TRUE(platform::ArabicShaper::ContainsArabic(level)) << level;
  // The words around the number turn Arabic, but the digit itself stays 7.
  EXPECT_NE(level.find('7'), std::string::npos) << level;
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
}

TEST_F(FriendInvitePopupTest, NoStoredFriendsLeaveTheListEmptyAndStillAskForThem) {
  UserPrefs::FriendCollection.FriendDataContract.reset();
  FriendInvitePopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Rows().empty());
  EXPECT_EQ(Gets(1), std::vector<std::string>{"/v0.1/members/42/quorinfriends?localeId="});
}

TEST_F(FriendInvitePopupTest, AnOnlineFriendGetsTheFrameAndThePushOnceAndTheirAnswerIsBannered) {
  FriendInvitePopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  SceneObject* zed = RowOf(*popup, kZed);
  ASSERT_NE(zed, nullptr);
  // Waits for the friends request first, so that the push is the second GET when Gets(2).back()
  // reads it.
  Gets(1);
  events.clear();

  ASSERT_TRUE(InviteButton(*zed)->Click());
  ASSERT_TRUE(engine.RunUntil([&] { return !server.Frames().empty(); }, 5));
  // Inside the JSON, 2Xx@xX2 stands where a comma would be, so "gameid":50012Xx@xX2 is the room
  // 5001 followed by that separator, and "EntryFee":02Xx@xX2 is a fee of 0. The date is the local
  // one, already 11 March.
  EXPECT_EQ(
      server.Frames(),
      std::vector<std::string>{
          "-10,504,101,03/11/2026 00:04:05,7,5001,42,Ho st,{\"gameid\":50012Xx@xX2\"EntryFee\":02Xx@xX2"
          "\"WinPrize\":02Xx@xX2\"privateGame\":true2Xx@xX2\"ThemeID\":42Xx@xX2\"GameTypeSetting\":25}"});
  EXPECT_EQ(Gets(2).back(),
            "/v0.1/pushnotifications/push?fromMemberId=42&toMemberId=101&gameId=5001&LocaleId=&CustomText=");
  const auto* label =
      InviteButton(*zed)->object().transform().GetChild(0)->object().GetComponent<platform::Label>();
  EXPECT_EQ(label->Text(), "Sent");
  EXPECT_FALSE(InviteButton(*zed)->isEnabled());
  EXPECT_EQ(events, std::vector<std::string>{"GUI:CustomRoom:KolvisaPlayerInvited"});
  EXPECT_EQ(UserPrefs::TopHoverNotification,
            std::deque<std::string>{"Your invitation was sent to [fcc472]Zed[-]."});

  // A second press of the same row does nothing.
  EXPECT_FALSE(InviteButton(*zed)->Click());
  // The disabled button refuses the click above, so Invite is called directly to show that it
  // refuses a repeat by itself. The counts below stay at one frame and two GETs.
  popup->Invite(*zed, kZed);
  engine.RunFrames(3);
  EXPECT_EQ(server.Frames().size(), 1u);
  EXPECT_EQ(http.Requests("GET").size(), 2u);

  // Removes the banner about the sent invitation, so that the front entry is the one for the
  // answer.
  UserPrefs::TopHoverNotification.clear();
  // The friend's answer comes back through the server: addressed to 42, for room 5001, from 101
  // named Zed. With 1 as its last field it must give the accepted text.
  server.Push("-10,504,42,03/11/2026 00:05:00,11,5001,101,Zed,1;");
  ASSERT_TRUE(engine.RunUntil([] { return !UserPrefs::TopHoverNotification.empty(); }, 5));
  EXPECT_EQ(UserPrefs::TopHoverNotification.front(),
            platform::Format(platform::Localization::Get("USER_GAME_RESPONSE_ACCEPTED"), "[fcc472]Zed[-]"));
}

TEST_F(FriendInvitePopupTest, AnOfflineFriendGetsOnlyThePush) {
  FriendInvitePopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  Gets(1);
  SceneObject* amy = RowOf(*popup, kAmy);
  ASSERT_NE(amy, nullptr);
  ASSERT_TRUE(InviteButton(*amy)->Click());
  EXPECT_EQ(Gets(2).back(),
            "/v0.1/pushnotifications/push?fromMemberId=42&toMemberId=102&gameId=5001&LocaleId=&CustomText=");
  // Gives a frame time to arrive before the check that none did, because an offline friend is
  // reached by the push alone.
  engine.RunFrames(5);
  EXPECT_TRUE(server.Frames().empty());
  EXPECT_FALSE(InviteButton(*amy)->isEnabled());
}

TEST_F(FriendInvitePopupTest, ShareHandsTheUnshortenedLinkToTheShareSheet) {
  FriendInvitePopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->NativeInvite->Click());
  engine.RunFrames(2);
  const std::vector<platform::ShareRequest> shared = platform::ShareSheet::LocalRecord();
  ASSERT_EQ(shared.size(), 1u);
  // The link's date uses the UTC day, 10 March, with the hour on a 12-hour clock: 21:04 becomes
  // 09_04. The socket frame for the same instant says 11 March, 00:04.
  EXPECT_EQ(shared[0].link,
            "https://kolvisa.app/referral?referrerId=42&invite-date=10_3_26_09_04&game-id=5001");
  EXPECT_EQ(shared[0].subject, platform::Localization::Get("INVITE_SUBJECT"));
  EXPECT_EQ(shared[0].text, platform::Localization::Get("INVITE_TEXT"));
  EXPECT_NE(std::find(events.begin(), events.end(), "GUI:CustomRoom:WhatsappLink"), events.end());
  // Nothing leaves this machine's share sheet: the room's error event says so.
  EXPECT_EQ(testing_support::ErrorEvents(*services.analytics, platform::ErrorSeverity::Error),
            std::vector<std::string>{"APP:GSInviteCustomRoom:Error"});
}

TEST_F(FriendInvitePopupTest, CloseGivesTheParentItsTouchesBackAndGoes) {
  auto& underneath = SceneObject::Create("Underneath", dialogRoot).AddComponent<platform::BoxCollider2D>();
  // Switched off by hand before the popup opens, so finding it enabled at the end proves that
  // something turned it back on.
  underneath.SetEnabled(false);
  FriendInvitePopup* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  events.clear();
  ASSERT_TRUE(popup->CloseBtn->Click());
  engine.RunFrames(1);
  EXPECT_EQ(events, std::vector<std::string>{"GUI:InviteFriend:BackBtn"});
  EXPECT_EQ(platform::Scene::FindObjectOfType<FriendInvitePopup>(), nullptr);
  EXPECT_TRUE(underneath.enabled());
}

// On a 16:9 phone, a 4:3 tablet and a tall phone the popup's background lies inside the screen
// and holds its title, close button and rows.
TEST_F(FriendInvitePopupTest, OddScreenShapesMoveTheBackgroundAndFourThreeRowsAreSmaller) {
  struct Case {
    int width, height;
    int left, right;
    float step, scale;
  };
  // Measures the anchor on the default screen size rather than writing the number down, so the
  // 16:9 case follows the layout.
  const int baseLeft = [&] {
    FriendInvitePopup* popup = OpenPopup();
    const int left = popup->PopupBG->leftAnchor.absolute;
    platform::Destroy(&popup->object());
    engine.RunFrames(1);
    return left;
  }();
  // If the layout already had -20, the 4:3 case could not tell a moved anchor from an untouched
  // one.
  EXPECT_NE(baseLeft, -20);
  // 1920 by 1080 keeps the layout's anchors. 1440 by 1080, a ratio of 1.33, gets anchors of -20
  // and 20, rows 64 apart and a scale of 0.7. 2150 by 1000, a ratio of 2.15, pulls the sides in to
  // 150 and -150 with full-size rows.
  for (const Case& c : {Case{1920, 1080, baseLeft, -baseLeft, 94, 1}, Case{1440, 1080, -20, 20, 64, 0.7F},
                        Case{2150, 1000, 150, -150, 94, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    platform::Screen::SetSize(c.width, c.height);
    // The root has to take over the new size before the popup opens, as the anchors are read from
    // a popup opened for that shape.
    dialogRoot->GetComponent<platform::UIRoot>()->UpdateScale();
    FriendInvitePopup* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->PopupBG->leftAnchor.absolute, c.left);
    EXPECT_EQ(popup->PopupBG->rightAnchor.absolute, c.right);
    ASSERT_GE(popup->Rows().size(), 2u);
    // Reads the second row because the first sits at 0 whatever the step is.
    EXPECT_FLOAT_EQ(popup->Rows()[1]->transform().localPosition().y, -c.step);
    EXPECT_FLOAT_EQ(popup->Rows()[1]->transform().localScale().x, c.scale);
    const auto corners = dialogRoot->GetComponent<platform::UIRoot>()->worldScreenCorners();
    // Corners 0 and 2 lie opposite each other and so give the minimum and maximum of the
    // rectangle.
    const platform::Rect screen{corners[0].x, corners[0].y, corners[2].x, corners[2].y};
    const platform::Rect background = popup->PopupBG->worldRect();
    EXPECT_GE(background.xMin, screen.xMin);
    EXPECT_LE(background.xMax, screen.xMax);
    // Compares left and right edges only, for each widget found under the object, and fails at the
    // first one that sticks out. Heights are not checked.
    auto held = [&background](const SceneObject& object) {
      for (const auto* widget : object.GetComponentsInChildren<platform::Widget>(false)) {
        const platform::Rect r = widget->worldRect();
        if (r.xMin < background.xMin || r.xMax > background.xMax) return false;
      }
      return true;
    };
    SceneObject* frame = popup->object().Find("Frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(held(*frame->Find("Title")));
    EXPECT_TRUE(held(*frame->Find("CloseBtn")));
    for (const auto& row : popup->Rows()) EXPECT_TRUE(held(*row)) << row->name();
    // Each shape needs a popup of its own, so this one is gone before the next size is set.
    platform::Destroy(&popup->object());
    engine.RunFrames(1);
  }
}

}  // namespace
