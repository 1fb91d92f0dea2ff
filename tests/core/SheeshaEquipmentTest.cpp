// The worn sheesha: derived from the wardrobe and the closet, dropped locally, and taken off on a
// loopback game service one item after another, each answer with its own dialog.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/MemberRecords.h"
#include "core/records/ShopRecords.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/text/Localization.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using testing_support::Fake;
using testing_support::FakeDialogs;
using testing_support::FakeNetwork;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Id is the closet row's own key, the one the wardrobe refers to and the one that appears in the
// take-off URL. ProductId is the value that ends up in equipSheeshaID. The tests keep the two
// apart, as in row 5 with product 12, so a mix-up would show.
ClosetItemsBO Owned(int id, int productId, bool wearing, std::string name = {}, std::string nameAr = {}) {
  ClosetItemsBO item;
  item.Id = id;
  item.ProductId = productId;
  item.IsWearing = wearing;
  item.Name = std::move(name);
  item.Name_AR = std::move(nameAr);
  return item;
}

// Fills in ClosetItemId alone, so the numbers passed here are closet row ids and not product ids.
// An empty vector gives a list that exists but has no entries, which the cases below tell apart
// from no list.
std::vector<ItemsBO> Wearing(const std::vector<int>& closetIds) {
  std::vector<ItemsBO> items;
  for (const int id : closetIds) {
    ItemsBO item;
    item.ClosetItemId = id;
    items.push_back(item);
  }
  return items;
}

TEST(SheeshaEquipment, TheWornSheeshaComesFromTheWardrobesMatchesInTheCloset) {
  struct Case {
    std::string name;
    std::optional<std::vector<int>> wardrobe;
    std::optional<std::vector<ClosetItemsBO>> closet;
    int before;
    int after;
  };
  // With wardrobe {5} and rows 4 and 5 both worn, the id goes from 3 to 12: row 4 is worn too, but
  // the wardrobe does not name it. The id drops to 0 in the case where both lists have entries and
  // no row matches. A match that is not worn, an empty wardrobe or a missing list leaves the 7 in
  // place.
  const std::vector<Case> cases = {
      {"a worn match", std::vector<int>{5}, std::vector{Owned(4, 11, true), Owned(5, 12, true)}, 3, 12},
      {"the later worn match wins", std::vector<int>{5, 6},
       std::vector{Owned(5, 12, true), Owned(6, 14, true)}, 3, 14},
      {"matches none worn keep the value", std::vector<int>{5}, std::vector{Owned(5, 12, false)}, 7, 7},
      {"no match", std::vector<int>{9}, std::vector{Owned(5, 12, true)}, 7, 0},
      {"an empty wardrobe", std::vector<int>{}, std::vector{Owned(5, 12, true)}, 7, 7},
      {"no wardrobe list", std::nullopt, std::vector{Owned(5, 12, true)}, 7, 7},
      {"no closet list", std::vector<int>{5}, std::nullopt, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // UserPrefs is static and carries over from the previous case, so the list is removed first.
    // Without this the case with no wardrobe list would still see the items of the case before it.
    UserPrefs::MemberInfo.Wardrobe.Items.reset();
    if (c.wardrobe) UserPrefs::MemberInfo.Wardrobe.Items = Wearing(*c.wardrobe);
    UserPrefs::Closet.ClosetItems = c.closet;
    // The starting value differs from both 0 and the product id, so keeping it, clearing it and
    // replacing it give three different results.
    UserPrefs::GameSettings.equipSheeshaID = c.before;
    GameManager::EquipShesha();
    EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, c.after);
  }
}

struct Journal {
  std::vector<std::string> lines;
};

// The parameters are taken by value because a coroutine copies or moves them into its frame.
// References could dangle once the calling lambda has returned and the routine is still waiting
// for its reply.
platform::Routine SendToLoopback(Endpoint endpoint, std::string url, std::string body) {
  platform::HttpRequest request = platform::Http::Send(endpoint.method, std::move(url),
                                                       endpoint.noBody ? std::string() : std::move(body));
  // The status, error and body are read after this wait. A 200 with an empty body then sets
  // isSuccess to true, while a 500 with "Failed" sets it to false.
  co_await request;
  // As the client's general answer parser reads it: an empty answer is success, a refused one
  // ("Failed" or an error body) is not; a request without any reply reaches no parser.
  if (request.status() > 0 || !request.error().empty())
    UserPrefs::isSuccess = request.ok() && request.status() < 400 && request.body().empty();
}

// Ends without writing isSuccess, so the caller finds whatever value the flag held before the
// request.
platform::Routine Offline() {
  co_return;
}

class SheeshaTakeOff : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base URL has to point at the loopback server before a request is built, because the
    // journal below cuts exactly this prefix off.
    Constants::SetSERVICE_URL(server.Url("/"));
    Fake<FakeNetwork>().request = [this](Endpoint endpoint, std::string url, std::string body) {
      // The server's base is stripped so the expected lines do not depend on its address. The line
      // is built before url is moved into the routine; after the move its content could not be
      // relied on.
      journal.lines.push_back("request " + url.substr(server.Url("/").size()));
      return SendToLoopback(endpoint, std::move(url), std::move(body));
    };
    // Dialogs go into the same list as the requests, so one comparison checks both the texts and
    // their order relative to the requests.
    Fake<FakeDialogs>().showMessageDialog = [this](const std::string& title, const std::string& message) {
      journal.lines.push_back("dialog [" + title + "] " + message);
    };
    Fake<FakeDialogs>().showInfoDialog = [this](std::string_view titleKey, std::string_view messageKey) {
      journal.lines.push_back("info " + std::string(titleKey) + " " + std::string(messageKey));
    };
    platform::SceneObject::Create("GameManager").AddComponent<GameManager>();
    // Two frames let the new manager start up. The journal is cleared afterwards, so the tests
    // begin with none of the entries that start-up may have written.
    engine.RunFrames(2);
    journal.lines.clear();
    UserPrefs::MemberInfo.Id = 42;
    UserPrefs::LangType = UserPrefs::LangTypeEnum::EN;
    // The game's own texts, so the dialog shows the name in its sentence.
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Localization::Reset();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test compares
    // dialog sentences without its language loaded.
    ASSERT_TRUE(platform::Localization::SetLanguage("English"));
  }
  // The loaded tables would outlive the test.
  void TearDown() override { platform::Localization::Reset(); }

  // Declared first, so it is built before the server and the journal and destroyed after them.
  TestEngine engine;
  LoopbackHttpServer server;
  Journal journal;
};

TEST_F(SheeshaTakeOff, DroppingTheSheeshaLocallySendsNothing) {
  UserPrefs::Closet.ClosetItems = std::vector{Owned(5, 12, true)};
  UserPrefs::GameSettings.equipSheeshaID = 12;
  GameManager::UnEquipSheesha(false);
  // A request started from a routine might go out a few frames later, so the empty lists below are
  // checked after giving it that time.
  engine.RunFrames(5);
  EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, 0);
  EXPECT_EQ(UserPrefs::GameSettings.previousEquipedSheeshaID, 12);
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SheeshaTakeOff, EachWornItemIsTakenOffInTurnWithItsOwnDialogThenTheMemberAndClosetAreRefreshed) {
  // The replies are chosen for the parser in SendToLoopback: the empty 200 counts as a success for
  // row 5, and the 500 with a body as a refusal for row 6. The refusal must not stop the refreshes
  // that follow.
  server.Reply("PUT", "/members/42/closet/5/takeoff", ScriptedReply{200, "", "text/plain", {}, false});
  server.Reply("PUT", "/members/42/closet/6/takeoff", ScriptedReply{500, "Failed", "text/plain", {}, false});
  server.Reply("GET", "/members/42", ScriptedReply{200, "{}", "application/json", {}, false});
  server.Reply("GET", "/members/42/closet", ScriptedReply{200, "{}", "application/json", {}, false});
  // Row 7 is not worn and sits between the two worn rows, so a loop that stopped at it or sent a
  // request for it would change the journal.
  UserPrefs::Closet.ClosetItems = std::vector{Owned(5, 12, true, "Gold", "ذهبية"), Owned(7, 13, false),
                                              Owned(6, 14, true, "Silver", "فضية")};
  UserPrefs::GameSettings.equipSheeshaID = 12;
  // A success left by an earlier request must not show for these.
  UserPrefs::isSuccess = true;

  GameManager::UnEquipSheesha(true);
  // Two take-offs and two refreshes make four requests. The server counts a request when it
  // arrives, which can be before the client has handled the answer, hence the extra frames
  // afterwards.
  ASSERT_TRUE(engine.RunUntil([&] { return server.Requests().size() >= 4; }, 10));
  engine.RunFrames(10);

  const std::string success = "Gold was taken off.";
  const std::string member =
      "members/"
      "42?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=False&self=True";
  // The journal is written when the client issues a request, so the order of the two refreshes is
  // fixed here even though their arrival order is not. Each dialog stands before the next request,
  // which shows that the items are handled one at a time.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{
                               "request members/42/closet/5/takeoff",
                               "dialog [] " + success,
                               "request members/42/closet/6/takeoff",
                               "info ERROR TXT_TRY_AGAIN_LATER",
                               "request " + member,
                               "request members/42/closet?forQuorin=true",
                           }));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].body, "") << "the literal body \"PUT\" goes out as none";
  EXPECT_EQ(requests[1].method, "PUT");
  // The two refreshes run side by side, so they may reach the server in either order.
  std::multiset<std::string> refreshes;
  for (std::size_t i = 2; i < requests.size(); ++i)
    refreshes.insert(requests[i].method + " " + requests[i].target);
  EXPECT_EQ(refreshes,
            (std::multiset<std::string>{"GET /" + member, "GET /members/42/closet?forQuorin=true"}));
  EXPECT_EQ(UserPrefs::GameSettings.equipSheeshaID, 0);
  EXPECT_EQ(UserPrefs::GameSettings.previousEquipedSheeshaID, 12);
}

TEST_F(SheeshaTakeOff, ARequestThatReachesNoParserShowsTheErrorAndTheArabicNameIsShownInArabic) {
  server.Reply("PUT", "/members/42/closet/5/wearitem", ScriptedReply{200, "", "text/plain", {}, false});
  UserPrefs::LangType = UserPrefs::LangTypeEnum::AR;
  ASSERT_TRUE(platform::Localization::SetLanguage("Arabic"));
  UserPrefs::isSuccess = true;
  // Replaces the handler from SetUp. Row 5 still reaches the server and sets isSuccess to true,
  // while row 6 leaves the flag untouched. The error expected for row 6 therefore fails if the
  // success of row 5 is carried over.
  Fake<FakeNetwork>().request = [this](Endpoint endpoint, std::string url, std::string body) {
    journal.lines.push_back("request " + url.substr(server.Url("/").size()));
    // Offline: the REST client hands nothing to the parser.
    if (url.find("/6/") != std::string::npos) return Offline();
    return SendToLoopback(endpoint, std::move(url), std::move(body));
  };
  // The first argument is true here and the requests go to "wearitem". The handle is kept so the
  // test can wait for the routine itself to end and not for a number of requests.
  const platform::RoutineHandle running =
      GameManager::Instance()->StartRoutine(GameManager::ProcessSheeshaQuipment(
          true, {Owned(5, 12, true, "Gold", "ذهبية"), Owned(6, 14, true, "Silver", "فضية")}));
  ASSERT_TRUE(engine.RunUntil([&] { return running.done(); }, 10));

  const std::string success = "تمت إزالة ذهبية.";
  // Guards the four index reads below. More lines may follow them, and this test does not compare
  // those.
  ASSERT_GE(journal.lines.size(), 4U);
  EXPECT_EQ(journal.lines[0], "request members/42/closet/5/wearitem");
  EXPECT_EQ(journal.lines[1], "dialog [] " + success);
  EXPECT_EQ(journal.lines[2], "request members/42/closet/6/wearitem");
  EXPECT_EQ(journal.lines[3], "info ERROR TXT_TRY_AGAIN_LATER");
}

}  // namespace
