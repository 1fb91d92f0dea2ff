// The tutorial table's chat panel from its own layout: member 42 "Ann" on seat 1 of game 5001,
// the game socket against a loopback game server (to see that nothing is said at the table), the
// REST service against a loopback HTTP server, the manual clock, and recording analytics.
#include "table_room/TutorialChatController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/ShopRecords.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/AppEvents.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"
#include "services/AppEventsManager.h"
#include "table/KolvisaUILayer.h"
#include "table/TauntScript.h"
#include "tests/net/parse/ReplyFixtures.h"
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
using Taunt = TauntScript::TauntEnum;

// Loads the tutorial chat panel from its layout and works it through its widgets, checking that
// lines and taunts leave no trace on the socket or the consume endpoint while a pack purchase
// still goes through the REST service. A test calls OpenPanel first: it connects the socket client
// once, refills the static UserPrefs and sets root and chat, which the helpers need. Server
// answers are awaited in wall time with RunUntilReal, cooldowns in engine time with
// engine.RunUntil. Results are read back from the recorded frames, requests and analytics calls,
// from UserPrefs and from the labels. Tests that loop over cases destroy root before they open the
// next panel.
constexpr int kGame = 5001;
constexpr int kOwnId = 42;

using chat_fixtures::Json;
using chat_fixtures::Owned;
using chat_fixtures::Pack;

class TutorialChatControllerTest : public ::testing::Test {
 protected:
  // The password and the REST address are set before NetworkManager and GameManager exist, so
  // neither is built against other settings.
  TutorialChatControllerTest() {
    EXPECT_TRUE(testing_support::UseGameTextsInEnglish());
    platform::Settings::Override("TablePassword", "4321");
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    taunts = &testing_support::AddTagged<TauntScript>("GameLogicObject", "GameLogicObject");
    testing_support::CreateDialogueRoot();
    testing_support::CreateUICamera();
    SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
    Fake<FakeModes>();
    // Answered as at a real table, so a consume that went out would be seen.
    http.Reply("PUT", "/v0.1/members/42/closet/89/5001/consumeItem", Json(200, "true"));
    // 88 and 89 are the closet entries OpenPanel gives Ann for the thumbs-up (210) and the punch
    // (207), and 5001 is kGame. These paths have to follow when those ids change, or a consume
    // would meet no scripted answer.
    http.Reply("PUT", "/v0.1/members/42/closet/88/5001/consumeItem", Json(200, "true"));
  }

  // The panel on a tutorial table of game 5001 with Ann on seat 1 and Cy, Dee and Bob on seats
  // 0, 2 and 3; the socket connected, so a frame the panel sent would reach the server.
  void OpenPanel(bool cooldown = false) {
    // The connection belongs to the fixture, not to the panel: a test that opens one panel per
    // case connects on the first call and keeps the same client afterwards.
    if (!client) {
      engine.RunFrames(1);
      ASSERT_TRUE(RunUntilReal([] { return AppEventsManager::Instance()->initialized(); }, 5));
      client = testing_support::ConnectSocketClient(engine, server);
      ASSERT_NE(client, nullptr);
    }
    // UserPrefs is static and outlives a panel, so each call writes the whole state again and a
    // case starts from 100 crystals whatever the one before it did.
    UserPrefs::SetMemberId(kOwnId);
    UserPrefs::MemberInfo.Id = kOwnId;
    UserPrefs::MemberInfo.ScreenName = "Ann";
    UserPrefs::MemberInfo.Crystals = 100;
    // The purchase test leans on pack 208: 30 of the 100 crystals leave 70, and its item_earn
    // event reports the five taunts. The Arabic test expects the same 5 in the pack's text.
    UserPrefs::TauntItems = std::vector<ClosetItemsBO>{
        Pack(207, "Punch", 30, 5, 3),     Pack(208, "Slap", 30, 5, 3),     Pack(209, "Chair", 40, 5, 3),
        Pack(210, "Thumbs up", 20, 5, 3), Pack(211, "Hurry up", 20, 5, 3), Pack(212, "High five", 20, 5, 3)};
    // The order matters: the taunt test finds the thumbs-up at index 0 and the punch at index 1.
    // The slap (208) is left out, so its row can be bought in the purchase tests.
    UserPrefs::Closet.ClosetItems = std::vector<ClosetItemsBO>{Owned(88, 210, 1), Owned(89, 207, 2)};
    UserPrefs::GameSettings.GameId = kGame;
    // emplace replaces the game of an earlier call with a fresh record, so no field of it carries
    // over.
    CurrentGameBO& game = UserPrefs::CurrentGame.emplace();
    game.GameId = kGame;
    game.PlayerSeat = 1;
    const char* names[4] = {"Cy", "Ann", "Dee", "Bob"};
    const int ids[4] = {7001, kOwnId, 7002, 7003};
    for (int seat = 0; seat < 4; ++seat) {
      game.CurrentMembersDetail.GetMemberForSeat(seat)->ScreenName = names[seat];
      game.CurrentMembersDetail.GetMemberForSeat(seat)->Id = ids[seat];
      // Turns the table so that Ann sits at local place 0: seat 1 gives (1 + 3) % 4 = 0, seat 2
      // gives 1, seat 3 gives 2 and seat 0 gives 3.
      game.CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)] = (seat + 3) % 4;
    }
    // The layout comes after the records above, so whatever the panel reads while it starts finds
    // them filled in.
    root = platform::Resources::Instantiate("GamePlay/TutorialChatPanel");
    ASSERT_NE(root, nullptr);
    chat = root->Find("ChatPanel")->GetComponent<TutorialChatController>();
    ASSERT_NE(chat, nullptr);
    // Switched on before the panel runs its first frames, as the tests expect the locks from the
    // first choice on.
    if (cooldown) chat->EnableCooldown();
    engine.RunFrames(3);
    // Drops what was recorded while starting up, so the event lists hold just what the test itself
    // sets off. appEvents is not cleared here.
    analytics->Clear();
  }

  // Runs frames until `done` or, on a busy machine, until `seconds` of wall time went by: the
  // loopback servers answer in real time.
  bool RunUntilReal(const std::function<bool()>& done, double seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tried before the clock, so one that already holds runs no frame, and false
    // means that it still failed when the time had run out.
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      platform::Http::Step();
      engine.RunFrames(1);
    }
    return true;
  }

  // Runs frames while requests are under way, over several rounds so that a request started at
  // the end of another is waited for too, then long enough for a stray frame to reach the server.
  void Settle() {
    for (int round = 0; round < 4; ++round) {
      // The result goes unused: Settle only gives time, and the checks after it decide.
      RunUntilReal([] { return platform::Http::activeCount() == 0; }, 5);
      engine.RunFrames(3);
    }
    // The condition turns true after 300 ms, well inside the limit of one second, so this is a
    // plain wait. That a frame was not sent can only be seen by giving it time to arrive.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    RunUntilReal([&] { return std::chrono::steady_clock::now() > until; }, 1);
  }

  // Pushes server text and runs until each of its frames was decoded.
  bool Push(const std::string& text) {
    // Taken before the push, since decoded counts over the whole test and only the growth from
    // here belongs to this text.
    const std::size_t before = decoded;
    server.Push(text);
    // A semicolon ends a frame, so the three frames of the received-lines test must raise decoded
    // by 3. Text without a closing semicolon would be counted one short.
    const auto frames = static_cast<std::size_t>(std::count(text.begin(), text.end(), ';'));
    return RunUntilReal([&] { return server.PushedAll() && decoded >= before + frames; }, 5);
  }

  // The name has to be a tab of the layout, as the lookup is dereferenced directly.
  platform::Toggle& TabToggle(const std::string& name) const {
    return *root->Find("ChatPanel/Tabs/" + name)->GetComponent<platform::Toggle>();
  }
  // A lock shows in two places, the disabled toggle here and the Fill object over the tab, and the
  // tests check both.
  bool Locked(const std::string& name) const { return !TabToggle(name).enabled(); }
  bool FillShown(const std::string& name) const {
    return root->Find("ChatPanel/Tabs/" + name + "/Fill")->activeSelf();
  }

  // The frames after the click let the menu open before a test looks up its rows.
  void OpenTab(const std::string& name) {
    ASSERT_TRUE(TabToggle(name).Click()) << name;
    engine.RunFrames(2);
  }

  // Rows are named after their product id; null means that the product is not listed.
  SceneObject* TauntRow(int productId) const {
    return root->Find("ChatPanel/TauntMenu/Scroll/Grid/" + std::to_string(productId));
  }

  static std::string Text(SceneObject& row, const std::string& path) {
    SceneObject* child = row.Find(path);
    platform::Label* label = child ? child->GetComponentInChildren<platform::Label>(true) : nullptr;
    return label ? label->Text() : "<none>";
  }

  // Every frame the server received from the panel's side.
  std::vector<std::string> Frames() const { return server.Frames(); }

  // Keeps all the arguments of each call in order, so a test can compare amount, currency and item
  // name at once.
  std::vector<std::vector<std::string>> ResourceEvents() const {
    std::vector<std::vector<std::string>> out;
    for (const RecordedCall& call : analytics->Calls("AddResourceEvent")) out.push_back(call.args);
    return out;
  }

  // Keeps the event name alone, the first argument.
  std::vector<std::string> DesignEvents() const {
    std::vector<std::string> out;
    for (const RecordedCall& call : analytics->Calls("AddDesignEvent")) out.push_back(call.args.at(0));
    return out;
  }

  // Null until a dialog is open, which is what the purchase tests wait on.
  GenericDialogueBox* Dialog() const {
    const auto boxes = platform::Scene::FindObjectsOfType<GenericDialogueBox>();
    return boxes.empty() ? nullptr : boxes.front();
  }

  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  testing_support::LoopbackGameServer server;
  testing_support::LoopbackHttpServer http;
  testing_support::RecordedServices services;
  // Taken out of services, which therefore has to be declared above it; members are built in the
  // order they are written.
  std::shared_ptr<testing_support::RecordingAnalytics> analytics = services.analytics;
  std::shared_ptr<testing_support::RecordingAppEvents> appEvents =
      std::make_shared<testing_support::RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> appEventsSwap{appEvents};
  TauntScript* taunts = nullptr;
  ClientManager* client = nullptr;
  SceneObject* root = nullptr;
  TutorialChatController* chat = nullptr;
  std::size_t decoded = 0;
  // Declared after decoded, so at the end the token is destroyed while the counter it raises still
  // exists.
  platform::EventToken counter = KolvisaUILayer::OnUIMessageChange.Add([this](int) { ++decoded; });
};

TEST_F(TutorialChatControllerTest, AChosenLineSendsNothingLocksEveryTabWhenEnabledAndCloses) {
  struct Case {
    const char* what;
    const char* tab;
    const char* row;
    bool cooldown;
  };
  const Case cases[] = {
      {"a canned line, cooldown enabled", "CannedTab", "ChatPanel/CannedMenu/Scroll/Grid/TXT_CANNEDCHAT_5",
       true},
      {"an emoticon, cooldown enabled", "EmoticonTab", "ChatPanel/EmoticonMenu/Scroll/Grid/15", true},
      {"a canned line, no cooldown", "CannedTab", "ChatPanel/CannedMenu/Scroll/Grid/TXT_CANNEDCHAT_5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPanel(c.cooldown);
    OpenTab(c.tab);
    SceneObject* row = root->Find(c.row);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->GetComponent<platform::Button>()->Click());
    engine.RunFrames(2);
    // All three tabs are looked at although one was used: with the cooldown a choice locks the
    // others too, without it none is locked, and in both cases the menus close.
    for (const char* tab : {"CannedTab", "EmoticonTab", "TauntTab"}) {
      EXPECT_EQ(Locked(tab), c.cooldown) << tab;
      EXPECT_EQ(FillShown(tab), c.cooldown) << tab;
      EXPECT_FALSE(TabToggle(tab).value()) << tab << " closed";
    }
    EXPECT_FALSE(root->Find("ChatPanel/CannedMenu")->activeSelf());
    EXPECT_FALSE(root->Find("ChatPanel/EmoticonMenu")->activeSelf());
    // Has to run before the frames are checked, since a list read straight after the click would
    // be empty even if one were on its way.
    Settle();
    EXPECT_TRUE(Frames().empty()) << "nothing is said at the tutorial table";
    EXPECT_TRUE(DesignEvents().empty());
    if (c.cooldown) {
      // Waits for the taunt tab and then checks the canned one, so the tabs have to come free
      // together. The 11 seconds are engine time and only a limit.
      engine.RunUntil([&] { return !Locked("TauntTab"); }, 11);
      EXPECT_FALSE(Locked("CannedTab"));
      EXPECT_FALSE(FillShown("TauntTab"));
    }
    // The old panel has to be gone before the next case opens its own, or lookups in the scene
    // could meet two of them.
    platform::Destroy(root);
    engine.RunFrames(1);
  }
}

// Just 207 and 210 are in the closet, so the list may not depend on what Ann owns. The enum values
// serve as product ids and so as row names.
TEST_F(TutorialChatControllerTest, EveryTauntIsListed) {
  OpenPanel();
  OpenTab("TauntTab");
  for (Taunt taunt :
       {Taunt::Punch, Taunt::Slap, Taunt::Chair_Throw, Taunt::Thumbs_Up, Taunt::Go_Faster, Taunt::High_Five})
    EXPECT_NE(TauntRow(static_cast<int>(taunt)), nullptr) << static_cast<int>(taunt);
}

TEST_F(TutorialChatControllerTest, AUsedTauntGoesNowhereAndUsesNothingUp) {
  struct Case {
    const char* what;
    int productId;
    std::size_t closetIndex;
    int owned;
    bool picker;
  };
  const Case cases[] = {
      {"a punch thrown at a picked seat", 207, 1, 2, true},
      {"a thumbs-up on the own seat, no picker", 210, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPanel(true);
    OpenTab("TauntTab");
    ASSERT_TRUE(TauntRow(c.productId)->Find("USE")->GetComponent<platform::Button>()->Click());
    // One frame is enough here: the menu closes on the click itself and does not wait for a
    // target.
    engine.RunFrames(1);
    EXPECT_FALSE(TabToggle("TauntTab").value()) << "closed at once";
    // The picker is looked up in the whole scene under the name of an instantiated layout. Only
    // the punch needs a target, so for the thumbs-up this has to be null.
    SceneObject* picker = platform::Scene::Find("TauntTargetSelect(Clone)");
    ASSERT_EQ(picker != nullptr, c.picker);
    if (picker) {
      EXPECT_EQ(picker->parent(), root->Find("FrontUIRoot"));
      EXPECT_FALSE(Locked("CannedTab")) << "the cooldowns wait for the target";
      // Choosing the target starts the cooldowns: the tabs are free up to this click and locked
      // one frame later. Without a picker the click on USE has already locked them.
      ASSERT_TRUE(picker->Find("2")->GetComponent<platform::Button>()->Click());
      engine.RunFrames(1);
    }
    for (const char* tab : {"CannedTab", "EmoticonTab", "TauntTab"}) EXPECT_TRUE(Locked(tab)) << tab;
    Settle();
    EXPECT_TRUE(Frames().empty());
    // The constructor scripts an answer for both consume requests, so a request sent would be
    // listed here.
    EXPECT_TRUE(http.Requests("PUT").empty());
    // The closet record must stay as OpenPanel wrote it, two punches or one thumbs-up.
    EXPECT_EQ(UserPrefs::Closet.ClosetItems->at(c.closetIndex).Quantity, c.owned);
    EXPECT_TRUE(ResourceEvents().empty());
    // The tab can be opened again only after its cooldown; the amount is then read from the
    // reopened list, which must still show the number owned.
    engine.RunUntil([&] { return !Locked("TauntTab"); }, 11);
    OpenTab("TauntTab");
    EXPECT_EQ(Text(*TauntRow(c.productId), "AmountLbl"), std::to_string(c.owned));
    platform::Destroy(root);
    engine.RunFrames(1);
  }
}

TEST_F(TutorialChatControllerTest, ReceivedLinesAndTauntsShowNothing) {
  OpenPanel();
  // A punch from Bob on seat 3 to Ann on seat 1.
  TauntMessageBO record;
  record.fromMember = 3;
  record.toMember = 1;
  record.tauntType = static_cast<int>(Taunt::Punch);
  // Two chat lines, from seats 3 and 0, and a taunt from member 7003. Push succeeds only when all
  // three were decoded, so the silence checked below is the panel's own and not a lost frame.
  ASSERT_TRUE(
      Push("5001,69,Bob,TXT_CANNEDCHAT_4,3;5001,69,Cy,-e-15,0;5001,6969,7003," + record.Serialize() + ";"));
  // The condition never holds, so this runs the full 0.6 seconds and gives a late bubble time to
  // show.
  engine.RunUntil([] { return false; }, 0.6);
  for (int local = 0; local < 4; ++local)
    EXPECT_FALSE(root->Find("ChatBubbles/Bubble" + std::to_string(local))->activeSelf()) << local;
  EXPECT_EQ(taunts->currentTaunt, Taunt::None);
}

TEST_F(TutorialChatControllerTest, APackTextInArabicIsTheTablePanelsText) {
  // Both the player's preference and the text tables are switched, and before the panel opens, so
  // its rows are built in Arabic.
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  OpenPanel();
  OpenTab("TauntTab");
  const std::string text = Text(*TauntRow(208), "Canvas/Description");
  EXPECT_EQ(text, GameManager::ArabicFix(platform::Format(platform::Localization::Get("taunt_buy"), 5)));
  // The comparison above builds its expected text with the same calls, so this line shows
  // separately that the 5 was really put into it.
  EXPECT_NE(text.find('5'), std::string::npos);
}

// Adds the answers a purchase asks for: the closet as it stands after the purchase, and a member
// record that is held back.
class TutorialChatPurchaseTest : public TutorialChatControllerTest {
 protected:
  TutorialChatPurchaseTest() {
    nlohmann::json items = nlohmann::json::array();
    // Each tuple is entry id, product and quantity. The first two repeat OpenPanel's closet; entry
    // 90 with five slaps is the pack just bought.
    for (auto [entry, product, quantity] : {std::tuple{88, 210, 1}, {89, 207, 2}, {90, 208, 5}}) {
      nlohmann::json item = reply_fixtures::StoreItem();
      item["Id"] = entry;
      item["ProductId"] = product;
      item["Quantity"] = quantity;
      items.push_back(item);
    }
    http.Reply("GET", "/v0.1/members/42/closet",
               Json(200, nlohmann::json{{"Id", 1}, {"Items", items}}.dump()));
    ScriptedReply member = Json(200, R"({"Id":42,"ScreenName":"Ann","Crystals":999})");
    // The answer is held, so its 999 crystals never arrive and the 70 expected later can only be
    // the local 100 - 30.
    member.hang = true;
    http.Reply("GET", "/v0.1/members/42", member);
  }
};

TEST_F(TutorialChatPurchaseTest, ABoughtPackIsReportedInCrystalsUnderTheRecordsItemName) {
  // Scripted by path alone; the request itself carries a query, which the test compares in full.
  http.Reply("POST", "/v0.1/members/42/cart/1/items", Json(200, "417"));
  OpenPanel();
  OpenTab("TauntTab");
  ASSERT_TRUE(TauntRow(208)->Find("BUY")->GetComponent<platform::Button>()->Click());
  EXPECT_NE(platform::Scene::Find("Loading"), nullptr);
  ASSERT_TRUE(RunUntilReal([&] { return Dialog() != nullptr; }, 10));
  const auto posts = http.Requests("POST");
  ASSERT_EQ(posts.size(), 1U);
  EXPECT_EQ(posts[0].target, "/v0.1/members/42/cart/1/items?InstantBuy=True&withCrystals=True");
  EXPECT_EQ(posts[0].body, R"({"ProductId":208,"Attributes":""})");
  // Waits for three requests, the POST and the two GETs after it. Waiting for none to be active
  // would not end here, since the member request is held open.
  RunUntilReal([&] { return http.Requests().size() >= 3; }, 5);
  std::vector<std::string> gets;
  for (const RecordedRequest& r : http.Requests("GET")) gets.push_back(r.target);
  EXPECT_NE(std::find(gets.begin(), gets.end(), "/v0.1/members/42/closet?forQuorin=true"), gets.end());
  EXPECT_NE(
      std::find(gets.begin(), gets.end(),
                "/v0.1/members/"
                "42?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=False"
                "&self=True"),
      gets.end());
  EXPECT_EQ(Dialog()->Message->Text(), platform::Localization::Get("INFO_SUCCESS"));
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 70);
  EXPECT_EQ(platform::Scene::Find("Loading"), nullptr);
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"GUI:ShopScreen:BuyProduct_ChatPanel"});
  // The sink is the price of 30. The item name joins the record's type and the product id,
  // ClosetItemsBO and 208.
  EXPECT_EQ(ResourceEvents(),
            (std::vector<std::vector<std::string>>{
                {"Source", "Crystals", "3.000000", "Purchase_TXN", "Shop_ClosetItemsBO_208"},
                {"Sink", "Crystals", "30.000000", "Purchase_TXN", "Shop_ClosetItemsBO_208"}}));
  std::vector<RecordedCall> spends;
  // Other events may be logged as well, and OpenPanel did not clear this recorder, so only the two
  // spending events are compared, in their order.
  for (const RecordedCall& call : appEvents->Calls("LogEvent"))
    if (call.args.at(0) == "crystal_sink" || call.args.at(0) == "item_earn") spends.push_back(call);
  EXPECT_EQ(
      spends,
      (std::vector<RecordedCall>{
          {"LogEvent", {"crystal_sink", "quantity=30", "source=Game_InGame", "item_name=ClosetItemsBO_208"}},
          {"LogEvent", {"item_earn", "quantity=5", "source=Game_InGame", "item_name=ClosetItemsBO_208"}}}));
  // The row was sold with BUY and now shows the five from the closet's answer together with USE,
  // so the list was refreshed without reopening the tab.
  EXPECT_EQ(Text(*TauntRow(208), "AmountLbl"), "5");
  EXPECT_TRUE(TauntRow(208)->Find("USE")->activeSelf());
  EXPECT_TRUE(Frames().empty());
}

TEST_F(TutorialChatPurchaseTest, AFailedPurchasePostsOnceAndKeepsTheCrystals) {
  http.Reply("POST", "/v0.1/members/42/cart/1/items", Json(500, ""));
  OpenPanel();
  // Leaves a success behind as an earlier purchase would, so the failure must come from this
  // answer and not from the old flag.
  UserPrefs::storePurchase.success = true;
  OpenTab("TauntTab");
  ASSERT_TRUE(TauntRow(208)->Find("BUY")->GetComponent<platform::Button>()->Click());
  ASSERT_TRUE(RunUntilReal([&] { return Dialog() != nullptr; }, 10));
  // Runs one more second after the dialog, so a second POST would have time to show up in the
  // count.
  engine.RunUntil([] { return false; }, 1);
  EXPECT_EQ(http.Requests("POST").size(), 1U) << "a purchase is never posted twice";
  EXPECT_EQ(Dialog()->Message->Text(), platform::Localization::Get("INFO_FAILURE"));
  EXPECT_EQ(UserPrefs::MemberInfo.Crystals, 100);
  EXPECT_TRUE(ResourceEvents().empty());
}

}  // namespace
