// The login screen on a test scene against a loopback game service: the layout as the client
// builds it, the game manager, the dialogs' root, and helpers to press its buttons, wait for the
// service and read the dialog shown.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/LoginScreen.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace login_screen_tests {

using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::ScriptedReply;
using testing_support::TestEngine;
using Lang = UserPrefs::LangTypeEnum;
using GameState = GameManager::GameState;

inline constexpr char kMemberTarget[] =
    "/v0.1/members/321?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=False"
    "&self=True";
inline constexpr char kMember[] =
    R"({"Id":"321","ScreenName":"Noor","AccountType":"1","QuorinCoins":"5000","Crystals":"20",)"
    R"("QuorinLevel":"1","IsPremium":"0","QuorinXP":"0","Wardrobe":{"Id":"4","Items":[]}})";
inline constexpr char kGuestLoginTarget[] =
    "/v0.1/authentication/?IsEmailAuthentication=False&IsKeepLoggedInToken=False&isGuest=True";

inline ScriptedReply Json(std::string body) {
  ScriptedReply reply;
  reply.body = std::move(body);
  reply.contentType = "application/json";
  return reply;
}

// The account screens' scene: the REST client pointed at the loopback service, the game's
// resources and English texts, the game manager after its first frame (which reads the stored
// settings) and the dialogs' root, which it returns.
inline SceneObject& StartAccountScene(TestEngine& engine, LoopbackHttpServer& http, GameManager*& manager) {
  testing_support::UseLoopbackRestService(http.Url("/v0.1"));
  platform::Resources::SetRoot(TestEngine::GameResources());
  platform::Localization::Reset();
  EXPECT_TRUE(platform::Localization::SetLanguage("English"));
  manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
  SceneObject& dialogRoot = testing_support::CreateDialogueRoot();
  engine.RunFrames(1);
  return dialogRoot;
}

// Until every request has been answered and read, then a few frames more.
inline void SettleRequests(TestEngine& engine) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  do {
    platform::Http::Step();
    engine.RunFrames(1);
  } while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit);
  engine.RunFrames(3);
}

class LoginScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAccountScene(engine, http, manager); }

  void Open(Lang language) {
    UserPrefs::LangType = language;
    root = platform::Resources::Instantiate("MenusPrefab/LoginScreen");
    ASSERT_NE(root, nullptr);
    screen = root->GetComponentInChildren<LoginScreen>();
    ASSERT_NE(screen, nullptr);
    engine.RunFrames(2);
  }

  void Settle() { SettleRequests(engine); }

  void Press(const std::string& path) {
    SceneObject* o = platform::Scene::Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    o->GetComponent<platform::Button>()->Click();
    engine.RunFrames(1);
  }

  static bool Shown(const std::string& path) {
    SceneObject* o = platform::Scene::Find(path);
    return o && o->activeInHierarchy();
  }

  std::vector<RecordedRequest> Requests(const std::string& method) const { return http.Requests(method); }

  // The text of the failure dialog shown, or none.
  static std::optional<std::string> DialogMessage() {
    auto* dialog = platform::Scene::FindObjectOfType<GenericDialogueBox>();
    if (!dialog || !dialog->Message) return std::nullopt;
    return dialog->Message->Text();
  }

  static std::string Text(std::string_view key) { return platform::Localization::Get(key); }

  TestEngine engine;
  platform::ConsoleCapture console;
  LoopbackHttpServer http;
  GameManager* manager = nullptr;
  SceneObject* root = nullptr;
  LoginScreen* screen = nullptr;
};

}  // namespace login_screen_tests
