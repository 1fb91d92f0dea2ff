// The links the widgets and the core use to reach voice chat, the member profile panel, the tiered
// ranking, the home screen's openers, the VIP rooms' rebuild after a store, the friendly room's end
// and the remote configuration's game host, through the client's real implementations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/Links.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/RankingLink.h"
#include "core/links/ScreensLink.h"
#include "core/links/SocialLink.h"
#include "modes/GameSelectionScreen.h"
#include "modes/PremiumScreen.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/Vendor.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/AppEventsManager.h"
#include "services/RemoteConfigurationManager.h"
#include "social/UserProfileDialogue.h"
#include "social/VoiceChatManager.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingAppEvents.h"
#include "tests/support/vendor/RecordingRemoteConfig.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::Ref;
using platform::SceneObject;
using testing_support::TestEngine;

// GoogleTest builds a new fixture for each test, so each one has its own engine, created before
// SetUp runs.
struct NeighbourLinksTest : ::testing::Test {
  TestEngine engine;

  // The links are installed here because the test bodies fetch them through Link<>::Get() and
  // several dereference the result unchecked.
  void SetUp() override {
    platform::Resources::SetRoot(KOLVISA_RESOURCES);
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    app::InstallLinks();
  }

  static SocialLink& Social() { return *Link<SocialLink>::Get(); }
};

TEST_F(NeighbourLinksTest, TheProfilePanelOpensUnderTheDialogRootShowsTheMemberAndClosesWithOnClose) {
  SceneObject& root = testing_support::CreateDialogueRoot();
  MemberBO member;
  member.Id = 31;
  member.ScreenName = "Rami";
  member.Level = 17;
  member.GamesWon = 48;
  member.GamesStarted = 112;
  int closed = 0;
  // The callback counts closings, so the test can tell one call from none or two.
  SceneObject* panel = Social().OpenUserProfile(root, member, [&] { ++closed; });
  ASSERT_NE(panel, nullptr);
  engine.Step(0.5);
  EXPECT_EQ(panel->name(), "PlayerProfile");
  EXPECT_EQ(panel->parent(), &root);
  auto* dialogue = panel->GetComponent<UserProfileDialogue>();
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(dialogue->NameLbl->Text(), "Rami");
  EXPECT_EQ(dialogue->LevelLbl->Text(), "17");
  ASSERT_NE(dialogue->Avatar(), nullptr);
  EXPECT_EQ(dialogue->Avatar()->nameLabel->Text(), "Rami");

  // The refill goes to the panel that is already open: the same dialogue component must show the
  // new level without being reopened.
  member.Level = 18;
  Social().RefillUserProfile(*panel, member);
  EXPECT_EQ(dialogue->LevelLbl->Text(), "18");

  // Taken before the click because a raw pointer could not tell that its object is gone, whereas
  // the Ref tests false once the panel is destroyed.
  const Ref<SceneObject> shown(panel);
  ASSERT_TRUE(dialogue->CloseBtn->Click());
  // No frame has run since the click, so the callback must come from the click itself; the panel
  // has the following second to disappear.
  EXPECT_EQ(closed, 1);
  engine.Step(1);
  EXPECT_FALSE(shown);
}

TEST_F(NeighbourLinksTest, VoiceCallsReachTheVoiceChatManager) {
  VoiceChatManager* voice = VoiceChatManager::Instance();
  ASSERT_NE(voice, nullptr);
  voice->AddParticipant("Rami");
  Social().VoiceMuteMyself(true);
  EXPECT_EQ(voice->MicrophoneAdjustment(), VoiceChatManager::kMutedAdjustment);
  Social().VoiceLocalMuteOther("Rami", true);
  EXPECT_TRUE(voice->FindParticipant("Rami")->localMute);
  Social().VoiceAdjustPlayerVolume(0.75F, "Rami");
  // The link takes a fraction and the manager keeps an adjustment on another scale: 0.75 is stored
  // as 10.
  EXPECT_EQ(voice->FindParticipant("Rami")->localVolumeAdjustment, 10);

  std::vector<std::tuple<std::string, std::string, bool>> heard;
  const int token =
      Social().AddSpeechDetected([&](const std::string& user, const std::string& channel, bool speaking) {
        heard.emplace_back(user, channel, speaking);
      });
  // Tokens are above zero, which leaves 0 free to mean no subscription, as in the removal further
  // down.
  EXPECT_GT(token, 0);
  voice->SpeechDetected("Rami", "table-7", true);
  Social().RemoveSpeechDetected(token);
  // Sent after the removal with a different flag, so a listener still attached would add a second
  // entry to `heard`.
  voice->SpeechDetected("Rami", "table-7", false);
  EXPECT_EQ(heard, (std::vector<std::tuple<std::string, std::string, bool>>{{"Rami", "table-7", true}}));
  // Nothing is asserted for these last two calls; they have to return normally with no
  // subscription left.
  Social().RemoveSpeechDetected(0);
  Social().ChatLogout();
}

TEST_F(NeighbourLinksTest, TheRankingLinkNamesTheTiersBadges) {
  RankingLink* ranking = Link<RankingLink>::Get();
  ASSERT_NE(ranking, nullptr);
  // The badge number is not simply the tier plus one: 0 gives 1, but 5 gives 4 and 9 gives 6.
  EXPECT_EQ(ranking->GetBadgeImageName(0), "RankBadge1");
  EXPECT_EQ(ranking->GetBadgeImageName(5), "RankBadge4");
  EXPECT_EQ(ranking->GetBadgeImageName(9), "RankBadge6");
}

TEST_F(NeighbourLinksTest, TheHomeScreenOpenersNeedAHomeScreen) {
  ScreensLink& screens = *Link<ScreensLink>::Get();
  // With no home screen in the scene the openers report false, so a caller can tell that nothing
  // opened.
  EXPECT_FALSE(screens.HomeScreenLevelSelector());
  EXPECT_FALSE(screens.HomeScreenPlayWithFriends());

  GameSelectionScreen::shouldHandleConnection = false;
  SceneObject* home = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
  ASSERT_NE(home, nullptr);
  engine.RunFrames(2);
  // Both lists are given a value, one with a single default room and one empty, before the room
  // choice is opened.
  UserPrefs::GameData.FFA = std::vector<GameDataBO>{GameDataBO{}};
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{};
  EXPECT_TRUE(screens.HomeScreenLevelSelector());
  engine.RunFrames(2);
  EXPECT_NE(home->Find("GameSelectionPanel/RoomChoiceScreen"), nullptr);
  EXPECT_TRUE(screens.HomeScreenPlayWithFriends());
}

TEST_F(NeighbourLinksTest, SwitchingTheHomeLayoutsCollidersReachesTheScreenOnItsPanel) {
  GameSelectionScreen::shouldHandleConnection = false;
  UserPrefs::SetMemberId(5150);
  SceneObject* home = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
  ASSERT_NE(home, nullptr);
  engine.RunFrames(2);
  // Deleted after the start-up frames, which may have written the key themselves. No frame runs
  // between here and the check, so its return must come from EnableColliders.
  platform::Prefs::DeleteKey("UpdateMemberDataCache");
  // The throttled member refresh stamps its time when it runs.
  GameManager::EnableColliders(home, false);
  EXPECT_TRUE(platform::Prefs::HasKey("UpdateMemberDataCache"));
}

TEST_F(NeighbourLinksTest, TheStoreClosingOverTheVipRoomsRebuildsTheirCards) {
  GameDataBO room;
  room.KolvisaGameTypeSettingsId = 11;
  room.ThemeURLHi = 20;
  // A copy that differs in settings id and theme, so the selected card can be recognised by its
  // id, 11 or 12.
  GameDataBO second = room;
  second.KolvisaGameTypeSettingsId = 12;
  second.ThemeURLHi = 21;
  UserPrefs::GameData.Premium = std::vector<GameDataBO>{room, second};
  UserPrefs::MemberInfo.isPremium = true;
  SceneObject& home = SceneObject::Create("GameSelectionPanel");
  SceneObject* made = platform::Resources::Instantiate(PremiumScreen::kLayout, &home);
  ASSERT_NE(made, nullptr);
  auto* screen = made->GetComponent<PremiumScreen>();
  engine.RunFrames(2);
  // Moves to the second card first; otherwise index 0 at the end would not show that the cards had
  // been rebuilt.
  screen->OnButtonRight();
  ASSERT_TRUE(engine.RunUntil([&] { return !screen->isSlidingByCoroutine; }, 2));
  ASSERT_EQ(screen->currentIndex, 1);

  screen->ShopBtnClicked("Addleaves");
  engine.RunFrames(1);
  SceneObject* store = made->FindChild("ShopScreen");
  ASSERT_NE(store, nullptr);
  // Destroying the store's object stands for closing it, and the frame after it lets the screen
  // react.
  platform::Destroy(store);
  engine.RunFrames(1);
  // The rebuild returns to the first card and selects its room too: the game type setting is 11,
  // not the second room's 12.
  EXPECT_EQ(screen->currentIndex, 0);
  EXPECT_EQ(UserPrefs::GameSettings.GameTypeSetting, 11);
}

TEST_F(NeighbourLinksTest, TheOpenFriendlyRoomIsDestroyedOnlyWhenThereIsOne) {
  ScreensLink& screens = *Link<ScreensLink>::Get();
  // False means there was no room to destroy; the same call gives true below once one exists.
  EXPECT_FALSE(screens.DestroyFriendlyScreen());

  const Ref<SceneObject> room(platform::Resources::Instantiate("MenusPrefab/FriendlyScreen"));
  ASSERT_TRUE(room);
  EXPECT_TRUE(screens.DestroyFriendlyScreen());
  engine.RunFrames(1);
  EXPECT_FALSE(room);
}

TEST_F(NeighbourLinksTest, AServerOverrideMovesTheNextGameConnectionAndLeavesTheOpenOne) {
  testing_support::LoopbackGameServer server;
  // The client connects before the override is supplied, so there is an open connection that must
  // survive it.
  ClientManager* client = testing_support::ConnectSocketClient(engine, server);
  ASSERT_NE(client, nullptr);
  auto config = std::make_shared<testing_support::RecordingRemoteConfig>();
  config->serverValues = {{"server_override", "localhost"}};
  // Both vendor recorders are in place before the managers that use them are created.
  platform::Vendor<platform::RemoteConfig>::Set(config);
  platform::Vendor<platform::AppEvents>::Set(std::make_shared<testing_support::RecordingAppEvents>());
  SceneObject::Create("AppEventsManager").AddComponent<AppEventsManager>();
  SceneObject::Create("RemoteConfigurationManager").AddComponent<RemoteConfigurationManager>();

  ASSERT_TRUE(engine.RunUntil([] { return RemoteConfigurationManager::isInitialized; }, 5));
  EXPECT_EQ(ClientManager::HostAddress(), "localhost");
  // A further second gives a wrongly triggered reconnect time to show; the server must still count
  // one connection.
  engine.Step(1);
  EXPECT_TRUE(client->isConnected.load());
  EXPECT_EQ(server.Connections(), 1);

  // The new host applies from the next ConnectSocket. "localhost" leads back to the same loopback
  // server, whose count therefore rises to 2.
  client->EndConnection("the test reconnects");
  client->ConnectSocket();
  EXPECT_TRUE(engine.RunUntil([&] { return client->isConnected.load() && server.Connections() == 2; }, 5));
}

}  // namespace
