// The banner of the launch scene with the client's real links: it sits in every screen, and a
// friend-request answer reaches the loopback game service as exactly two PUTs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/Links.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Button.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/NotificationFixtures.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/dialogs/TopHoverNotification.h"

namespace {

using platform::SceneObject;
using platform::Settings;
using testing_support::FriendRequest;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::TestEngine;

class TopHoverLaunchScene : public ::testing::Test {
 protected:
  // The service settings are overridden before the links and the scene, so requests made during
  // start-up already go to the loopback server. A fatal failure here makes GoogleTest skip the
  // test body.
  void SetUp() override {
    platform::Resources::SetRoot(KOLVISA_RESOURCES);
    Settings::Override("RestSigningKey", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    Settings::Override("RestAuthorizationKeyPrefixSecret", "Qwertyu42");
    Settings::Override("RestRequestHashSecret", "Salt0123456789abcd");
    Settings::Override("ServiceUrl", server.Url("/v0.1"));
    app::InstallLinks();
    ASSERT_TRUE(platform::Resources::LoadScene("Launch"));
    engine.RunFrames(2);
    banner = platform::Scene::FindObjectOfType<TopHoverNotification>();
    ASSERT_NE(banner, nullptr);
  }

  // Leaves out the scene's other requests, such as reads, and returns copies, so a caller that
  // keeps pointers to entries must first keep the vector.
  std::vector<RecordedRequest> Puts() const {
    std::vector<RecordedRequest> out;
    for (const auto& request : server.Requests())
      if (request.method == "PUT") out.push_back(request);
    return out;
  }

  // Members are destroyed in reverse order, so the server goes before the engine. The banner
  // belongs to the scene and is not owned here.
  TestEngine engine;
  LoopbackHttpServer server;
  TopHoverNotification* banner = nullptr;
};

TEST_F(TopHoverLaunchScene, TheBannerLivesUnderTheDialogRootThatOutlastsScreenChanges) {
  SceneObject& root = *banner->object().parent();
  EXPECT_EQ(root.name(), "DialogueUI");
  EXPECT_EQ(platform::Scene::FindWithTag("DialogueUI"), &root);
  EXPECT_TRUE(root.survivesSceneChange());
  EXPECT_EQ(banner->HoverPrefab.path(), "MenusPrefab/TopHoverNotification");

  // Text is handed over through this shared list; the banner takes it up in the next frame and
  // shows it as its child.
  UserPrefs::TopHoverNotification.push_back("[fcc472]Sam[-] accepted your friend request");
  engine.RunFrames(1);
  ASSERT_EQ(banner->object().children().size(), 1u);
  SceneObject* shown = banner->object().children().front();
  ASSERT_NE(shown->Find("Lbl"), nullptr);
  // `animate` is false while a banner is on its way and true again when it has finished. The
  // screen changes in between, so the later check covers a banner interrupted midway.
  EXPECT_FALSE(banner->animate);
  GameManager::Instance()->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
  engine.Step(3.2);
  EXPECT_TRUE(banner->animate) << "the banner went through all its stages across the screen change";
  EXPECT_EQ(platform::Scene::FindObjectOfType<TopHoverNotification>(), banner);
}

// `button` is the object's name under the dialog's "dialogueParent"; `accept` is the value
// expected in the request's query.
struct AnswerCase {
  const char* button;
  const char* accept;
};
// GoogleTest finds this overload by its name and prints the button for a failing case instead of
// the struct's raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.button;
}

class TopHoverAnswer : public TopHoverLaunchScene, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TopHoverAnswer, SendsTheNotificationUpdateAndTheFriendRequestAnswer) {
  testing_support::ScriptedReply ok;
  ok.body = "{}";
  ok.contentType = "application/json";
  // Both answers are scripted before the click, since the requests follow from it.
  server.Reply("PUT", "/v0.1/notifications/301", ok);
  server.Reply("PUT", "/v0.1/members/42/friendrequests/57", ok);
  UserPrefs::SetMemberId(42);
  UserPrefs::isInGame = true;
  UserPrefs::generalNotifications.Total = 2;
  // Two requests, so the test can see that answering one leaves the other alone. The first name
  // has quotes and an Arabic letter to exercise the escaping in the update's body.
  UserPrefs::generalNotifications.items =
      std::vector<Items>{FriendRequest(301, 57, "Sam \"the Ace\" \xD8\xB3"), FriendRequest(302, 58, "Lina")};
  // The 57 is the friend's id from the first request, whose notification id is 301; the dialog
  // that opens is named after the latter.
  UserPrefs::NotificationDialogue.push_back("1,57,Sam wants to be friends");
  engine.RunFrames(5);
  SceneObject* dialog = platform::Scene::Find("301");
  ASSERT_NE(dialog, nullptr);
  auto* press = dialog->Find(std::string("dialogueParent/") + GetParam().button);
  ASSERT_NE(press, nullptr);
  ASSERT_TRUE(press->GetComponent<platform::Button>()->Click());

  ASSERT_TRUE(engine.RunUntil([&] { return Puts().size() >= 2; }, 10)) << Puts().size();
  // The wait above ends at two PUTs; this extra half second lets a surplus third one arrive and
  // fail the exact count.
  engine.Step(0.5);
  const auto puts = Puts();
  ASSERT_EQ(puts.size(), 2u);
  const RecordedRequest* update = nullptr;
  const RecordedRequest* answer = nullptr;
  // The PUTs may come in either order, so they are told apart by path. Two to the same path would
  // leave one pointer null and fail the assertions below.
  for (const auto& put : puts) (put.path == "/v0.1/notifications/301" ? update : answer) = &put;
  ASSERT_NE(update, nullptr);
  ASSERT_NE(answer, nullptr);
  // Content is JSON held as a string inside JSON, so a quote in the name is escaped twice and
  // appears as three backslashes and a quote. The Arabic letter stands in an ordinary literal
  // because raw strings do not process \x escapes.
  EXPECT_EQ(update->body,
            R"({"Content":"{\"friendName\":\"Sam \\\"the Ace\\\" )"
            "\xD8\xB3"
            R"(\",\"friendId\":57}","CreateDate":"/Date(1458130239377+0000)/",)"
            R"("ExpirationDate":"/Date(1458130239510+0000)/","Id":301,"IsActive":true,"IsCompleted":false,)"
            R"("IsRead":true,"TypeId":1})");
  EXPECT_EQ(answer->target,
            std::string("/v0.1/members/42/friendrequests/57?Subject=hi&Accept=") + GetParam().accept);
  EXPECT_EQ(answer->body, "") << "the body \"PUT\" stands for none";
  EXPECT_FALSE(UserPrefs::generalNotifications.CanShowPopup(301));
  // The answered entry is blanked in place with Id 0 and not erased, so the second request keeps
  // its index 1.
  EXPECT_EQ((*UserPrefs::generalNotifications.items)[0].Id, 0);
  EXPECT_EQ((*UserPrefs::generalNotifications.items)[1].Id, 302);
}

// Runs the same test for both buttons; the outcomes differ in the Accept value of the query.
INSTANTIATE_TEST_SUITE_P(Answers, TopHoverAnswer,
                         ::testing::Values(AnswerCase{"ACCEPT", "True"}, AnswerCase{"DECLINE", "False"}));

}  // namespace
