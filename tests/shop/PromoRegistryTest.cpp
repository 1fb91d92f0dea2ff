// The promotion registry with the real popups and the real home screen, against a loopback REST
// service that serves the promotions and their pictures, on the engine's manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "modes/GameSelectionScreen.h"
#include "net/parse/ParseManager.h"
#include "net/parse/PromoDealView.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIRoot.h"
#include "services/store/IAPStoreFactory.h"
#include "shop/PromoDealPopup.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using nlohmann::json;
using platform::Prefs;
using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeNetwork;
using testing_support::FakeScreens;
using testing_support::FakeServices;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Kind = ParseManager::ParserType;

// The 42 is the member id that SetUp stores; changing one without the other leaves the promotion
// requests without a scripted reply.
constexpr char kPromoPath[] = "/v0.1/members/42/promodeal";

// 32 by 18 has the 16x9 ratio that the promotions name. A failed encoding would give an empty
// body, which shows up as a picture that does not load.
std::string PictureBytes() {
  platform::Image picture(32, 18);
  return picture.EncodePng().value_or("");
}

// The defaults describe a picture that an English player gets. The button area starts at 4, 10 and
// measures 12 by 6, which lies inside a 32 by 18 picture.
json Image(const std::string& url, const std::string& language = "en", const std::string& ratio = "16x9") {
  return {{"Ratio", ratio}, {"Language", language}, {"Url", url},  {"ButtonX", 4},
          {"ButtonY", 10},  {"ButtonW", 12},        {"ButtonH", 6}};
}

// The dates are milliseconds in the service's text form. End lies 129,600,000 ms or 36 hours after
// Start, and the test clock starts 12 hours after Start, so the promotion is running with 24 hours
// left.
json Promotion(int id, const std::string& package, const json& images) {
  return {{"Id", id},
          {"Start", "/Date(1767225600000+0000)/"},
          {"End", "/Date(1767355200000+0000)/"},
          {"StorePackageId", package},
          {"Images", images},
          {"Bundle", {{"Crystals", 100}}}};
}

class PromoRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("RestSigningKey", "0123456789abcdef0123456789abcdef");
    // The address has to be set before the NetworkManager is added and a home screen asks for
    // promotions.
    Constants::SetSERVICE_URL(server.Url("/v0.1/"));
    IAPStoreFactory::Create();
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberInfo.Id = 42;
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    GameSelectionScreen::shouldHandleConnection = false;
    SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    SceneObject::Create("NetworkManager").AddComponent<NetworkManager>();
    testing_support::CreateDialogueRoot();
    // The link looks the home screen up at each call, so it yields the button of a newer screen
    // after a change and null when there is none.
    Fake<FakeScreens>().promoDealButton = [] {
      return GameSelectionScreen::INSTANCE ? GameSelectionScreen::INSTANCE->PromoDealBtn.get() : nullptr;
    };
    // The event name arrives as a view, so a copy is stored that is still valid when a test
    // compares it.
    Fake<FakeServices>().designEvent = [this](std::string_view name) { designEvents.emplace_back(name); };
    ScriptedReply picture;
    picture.body = PictureBytes();
    picture.contentType = "image/png";
    // Both pictures are ready for every test. A test that needs another one scripts the same path
    // again.
    server.Reply("GET", "/pics/a.png", picture);
    server.Reply("GET", "/pics/b.png", picture);
  }

  void ServePromotions(const json& reply) {
    ScriptedReply scripted;
    scripted.body = reply.dump();
    scripted.contentType = "application/json";
    server.Reply("GET", kPromoPath, scripted);
  }
  // The two packages differ, so neither promotion displaces the other. Their ids 5 and 6 return in
  // the stored keys PROMO_SHOW_5 and PROMO_SHOW_6.
  json TwoPromotions() const {
    return {{"Data",
             {Promotion(5, "deal_a", json::array({Image(server.Url("/pics/a.png"))})),
              Promotion(6, "deal_b", json::array({Image(server.Url("/pics/b.png"))}))}}};
  }

  // Only the exact promotion path counts, so the picture downloads on the same server do not
  // disturb the number.
  std::size_t PromoRequests() const {
    const auto requests = server.Requests();
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == kPromoPath; }));
  }

  // Opens the home screen from its layout and waits for its promotion reply.
  SceneObject* OpenHomeScreen() {
    // The count is taken before the screen exists, so the wait ends only with a new reply. It
    // depends on CountReplies having been called; without that the counter stays 0 and the wait
    // runs out.
    const int before = replies;
    SceneObject* screen = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    EXPECT_TRUE(screen);
    EXPECT_TRUE(engine.RunUntil([&] { return replies > before; }, 5)) << "no promotion reply";
    return screen;
  }

  // Runs until the promotion reply arrived (the parser saw it).
  void WaitForReplies(int count) {
    // The count runs from the CountReplies call and not from here: a test whose home screen
    // already got its reply waits for 2 to see the next one.
    ASSERT_TRUE(engine.RunUntil([&] { return replies >= count; }, 5)) << replies;
  }

  // Follows the order of the registry's list. The pointers are borrowed, and a new list destroys
  // closed popups, so tests call this again after a reply. A view of another kind appears as null,
  // and a missing list gives an empty result.
  static std::vector<PromoDealPopup*> Popups() {
    std::vector<PromoDealPopup*> popups;
    if (!ParseManager::PROMO_DEALS) return popups;
    for (const auto& view : *ParseManager::PROMO_DEALS)
      popups.push_back(dynamic_cast<PromoDealPopup*>(view.get()));
    return popups;
  }
  // A popup's object exists as soon as the list is built; only its Content is switched on and off,
  // so that is what tells whether the player sees it.
  static bool Shown(const PromoDealPopup* popup) {
    return popup && popup->Content && popup->Content->activeSelf();
  }
  static platform::Button* HomeButton() {
    return GameSelectionScreen::INSTANCE ? GameSelectionScreen::INSTANCE->PromoDealBtn.get() : nullptr;
  }
  // Asks for the whole chain of parents, so a button that is active under a hidden parent does not
  // count as in.
  static bool ButtonIn() {
    platform::Button* button = HomeButton();
    return button && button->object().activeInHierarchy();
  }
  // The popup's close button, once it has come in after the slide.
  void CloseShown(PromoDealPopup* popup) {
    ASSERT_TRUE(popup);
    ASSERT_TRUE(engine.RunUntil([&] { return popup->CloseButton->object().activeInHierarchy(); }, 2));
    ASSERT_TRUE(popup->CloseButton->Click());
  }

  // Called once by each test that waits for replies; a second call would add a second handler and
  // count each reply twice. Replies of other kinds are ignored.
  void CountReplies() {
    ParseManager::OnResponse.Add([this](const std::string&, Kind kind) {
      if (kind == Kind::PROMO_DEAL) ++replies;
    });
  }

  TestEngine engine;
  LoopbackHttpServer server;
  platform::ConsoleCapture console;
  std::vector<std::string> designEvents;
  int replies = 0;
};

TEST_F(PromoRegistryTest, TheHigherIdWinsPerPackageWhicheverComesFirst) {
  // The parse runs once with the winner last and once with it first, so neither "the last one
  // wins" nor "the first one wins" would pass.
  for (const bool higherFirst : {false, true}) {
    SCOPED_TRACE(higherFirst ? "7 first" : "5 first");
    json five = Promotion(5, "deal_a", json::array({Image("https://cdn.example/five.png")}));
    json seven = Promotion(7, "deal_a", json::array({Image("https://cdn.example/seven.png")}));
    json other = Promotion(2, "deal_b", json::array());
    // The inner braces hold JSON objects, which the library turns into an array, as "Data" has to
    // be a list.
    const json reply = {{"Data", higherFirst ? json{seven, other, five} : json{five, other, seven}}};
    // Nothing is cleared between the passes, so the second also shows that a new reply replaces
    // the registry and does not add to it.
    ParseManager::UpdatePromoDealData(reply.dump());

    ASSERT_TRUE(ParseManager::PROMO_DATA);
    ASSERT_EQ(ParseManager::PROMO_DATA->size(), 2u);
    const auto* kept = ParseManager::PROMO_DATA->Find("deal_a");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Id, 7);
    EXPECT_EQ(kept->Url, "https://cdn.example/seven.png");
    // In the order 5, other, 7 the winner comes last, yet it takes over the place that 5 held and
    // deal_a stays in front of deal_b.
    EXPECT_EQ(ParseManager::PROMO_DATA->begin()->StorePackageId, "deal_a")
        << "the package's first place stays";
    const std::vector<PromoDealPopup*> popups = Popups();
    ASSERT_EQ(popups.size(), 2u);
    ASSERT_TRUE(popups[0]);
    EXPECT_EQ(popups[0]->promoId, 7);
    // The popups come in the same order as the data, so the second one belongs to the promotion
    // with id 2.
    EXPECT_EQ(popups[1]->promoId, 2);
    EXPECT_FALSE(Shown(popups[0]));
  }
}

TEST_F(PromoRegistryTest, APromotionReadsItsOwnKeysAndStartsFromTheDefaults) {
  // The picture is chosen while the reply is parsed, so the language has to be set before.
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  // Of the four pictures, en.png fails on language and ar43.png on ratio. Both ar1.png and ar2.png
  // fit, and the later one replaces the earlier.
  const json full = {{"Id", 9},
                     {"End", "/Date(1767312000000+0000)/"},  // 12 h after the test clock's start
                     {"StorePackageId", "deal_full"},
                     {"Bundle", {{"Coins", 5000}}},
                     {"Images", json::array({Image("https://cdn.example/en.png", "en"),
                                             Image("https://cdn.example/ar1.png", "ar"),
                                             Image("https://cdn.example/ar43.png", "ar", "4x3"),
                                             Image("https://cdn.example/ar2.png", "ar")})}};
  // This promotion has only its package and follows a full one, so any value carried over from its
  // neighbour would show up in it.
  const json bare = {{"StorePackageId", "deal_bare"}};
  ParseManager::UpdatePromoDealData(json{{"Data", {full, bare}}}.dump());

  ASSERT_TRUE(ParseManager::PROMO_DATA);
  const auto* first = ParseManager::PROMO_DATA->Find("deal_full");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Id, 9);
  EXPECT_EQ(first->Url, "https://cdn.example/ar2.png") << "the last 16x9 picture in the player's language";
  // The bundle is kept as compact JSON text and not as parsed values.
  EXPECT_EQ(first->Bundle, R"({"Coins":5000})");
  EXPECT_EQ(first->Button.x, 4);
  EXPECT_EQ(first->Button.y, 10);
  EXPECT_EQ(first->Button.width, 12);
  EXPECT_EQ(first->Button.height, 6);
  EXPECT_EQ(first->TimeSpan, std::chrono::hours(12));
  const auto* second = ParseManager::PROMO_DATA->Find("deal_bare");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Id, 0);
  EXPECT_EQ(second->Url, "") << "no value of the promotion before it";
  EXPECT_EQ(second->Bundle, "");
  EXPECT_EQ(second->Button.width, 0);
  // Without an End the span is counted to the default date and is hugely negative. The bound is
  // 2000 years of 365 days, or 17,520,000 hours, which leaves room instead of pinning the exact
  // span.
  EXPECT_LT(second->TimeSpan, -std::chrono::hours(24 * 365 * 2000)) << "ends in the year 1";
}

TEST_F(PromoRegistryTest, RepliesWithoutPromotionsLeaveAnEmptyRegistryAndNoButton) {
  CountReplies();
  struct Case {
    const char* name;
    std::string body;
  };
  // The bodies go wrong at different points: the list is absent, has the wrong type, cannot be
  // parsed, or is missing from an XML reply. Each must end in the same empty state.
  for (const Case& c : std::vector<Case>{{"no Data", R"({"Status":0})"},
                                         {"Data not a list", R"({"Data":"none"})"},
                                         {"not JSON", "<html>oops"},
                                         {"XML without Data", "<Response><Status>0</Status></Response>"}}) {
    SCOPED_TRACE(c.name);
    ScriptedReply scripted;
    scripted.body = c.body;
    server.Reply("GET", kPromoPath, scripted);
    SceneObject* screen = OpenHomeScreen();
    // Two seconds is well past the moment when a list with promotions would bring the button in,
    // so its absence here is final.
    engine.Step(2);
    // Data and popups must be present and empty. That differs from the state after sign-out, where
    // PROMO_DEALS is not set at all.
    ASSERT_TRUE(ParseManager::PROMO_DATA);
    EXPECT_TRUE(ParseManager::PROMO_DATA->empty());
    ASSERT_TRUE(ParseManager::PROMO_DEALS);
    EXPECT_TRUE(ParseManager::PROMO_DEALS->empty());
    EXPECT_FALSE(ButtonIn());
    // Each case opens a home screen of its own, so the old one has to be gone before the next
    // request.
    platform::Destroy(screen);
    engine.RunFrames(1);
  }
}

TEST_F(PromoRegistryTest, PromotionsAlreadyShownBringTheButtonInASecondAfterTheFirstReply) {
  CountReplies();
  // A stored 1 under PROMO_SHOW_ and the id marks a promotion as shown, so the chain finds nothing
  // to open and goes on to the button.
  Prefs::SetInt("PROMO_SHOW_5", 1);
  Prefs::SetInt("PROMO_SHOW_6", 1);
  ServePromotions(TwoPromotions());
  OpenHomeScreen();
  ASSERT_TRUE(HomeButton());
  EXPECT_FALSE(ButtonIn());
  engine.Step(0.8);
  EXPECT_FALSE(ButtonIn()) << "before the second";
  // 0.8 and 0.4 make 1.2 seconds since the reply, just past the one-second delay.
  engine.Step(0.4);
  EXPECT_TRUE(ButtonIn());
  engine.Step(1.0);
  // The button grows into place, so full scale is checked only after another second.
  EXPECT_FLOAT_EQ(HomeButton()->transform().localScale().x, 1.0f) << "scaled in";
  for (PromoDealPopup* popup : Popups()) EXPECT_FALSE(Shown(popup));
}

TEST_F(PromoRegistryTest, TheChainShowsEachPromotionOnceThenTheButtonAndMarksThemAcrossARestart) {
  CountReplies();
  ServePromotions(TwoPromotions());
  SceneObject* screen = OpenHomeScreen();
  std::vector<PromoDealPopup*> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  // The popup waits for its picture to come from the server, so the test waits for the state and
  // not for a fixed time.
  ASSERT_TRUE(engine.RunUntil([&] { return Shown(popups[0]); }, 5)) << "the first popup after its picture";
  ASSERT_TRUE(popups[0]->Picture->image());
  EXPECT_FALSE(Shown(popups[1]));
  // The mark is written when a popup is shown and not when it is closed: the first is open and
  // marked while the second is still at 0.
  EXPECT_EQ(Prefs::GetInt("PROMO_SHOW_5"), 1);
  EXPECT_EQ(Prefs::GetInt("PROMO_SHOW_6"), 0);

  CloseShown(popups[0]);
  EXPECT_FALSE(Shown(popups[0]));
  ASSERT_TRUE(engine.RunUntil([&] { return Shown(popups[1]); }, 5)) << "its close shows the second";
  // The button comes only at the end of the chain, so it must stay out while the second popup is
  // open.
  EXPECT_FALSE(ButtonIn());
  CloseShown(popups[1]);
  engine.Step(1);
  EXPECT_TRUE(ButtonIn()) << "the end of the list brings the button";

  // A restart: the stored settings read back from their file, a fresh registry, a new home screen.
  ASSERT_TRUE(Prefs::Save());
  // After the save, the values are read back from the file, so the checks below do not just see
  // what was left in memory.
  Prefs::Reload();
  EXPECT_EQ(Prefs::GetInt("PROMO_SHOW_5"), 1);
  EXPECT_EQ(Prefs::GetInt("PROMO_SHOW_6"), 1);
  // Drops the list as a restart would, while the stored marks stay. The next home screen then has
  // to fetch the promotions again.
  ParseManager::ClearPromoDeals();
  platform::Destroy(screen);
  engine.RunFrames(2);
  OpenHomeScreen();
  engine.Step(1.2);
  EXPECT_TRUE(ButtonIn()) << "nothing left to show";
  for (PromoDealPopup* popup : Popups()) EXPECT_FALSE(Shown(popup));
}

TEST_F(PromoRegistryTest, ADoublePressWithinASecondActsOnceAndSendsOneRequest) {
  CountReplies();
  Prefs::SetInt("PROMO_SHOW_5", 1);
  Prefs::SetInt("PROMO_SHOW_6", 1);
  ServePromotions(TwoPromotions());
  OpenHomeScreen();
  // Lets the button come in first, since it has to be there for the press.
  engine.Step(1.2);
  ASSERT_TRUE(ButtonIn());
  // The home screen's own request is already in this number, so one more is what the press alone
  // may add.
  const std::size_t before = PromoRequests();
  // The home screen's own start-up event is not the press's.
  designEvents.clear();

  ASSERT_TRUE(HomeButton()->Click());
  EXPECT_FALSE(HomeButton()->Click()) << "disabled for a second";
  // Calls the handler directly and so goes around the disabled button. This shows that the
  // registry's own lock, _canClick, holds as well.
  ParseManager::OnNextPromoClicked();
  // The first reply was the home screen's, the second answers the press.
  WaitForReplies(2);
  // Gives a second, unwanted request time to arrive before the requests are counted.
  engine.Step(0.3);
  EXPECT_EQ(PromoRequests(), before + 1);
  EXPECT_EQ(designEvents, std::vector<std::string>{"GUI:PromoDealButtonPressed"});
  // Both marks were 1 before the press. It clears them and the chain starts over, so promotion 5
  // is shown and marked again while 6 still waits at 0.
  EXPECT_EQ(Prefs::GetInt("PROMO_SHOW_5"), 1) << "the press replays from the first promotion";
  EXPECT_EQ(Prefs::GetInt("PROMO_SHOW_6"), 0);

  // With the 0.3 from before, more than a second has passed since the press, so button and lock
  // must both be open again.
  engine.Step(1.0);
  EXPECT_TRUE(HomeButton()->isEnabled());
  EXPECT_TRUE(ParseManager::_canClick);
}

TEST_F(PromoRegistryTest, ASecondHomeScreensButtonIsBoundAndComesIn) {
  CountReplies();
  Prefs::SetInt("PROMO_SHOW_5", 1);
  Prefs::SetInt("PROMO_SHOW_6", 1);
  ServePromotions(TwoPromotions());
  SceneObject* first = OpenHomeScreen();
  engine.Step(1.2);
  ASSERT_TRUE(ButtonIn());
  platform::Destroy(first);
  engine.RunFrames(2);

  OpenHomeScreen();
  platform::Button* second = HomeButton();
  ASSERT_TRUE(second);
  // The new button needs its own binding, once: with none a press would do nothing, with two it
  // would run the handler twice.
  EXPECT_EQ(second->onClick.SubscriberCount(), 1u);
  engine.Step(1.2);
  EXPECT_TRUE(ButtonIn());
  const std::size_t before = PromoRequests();
  ASSERT_TRUE(second->Click());
  // Reply 1 belongs to the first screen, 2 to the second screen and 3 to the press.
  WaitForReplies(3);
  EXPECT_EQ(PromoRequests(), before + 1);

  // A further reply for the same screen binds nothing more.
  engine.Step(1.2);
  // Feeds the reply straight to the handler without a request, while the same home screen stays
  // open.
  ParseManager::OnPromoDeal(TwoPromotions().dump());
  EXPECT_EQ(second->onClick.SubscriberCount(), 1u);
}

TEST_F(PromoRegistryTest, AReplyWhileAPopupIsOpenLeavesItOpenAndDestroysTheClosedOnes) {
  CountReplies();
  ServePromotions(TwoPromotions());
  OpenHomeScreen();
  const std::vector<PromoDealPopup*> old = Popups();
  ASSERT_EQ(old.size(), 2u);
  ASSERT_TRUE(engine.RunUntil([&] { return Shown(old[0]); }, 5));
  // Refs are needed here, because the new list destroys old popups and a plain pointer could not
  // be asked afterwards.
  const platform::Ref<PromoDealPopup> open(old[0]);
  const platform::Ref<PromoDealPopup> closed(old[1]);

  ParseManager::OnPromoDeal(TwoPromotions().dump());
  engine.RunFrames(2);
  EXPECT_FALSE(closed) << "a closed popup of the old list";
  ASSERT_TRUE(open);
  EXPECT_TRUE(Shown(open.get()));
  ASSERT_EQ(Popups().size(), 2u);
  // The reply carries the same ids, yet the new list has popups of its own. The open one no longer
  // belongs to any list and lives only until it is closed.
  EXPECT_NE(Popups()[0], open.get());

  CloseShown(open.get());
  engine.RunFrames(2);
  EXPECT_FALSE(open) << "destroyed once closed";
  // Promotion 5 is already marked as shown, so closing its old popup leads to 6, the second entry
  // of the new list. The list is read anew in each check, since the pointers in old are out of
  // date.
  ASSERT_TRUE(engine.RunUntil([&] { return Shown(Popups()[1]); }, 5)) << "the chain goes on in the new list";
}

TEST_F(PromoRegistryTest, SignOutEmptiesTheListAndAPictureThatFailsClosesThePopup) {
  CountReplies();
  json reply = TwoPromotions();
  // No reply is scripted for this path, so the picture of promotion 5 cannot load.
  reply["Data"][0]["Images"] = json::array({Image(server.Url("/pics/missing.png"))});
  ServePromotions(reply);
  OpenHomeScreen();
  const std::vector<PromoDealPopup*> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  ASSERT_TRUE(engine.RunUntil([&] { return Shown(popups[1]); }, 5)) << "the chain skips the broken picture";
  EXPECT_TRUE(console.Contains("[PromoDealPopup] the picture of promotion 5 did not load"));
  EXPECT_FALSE(Shown(popups[0]));

  const platform::Ref<PromoDealPopup> shown(popups[1]);
  const platform::Ref<PromoDealPopup> closed(popups[0]);
  // Sign-out while a popup is open: the hidden popup goes at once, and the visible one stays until
  // the player closes it.
  ParseManager::ClearPromoDeals();
  engine.RunFrames(2);
  EXPECT_FALSE(ParseManager::PROMO_DEALS);
  EXPECT_FALSE(closed);
  ASSERT_TRUE(shown);
  CloseShown(shown.get());
  engine.RunFrames(2);
  EXPECT_FALSE(shown);
  // Closing still tries to go on to the next promotion. With the list gone that attempt ends in a
  // log line.
  EXPECT_TRUE(console.Contains("no promotion list yet"));
}

TEST_F(PromoRegistryTest, APictureAddressThatIsNoWebAddressIsNeverRead) {
  // A picture the device holds, named by a promotion: it must not be read, let alone shown.
  const std::filesystem::path local = engine.dataDir() / "local.png";
  // The file holds a valid picture and is closed at the end of this statement. A popup without a
  // picture can therefore only mean that the address was refused, not that the file could not be
  // read.
  std::ofstream(local, std::ios::binary) << PictureBytes();
  CountReplies();
  json reply = TwoPromotions();
  reply["Data"][0]["Images"] = json::array({Image("file://" + local.string())});
  ServePromotions(reply);
  OpenHomeScreen();
  const std::vector<PromoDealPopup*> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  ASSERT_TRUE(engine.RunUntil([&] { return Shown(popups[1]); }, 5)) << "the chain moves on";
  EXPECT_FALSE(Shown(popups[0]));
  // Checks the picture as well as the visibility: the data must not have been loaded into the
  // hidden popup either.
  EXPECT_FALSE(popups[0]->Picture->image());
  EXPECT_TRUE(console.Contains("[PromoDealPopup] the picture of promotion 5 is not a web address"));
}

// The first promotion drawn by the software renderer over the dimmed home screen, its buy button
// over the area the server named, compared with a golden picture.
TEST_F(PromoRegistryTest, APromotionAsThePlayerSeesItOverTheHomeScreen) {
  platform::Image picture(32, 18);
  // Draws diagonal stripes that repeat every 8 pixels, 2 of them light: in the top row x = 0 and 1
  // are light, 2 to 7 dark and 8 light again. A shifted, flipped or stretched picture would differ
  // from the golden one.
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 32; ++x)
      picture.SetPixel(
          x, y, (x + y) % 8 < 2 ? platform::Rgba{90, 150, 230, 255} : platform::Rgba{30, 60, 130, 255});
  ScriptedReply striped;
  striped.body = picture.EncodePng().value_or("");
  striped.contentType = "image/png";
  server.Reply("GET", "/pics/a.png", striped);
  platform::Screen::SetSize(960, 540);
  // The root was created in SetUp under the earlier screen size, so its scale is brought up to
  // date by hand before anything is laid out.
  platform::Scene::FindWithTag("DialogueUI")->GetComponent<platform::UIRoot>()->UpdateScale();
  CountReplies();
  ServePromotions(TwoPromotions());
  OpenHomeScreen();
  const std::vector<PromoDealPopup*> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  // The close button appears only after the slide, so waiting for it keeps the capture from
  // catching the popup in motion.
  ASSERT_TRUE(engine.RunUntil([&] { return popups[0]->CloseButton->object().activeInHierarchy(); }, 5));
  const platform::Image frame = platform::ScreenCapture::CaptureFrame();
  // The size is static state and goes back to the default before the comparison, which may fail.
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
  render_tests::ExpectGolden(frame, "promo_popup_over_home");
}

TEST_F(PromoRegistryTest, CallsWithoutAListOrAHomeScreenAreSkippedWithALine) {
  ParseManager::CheckNextPromo();
  ParseManager::ResetPromoRegistry();
  // Each of the two calls must leave its own line, since neither finds a list.
  EXPECT_EQ(console.Count("no promotion list yet"), 2);
  // From here on there is a list, so the home screen is the only thing missing and the messages
  // change accordingly.
  ParseManager::OnPromoDeal(TwoPromotions().dump());
  EXPECT_TRUE(console.Contains("no home screen; the promotion button is not bound"));
  ParseManager::ShowPromoButton();
  EXPECT_TRUE(console.Contains("no home screen; the promotion button is not shown"));
}

TEST_F(PromoRegistryTest, TheBuyButtonHandsThePackageToTheStore) {
  CountReplies();
  ServePromotions(TwoPromotions());
  OpenHomeScreen();
  const std::vector<PromoDealPopup*> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  // The buy button is switched on separately from the content, so a visible popup alone is not
  // enough for the press.
  ASSERT_TRUE(
      engine.RunUntil([&] { return Shown(popups[0]) && popups[0]->BuyButton->object().activeSelf(); }, 5));
  ASSERT_TRUE(popups[0]->BuyButton->Click());
  // The purchase does not go through in this test. The line names the package, which shows that
  // the press handed the right one on.
  EXPECT_TRUE(console.Contains("\"deal_a\" was not bought"));
}

}  // namespace
