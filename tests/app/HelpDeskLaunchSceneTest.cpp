// Player support in the launch scene with the client's real links: the member refresh reaches the
// loopback game service, the log, the connection trace and the screenshot reach loopback blob and
// log services under their names, and the help desk is shown their addresses. No secret set for
// the test travels in an upload or reaches the console.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "account/SettingScreen.h"
#include "app/Links.h"
#include "core/GameManager.h"
#include "core/ScreenshotHelper.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "net/socket/ConnectionHealthStatistics.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/UIRoot.h"
#include "services/CrashReportInit.h"
#include "services/HelpDeskEventManager.h"
#include "tests/support/LoopbackDiagnosticsSettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingHelpDesk.h"

namespace {

using platform::HelpDeskPage;
using platform::SceneObject;
using platform::Settings;
using testing_support::LoopbackHttpServer;
using testing_support::RecordedRequest;
using testing_support::RecordingHelpDesk;
using testing_support::TestEngine;

// "secret-blob-key-for-tests" in Base64, and the log account's token.
const std::string kBlobKey = "c2VjcmV0LWJsb2Ita2V5LWZvci10ZXN0cw==";
const std::string kLogToken = "0f4e7a1c-token-kolvisa-test";

// A missing key reads "<absent>", so it can't be mistaken for a key with empty text.
std::string Value(const platform::HelpDeskData& data, const std::string& key) {
  auto it = data.find(key);
  return it == data.end() ? "<absent>" : RecordingHelpDesk::Text(it->second);
}

// A struct built inside the test rather than a fixture, because the screen size varies and one
// test builds the scene twice. Its members exist before the constructor body runs, so the console
// capture, the loopback servers and the recording help desk are ready before the launch scene
// loads.
struct LaunchScene {
  LaunchScene(int width, int height) {
    platform::Screen::SetSize(width, height);
    platform::Resources::SetRoot(KOLVISA_RESOURCES);
    // The addresses are set before the links are installed and the scene loads, so whatever starts
    // with them finds the loopback servers.
    testing_support::UseLoopbackRestService(rest.Url("/v0.1"));
    testing_support::UseLoopbackDiagnostics(blobs.Url("/blobs"), kBlobKey, logs.Url("/"), kLogToken);
    Settings::Override("LogSearchUrl", "https://logs.test/");
    app::InstallLinks();
    EXPECT_TRUE(platform::Resources::LoadScene("Launch"));
    // The overlay's root, as the launch scene is to have it.
    SceneObject& root = SceneObject::Create("LoadingUI");
    root.SetLayer(platform::Layers::DialogueUI);
    root.AddComponent<platform::UIRoot>();
    engine.RunFrames(2);
    manager = GameManager::Instance();
    // The id is set both in the preferences and in the member record, so the request, the metadata
    // and the blob names agree on 42.
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberInfo.Id = 42;
    UserPrefs::MemberInfo.ScreenName = "Sam";
  }
  // The screen size is static and would outlast this scene, so it is put back. The secret checks
  // run here because a destructor also runs when an ASSERT ends the test early, and the capture
  // then covers the scene's whole life.
  ~LaunchScene() {
    platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
    EXPECT_FALSE(console.Contains(kBlobKey));
    EXPECT_FALSE(console.Contains(kLogToken));
  }

  bool RunUntilShown() {
    return engine.RunUntil([&] { return !desk->State().shown.empty(); }, 20);
  }
  // The uploads to one container, in the order the server lists them. The slash after the name
  // keeps a longer container name with the same beginning out.
  std::vector<RecordedRequest> Puts(const std::string& container) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : blobs.Requests())
      if (r.method == "PUT" && r.path.starts_with("/blobs/" + container + "/")) out.push_back(r);
    return out;
  }
  // Bodies alone are searched, since the bulk address has the log token in its path.
  void ExpectNoSecretInAnUpload() const {
    for (const LoopbackHttpServer* server : {&blobs, &logs})
      for (const auto& r : server->Requests()) {
        EXPECT_EQ(r.body.find(kBlobKey), std::string::npos) << r.path;
        EXPECT_EQ(r.body.find(kLogToken), std::string::npos) << r.path;
      }
  }

  platform::ConsoleCapture console;
  TestEngine engine;
  LoopbackHttpServer rest, blobs, logs;
  std::shared_ptr<RecordingHelpDesk> desk = std::make_shared<RecordingHelpDesk>();
  // Initialised from desk, so it must stay declared after it.
  platform::ScopedVendor<platform::HelpDesk> deskSwap{desk};
  GameManager* manager = nullptr;
};

TEST(HelpDeskLaunchScene, ArticleEighteenRefreshesTheMemberUploadsTheLogAndShowsTheArticle) {
  LaunchScene scene(1920, 1080);
  ASSERT_NE(scene.manager, nullptr);
  ASSERT_NE(scene.manager->object().GetComponent<ScreenshotHelper>(), nullptr);
  GameManager::addDataToString("the cards froze", false);

  // An empty section is ignored: after three frames no page has been shown and no blob uploaded.
  scene.manager->OpenHelpDeskSection("");
  scene.engine.RunFrames(3);
  EXPECT_TRUE(scene.desk->State().shown.empty());
  EXPECT_TRUE(scene.blobs.Requests().empty());

  scene.manager->OpenHelpDeskSection("18");
  ASSERT_TRUE(scene.RunUntilShown());
  // Other requests may reach the service as well, so one exact match among them is enough.
  bool refreshed = false;
  for (const auto& r : scene.rest.Requests())
    refreshed |= r.method == "GET" && r.target == "/v0.1/members/42?self=true&includeTotalPaid=true";
  EXPECT_TRUE(refreshed);

  const platform::HelpDeskShown shown = scene.desk->State().shown.at(0);
  EXPECT_EQ(shown.page, HelpDeskPage::SingleFaq);
  EXPECT_EQ(shown.faqId, "18");
  EXPECT_EQ(shown.language, "en");
  EXPECT_EQ(Value(shown.customMetadata, "MemberID"), "42");
  // The article page carries no log link, unlike the conversation in the next test.
  EXPECT_EQ(shown.customMetadata.count("Azure Link"), 0u);

  // The page may be shown before the log has arrived, so the upload gets a wait of its own.
  ASSERT_TRUE(scene.engine.RunUntil([&] { return !scene.Puts("client").empty(); }, 20));
  const RecordedRequest log = scene.Puts("client").at(0);
  // The name is time, member, game and 32 hex digits. With no current game the game part is 0.
  // Minutes and seconds are left open, and the colons may arrive percent-encoded.
  const std::regex name(R"(^/blobs/client/2026-01-01T12(:|%3A)\d\d(:|%3A)\d\d_42_0_[0-9a-f]{32}\.txt$)");
  EXPECT_TRUE(std::regex_match(log.path, name)) << log.path;
  EXPECT_NE(log.body.find("the cards froze"), std::string::npos);
  // The loopback server refuses form posts above 8 KB with 413, before it records them; the
  // announcement's line names where it went.
  ASSERT_TRUE(scene.engine.RunUntil(
      [&] {
        return scene.console.Contains("bulk post of 5 fields to " +
                                      scene.logs.Url("/bulk/<LogCollectionToken>/tag/bulk/"));
      },
      20));
  scene.ExpectNoSecretInAnUpload();
}

TEST(HelpDeskLaunchScene, AConversationAtTheTableUploadsAScreenshotOfTheScreenSizeAndTheTrace) {
  struct Case {
    int width, height, pictureWidth;
  };
  // The picture is scaled to 512 pixels high with its proportions kept: 1920 * 512 / 1080 is about
  // 910.2, giving 910, and 2340 * 512 / 1080 is about 1109.3, giving 1109.
  for (const Case& c : {Case{1920, 1080, 910}, Case{2340, 1080, 1109}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    LaunchScene scene(c.width, c.height);
    ASSERT_NE(scene.manager, nullptr);
    const std::regex pingName(R"(_42_9071_[0-9a-f]{32}_ping\.txt$)");
    // CurrentGame is empty until emplace fills it. Its id must then turn up in the metadata and in
    // the blob names.
    UserPrefs::CurrentGame.emplace().GameId = 9071;
    SceneObject& settings = SceneObject::Create("SettingScreen");
    SettingScreen::InstanceGo = &settings;
    // The round-trip samples of the connection statistics, where the launch scene keeps them.
    ConnectionHealthStatistics* statistics = ConnectionHealthStatistics::Instance();
    ASSERT_NE(statistics, nullptr);
    // A single sample of 48, so the uploaded trace must be exactly "48".
    statistics->AddSample({std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow()),
                           ConnectionHealthStatistics::kGreen, 48});

    scene.manager->OpenHelpDeskConversation();
    ASSERT_TRUE(scene.RunUntilShown());
    // The settings screen must still be active once the help desk is open.
    EXPECT_TRUE(settings.activeSelf());

    const platform::HelpDeskShown shown = scene.desk->State().shown.at(0);
    EXPECT_EQ(shown.page, HelpDeskPage::Conversation);
    const platform::HelpDeskData& m = shown.customMetadata;
    EXPECT_EQ(Value(m, "GameID"), "9071");
    // A find result of 0 means the link begins with the address of the loopback container.
    EXPECT_EQ(Value(m, "ScreenshotLink").find(scene.blobs.Url("/blobs/screenshots/")), 0u)
        << Value(m, "ScreenshotLink");
    EXPECT_EQ(Value(m, "Azure Link").find(scene.blobs.Url("/blobs/client/")), 0u);
    EXPECT_TRUE(std::regex_search(Value(m, "PingTraceLink"), pingName)) << Value(m, "PingTraceLink");

    // Three blobs are due in this container: the trace and two logs. Stopping at the first would
    // leave the checks below short.
    ASSERT_TRUE(scene.engine.RunUntil([&] { return scene.Puts("client").size() >= 3; }, 20));
    ASSERT_TRUE(scene.engine.RunUntil([&] { return !scene.Puts("screenshots").empty(); }, 20));
    const RecordedRequest picture = scene.Puts("screenshots").at(0);
    const std::regex name(
        R"(^/blobs/screenshots/2026-01-01T12(:|%3A)\d\d(:|%3A)\d\d_42_9071_[0-9a-f]{32}\.png$)");
    EXPECT_TRUE(std::regex_match(picture.path, name)) << picture.path;
    const auto image = platform::Image::DecodePng(picture.body);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), c.pictureWidth);
    EXPECT_EQ(image->height(), 512);
    bool trace = false;
    // A set, so two logs uploaded under the same name would count once and fail the size check.
    std::set<std::string> logs;
    for (const auto& r : scene.Puts("client")) {
      if (std::regex_search(r.path, pingName))
        trace = r.body == "48";
      else
        logs.insert(r.path);
    }
    EXPECT_TRUE(trace);
    EXPECT_EQ(logs.size(), 2u) << "the log and its waiting upload within one second are two blobs";
    scene.ExpectNoSecretInAnUpload();
  }
}

TEST(HelpDeskLaunchScene, TheDesksCallbacksToTheGameManagerAreRelayedAsEvents) {
  LaunchScene scene(1920, 1080);
  ASSERT_NE(scene.manager, nullptr);
  EXPECT_NE(platform::Scene::FindObjectOfType<CrashReportInit>(), nullptr);
  std::vector<std::string> started;
  HelpDeskEventManager::OnNewConversationStarted.Add(
      [&](const std::string& text) { started.push_back(text); });
  // Records whether a survey result came with the event; a payload that gave none would add false.
  // The rating itself isn't compared.
  std::vector<bool> surveys;
  HelpDeskEventManager::OnUserCompletedCustomerSatisfactionSurvey.Add(
      [&](const HelpDeskEventManager::SurveyResult* result) { surveys.push_back(result != nullptr); });

  // The desk addresses its callbacks to an object by name, so this must be the game manager's for
  // the deliveries below to arrive.
  ASSERT_EQ(scene.desk->State().callbackTarget, "GameManager");
  scene.desk->Deliver("newConversationStarted", "My cards froze");
  scene.desk->Deliver("userCompletedCustomerSatisfactionSurvey", R"({"rating":4})");
  // The events are checked after two frames, which leaves room for a delivery that isn't handled
  // at once.
  scene.engine.RunFrames(2);
  EXPECT_EQ(started, std::vector<std::string>{"My cards froze"});
  EXPECT_EQ(surveys, std::vector<bool>{true});
}

}  // namespace
