// From the arena's play button to the table's join frame: the arena screen built from its real
// layout hands a tier to the real table layout, which joins over the loopback game server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/ArenaScreen.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Button.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;
using State = GameManager::GameState;

// Fills the fields of a tier that differ between the cases. Fee and prize each name their currency
// as text, which the join frame turns into numbers or positions.
RotatingGames Tier(int sub, int fee, const std::string& feeCurrency, int win, const std::string& winCurrency,
                   std::vector<RewardBO> rewards) {
  RotatingGames tier;
  tier.rotatingGameSubID = sub;
  tier.tierEn = "Tier";
  tier.entryAmount = fee;
  tier.entryCurrency = feeCurrency;
  tier.winAmount = win;
  tier.winCurrency = winCurrency;
  tier.rewards = std::move(rewards);
  return tier;
}

// A bundle of 0 stands for a reward outside any bundle; the frame then names the reward itself.
RewardBO Reward(int id, int bundle) {
  RewardBO reward;
  reward.rewardID = id;
  reward.BundleID = bundle;
  reward.Quantity = 1;
  return reward;
}

class ArenaTableJoinTest : public ::testing::Test {
 protected:
  // Prepares a signed-in member on a connected socket and one running event with three tiers. A
  // constructor cannot use the fatal asserts, so the connection is checked with EXPECT.
  ArenaTableJoinTest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    platform::Settings::Override("TablePassword", "4321");
    testing_support::CreateDialogueRoot();
    testing_support::CreateUICamera();
    manager = &SceneObject::Create("GameManager").AddComponent<GameManager>();
    testing_support::AddFrameParser();
    testing_support::AddTagged<KolvisaUILayer>("KolvisaUIMessage", "KolvisaUIMessage");
    testing_support::AddTagged<Lobby>("LobbyParser", "Lobby");
    client = testing_support::ConnectSocketClient(engine, server);
    EXPECT_NE(client, nullptr);
    UserPrefs::SetMemberId(42);
    UserPrefs::MemberInfo.Id = 42;
    UserPrefs::MemberInfo.Level = 5;
    // Both balances lie above the fees of the tiers, 200 in the one currency and 50 crystals in
    // the other, so no tier is out of reach.
    UserPrefs::MemberInfo.GrapeLeaves = 1000;
    UserPrefs::MemberInfo.Crystals = 100;
    GameDataBO event;
    event.GameFor = "Current";
    event.KolvisaGameTypeSettingsId = 301;
    event.eventType = GameDataBO::EventType::ThreeTier;
    event.length = 31;
    event.ThemeID = 6;
    event.rotatingGames =
        std::vector<RotatingGames>{Tier(11, 200, "quorinCoins", 40, "crystals", {Reward(1, 9), Reward(2, 9)}),
                                   Tier(12, 100, "quorinCoins", 300, "coins", {}),
                                   Tier(13, 50, "crystals", 500, "coins", {Reward(7, 0)})};
    UserPrefs::GameData.Rotating = std::vector<GameDataBO>{event};
  }

  TestEngine engine;
  testing_support::LoopbackGameServer server;
  GameManager* manager = nullptr;
  ClientManager* client = nullptr;
};

// In the frames, the event's 301 and the tier's number are followed by fee and fee currency, then
// a coin prize and a crystal prize in separate fields. Slot 2 costs 50 crystals (1) and wins 500
// coins, so it reads 50,1,500,0. Slot 0 costs 200 (0) and wins 40 crystals, so it reads
// 200,0,0,40. The last field is the event's length of 31.
TEST_F(ArenaTableJoinTest, EachTierJoinsWithItsFeePrizeAndRewards) {
  struct Case {
    int slot;
    std::string frame;
  };
  // Slot 2 has one reward without a bundle and sends its id 7. The two rewards of slot 0 share
  // bundle 9, so the bundle goes out once and the reward id stays 0.
  for (const Case& c :
       {Case{2, "-10,801,42,301,13,50,1,500,0,0,7,0,31"}, Case{0, "-10,801,42,301,11,200,0,0,40,0,0,9,31"}}) {
    SCOPED_TRACE(c.frame);
    // The previous round left the game on the table, so each round starts again from the selection
    // screen.
    manager->SetCurrentGameState(State::GAMESELECTIONSCREEN);
    SceneObject* screen = platform::Resources::Instantiate(ArenaScreen::kLayout);
    ASSERT_NE(screen, nullptr);
    // The condition never holds, so this simply runs half a second for the screen to settle.
    engine.RunUntil([] { return false; }, 0.5);
    // Set again in each round and after the screen has settled, so the click meets one life both
    // times.
    UserPrefs::RotatingLives.Lives = 1;
    // The slot is the index of the tier's card among the children of the lower panel, in the order
    // of the event's tiers.
    SceneObject* play =
        screen->GetComponent<ArenaScreen>()->LowerPanel->transform().GetChild(c.slot)->object().Find(
            "PlayBtn");
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->GetComponent<platform::Button>()->Click());
    engine.RunFrames(2);
    ASSERT_EQ(manager->GetCurrentGameState(), State::GAMEPLAYSCCREEN);
    EXPECT_EQ(ArenaScreen::Find(), nullptr);

    // Counted after the click, so the comparison covers what the table itself sends and nothing
    // from before.
    const std::size_t mark = server.Frames().size();
    SceneObject* table = platform::Resources::Instantiate("GamePlay/GamePlay");
    ASSERT_NE(table, nullptr);
    engine.RunUntil([] { return false; }, 0.5);
    const std::vector<std::string> all = server.Frames();
    // The mark is capped at the list's size, so the iterator can never pass the end.
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())),
                                        all.end());
    // The whole list is compared, so a second join or any other frame fails too.
    EXPECT_EQ(sent, std::vector<std::string>{c.frame});
    // The table goes before the next round, and one frame lets the removal take effect.
    platform::Scene::Destroy(table);
    engine.RunFrames(1);
  }
}

}  // namespace
