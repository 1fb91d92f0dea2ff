// The app-events facade: nothing goes out before the service reports itself ready, the login
// and app-open events after, and the report names of room types.
#include "services/AppEventsManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/RoomRecords.h"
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

// Searches the in-app log for an entry that begins with the given text. The comma and tab before
// it tie the match to the start of an entry's message, but its end is open, so a prefix of a
// longer message matches too.
bool Logged(const std::string& entry) {
  return UserPrefs::DataToEmail.Text().find(",\t" + entry) != std::string::npos;
}

// The same two calls are made before and after readiness. The manager uses the recording service
// because ScopedVendor installs it before the component is added.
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
  // 0 is the status logged as Available. Until the service answers the value is -1, which the
  // failed-check test below waits on.
  EXPECT_EQ(manager->dependencyStatus(), 0);
  EXPECT_TRUE(Logged("[AppEventsManager] initializing"));
  EXPECT_TRUE(Logged("[AppEventsManager] initialized: Available"));
  EXPECT_TRUE(Logged("[AppEventsManager] initialized success"));

  manager->SendLogin("kolvisa_account", "1234");
  manager->SendAppOpen();
  // The list holds one login and one app_open although each was called twice, so the early calls
  // were discarded and not queued for later. It also fixes the order: the dependency check, the
  // log level, then the user id ahead of the login event.
  EXPECT_EQ(service->Calls(),
            (std::vector<RecordedCall>{{"CheckAndFixDependencies", {}},
                                       {"SetLogLevel", {"1"}},
                                       {"SetUserId", {"1234"}},
                                       {"LogEvent", {"login", "sign_up_method=kolvisa_account"}},
                                       {"LogEvent", {"app_open"}}}));
}

// Unlike the events, which are dropped when early, this routine is started early and has to wait
// for readiness by itself before it writes the member's data.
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

  // The wait ends once any crash-report call is recorded and the full list is compared straight
  // after, so the routine must write the keys and the user id together, without spreading them
  // over later frames.
  ASSERT_TRUE(engine.RunUntil([&] { return !crash->Calls().empty(); }, 2.0));
  EXPECT_TRUE(manager.initialized());
  // Booleans go out as "True" and "False", and an empty Location is still sent as a key. IsVip
  // stays False while SubscriptionActive is True, so the two must not be read from the same field.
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
  // Set before the manager exists, because its start-up asks for the status and the answer decides
  // the whole run.
  service->status = DependencyStatus::UnavailableUpdateRequired;
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  // The launch scene builds it.
  platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  AppEventsManager* manager = AppEventsManager::Instance();

  // Waits for the status to leave -1, since initialized() never turns true on this path and
  // waiting for it would only run into the time limit.
  ASSERT_TRUE(engine.RunUntil([&] { return manager->dependencyStatus() != -1; }, 2.0));
  // A few more frames give a late initialisation the chance to show itself before the flag is
  // checked.
  engine.RunFrames(3);
  EXPECT_FALSE(manager->initialized());
  EXPECT_EQ(manager->dependencyStatus(), static_cast<int>(DependencyStatus::UnavailableUpdateRequired));
  EXPECT_TRUE(Logged("[AppEventsManager] initialized: UnavailableUpdateRequired"));
  EXPECT_TRUE(Logged("[AppEventsManager] Could not resolve all dependencies: UnavailableUpdateRequired"));

  manager->SendLogin("guest", "77");
  manager->SendAppOpen();
  // Only the check itself reached the service: a failed answer also stops the log level from being
  // set.
  EXPECT_EQ(service->Calls(), (std::vector<RecordedCall>{{"CheckAndFixDependencies", {}}}));
}

// Gives the room-name tests a small resource root of their own inside the engine's data directory.
// The localization state is shared by the whole process, so it is reset before each test and again
// after it, or a language chosen here would carry over into the next test.
class RoomNames : public testing::Test {
 protected:
  void SetUp() override {
    Localization::Reset();
    // Terms of their own, so the table shows a real translation.
    const auto root = engine.dataDir() / "resources";
    std::filesystem::create_directories(root / "localization");
    std::ofstream(root / "localization" / "English.json") << R"({"CASUAL_GAME": "Amman Apartment"})";
    // The Arabic term differs from the English one, so a name looked up in the player's language
    // would fail the comparisons.
    std::ofstream(root / "localization" / "Arabic.json")
        << "{\"CASUAL_GAME\": \"\xD8\xB4\xD9\x82\xD8\xA9 \xD8\xB9\xD9\x85\xD8\xA7\xD9\x86\"}";
    platform::Resources::SetRoot(root);
  }
  void TearDown() override { Localization::Reset(); }
  TestEngine engine;
};

// FRIEND_GAME and PLAY_GAME map to fixed names and CASUAL_GAME goes through the English table.
// NO_SUCH_ROOM has no term and comes back as its own key. Running the cases under both languages
// shows that the result does not depend on the player's choice.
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
      // Finding the English term must leave the current language as it was, otherwise reporting an
      // event would switch the player's interface.
      EXPECT_EQ(Localization::CurrentLanguage(), language) << c.type;
    }
  }
}

// The starting state here is no language at all. The conversion still finds the English term, and
// afterwards the empty choice has to be back in place of English.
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
  // The static calls act on the manager created above. The event is dropped at this point, but the
  // screen and class are stored anyway, as GetScreenAndClass shows.
  AppEventsManager::SetScreenAndClass("SignInPanel", "SignInPanelClass");
  EXPECT_TRUE(service->Calls().empty());
  EXPECT_EQ(manager->GetScreenAndClass(), "ScreenName: [SignInPanel]   ScreenClass: [SignInPanelClass]");

  ASSERT_TRUE(engine.RunUntil([&] { return manager->initialized(); }, 2.0));
  // Start-up has already recorded its own calls, so their number is noted and only what follows is
  // compared.
  const std::size_t before = service->Calls().size();
  AppEventsManager::SendSignUp("kolvisa_account", "1234");
  AppEventsManager::SetScreenAndClass("WelcomePopup", "WelcomePopup");

  const std::vector<RecordedCall> all = service->Calls();
  const std::vector<RecordedCall> calls(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  // One change of screen produces two screen_view events, the name first and the class second,
  // each with a single parameter.
  EXPECT_EQ(calls, (std::vector<RecordedCall>{{"SetUserId", {"1234"}},
                                              {"LogEvent", {"sign_up", "sign_up_method=kolvisa_account"}},
                                              {"LogEvent", {"screen_view", "screen_name=WelcomePopup"}},
                                              {"LogEvent", {"screen_view", "screen_class=WelcomePopup"}}}));
  EXPECT_EQ(manager->GetScreenAndClass(), "ScreenName: [WelcomePopup]   ScreenClass: [WelcomePopup]");
}

// The recording service is installed but no manager component is created, so the static calls have
// no instance to work through and must return without touching the service.
TEST(AppEventsManager, SignUpAndScreenViewsWithoutAManagerAreDropped) {
  TestEngine engine;
  platform::ConsoleCapture console;
  auto service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  AppEventsManager::SendSignUp("guest", "77");
  AppEventsManager::SetScreenAndClass("SignInPanel", "SignInPanel");
  EXPECT_TRUE(service->Calls().empty());
}

// The room terms of the room-name tests, for the events that carry a room's report name, with the
// player in Arabic and a manager whose service has not answered yet.
class AppEventsWithEnglishTerms : public RoomNames {
 protected:
  // The base SetUp has to come first, because it writes the language files and points the
  // resources at them before Arabic is chosen. The manager is created last. Its service was
  // already swapped in when the fixture's members were constructed.
  void SetUp() override {
    RoomNames::SetUp();
    ASSERT_TRUE(Localization::SetLanguage("Arabic"));
    manager = &platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  }
  platform::ConsoleCapture console;
  // Declared ahead of scoped, which is initialised from it; members are constructed in the order
  // of declaration.
  std::shared_ptr<RecordingAppEvents> service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped{service};
  AppEventsManager* manager = nullptr;
};

// Each operation and the calls it makes once the service is ready, in the order a session makes
// them (the screen rows build on each other).
struct Operation {
  std::string what;
  // Takes the manager because SendLogin and SendAppOpen are called on an instance. The other
  // operations use static methods and ignore the argument.
  std::function<void(AppEventsManager&)> run;
  std::vector<RecordedCall> calls;
};

// Builds the table afresh on each call, so both passes of the test below run the same operations.
// The expected parameters follow one order: quantity, source, room_type, item_name. A source of
// none and empty texts are left out completely instead of being sent empty.
std::vector<Operation> Operations() {
  using Source = AppEventsManager::EventSource;
  using M = AppEventsManager;
  // Coin, crystal, item and experience events carry the raw room type, while the game_ events
  // carry the converted name: CASUAL_GAME stays as it is in coin_sink but becomes Amman Apartment
  // in game_matching. The three screen rows at the end must keep their order. The first stores
  // CRYSTAL and ShopScreen, SetScreen then sends VIP with the stored ShopScreen, and SetClass
  // sends ShopScreenView with the stored VIP.
  return {
      {"a coin earn from nowhere in no room for no item",
       [](M&) { M::SendCoinsEarn(50, Source::none, "", ""); },
       {{"LogEvent", {"coin_earn", "quantity=50"}}}},
      {"a coin sink at a table's entry",
       [](M&) { M::SendCoinsSink(500, Source::Game_Entry, "CASUAL_GAME", ""); },
       {{"LogEvent", {"coin_sink", "quantity=500", "source=Game_Entry", "room_type=CASUAL_GAME"}}}},
      {"a crystal earn at a level-up",
       [](M&) { M::SendCrystalEarn(5, Source::Level_Up, "", ""); },
       {{"LogEvent", {"crystal_earn", "quantity=5", "source=Level_Up"}}}},
      {"a crystal sink in the shop for an item, in no room",
       [](M&) { M::SendCrystalSink(10, Source::Shop, "", "ClosetItemsBO_7"); },
       {{"LogEvent", {"crystal_sink", "quantity=10", "source=Shop", "item_name=ClosetItemsBO_7"}}}},
      {"an item earn at the table",
       [](M&) { M::SendItemEarn("ClosetItemsBO_7", 5, Source::Game_InGame, "VIP_ROOM"); },
       {{"LogEvent",
         {"item_earn", "quantity=5", "source=Game_InGame", "room_type=VIP_ROOM",
          "item_name=ClosetItemsBO_7"}}}},
      {"an item sink",
       [](M&) { M::SendItemSink("Booster_1201", 1, Source::Game_Sheesha, ""); },
       {{"LogEvent", {"item_sink", "quantity=1", "source=Game_Sheesha", "item_name=Booster_1201"}}}},
      {"an experience earn, its room type unconverted",
       [](M&) { M::SendXPEarn(120, Source::Game_Over, "CASUAL_GAME"); },
       {{"LogEvent", {"xp_earn", "quantity=120", "source=Game_Over", "room_type=CASUAL_GAME"}}}},
      {"a matching, the room by its English term",
       [](M&) { M::SendGameMatch("CASUAL_GAME"); },
       {{"LogEvent", {"game_matching", "room_type=Amman Apartment"}}}},
      {"a league game's start",
       [](M&) { M::SendStartGame("PLAY_GAME"); },
       {{"LogEvent", {"game_start", "room_type=Leauge_game"}}}},
      {"a quit from a friends' room",
       [](M&) { M::SendGameQuit("FRIEND_GAME"); },
       {{"LogEvent", {"game_quit", "room_type=FriendsRoom"}}}},
      {"a game over in the arena",
       [](M&) { M::SendGameOver("ROTATING_GAME"); },
       {{"LogEvent", {"game_over", "room_type=ROTATING_GAME"}}}},
      {"a level-up", [](M&) { M::SendLevelUp(7); }, {{"LogEvent", {"level_up", "level=7"}}}},
      {"an account upgrade",
       [](M&) { M::SendUpgradeAccount("facebook"); },
       {{"LogEvent", {"account_upgrade", "sign_up_method=facebook"}}}},
      {"a sign-up",
       [](M&) { M::SendSignUp("guest", "77"); },
       {{"SetUserId", {"77"}}, {"LogEvent", {"sign_up", "sign_up_method=guest"}}}},
      {"a login",
       [](M& manager) { manager.SendLogin("kolvisa_account", "1234"); },
       {{"SetUserId", {"1234"}}, {"LogEvent", {"login", "sign_up_method=kolvisa_account"}}}},
      {"the app's opening", [](M& manager) { manager.SendAppOpen(); }, {{"LogEvent", {"app_open"}}}},
      {"a screen and its class: two screen views",
       [](M&) { M::SetScreenAndClass("CRYSTAL", "ShopScreen"); },
       {{"LogEvent", {"screen_view", "screen_name=CRYSTAL"}},
        {"LogEvent", {"screen_view", "screen_class=ShopScreen"}}}},
      {"a screen with the class remembered",
       [](M&) { M::SetScreen("VIP"); },
       {{"LogEvent", {"screen_view", "screen_name=VIP"}},
        {"LogEvent", {"screen_view", "screen_class=ShopScreen"}}}},
      {"a class with the screen remembered",
       [](M&) { M::SetClass("ShopScreenView"); },
       {{"LogEvent", {"screen_view", "screen_name=VIP"}},
        {"LogEvent", {"screen_view", "screen_class=ShopScreenView"}}}},
  };
}

TEST_F(AppEventsWithEnglishTerms, EveryEventIsDroppedBeforeTheServiceIsReadyAndSentWithItsParametersAfter) {
  // This pass sends nothing but still leaves a screen and class remembered. That does not disturb
  // the second pass, whose first screen row sets both again.
  for (const Operation& operation : Operations()) operation.run(*manager);
  EXPECT_TRUE(service->Calls().empty()) << "no event and no user id before the service is ready";

  ASSERT_TRUE(engine.RunUntil([&] { return manager->initialized(); }, 2.0));
  for (const Operation& operation : Operations()) {
    // Cleared before each operation, so every row is compared with its own calls alone. The first
    // round also removes what start-up recorded.
    service->Clear();
    operation.run(*manager);
    EXPECT_EQ(service->Calls(), operation.calls) << operation.what;
  }
  // Several operations looked up the English term on the way, and the player's Arabic must have
  // survived all of them.
  EXPECT_EQ(Localization::CurrentLanguage(), "Arabic");
}

TEST(AppEventsManager, EverySourceIsSentByItsMemberNameAndNoneNotAtAll) {
  TestEngine engine;
  auto service = std::make_shared<RecordingAppEvents>();
  platform::ScopedVendor<platform::AppEvents> scoped(service);
  AppEventsManager& manager =
      platform::SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  ASSERT_TRUE(engine.RunUntil([&] { return manager.initialized(); }, 2.0));
  // Indexed by the numeric value of EventSource, so the order here has to follow the enum: value 3
  // must be sent as source=Game_Entry. A source added to the enum needs a name here and a higher
  // loop bound.
  const char* const names[] = {"",
                               "Shop",
                               "Chest",
                               "Game_Entry",
                               "Game_InGame",
                               "Game_Over",
                               "Game_Sheesha",
                               "Game_VIP_Bonus",
                               "Daily_Rewards",
                               "Hourly_Bonus",
                               "Video_Bonus",
                               "Refill",
                               "Level_Up"};
  for (int value = 0; value < 13; ++value) {
    service->Clear();
    AppEventsManager::SendCoinsEarn(1, static_cast<AppEventsManager::EventSource>(value), "", "");
    std::vector<std::string> expected{"coin_earn", "quantity=1"};
    // Value 0 is none, for which the source parameter is absent; its empty name in the table only
    // keeps the indexes aligned.
    if (value != 0) expected.push_back(std::string("source=") + names[value]);
    EXPECT_EQ(service->Calls(), (std::vector<RecordedCall>{{"LogEvent", expected}})) << value;
  }
}

// The game just over: a casual room's game won with two item rewards.
void SetUpWonCasualGame() {
  GameDataBO room;
  // The same number as GameTypeSetting below, which ties this room to the game being played.
  room.KolvisaGameTypeSettingsId = 12;
  room.RoomType = "CASUAL_GAME";
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{room};
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.gameMode = GameSettingsBO::GAME_MODE::CASUAL;
  // Deliberately not the room's own type: PLAY_GAME would be reported as Leauge_game, so a
  // game_over event carrying the CASUAL_GAME term shows that the name came from the room record.
  settings.gameType = GameSettingsBO::GAMETYPE::PLAY_GAME;
  settings.GameTypeSetting = 12;
  settings.WinScore = 31;
  settings.ThemeID = 4;
  UserPrefs::MemberInfo.accountType = MemberBO::AccountType::GUEST;
  GameOverSheetBO& sheet = UserPrefs::LiveGame().GameOverSheet;
  sheet.isWIN = true;
  sheet.totalCoins = 1500;
  sheet.TotalXP = 40;
  sheet.TotalCr = 2;
  RewardBO rose;
  rose.Name = "Taunt_Rose";
  rose.Quantity = 2;
  RewardBO booster;
  booster.Name = "Booster_7";
  booster.Quantity = 1;
  sheet.itemRewards = std::vector<RewardBO>{rose, booster};
}

// Collects each game-over summary from the in-app log, oldest position first. A test can therefore
// check both the text and how many summaries were written.
std::vector<std::string> SummaryEntries() {
  std::vector<std::string> entries;
  const std::string text = UserPrefs::DataToEmail.Text();
  const std::string mark = ",\tcustom_game_over: ";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    // Skips the comma and tab of the mark, so the entry starts at custom_game_over.
    const std::size_t from = at + 2;
    // If no newline follows, find returns npos and the length becomes huge, which substr cuts down
    // to the end of the text.
    entries.push_back(text.substr(from, text.find('\n', from) - from));
  }
  return entries;
}

TEST_F(AppEventsWithEnglishTerms, AGameOverReportsTheCurrentRoomThenLogsTheSummaryReadyOrNot) {
  SetUpWonCasualGame();
  // Each value is a quoted string, numbers and booleans included. The rewards are joined as
  // name:quantity with " ; " between them, so two roses and one booster give Taunt_Rose:2 ;
  // Booster_7:1.
  const std::string summary =
      R"(custom_game_over: {"account_type":"GUEST","winner":"True","game_mode":"CASUAL","game_type":"PLAY_GAME",)"
      R"("win_score":"31","theme_id":"4","total_coins":"1500","total_xp":"40","total_crystals":"2",)"
      R"("item_reward":"Taunt_Rose:2 ; Booster_7:1"})";

  // The event and the summary part ways here: the event is dropped because the service is not
  // ready, while the summary is written to the log regardless.
  AppEventsManager::SendGameOver();
  EXPECT_TRUE(service->Calls().empty());
  EXPECT_EQ(SummaryEntries(), std::vector<std::string>{summary}) << "written before the service is ready";

  ASSERT_TRUE(engine.RunUntil([&] { return manager->initialized(); }, 2.0));
  service->Clear();
  // Empties the log so that the first summary is not counted again with the second.
  UserPrefs::DataToEmail.Replace("");
  AppEventsManager::SendGameOver();
  EXPECT_EQ(service->Calls(),
            (std::vector<RecordedCall>{{"LogEvent", {"game_over", "room_type=Amman Apartment"}}}));
  EXPECT_EQ(SummaryEntries(), std::vector<std::string>{summary});
  EXPECT_FALSE(console.Contains("custom_game_over")) << "the summary stays in the in-app log";
  EXPECT_EQ(Localization::CurrentLanguage(), "Arabic");
}

// No manager is created here, and the summary is written all the same. Game type and mode are set
// explicitly; the other values are the records' own defaults, such as a win score of 21 and theme
// 1. Without rewards the item_reward key stays, with an empty text.
TEST(AppEventsManager, AGameOverWithoutItemRewardsOrAGameSummarisesEmptyRewards) {
  TestEngine engine;
  platform::ConsoleCapture console;
  // Member and game as a fresh session holds them: no table was joined.
  UserPrefs::GameSettings.gameType = GameSettingsBO::GAMETYPE::FRIEND_GAME;
  UserPrefs::GameSettings.gameMode = GameSettingsBO::GAME_MODE::FRIENDS;
  AppEventsManager::SendGameOver();
  EXPECT_EQ(
      SummaryEntries(),
      std::vector<std::string>{
          R"(custom_game_over: {"account_type":"NONE","winner":"False","game_mode":"FRIENDS",)"
          R"("game_type":"FRIEND_GAME","win_score":"21","theme_id":"1","total_coins":"0","total_xp":"0",)"
          R"("total_crystals":"0","item_reward":""})"});
}

TEST(AppEventsManager, ASummaryKeepsServerTextThatIsNoUtf8AsReplacementCharacters) {
  TestEngine engine;
  platform::ConsoleCapture console;
  RewardBO broken;
  // The byte 0xFF cannot occur in valid UTF-8, so writing this name into JSON unchanged would not
  // give valid text.
  broken.Name = "Taunt_\xFF";
  broken.Quantity = 1;
  UserPrefs::LiveGame().GameOverSheet.itemRewards = std::vector<RewardBO>{broken};
  AppEventsManager::SendGameOver();
  const std::vector<std::string> entries = SummaryEntries();
  ASSERT_EQ(entries.size(), 1u);
  // EF BF BD is the UTF-8 form of the replacement character U+FFFD. It has to stand exactly where
  // the bad byte was, with the quantity after it intact, so one broken name does not cost the rest
  // of the summary.
  EXPECT_NE(entries[0].find(R"("item_reward":"Taunt_)"
                            "\xEF\xBF\xBD"
                            R"(:1")"),
            std::string::npos)
      << entries[0];
}

}  // namespace
