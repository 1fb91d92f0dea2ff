// The add-friend-by-nickname dialog on its real layout "MenusPrefab/FriendRequest", sending its
// request to a loopback REST service.
#include "social/FriendRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// Builds a small parent screen with the dialog on it, drives it through its own input field and
// buttons, and checks what reaches the loopback server and UserPrefs. The constructor points the
// REST client at that server before the dialog exists, then runs a frame. Tests type and press by
// object path, then read the recorded requests, the notification queue or the scene. The name
// encoding is also checked directly, without a scene.
class FriendRequestTest : public ::testing::Test {
 protected:
  FriendRequestTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    UserPrefs::SetMemberId(4711);
    SceneObject& screen = SceneObject::Create("GamePlay");
    screen.AddComponent<platform::UIRoot>();
    screen.AddComponent<platform::Panel>();
    parent = &SceneObject::Create("GamePanel", &screen);
    parentButton = &SceneObject::Create("SettingsBtn", parent).AddComponent<platform::BoxCollider2D>();
    // Starts disabled, so finding the collider enabled in the close test shows that closing the
    // dialog switched it back on.
    parentButton->SetEnabled(false);
    dialog = platform::Resources::Instantiate("MenusPrefab/FriendRequest", parent);
    engine.RunFrames(1);
  }

  // Raises the click event itself rather than simulating a touch, so no collider takes part. The
  // path must exist in the prefab, because the result of Find is dereferenced at once.
  void Press(const std::string& path) {
    dialog->Find(path)->GetComponent<platform::Button>()->onClick.Raise();
  }
  void Type(const std::string& text) {
    dialog->Find("Frame/NameInput")->GetComponent<platform::InputField>()->SetValue(text);
  }

  // Declared first, so the engine exists before the server and the constructor body that builds
  // the scene, and is destroyed after the server.
  TestEngine engine;
  LoopbackHttpServer http;
  SceneObject* parent = nullptr;
  platform::BoxCollider2D* parentButton = nullptr;
  SceneObject* dialog = nullptr;
};

TEST_F(FriendRequestTest, TheNicknameGoesOutEncodedAndTheAnswerIsAnnounced) {
  ASSERT_NE(dialog, nullptr);
  ScriptedReply sent;
  sent.body = R"({"Status":0,"Message":""})";
  // "Lina??" is "TGluYT8/" in Base64: the URL-safe form writes its "/" as "_", so it cannot read as
  // a path step.
  http.Reply("POST", "/v0.1/members/4711/friendrequestsN/displayname/TGluYT8_", sent);
  // The outer spaces must go before encoding: the expected path holds just the six characters of
  // the name, and Sendname is compared with the trimmed text.
  Type("  Lina??  ");
  Press("Frame/SendBtn");
  ASSERT_TRUE(engine.RunUntil([&] { return !UserPrefs::TopHoverNotification.empty(); }, 5));
  const std::vector<testing_support::RecordedRequest> requests = http.Requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target,
            "/v0.1/members/4711/friendrequestsN/displayname/TGluYT8_?autoAccept=false&base64=true");
  EXPECT_EQ(UserPrefs::Sendname, "Lina??");
  EXPECT_NE(UserPrefs::TopHoverNotification.front().find("Lina??"), std::string::npos);
  // Sending does not close the dialog; its input field is still there after the answer.
  EXPECT_NE(dialog->Find("Frame/NameInput"), nullptr);
}

TEST_F(FriendRequestTest, AGuestOrAnEmptyNameSendsNothing) {
  ASSERT_NE(dialog, nullptr);
  for (const std::string name : {"Guest4242", "   "}) {
    Type(name);
    Press("Frame/SendBtn");
  }
  // Gives a request time to go out, so that an empty record means none was sent rather than none
  // yet.
  engine.Step(1);
  EXPECT_TRUE(http.Requests().empty());
  ASSERT_EQ(UserPrefs::TopHoverNotification.size(), 1U) << "the guest is told, the empty name is not";
  EXPECT_EQ(UserPrefs::TopHoverNotification.front(),
            platform::Localization::Get("INITIATE_FRIEND_GUEST_REQUEST"));
}

TEST_F(FriendRequestTest, CloseGivesTheParentItsTouchesBackAndDestroysTheDialog) {
  ASSERT_NE(dialog, nullptr);
  Press("Frame/CloseBtn");
  engine.RunFrames(1);
  EXPECT_TRUE(parentButton->enabled());
  EXPECT_EQ(parent->Find("FriendRequest(Clone)"), nullptr);
}

TEST(FriendRequestName, GoesOutAsUrlSafeBase64OfItsAsciiWithAQuestionMarkPerOtherCharacter) {
  struct Row {
    const char* name;
    const char* encoded;
  };
  for (const Row& row :
       {Row{"Ana", "QW5h"}, Row{"Lina??", "TGluYT8_"}, Row{"\xD8\xB3\xD8\xA7\xD8\xB1\xD8\xA9", "Pz8_Pw"}})
    EXPECT_EQ(FriendRequest::EncodeName(row.name), row.encoded) << row.name;
}

}  // namespace
