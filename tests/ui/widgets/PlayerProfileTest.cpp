// The avatar built from its real layout under a "DialogueUI" root: what Setup shows for each kind
// of member, the recent-top-tier badge's day count on pinned wall clocks, the photo address
// rules, the empty seat, the trump marker and the entry cost, the profile popup with its time-out
// and the join-game balloon on the manual clock.
#include "ui/widgets/PlayerProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "platform/engine/Clock.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::TestEngine;

struct PlayerProfileTest : ::testing::Test {
  TestEngine engine;
  SceneObject* root = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    root = &testing_support::CreateDialogueRoot();
    Fake<testing_support::FakeRanking>().getBadgeImageName = [](int tier) {
      return "RankBadge" + std::to_string(tier == 0 ? 1 : (tier + 1) / 2);
    };
  }

  PlayerProfile* Make() {
    SceneObject* avatar = platform::Resources::Instantiate("MenusPrefab/PlayerProfile", root);
    if (!avatar) return nullptr;
    engine.RunFrames(1);
    return avatar->GetComponent<PlayerProfile>();
  }

  static MemberBO Member(int id, const std::string& name) {
    MemberBO m;
    m.Id = id;
    m.ScreenName = name;
    m.Level = 17;
    m.Tier = 5;
    m.CountryCode = "JO";
    return m;
  }

  static bool Shown(SceneObject* o) { return o && o->activeSelf(); }
  static bool Shown(const platform::Ref<SceneObject>& o) { return Shown(o.get()); }
  static std::string SpriteOf(const platform::Ref<SceneObject>& o) {
    auto* s = o ? o->GetComponent<platform::Sprite>() : nullptr;
    return s ? s->spriteName() : "<none>";
  }
};

TEST_F(PlayerProfileTest, TheBotShowsItsPictureWithoutLevelBadgesOrMic) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  p->haveMic = true;
  Fake<testing_support::FakeScreens>().voiceChatEnabled = [] { return true; };
  MemberBO bot = Member(PlayerProfile::kKivraId, "Kivra");
  bot.TopRankAchievement = TopRankAchievement{};
  bot.TopRankAchievement->LocalAchievement->Position = 2;
  PlayerProfile::Setup(p, bot, nullptr, false);
  engine.Step(1.5);
  EXPECT_TRUE(p->IsKivra());
  EXPECT_EQ(p->playerPhotoTexture->requestedPicture(), "Images/KivraAvatar@2x");
  EXPECT_FALSE(p->levelLabel->object().activeSelf());
  EXPECT_FALSE(Shown(p->tierBadgeGO));
  EXPECT_FALSE(Shown(p->masterRewardBadgeGO));
  EXPECT_FALSE(p->localBadgeSprite->object().activeSelf());
  EXPECT_FALSE(Shown(p->MicBtn)) << "the mic poll keeps the bot's mic hidden";

  bool requested = false;
  SceneObject* opened = nullptr;
  auto& network = Fake<testing_support::FakeNetwork>();
  network.request = [&](Endpoint, std::string, std::string) {
    requested = true;
    return platform::Routine(testing_support::fake_detail::Nothing());
  };
  Fake<testing_support::FakeSocial>().openUserProfile = [&](SceneObject& r, const MemberBO&,
                                                            std::function<void()>) {
    opened = &SceneObject::Create("PlayerProfile", &r);
    return opened;
  };
  p->OpenProfileBtn();
  engine.RunFrames(2);
  EXPECT_FALSE(requested);
  EXPECT_NE(opened, nullptr);
  EXPECT_EQ(p->profilePanel(), opened);
}

TEST_F(PlayerProfileTest, LocalPositionsPickTheirBadgeOrHideIt) {
  struct Case {
    int position;
    bool shown;
    std::string sprite;
  };
  const std::vector<Case> cases = {{3, true, "BadgeFlag3"},
                                   {4, true, "BadgeFlag10"},
                                   {10, true, "BadgeFlag10"},
                                   {0, false, ""},
                                   {11, false, ""}};
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    MemberBO m = Member(7, "Rami");
    m.TopRankAchievement = TopRankAchievement{};
    m.TopRankAchievement->LocalAchievement->Position = c.position;
    PlayerProfile::Setup(p, m, nullptr, false);
    EXPECT_EQ(p->localBadgeSprite->object().activeSelf(), c.shown) << c.position;
    if (c.shown) {
      EXPECT_EQ(p->localBadgeSprite->spriteName(), c.sprite) << c.position;
      EXPECT_EQ(p->localBadgeFlagSprite->spriteName(), "JO");
    }
  }
}

TEST_F(PlayerProfileTest, TwoWinsInARowLightTheFireAndOneDoesNot) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  MemberBO m = Member(7, "Rami");
  m.ConsecutiveWins = 1;
  PlayerProfile::Setup(p, m, nullptr, true);
  EXPECT_FALSE(p->fireFX->isEmitting());
  EXPECT_FALSE(Shown(p->VFX));
  m.ConsecutiveWins = 2;
  PlayerProfile::Setup(p, m, nullptr, true);
  engine.RunFrames(1);
  EXPECT_TRUE(p->fireFX->isEmitting());
  EXPECT_TRUE(Shown(p->VFX));
  // Stopping puts the container away one unscaled second later, even with the game paused.
  platform::Time::SetTimeScale(0);
  p->UpdateFire(true);
  EXPECT_FALSE(p->fireFX->isEmitting());
  engine.Step(0.9);
  EXPECT_TRUE(Shown(p->VFX));
  engine.Step(0.2);
  EXPECT_FALSE(Shown(p->VFX));
  platform::Time::SetTimeScale(1);
}

TEST_F(PlayerProfileTest, PhotoAddressesFollowTheSchemeAndPlaceholderRules) {
  struct Case {
    std::string fb, image, want;
  };
  const std::vector<Case> cases = {
      {"", "http://cdn.example/p/1?width=$0&height=$1&gender=$2",
       "https://cdn.example/p/1?width=profile&height=profile&gender="},
      {"http://graph.facebook.com/9/picture?width=$0&height=$1", "x",
       "https://graph.facebook.com/9/picture?width=215&height=215"},
      {"", "https://cdn.example/http/2.png", "https://cdn.example/http/2.png"},
      {"", "http://cdn.example/plain.png", "https://cdn.example/plain.png"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    MemberBO m = Member(7, "Rami");
    m.FBImageURL = c.fb;
    m.MemberImage = c.image;
    EXPECT_EQ(PlayerProfile::PhotoUrl(m), c.want) << c.fb << c.image;
  }
}

TEST_F(PlayerProfileTest, ARecentTopTierEntryShowsItsBadgeForThirteenDaysOnTheLocalClock) {
  using namespace std::chrono;
  const sys_seconds utc = sys_days{2026y / March / 10} + 9h;
  platform::Clock::Pin(utc, hours(4));
  const auto local = time_point_cast<milliseconds>(platform::Clock::LocalNow());
  struct Case {
    milliseconds age;
    bool badge;
  };
  const std::vector<Case> cases = {{days(13) + hours(23), true}, {days(14), false}};
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    MemberBO m = Member(7, "Rami");
    m.TopTieredRankAchievement = TopTieredRankAchievement{};
    TopTieredRankAchievementData entry;
    entry.Position = 2;
    entry.Reference = local - c.age;
    m.TopTieredRankAchievement->History.push_back(entry);
    PlayerProfile::Setup(p, m, nullptr, false);
    EXPECT_EQ(Shown(p->masterRewardBadgeGO), c.badge) << c.age.count();
    EXPECT_EQ(Shown(p->tierBadgeGO), !c.badge);
    if (c.badge)
      EXPECT_EQ(SpriteOf(p->masterRewardBadgeGO), "MasterReward2_empty");
    else
      EXPECT_EQ(SpriteOf(p->tierBadgeGO), "RankBadge3_empty");
  }
  platform::Clock::Unpin();
}

TEST_F(PlayerProfileTest, TheEmptySeatSearchesAndTheMarkerAndEntryCostShow) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  PlayerProfile::Setup(p, Member(7, "Rami"), nullptr, true);
  p->SetTeam(PlayerProfile::Team::Red);
  p->SetFindingPlayerState();
  EXPECT_FALSE(p->Member().has_value());
  EXPECT_EQ(p->playerPhotoTexture->requestedPicture(), "blankprofile2");
  EXPECT_EQ(p->nameLabel->Text(), "Searching...");
  EXPECT_EQ(p->nameLabel->fontSize(), 30);
  EXPECT_TRUE(Shown(p->searchingGO));
  EXPECT_TRUE(Shown(p->redBorder));
  EXPECT_FALSE(Shown(p->blueBorder));
  EXPECT_FALSE(Shown(p->entryCostGO));
  EXPECT_FALSE(p->canOpenProfile());

  p->SetKolvisa("d");
  EXPECT_EQ(p->kolvisaSprite->color(), (platform::Color{1, 0, 0, 1}));
  EXPECT_EQ(p->kolvisaSprite->spriteName(), "d");
  p->SetKolvisa("s");
  EXPECT_EQ(p->kolvisaSprite->color(), (platform::Color{0, 0, 0, 1}));
  p->SetKolvisa("");
  EXPECT_FALSE(p->kolvisaSprite->object().activeSelf());

  UserPrefs::GameSettings.EntryCurrency = "Crystals";
  UserPrefs::GameSettings.EntryFeeCrystals = 25;
  UserPrefs::GameSettings.EntryFeeCoins = 0;
  UserPrefs::GameSettings.PlayWithCrystal = true;
  p->UpdateEntryCost();
  EXPECT_TRUE(Shown(p->entryCostGO));
  EXPECT_EQ(p->entryCostLabel->Text(), "25");
  EXPECT_EQ(p->entryCostIcon->spriteName(), "Crystal@2x~ipad");
  EXPECT_TRUE(Shown(p->glowBorder));
}

TEST_F(PlayerProfileTest, TheProfilePopupOpensAfterTheMemberRecordAndATimeOutAllowsTapsAgain) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  PlayerProfile::Setup(p, Member(77, "Other"), nullptr, false);
  std::vector<std::string> urls;
  std::function<void(const MemberBO&)> updated;
  bool reply = false;
  auto& network = Fake<testing_support::FakeNetwork>();
  network.addMemberUpdated = [&](std::function<void(const MemberBO&)> h) {
    updated = std::move(h);
    return platform::EventToken{1};
  };
  network.request = [&](Endpoint e, std::string url, std::string) -> platform::Routine {
    EXPECT_EQ(e.kind, ParserType::MEMBER_FULL_INFO);
    urls.push_back(url);
    return [](bool* answered) -> platform::Routine {
      co_await platform::Until([answered] { return *answered; });
    }(&reply);
  };
  int opened = 0;
  std::function<void()> close;
  Fake<testing_support::FakeSocial>().openUserProfile = [&](SceneObject& r, const MemberBO& m,
                                                            std::function<void()> onClose) {
    ++opened;
    EXPECT_EQ(m.ScreenName, "Other, full");
    close = std::move(onClose);
    return &SceneObject::Create("PlayerProfile", &r);
  };
  p->OpenProfileBtn();
  p->OpenProfileBtn();  // a second tap while loading
  engine.RunFrames(2);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_NE(urls[0].find("members/77?IncludeWardrobe=False&IncludeRank=True&InfoLevel=Private&"
                         "fullAchievementsHistory=True&self=False"),
            std::string::npos)
      << urls[0];
  EXPECT_NE(p->loader(), nullptr);
  MemberBO full = Member(77, "Other, full");
  ASSERT_TRUE(updated);
  updated(full);
  reply = true;
  engine.RunFrames(3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(p->nameLabel->Text(), "Other, full");
  EXPECT_EQ(p->loader(), nullptr);
  EXPECT_FALSE(p->canOpenProfile());
  ASSERT_TRUE(close);
  close();
  EXPECT_TRUE(p->canOpenProfile());

  // Silence, with the game paused: the unscaled 5 s still end the wait.
  reply = false;
  platform::Time::SetTimeScale(0);
  p->OpenProfileBtn();
  engine.Step(4.8);
  EXPECT_EQ(root->GetComponentInChildren<GenericDialogueBox>(), nullptr);
  engine.Step(0.4);
  auto* box = root->GetComponentInChildren<GenericDialogueBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Message ? box->Message->Text() : "", "Please try again later.");
  EXPECT_TRUE(p->canOpenProfile());
  EXPECT_EQ(p->loader(), nullptr);
  EXPECT_EQ(opened, 1);
  platform::Time::SetTimeScale(1);
}

TEST_F(PlayerProfileTest, TheJoinBalloonHidesItself120SecondsAfterTheLastShow) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  p->ShowJoinGamePopup("Join Rami?");
  EXPECT_TRUE(Shown(p->joinGamePopup));
  engine.Step(100);
  p->ShowJoinGamePopup("Join Rami?");
  engine.Step(100);
  EXPECT_TRUE(Shown(p->joinGamePopup));
  engine.Step(21);
  EXPECT_FALSE(Shown(p->joinGamePopup));
}

}  // namespace
