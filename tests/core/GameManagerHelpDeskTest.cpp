// Player support through the help desk: the install and its callbacks, the FAQ article and the
// conversation with what the desk is shown, the loading overlay, and the screenshot beneath the
// in-game menu and the settings screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/GameManager.h"
#include "core/ScreenshotHelper.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/image/Image.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/HelpDesk.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIRoot.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "tests/support/vendor/RecordingHelpDesk.h"

namespace {

using platform::HelpDeskData;
using platform::HelpDeskPage;
using platform::HelpDeskShown;
using platform::SceneObject;
using testing_support::Fake;
using testing_support::FakeNetwork;
using testing_support::FakeScreens;
using testing_support::FakeServices;
using testing_support::RecordingHelpDesk;
using testing_support::TestEngine;

// Opens the player support pages through GameManager and compares what a recording help desk was
// shown. Support builds the scene, swaps in that desk and installs hooks that store the calls to
// the network and services. A request puts up the loading overlay, refreshes the member and
// uploads the log, and a conversation adds a screenshot; then the desk is shown its page and the
// overlay goes. This takes several frames, so the tests run the engine before they compare. The
// last tests check ScreenshotHelper's picture size and the screens it hides.
constexpr const char* kLogAddress = "https://blobs.test/client/log.txt";
constexpr const char* kPingAddress = "https://blobs.test/client/ping.txt";
constexpr const char* kShotAddress = "https://blobs.test/screenshots/shot.png";

// The member refresh takes two frames, as a request to a server would.
platform::Routine TwoFrames() {
  // Keeps a request unfinished after the opening call returns, which gives a test time to see the
  // overlay or to start a second request.
  co_await platform::Frames{2};
}

// The launch scene's part that support needs, with every upward call recorded.
struct Support {
  // The members below are ready before this body runs, so the recording desk is in place when the
  // GameManager starts. Without loadingRoot neither UI root is made and root stays null.
  explicit Support(int screenWidth = platform::Screen::kDefaultWidth,
                   int screenHeight = platform::Screen::kDefaultHeight, bool loadingRoot = true) {
    // Has to come before the ScreenshotHelper is made, as its target width follows from the screen
    // size.
    platform::Screen::SetSize(screenWidth, screenHeight);
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("LogSearchUrl", "https://logs.test/");
    if (loadingRoot) {
      // A dialog root on the layer "UI" comes first: the overlay must skip it.
      SceneObject& dialogs = SceneObject::Create("DialogueUI");
      dialogs.SetLayer(platform::Layers::UI);
      dialogs.AddComponent<platform::UIRoot>();
      root = &SceneObject::Create("LoadingUI");
      root->SetLayer(platform::Layers::DialogueUI);
      root->AddComponent<platform::UIRoot>();
    }
    Fake<FakeNetwork>().request = [this](Endpoint, const std::string& url, const std::string&) {
      requests.push_back(url);
      return TwoFrames();
    };
    // Reads the member at the time of the call, so a test can set pingTrace after the setup.
    Fake<FakeNetwork>().pingData = [this] { return pingTrace; };
    FakeServices& services = Fake<FakeServices>();
    // The id counts the uploads: the first log gets "guid-1". A GUID in the metadata thus tells
    // which upload it belongs to.
    services.bulkLog = [this](std::string_view text) {
      logs.emplace_back(text);
      return "guid-" + std::to_string(logs.size());
    };
    // Kept apart from logs, so that a test can tell the two ways of uploading from each other and
    // compare their texts.
    services.bulkLogCoroutine = [this](std::string text) {
      waitedLogs.push_back(std::move(text));
      return TwoFrames();
    };
    services.azureLogLink = [] { return std::string(kLogAddress); };
    services.sendText = [this](std::string_view text) {
      texts.emplace_back(text);
      return std::string(kPingAddress);
    };
    services.sendImage = [this](std::vector<std::uint8_t> png) {
      pictures.push_back(std::move(png));
      return std::string(kShotAddress);
    };
    SceneObject& object = SceneObject::Create("GameManager");
    manager = &object.AddComponent<GameManager>();
    screenshots = &object.AddComponent<ScreenshotHelper>();
    // The GameManager starts in these frames and installs the desk, so the tests begin with one
    // install and one unread count request on record.
    engine.RunFrames(2);
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberInfo.Id = 42;
    UserPrefs::MemberInfo.ScreenName = "Sam";
    UserPrefs::MemberInfo.Email = "sam@example.com";
    UserPrefs::MemberInfo.GrapeLeaves = 12500;
    UserPrefs::MemberInfo.Crystals = 30;
    UserPrefs::MemberInfo.isPremium = true;
    // 19.5 has an exact float form, so it is still 19.5 when the metadata holds it as a double.
    UserPrefs::MemberInfo.TotalPaid = 19.5f;
  }
  // The screen size is static and would outlast this object, so the default is put back for the
  // tests that follow.
  ~Support() { platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight); }

  // Null when no overlay is up and also when there is no root, so a test that expects an overlay
  // must have made the root.
  SceneObject* Overlay() const { return root ? root->Find("Loading") : nullptr; }
  // Counts the overlays still in use and leaves out those already marked for destruction. It needs
  // a root, so it cannot be called when loadingRoot was false.
  std::size_t Overlays() const {
    std::size_t n = 0;
    for (SceneObject* child : root->children())
      if (!child->IsMarkedForDestroy()) ++n;
    return n;
  }
  std::vector<HelpDeskShown> Shown() const { return desk->State().shown; }
  // The count is the total since this object was built, not the number of new pages: a test that
  // opens two requests waits for 2. False means the limit was reached first.
  bool RunUntilShown(std::size_t count) {
    return engine.RunUntil([&] { return Shown().size() >= count; }, 5);
  }

  // Declared first, so the engine is there before the other members and is destroyed after them.
  TestEngine engine;
  std::shared_ptr<RecordingHelpDesk> desk = std::make_shared<RecordingHelpDesk>();
  // Takes desk in its initializer and so has to stay below it. When this member is destroyed the
  // swap ends, before desk and engine go.
  platform::ScopedVendor<platform::HelpDesk> deskSwap{desk};
  SceneObject* root = nullptr;
  GameManager* manager = nullptr;
  ScreenshotHelper* screenshots = nullptr;
  // Empty means that there are no ping samples.
  std::string pingTrace;
  std::vector<std::string> requests, logs, waitedLogs, texts;
  std::vector<std::vector<std::uint8_t>> pictures;
};

// A missing key gives "<absent>", so a failed comparison shows what is wrong instead of ending in
// an exception.
std::string Text(const HelpDeskData& data, const std::string& key) {
  auto it = data.find(key);
  return it == data.end() ? "<absent>" : RecordingHelpDesk::Text(it->second);
}

// Text gives only the written form of a value; this checks the type it is stored as. A missing key
// counts as false.
template <typename T>
bool Holds(const HelpDeskData& data, const std::string& key) {
  auto it = data.find(key);
  return it != data.end() && std::holds_alternative<T>(it->second);
}

TEST(GameManagerHelpDesk, InstallsWithItsOptionsAndKeepsTheUnreadCountTheDeskReports) {
  Support s;
  const auto installs = s.desk->Calls("Install");
  ASSERT_EQ(installs.size(), 1u);
  EXPECT_EQ(installs[0].args, (std::vector<std::string>{"GameManager", "enableInAppNotification=yes",
                                                        "enableInboxPolling=yes", "enableLogging=yes"}));
  EXPECT_EQ(s.manager->help, s.desk);
  // The start has already asked once, so the second request further down must come from the end of
  // the session.
  ASSERT_EQ(s.desk->Calls("RequestUnreadMessagesCount").size(), 1u);
  EXPECT_EQ(s.desk->Calls("RequestUnreadMessagesCount")[0].args, std::vector<std::string>{"server"});

  struct Case {
    const char* count;
    int stored;
  };
  // The cases build on each other. "12" replaces the 5, empty text gives 0, and "3" is stored; the
  // two texts after it are not numbers and leave that 3 alone.
  UserPrefs::HelpDeskCount = 5;
  for (const Case& c : {Case{"12", 12}, Case{"", 0}, Case{"3", 3}, Case{"three", 3}, Case{"-", 3}}) {
    SCOPED_TRACE(c.count);
    platform::ConsoleCapture console;
    s.desk->Deliver("didReceiveUnreadMessagesCount", c.count);
    s.engine.RunFrames(1);
    EXPECT_EQ(UserPrefs::HelpDeskCount, c.stored);
    // Picks the two bad texts: a 3 that did not come from "3" was kept from the case before, and
    // the console has to say why.
    if (c.stored == 3 && std::string(c.count) != "3") {
      EXPECT_TRUE(console.Contains("is not a number"));
    }
  }

  // A callback to another scene object is not the game manager's.
  s.desk->OnCallback.Raise({"ServicesManager", "didReceiveUnreadMessagesCount", "9"});
  EXPECT_EQ(UserPrefs::HelpDeskCount, 3);

  // The count the desk answers with when asked. The end of a session makes the manager ask again,
  // and the 4 arrives without a separate delivery here.
  s.desk->unreadCount = 4;
  s.desk->Deliver("helpDeskSessionEnded");
  s.engine.RunFrames(2);
  EXPECT_EQ(s.desk->Calls("RequestUnreadMessagesCount").size(), 2u);
  EXPECT_EQ(UserPrefs::HelpDeskCount, 4);

  // The listener's calls change nothing.
  s.desk->OnHelpDeskEvent.Raise("conversationStatus", HelpDeskData{{"open", true}});
  s.desk->OnAuthenticationFailed.Raise(2);
  EXPECT_EQ(UserPrefs::HelpDeskCount, 4);
}

TEST(GameManagerHelpDesk, AnArticleRefreshesTheMemberUploadsTheLogAndShowsWithTheFaqMetadata) {
  Support s;
  // A line that can be recognised in the uploaded log further down.
  GameManager::addDataToString("cards froze at trick 4", false);

  // An empty article id starts nothing: even after three frames there is no overlay, no request
  // and no page.
  s.manager->OpenHelpDeskSection("");
  s.engine.RunFrames(3);
  EXPECT_EQ(s.Overlay(), nullptr);
  EXPECT_TRUE(s.requests.empty());
  EXPECT_TRUE(s.Shown().empty());

  s.manager->OpenHelpDeskSection("18");
  ASSERT_NE(s.Overlay(), nullptr) << "the overlay shows while the data is gathered";
  EXPECT_EQ(s.manager->loadingGO.get(), s.Overlay());
  // No frame has run since the call, so the member request goes out before OpenHelpDeskSection
  // returns.
  ASSERT_EQ(s.requests.size(), 1u);
  // Compares only the end of the address, which leaves the server part free.
  EXPECT_TRUE(s.requests[0].ends_with("members/42?self=true&includeTotalPaid=true")) << s.requests[0];
  ASSERT_TRUE(s.RunUntilShown(1));

  ASSERT_EQ(s.logs.size(), 1u);
  EXPECT_NE(s.logs[0].find("cards froze at trick 4"), std::string::npos);
  const HelpDeskShown shown = s.Shown().at(0);
  EXPECT_EQ(shown.page, HelpDeskPage::SingleFaq);
  EXPECT_EQ(shown.faqId, "18");
  EXPECT_EQ(shown.language, "en");
  ASSERT_TRUE(shown.user);
  EXPECT_EQ(*shown.user, (platform::HelpDeskUser{"42", "Sam", "sam@example.com"}));
  const HelpDeskData& m = shown.customMetadata;
  // The seven keys checked below are the whole set, so an extra key fails here.
  EXPECT_EQ(m.size(), 7u);
  EXPECT_EQ(Text(m, "GUID"), "guid-1");
  EXPECT_EQ(Text(m, "MemberID"), "42");
  EXPECT_EQ(Text(m, "Coins"), "12500");
  EXPECT_EQ(Text(m, "Crystals"), "30");
  EXPECT_EQ(Text(m, "IsVIP"), "True");
  // The amount paid stays a number, while the other six values are text.
  ASSERT_TRUE(Holds<double>(m, "TotalPaid"));
  EXPECT_DOUBLE_EQ(std::get<double>(m.at("TotalPaid")), 19.5);
  for (const char* text : {"GUID", "MemberID", "Coins", "Crystals", "IsVIP", "LogglyLink"})
    EXPECT_TRUE(Holds<std::string>(m, text)) << text;
  // The test clock's local date is 2026-01-01.
  EXPECT_EQ(Text(m, "LogglyLink"),
            "https://logs.test/search#terms=json.MemberID%42&from=2026-01-01&until=now&&source_group=19681");
  // The overlay is checked one frame after the page was shown, and the manager's handle to it must
  // be cleared too.
  s.engine.RunFrames(1);
  EXPECT_EQ(s.Overlays(), 0u);
  EXPECT_FALSE(s.manager->loadingGO.shown());
}

TEST(GameManagerHelpDesk, TheFaqPagesCarryTheSameMetadata) {
  Support s;
  // The article test covers a premium member, so this one covers the other text of IsVIP.
  UserPrefs::MemberInfo.isPremium = false;
  s.manager->OpenHelpDeskFAQ();
  ASSERT_TRUE(s.RunUntilShown(1));
  const HelpDeskShown shown = s.Shown().at(0);
  EXPECT_EQ(shown.page, HelpDeskPage::Faqs);
  EXPECT_EQ(Text(shown.customMetadata, "IsVIP"), "False");
  EXPECT_EQ(shown.customMetadata.size(), 7u);
  EXPECT_EQ(s.requests.size(), 1u);
}

TEST(GameManagerHelpDesk, TheDeskSpeaksArabicOnlyForArabic) {
  struct Case {
    UserPrefs::LangTypeEnum lang;
    const char* language;
  };
  // A language of None falls back to English just as EN does.
  for (const Case& c : {Case{UserPrefs::LangTypeEnum::AR, "ar"}, Case{UserPrefs::LangTypeEnum::EN, "en"},
                        Case{UserPrefs::LangTypeEnum::None, "en"}}) {
    SCOPED_TRACE(c.language);
    // A new setup for each language, so that the first page shown belongs to this case.
    Support s;
    UserPrefs::LangType = c.lang;
    EXPECT_EQ(GameManager::HelpDeskLanguage(), c.language);
    s.manager->OpenHelpDeskSection("18");
    ASSERT_TRUE(s.RunUntilShown(1));
    EXPECT_EQ(s.Shown().at(0).language, c.language);
  }
}

TEST(GameManagerHelpDesk, AConversationCarriesTheScreenshotTheLogsTheGameAndATraceOnlyWhenThereAreAny) {
  struct Case {
    const char* label;
    std::optional<int> gameId;  // none: no live game record
    std::string pingTrace;
    std::optional<std::int64_t> shownGameId;
  };
  // The middle case has a live record with id 0. It must look to the desk like no game at all,
  // with no GameID key.
  const std::vector<Case> cases = {
      {"no game, no samples", std::nullopt, "", std::nullopt},
      {"game id 0", 0, "", std::nullopt},
      {"at the table with samples", 9071, "48,52,61", 9071},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Support s;
    // Creates the record only for the cases that name an id; otherwise the optional stays empty.
    if (c.gameId) UserPrefs::CurrentGame.emplace().GameId = *c.gameId;
    s.pingTrace = c.pingTrace;
    int clicks = 0;
    // The handler gets no arguments, so it reads the current state and counts only the button
    // click.
    s.manager->OnSoundStateChange.Add([&] {
      if (s.manager->GetCurrentSoundState() == GameManager::SoundState::BUTTONCLICKSOUND) ++clicks;
    });

    s.manager->OpenHelpDeskConversation();
    EXPECT_NE(s.Overlay(), nullptr);
    ASSERT_TRUE(s.RunUntilShown(1));

    ASSERT_EQ(s.pictures.size(), 1u);
    EXPECT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(clicks, 1);
    // The same log goes up twice: once for the GUID in the metadata and once through the upload
    // that is waited for.
    EXPECT_EQ(s.logs.size(), 1u);
    EXPECT_EQ(s.waitedLogs, s.logs) << "the waiting upload sends the same log";
    const HelpDeskShown shown = s.Shown().at(0);
    EXPECT_EQ(shown.page, HelpDeskPage::Conversation);
    EXPECT_EQ(shown.language, "en");
    ASSERT_TRUE(shown.user);
    EXPECT_EQ(shown.user->userId, "42");
    const HelpDeskData& m = shown.customMetadata;
    EXPECT_EQ(Text(m, "GUID"), "guid-1");
    EXPECT_EQ(Text(m, "Azure Link"), kLogAddress);
    EXPECT_EQ(Text(m, "ScreenshotLink"), kShotAddress);
    // Unlike the link of an article, this one has "gf" in front of the member id. Both links are
    // compared whole, so the two forms cannot be merged unnoticed.
    EXPECT_EQ(
        Text(m, "LogglyLink"),
        "https://logs.test/search#terms=json.MemberID%gf42&from=2026-01-01&until=now&&source_group=19681");
    if (c.shownGameId) {
      // A number and not text, unlike the member id in an article's metadata.
      ASSERT_TRUE(Holds<std::int64_t>(m, "GameID"));
      EXPECT_EQ(std::get<std::int64_t>(m.at("GameID")), *c.shownGameId);
    } else {
      EXPECT_EQ(m.count("GameID"), 0u);
    }
    // Without samples nothing is uploaded and the key is left out, rather than sent with an empty
    // link.
    if (c.pingTrace.empty()) {
      EXPECT_EQ(m.count("PingTraceLink"), 0u);
      EXPECT_TRUE(s.texts.empty());
    } else {
      EXPECT_EQ(Text(m, "PingTraceLink"), kPingAddress);
      EXPECT_EQ(s.texts, std::vector<std::string>{c.pingTrace});
    }
    // Nine keys are in every conversation. The game id and the trace add one each, so the last
    // case has 11.
    EXPECT_EQ(m.size(), 9u + (c.shownGameId ? 1 : 0) + (c.pingTrace.empty() ? 0 : 1));
    s.engine.RunFrames(1);
    EXPECT_EQ(s.Overlays(), 0u);
  }
}

TEST(GameManagerHelpDesk, WhileAnOverlayIsShownAnotherRequestAddsNoneAndNoneStaysBehind) {
  Support s;
  s.manager->ShowLoading();
  SceneObject* first = s.Overlay();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "Loading");
  // The second call must keep the first overlay and its handle, not replace it.
  s.manager->ShowLoading();
  EXPECT_EQ(s.Overlays(), 1u);
  EXPECT_EQ(s.manager->loadingGO.get(), first);
  s.manager->RemoveLoading();
  // Removing when nothing is shown is allowed and does nothing.
  s.manager->RemoveLoading();
  s.engine.RunFrames(1);
  EXPECT_EQ(s.Overlays(), 0u);

  // A second request before the first has ended.
  s.manager->OpenHelpDeskConversation();
  // One frame is less than the two the member refresh takes, so the conversation is still under
  // way when the article is opened.
  s.engine.RunFrames(1);
  s.manager->OpenHelpDeskSection("18");
  EXPECT_EQ(s.Overlays(), 1u);
  // Sharing an overlay drops neither request: both pages reach the desk, and only then must the
  // overlay be gone.
  ASSERT_TRUE(s.RunUntilShown(2));
  s.engine.RunFrames(1);
  EXPECT_EQ(s.Overlays(), 0u);
  EXPECT_FALSE(s.manager->loadingGO.shown());
}

TEST(GameManagerHelpDesk, WithoutADialogRootOrScreenshotsTheConversationSaysWhyAndLeavesNoOverlay) {
  // The false leaves out both UI roots, so ShowLoading finds no place for the overlay.
  Support s(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight, false);
  platform::ConsoleCapture console;
  s.manager->ShowLoading();
  EXPECT_TRUE(console.Contains("no UI root on the layer \"DialogueUI\""));
  EXPECT_FALSE(s.manager->loadingGO.shown());

  platform::Scene::Destroy(s.screenshots);
  // The destroyed helper needs a frame to go before the conversation looks for it.
  s.engine.RunFrames(1);
  s.manager->OpenHelpDeskConversation();
  // No page is expected, so there is nothing to wait for and a fixed number of frames is run
  // instead.
  s.engine.RunFrames(5);
  EXPECT_TRUE(console.Contains("no ScreenshotHelper"));
  EXPECT_TRUE(s.Shown().empty());
  EXPECT_TRUE(s.pictures.empty());
}

TEST(ScreenshotHelper, IsFiveHundredTwelveHighAndAsWideAsTheScreenRoundedHalfToEven) {
  struct Case {
    int w, h, expected;
  };
  // The width is w / h * 512: 1920 / 1080 * 512 is 910.2 and gives 910, and 135 / 128 * 512 is
  // exactly 540.
  for (const Case& c : {Case{1920, 1080, 910}, Case{2340, 1080, 1109}, Case{1024, 1024, 512},
                        Case{135, 128, 540}, Case{137, 128, 548}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(ScreenshotHelper::TargetWidth(c.w, c.h, 512), c.expected);
  }
  EXPECT_EQ(ScreenshotHelper::TargetWidth(5, 2, 1), 2) << "2.5 goes to the even 2";
  EXPECT_EQ(ScreenshotHelper::TargetWidth(7, 2, 1), 4) << "3.5 goes to the even 4";
  EXPECT_EQ(ScreenshotHelper::TargetWidth(0, 1080, 512), 0);

  for (const Case& c : {Case{1920, 1080, 910}, Case{2340, 1080, 1109}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    Support s(c.w, c.h, false);
    EXPECT_EQ(s.screenshots->targetWidth, c.expected);
    EXPECT_EQ(s.screenshots->targetHeight, 512);
    // Starts empty, so a callback that never came differs from one that brought an empty address.
    std::optional<std::string> address;
    s.screenshots->TakeScreenshot([&](std::string a) { address = std::move(a); });
    // The picture is taken, uploaded and reported within this one frame.
    s.engine.RunFrames(1);
    ASSERT_EQ(address, std::string(kShotAddress));
    ASSERT_EQ(s.pictures.size(), 1u);
    const std::string bytes(s.pictures[0].begin(), s.pictures[0].end());
    // The size is read back from the uploaded PNG itself, so it covers the real picture and not
    // just the target fields.
    const auto picture = platform::Image::DecodePng(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), c.expected);
    EXPECT_EQ(picture->height(), 512);
  }
}

TEST(ScreenshotHelper, ShowsTheScreenBeneathTheOpenMenuAndSettingsAndShowsThemAgain) {
  // Neither is the case in which there is nothing to hide, and the helper must still take its
  // picture.
  enum class Open { Settings, Menu, Neither };
  for (Open open : {Open::Settings, Open::Menu, Open::Neither}) {
    SCOPED_TRACE(static_cast<int>(open));
    Support s(64, 48, false);
    // Makes a screen that fills the whole view with one colour. The greater depth lies on top, so
    // an open blue or green cover hides the red screen at depth 0.
    auto cover = [](const char* name, int depth, platform::Color color) -> SceneObject& {
      SceneObject& o = SceneObject::Create(name);
      o.AddComponent<platform::Panel>().SetDepth(depth);
      auto& sprite = SceneObject::Create("Fill", &o).AddComponent<platform::Sprite>();
      sprite.SetAtlas("UI");
      sprite.SetSpriteName("White");
      sprite.SetDimensions(64, 48);
      sprite.SetColor(color);
      return o;
    };
    cover("Screen", 0, {1, 0, 0, 1});
    SceneObject& settings = cover("SettingScreen", 10, {0, 0, 1, 1});
    SceneObject& menu = cover("InGameSettingsScreen", 20, {0, 1, 0, 1});
    (open == Open::Settings ? menu : settings).SetActive(false);
    // After this at most one cover is active, and it is the one that the hooks below report as
    // open.
    if (open == Open::Neither) menu.SetActive(false);
    // A closed screen has no open instance.
    Fake<FakeScreens>().settingScreenGo = [&] { return open == Open::Settings ? &settings : nullptr; };
    Fake<FakeScreens>().inGameSettingsScreenGo = [&] { return open == Open::Menu ? &menu : nullptr; };

    s.screenshots->TakeScreenshot([](const std::string&) {});
    if (open != Open::Neither) {
      // The cover is hidden as soon as TakeScreenshot returns, before the frame that is captured.
      EXPECT_FALSE((open == Open::Settings ? settings : menu).activeSelf());
    }
    s.engine.RunFrames(1);

    ASSERT_EQ(s.pictures.size(), 1u);
    const auto picture = platform::Image::DecodePng(std::string(s.pictures[0].begin(), s.pictures[0].end()));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 683);  // 64 / 48 * 512 = 682.67
    // The middle of the 683 x 512 picture. Blue or green here would mean that a cover was
    // captured.
    const platform::Rgba centre = picture->Pixel(341, 256);
    EXPECT_EQ(centre, (platform::Rgba{255, 0, 0, 255})) << "the screen beneath shows";
    // The open cover is back after the frame, and the closed one must not have been switched on
    // along with it.
    EXPECT_EQ(settings.activeSelf(), open == Open::Settings);
    EXPECT_EQ(menu.activeSelf(), open == Open::Menu);
  }
}

}  // namespace
