// The app-events facade: nothing goes out before the service reports itself ready, the login
// and app-open events after, and the report names of room types.
#include "services/AppEventsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/RecordingCrashReports.h"

namespace {

using platform::DependencyStatus;
using platform::Localization;
using testing_support::RecordedCall;
using testing_support::RecordingAppEvents;
using testing_support::TestEngine;

bool Logged(const std::string& entry) {
  return UserPrefs::DataToEmail.Text().find(",\t" + entry) != std::string::npos;
}

TEST(AppEventsManager, LoginAndAppOpenAreDroppedUntilTheServiceIsReady) {
  TestEngine engine;
  platform::ConsoleCapture console;
  auto service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  // The launch scene builds it.
  platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  AppEventsManager* manager = AppEventsManager::Instance();
  ASSERT_NE(manager, nullptr);

  // Its start-up runs on the first frame.
  manager->SendLogin("kolvisa_account", "1234");
  manager->SendAppOpen();
  EXPECT_FALSE(manager->initialized());
  EXPECT_TRUE(service->Calls().empty());

  ASSERT_TRUE(engine.RunUntil([&] { return manager->initialized(); }, 2.0));
  EXPECT_EQ(manager->dependencyStatus(), 0);
  EXPECT_TRUE(Logged("[AppEventsManager] initializing"));
  EXPECT_TRUE(Logged("[AppEventsManager] initialized: Available"));
  EXPECT_TRUE(Logged("[AppEventsManager] initialized success"));

  manager->SendLogin("kolvisa_account", "1234");
  manager->SendAppOpen();
  EXPECT_EQ(service->Calls(),
            (std::vector<RecordedCall>{{"CheckAndFixDependencies", {}},
                                       {"SetLogLevel", {"1"}},
                                       {"SetUserId", {"1234"}},
                                       {"LogEvent", {"login", "sign_up_method=kolvisa_account"}},
                                       {"LogEvent", {"app_open"}}}));
}

TEST(AppEventsManager, CrashReportsLearnTheMemberOnceTheServiceIsReady) {
  TestEngine engine;
  platform::ConsoleCapture console;
  auto service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  auto crash = std::make_shared<testing_support::RecordingCrashReports>();
  platform::ScopedVendor<platform::CrashReports> scopedCrash(crash);
  platform::SceneObject& host = platform::SceneObject::Create("AppEventsManager");
  AppEventsManager& manager = host.AddComponent<AppEventsManager>();
  UserPrefs::SetMemberId(77);
  UserPrefs::MemberInfo.ScreenName = "Noor";
  UserPrefs::MemberInfo.isGuest = true;
  UserPrefs::MemberInfo.Level = 12;
  UserPrefs::MemberInfo.PremiumSubscriptionActive = true;
  UserPrefs::MemberInfo.Tier = 3;
  manager.StartRoutine(manager.SetCrashReportCustomData());
  EXPECT_TRUE(crash->Calls().empty()) << "nothing before the service is ready";

  ASSERT_TRUE(engine.RunUntil([&] { return !crash->Calls().empty(); }, 2.0));
  EXPECT_TRUE(manager.initialized());
  EXPECT_EQ(crash->Calls(), (std::vector<RecordedCall>{{"SetCustomKey", {"MemberId", "77"}},
                                                       {"SetCustomKey", {"ScreenName", "Noor"}},
                                                       {"SetCustomKey", {"IsVip", "False"}},
                                                       {"SetCustomKey", {"IsGuest", "True"}},
                                                       {"SetCustomKey", {"Level", "12"}},
                                                       {"SetCustomKey", {"Location", ""}},
                                                       {"SetCustomKey", {"SubscriptionActive", "True"}},
                                                       {"SetCustomKey", {"RankingTier", "3"}},
                                                       {"SetUserId", {"77"}}}));
}

TEST(AppEventsManager, AFailedReadinessCheckDropsEveryEventForTheRun) {
  TestEngine engine;
  platform::ConsoleCapture console;
  auto service = std::make_shared<RecordingAppEvents>();
  service->status = DependencyStatus::UnavailableUpdateRequired;
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  // The launch scene builds it.
  platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  AppEventsManager* manager = AppEventsManager::Instance();

  ASSERT_TRUE(engine.RunUntil([&] { return manager->dependencyStatus() != -1; }, 2.0));
  engine.RunFrames(3);
  EXPECT_FALSE(manager->initialized());
  EXPECT_EQ(manager->dependencyStatus(), static_cast<int>(DependencyStatus::UnavailableUpdateRequired));
  EXPECT_TRUE(Logged("[AppEventsManager] initialized: UnavailableUpdateRequired"));
  EXPECT_TRUE(Logged("[AppEventsManager] Could not resolve all dependencies: UnavailableUpdateRequired"));

  manager->SendLogin("guest", "77");
  manager->SendAppOpen();
  EXPECT_EQ(service->Calls(), (std::vector<RecordedCall>{{"CheckAndFixDependencies", {}}}));
}

class RoomNames : public testing::Test {
 protected:
  void SetUp() override {
    Localization::Reset();
    // Terms of their own, so the table shows a real translation.
    const auto root = engine.dataDir() / "resources";
    std::filesystem::create_directories(root / "localization");
    std::ofstream(root / "localization" / "English.json") << R"({"CASUAL_GAME": "Amman Apartment"})";
    std::ofstream(root / "localization" / "Arabic.json")
        << "{\"CASUAL_GAME\": \"\xD8\xB4\xD9\x82\xD8\xA9 \xD8\xB9\xD9\x85\xD8\xA7\xD9\x86\"}";
    platform::Resources::SetRoot(root);
  }
  void TearDown() override { Localization::Reset(); }
  TestEngine engine;
};

TEST_F(RoomNames, AreFixedForThreeTypesAndTheEnglishTermOtherwiseInEveryLanguage) {
  struct Case {
    const char* type;
    const char* name;
  };
  const Case cases[] = {{"FRIEND_GAME", "FriendsRoom"},
                        {"ROTATING_GAME", "ROTATING_GAME"},
                        {"PLAY_GAME", "Leauge_game"},
                        {"CASUAL_GAME", "Amman Apartment"},
                        {"NO_SUCH_ROOM", "NO_SUCH_ROOM"}};
  for (const char* language : {"Arabic", "English"}) {
    ASSERT_TRUE(Localization::SetLanguage(language));
    for (const Case& c : cases) {
      EXPECT_EQ(AppEventsManager::ConvertRoomTypeToRoomName(c.type), c.name) << c.type << " in " << language;
      EXPECT_EQ(Localization::CurrentLanguage(), language) << c.type;
    }
  }
}

TEST_F(RoomNames, LeaveNoLanguageChosenWhenNoneWasBefore) {
  EXPECT_EQ(AppEventsManager::ConvertRoomTypeToRoomName("CASUAL_GAME"), "Amman Apartment");
  EXPECT_EQ(Localization::CurrentLanguage(), "");
}

TEST(AppEventsManager, SignUpAndScreenViewsGoOutOnceTheServiceIsReady) {
  TestEngine engine;
  platform::ConsoleCapture console;
  auto service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  AppEventsManager* manager = AppEventsManager::Instance();
  ASSERT_NE(manager, nullptr);

  // Before readiness nothing is sent, but the screen is remembered.
  AppEventsManager::SendSignUp("guest", "77");
  AppEventsManager::SetScreenAndClass("SignInPanel", "SignInPanelClass");
  EXPECT_TRUE(service->Calls().empty());
  EXPECT_EQ(manager->GetScreenAndClass(), "ScreenName: [SignInPanel]   ScreenClass: [SignInPanelClass]");

  ASSERT_TRUE(engine.RunUntil([&] { return manager->initialized(); }, 2.0));
  const std::size_t before = service->Calls().size();
  AppEventsManager::SendSignUp("kolvisa_account", "1234");
  AppEventsManager::SetScreenAndClass("WelcomePopup", "WelcomePopup");

  const std::vector<RecordedCall> all = service->Calls();
  const std::vector<RecordedCall> calls(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_EQ(calls, (std::vector<RecordedCall>{{"SetUserId", {"1234"}},
                                              {"LogEvent", {"sign_up", "sign_up_method=kolvisa_account"}},
                                              {"LogEvent", {"screen_view", "screen_name=WelcomePopup"}},
                                              {"LogEvent", {"screen_view", "screen_class=WelcomePopup"}}}));
  EXPECT_EQ(manager->GetScreenAndClass(), "ScreenName: [WelcomePopup]   ScreenClass: [WelcomePopup]");
}

TEST(AppEventsManager, SignUpAndScreenViewsWithoutAManagerAreDropped) {
  TestEngine engine;
  platform::ConsoleCapture console;
  auto service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  AppEventsManager::SendSignUp("guest", "77");
  AppEventsManager::SetScreenAndClass("SignInPanel", "SignInPanel");
  EXPECT_TRUE(service->Calls().empty());
}

TEST(AppEventsManager, TheGameAndSpendEventsCarryTheirRoomAndSourceOnceTheServiceIsReady) {
  TestEngine engine;
  auto service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  AppEventsManager::SendGameMatch("ROOM_CASUAL_1");
  platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  AppEventsManager::SendStartGame("ROOM_CASUAL_1");
  EXPECT_TRUE(service->Calls().empty()) << "without a manager, then before the service is ready";
  AppEventsManager* manager = AppEventsManager::Instance();
  ASSERT_TRUE(engine.RunUntil([&] { return manager->initialized(); }, 2.0));

  using Source = AppEventsManager::EventSource;
  AppEventsManager::SendGameMatch("ROOM_CASUAL_1");
  AppEventsManager::SendStartGame("ROOM_CASUAL_1");
  AppEventsManager::SendCoinsSink(500, Source::Game_Entry, "ROOM_CASUAL_1", "");
  AppEventsManager::SendCrystalSink(3, Source::Game_InGame, "ROOM_VIP_2", "ClosetItemsBO_7");
  AppEventsManager::SendItemEarn("ClosetItemsBO_7", 5, Source::Game_InGame, "ROOM_VIP_2");
  const auto events = service->Calls("LogEvent");
  EXPECT_EQ(events,
            (std::vector<RecordedCall>{
                {"LogEvent", {"game_matching", "room_type=ROOM_CASUAL_1"}},
                {"LogEvent", {"game_start", "room_type=ROOM_CASUAL_1"}},
                {"LogEvent", {"coins_sink", "amount=500", "source=3", "room_type=ROOM_CASUAL_1", "item="}},
                {"LogEvent",
                 {"crystal_sink", "amount=3", "source=4", "room_type=ROOM_VIP_2", "item=ClosetItemsBO_7"}},
                {"LogEvent",
                 {"item_earn", "item=ClosetItemsBO_7", "quantity=5", "source=4", "room_type=ROOM_VIP_2"}}}));
}

}  // namespace
