// The avatar built from its real layout under a "DialogueUI" root: what Setup shows for each kind
// of member, the recent-top-tier badge's day count on pinned wall clocks, the photo address
// rules, the empty seat, the trump marker and the entry cost, the profile popup with its time-out
// and the join-game balloon on the manual clock.
#include "ui/widgets/PlayerProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RecordJson.h"
#include "platform/engine/Clock.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/image/Image.h"
#include "platform/net/Http.h"
#include "platform/render/ScreenCapture.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Texture.h"
#include "platform/widgets/UIRoot.h"
#include "tests/platform/render/Golden.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using platform::SceneObject;
using testing_support::Fake;
using testing_support::TestEngine;

// Builds avatars from the real layout, binds member records to them with Setup and reads the
// result from their labels, sprites and active flags. Make loads one avatar under the dialog root
// and runs a frame, so tests call it first. Unrelated services are replaced by fakes whose
// function hooks a test fills before the step that uses them. User preferences, the wall clock,
// the time scale and the screen size are shared statics, so a change to them reaches beyond one
// avatar. The voice tests extend this fixture with a seat whose microphone is already showing.
struct PlayerProfileTest : ::testing::Test {
  TestEngine engine;
  SceneObject* root = nullptr;

  void SetUp() override {
    platform::Resources::SetRoot(TestEngine::GameResources());
    UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
    root = &testing_support::CreateDialogueRoot();
    // Two tiers share a badge: tier 5 gives (5 + 1) / 2 = 3, "RankBadge3", and tier 7 gives 4.
    // Tier 0 is mapped to 1 by hand, because the division would give 0.
    Fake<testing_support::FakeRanking>().getBadgeImageName = [](int tier) {
      return "RankBadge" + std::to_string(tier == 0 ? 1 : (tier + 1) / 2);
    };
  }

  // Returns null when the layout cannot be loaded or has no PlayerProfile, so callers assert
  // before use. The frame lets the new components start before Setup is called on them.
  PlayerProfile* Make() {
    SceneObject* avatar = platform::Resources::Instantiate("MenusPrefab/PlayerProfile", root);
    if (!avatar) return nullptr;
    engine.RunFrames(1);
    return avatar->GetComponent<PlayerProfile>();
  }

  // Level 17, tier 5 and country "JO" are what later checks rely on: tier 5 leads to "RankBadge3"
  // and the country code to the local badge's flag.
  static MemberBO Member(int id, const std::string& name) {
    MemberBO m;
    m.Id = id;
    m.ScreenName = name;
    m.Level = 17;
    m.Tier = 5;
    m.CountryCode = "JO";
    return m;
  }

  // Reads the object's own flag, not its parents', and treats null as hidden. Tests that care
  // about a hidden parent use activeInHierarchy instead.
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
  // The microphone, voice chat and a local position of 2 are all supplied on purpose: they are
  // conditions for showing a mic or a badge, so their absence below is due to the bot's id.
  p->haveMic = true;
  Fake<testing_support::FakeScreens>().voiceChatEnabled = [] { return true; };
  MemberBO bot = Member(PlayerProfile::kKivraId, "Kivra");
  bot.TopRankAchievement = TopRankAchievement{};
  bot.TopRankAchievement->LocalAchievement->Position = 2;
  PlayerProfile::Setup(p, bot, nullptr, false);
  // Long enough for the microphone poll to run, which might otherwise switch the button on after
  // Setup has hidden it.
  engine.Step(1.5);
  EXPECT_TRUE(p->IsKivra());
  EXPECT_EQ(p->playerPhotoTexture->requestedPicture(), "Images/KivraAvatar@2x");
  EXPECT_FALSE(p->levelLabel->object().activeInHierarchy());
  EXPECT_FALSE(Shown(p->tierBadgeGO));
  EXPECT_FALSE(Shown(p->masterRewardBadgeGO));
  EXPECT_FALSE(p->localBadgeSprite->object().activeSelf());
  EXPECT_FALSE(Shown(p->MicBtn)) << "the mic poll keeps the bot's mic hidden";

  bool requested = false;
  SceneObject* opened = nullptr;
  auto& network = Fake<testing_support::FakeNetwork>();
  // Setting the flag is the point of this hook: the bot's profile must open straight from the
  // record at hand, so no request may be made.
  network.request = [&](Endpoint, const std::string&, const std::string&) {
    requested = true;
    return platform::Routine(testing_support::fake_detail::Nothing());
  };
  Fake<testing_support::FakeSocial>().openUserProfile = [&](SceneObject& r, const MemberBO&,
                                                            const std::function<void()>&) {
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
  // Position 3 has its own badge, 4 and 10 share "BadgeFlag10", and 0 and 11 lie just outside the
  // range. One avatar goes through them in turn, so the 0 after the 10 also shows that a visible
  // badge is hidden again.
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
  // One win is just below the limit and two wins reach it. The same avatar is bound twice, so the
  // fire has to react to a new record.
  m.ConsecutiveWins = 1;
  PlayerProfile::Setup(p, m, nullptr, true);
  EXPECT_FALSE(p->fireFX->isEmitting());
  EXPECT_FALSE(Shown(p->VFX));
  m.ConsecutiveWins = 2;
  PlayerProfile::Setup(p, m, nullptr, true);
  engine.RunFrames(1);
  EXPECT_TRUE(p->fireFX->isEmitting());
  EXPECT_TRUE(Shown(p->VFX));
  EXPECT_TRUE(p->fireFX->object().activeInHierarchy());
  // Stopping puts the container away one unscaled second later, even with the game paused.
  platform::Time::SetTimeScale(0);
  // Passing true stops the fire although the record still has two wins.
  p->UpdateFire(true);
  EXPECT_FALSE(p->fireFX->isEmitting());
  EXPECT_FALSE(p->fireFX->object().activeInHierarchy()) << "the flame goes with its particles";
  // The checks at 0.9 s and 1.1 s enclose the one-second delay; with the time scale at 0, a scaled
  // timer would leave the container up.
  engine.Step(0.9);
  EXPECT_TRUE(Shown(p->VFX));
  engine.Step(0.2);
  EXPECT_FALSE(Shown(p->VFX));
  platform::Time::SetTimeScale(1);
}

TEST_F(PlayerProfileTest, TheSparklesShowTheFlameOnlyWithAWinStreak) {
  struct Case {
    int wins;
    bool flame;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.wins);
    // A new avatar per case keeps the flame state of an earlier one out of the comparison.
    PlayerProfile* p = Make();
    ASSERT_NE(p, nullptr);
    MemberBO m = Member(7, "Rami");
    m.ConsecutiveWins = c.wins;
    // The last argument is false, unlike in the streak test above, so what appears afterwards
    // comes from PlaySparkles.
    PlayerProfile::Setup(p, m, nullptr, false);
    p->PlaySparkles();
    engine.RunFrames(1);
    EXPECT_TRUE(Shown(p->VFX)) << "the sparkles play";
    EXPECT_EQ(p->fireFX->object().activeInHierarchy(), c.flame);
  }
}

TEST_F(PlayerProfileTest, PhotoAddressesFollowTheSchemeAndPlaceholderRules) {
  struct Case {
    std::string fb, image, want;
  };
  // For a member image $0 and $1 become "profile" and $2 becomes empty, while a Facebook address
  // gets 215 for both sizes and wins over the member image "x". An http scheme turns into https,
  // but an address that already has https is left alone, even with "http" in its path. Without
  // either address the result is empty.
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

TEST_F(PlayerProfileTest, ATapOnTheAvatarStartsLoadingItsProfilePopup) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  PlayerProfile::Setup(p, Member(404, "Kivra"), nullptr, false);
  auto* button = p->object().GetComponent<platform::Button>();
  ASSERT_NE(button, nullptr);
  // The loader is compared before and straight after the click, with no frame between, so the tap
  // itself has to create it.
  EXPECT_EQ(p->loader(), nullptr);
  EXPECT_TRUE(button->Click());
  EXPECT_NE(p->loader(), nullptr) << "the avatar's own button does not open its profile";
}

TEST_F(PlayerProfileTest, AMembersPhotoAddressIsDownloadedIntoTheAvatarAsACircle) {
  testing_support::LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  // The photo is wider than it is high, so the crop is visible in the size: the circle takes the
  // shorter side and the result is 120 x 120.
  platform::Image photo(200, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) photo.SetPixel(x, y, {200, 90, 40, 255});
  const std::optional<std::string> png = photo.EncodePng();
  ASSERT_TRUE(png.has_value());
  server.Reply("GET", "/pics/https-friend.png", {200, *png, "image/png", {}, false});
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  MemberBO friendMember = Member(88, "Friend");
  // "https" in the path: the address keeps its http scheme, so the loopback server serves it.
  friendMember.MemberImage = server.Url("/pics/https-friend.png");

  PlayerProfile::Setup(p, friendMember, nullptr, false);
  // The image can be missing while the download runs, so the lambda tests for null and can be
  // polled. Waiting for 120 x 120 skips whatever placeholder stands there first.
  const auto shows = [&] {
    const auto& image = p->playerPhotoTexture ? p->playerPhotoTexture->image() : nullptr;
    return image && image->width() == 120 && image->height() == 120;
  };
  ASSERT_TRUE(engine.RunUntil(shows, 3)) << "the photo never reached the avatar";
  const auto requests = server.Requests();
  // One binding must cause one download; a repeated request for the same picture would fail here.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/pics/https-friend.png");
  ASSERT_TRUE(p->Member().has_value());
  ASSERT_NE(p->Member()->profileTexture, nullptr);
  // The cropped picture is also stored in the avatar's own member record, not just on the widget.
  EXPECT_EQ(p->Member()->profileTexture->width(), 120);
}

TEST_F(PlayerProfileTest, ARecentTopTierEntryShowsItsBadgeForThirteenDaysOnTheLocalClock) {
  using namespace std::chrono;
  const sys_seconds utc = sys_days{2026y / March / 10} + 9h;
  // 09:00 UTC with an offset of four hours gives 13:00 local time. The entries below are dated
  // back from that local time.
  platform::Clock::Pin(utc, hours(4));
  const auto local = time_point_cast<milliseconds>(platform::Clock::LocalNow());
  struct Case {
    milliseconds age;
    bool badge;
  };
  // The limit lies between 13 days 23 hours and 14 days. The second row also tells the clocks
  // apart: measured from UTC, four hours earlier, the entry would be 13 days 20 hours old and
  // still show its badge.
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
    // The two badges exclude each other: the top-tier one replaces the tier badge while it is
    // recent, and the tier badge returns on the same avatar afterwards.
    EXPECT_EQ(Shown(p->masterRewardBadgeGO), c.badge) << c.age.count();
    EXPECT_EQ(Shown(p->tierBadgeGO), !c.badge);
    if (c.badge)
      EXPECT_EQ(SpriteOf(p->masterRewardBadgeGO), "MasterReward2_empty");
    else
      EXPECT_EQ(SpriteOf(p->tierBadgeGO), "RankBadge3_empty");
  }
  // The pin is static, so it is released for whatever runs next.
  platform::Clock::Unpin();
}

TEST_F(PlayerProfileTest, TheEmptySeatSearchesAndTheMarkerAndEntryCostShow) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  // A real member is bound first, so the checks below show that the empty seat clears an earlier
  // record and does not merely start blank.
  PlayerProfile::Setup(p, Member(7, "Rami"), nullptr, true);
  p->SetTeam(PlayerProfile::Team::Red);
  p->SetFindingPlayerState();
  EXPECT_FALSE(p->Member().has_value());
  EXPECT_EQ(p->playerPhotoTexture->requestedPicture(), "blankprofile2");
  EXPECT_EQ(p->nameLabel->Text(), "Searching...");
  EXPECT_EQ(p->nameLabel->fontSize(), 30);
  EXPECT_TRUE(Shown(p->searchingGO));
  // The team was set before the seat was emptied, and its border has to survive that.
  EXPECT_TRUE(Shown(p->redBorder));
  EXPECT_FALSE(Shown(p->blueBorder));
  EXPECT_FALSE(Shown(p->entryCostGO));
  // With no member bound there is no profile to open.
  EXPECT_FALSE(p->canOpenProfile());

  // "d" is tinted red and "s" black, with the letter itself as the sprite name. The empty string
  // takes the marker away.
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
  // This flag goes with the glowing border, while the icon comes from the currency, as the next
  // test's last row shows.
  UserPrefs::GameSettings.PlayWithCrystal = true;
  p->UpdateEntryCost();
  EXPECT_TRUE(Shown(p->entryCostGO));
  EXPECT_EQ(p->entryCostLabel->Text(), "25");
  EXPECT_EQ(p->entryCostIcon->spriteName(), "Crystal@2x~ipad");
  EXPECT_TRUE(Shown(p->glowBorder));
}

TEST_F(PlayerProfileTest, TheEntryCostIconIsTheFeesCurrency) {
  // The currency is optional, and a table without one counts as paid in coins. The label takes the
  // coin fee when it is above 0 and the crystal fee otherwise, as the expectation below computes
  // it.
  struct Case {
    const char* name;
    std::optional<std::string> currency;
    int coins;
    int crystals;
    bool withCrystal;
    const char* icon;
  };
  // One avatar for every table in turn, as a seat shows one table after another.
  const Case cases[] = {
      {"an arena tier paid in coins", "quorinCoins", 500, 0, false, "coin_small"},
      {"an arena tier paid in crystals", "crystals", 0, 50, true, "Crystal@2x~ipad"},
      {"a casual room", std::nullopt, 300, 0, false, "coin_small"},
      {"an unknown currency, booked as coins", "gems", 200, 0, true, "coin_small"},
  };
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSettingsBO& settings = UserPrefs::GameSettings;
    settings.EntryCurrency = c.currency;
    settings.EntryFeeCoins = c.coins;
    settings.EntryFeeCrystals = c.crystals;
    settings.PlayWithCrystal = c.withCrystal;
    p->UpdateEntryCost();
    EXPECT_EQ(p->entryCostLabel->Text(), std::to_string(c.coins > 0 ? c.coins : c.crystals));
    // In the last row PlayWithCrystal is true but the fee is 200 coins in an unknown currency, so
    // an icon chosen by that flag would be wrong. "crystals" in lower case counts just like
    // "Crystals" in the test before.
    EXPECT_EQ(p->entryCostIcon->spriteName(), c.icon);
    // A sprite name can be set without a matching picture, so the lookup in the atlas is checked
    // separately.
    EXPECT_NE(p->entryCostIcon->sprite(), nullptr) << "the picture is in the avatar's atlas";
  }
}

// The REST client's part for these tests: the GET to the loopback server, and the full record it
// answers handed to the member-updated subscriber as the reply parser does.
platform::Routine LoopbackGet(std::string url, const std::function<void(const MemberBO&)>* updated) {
  // The address is a by-value parameter, so it lives in the coroutine's frame; a reference could
  // dangle once the caller has returned.
  platform::HttpRequest request = platform::Http::Get(std::move(url));
  co_await request;
  // The subscriber is reached through a pointer and tested after the wait, so one removed in the
  // meantime is not called. A failed request reports nothing, which the avatar sees as silence.
  if (request.ok() && *updated) (*updated)(RecordJson::Read<MemberBO>(request.body()));
}

TEST_F(PlayerProfileTest, TheProfilePopupOpensAfterTheMemberRecordAndATimeOutAllowsTapsAgain) {
  testing_support::LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  // The avatar builds its request address from this setting, so it has to point at the loopback
  // server before the first tap.
  Constants::SetSERVICE_URL(server.Url("/"));
  server.Reply("GET", "/members/77",
               {200, R"({"Id":77,"ScreenName":"Other, full","Level":30})", "application/json", {}, false});
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  PlayerProfile::Setup(p, Member(77, "Other"), nullptr, false);
  // Filled when the avatar subscribes and emptied when it unsubscribes. The request hook passes
  // its address on, so the reply goes to whoever is subscribed when it arrives.
  std::function<void(const MemberBO&)> updated;
  auto& network = Fake<testing_support::FakeNetwork>();
  network.addMemberUpdated = [&](std::function<void(const MemberBO&)> h) {
    updated = std::move(h);
    return platform::EventToken{1};
  };
  network.removeMemberUpdated = [&](platform::EventToken) { updated = nullptr; };
  network.request = [&](Endpoint e, std::string url, const std::string&) {
    EXPECT_EQ(e.kind, ParserType::MEMBER_FULL_INFO);
    return LoopbackGet(std::move(url), &updated);
  };
  int opened = 0;
  std::function<void()> close;
  Fake<testing_support::FakeSocial>().openUserProfile = [&](SceneObject& r, const MemberBO& m,
                                                            std::function<void()> onClose) {
    ++opened;
    // Setup was given the name "Other", so "Other, full" shows that the popup waits for the
    // server's record.
    EXPECT_EQ(m.ScreenName, "Other, full");
    close = std::move(onClose);
    return &SceneObject::Create("PlayerProfile", &r);
  };
  p->OpenProfileBtn();
  EXPECT_NE(p->loader(), nullptr);
  p->OpenProfileBtn();  // a second tap while loading
  // The limit of 4 s is below the avatar's own 5 s time-out, so a popup found here came from the
  // reply.
  ASSERT_TRUE(engine.RunUntil([&] { return opened > 0; }, 4));
  const auto requests = server.Requests();
  // Two taps but one request: the tap during loading was ignored.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(
      requests[0].target,
      "/members/77?IncludeWardrobe=False&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=True&"
      "self=False");
  engine.RunFrames(1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(p->nameLabel->Text(), "Other, full");
  EXPECT_EQ(p->levelLabel->Text(), "30");
  EXPECT_EQ(p->loader(), nullptr);
  ASSERT_TRUE(close);
  // The popup's owner calls this when it closes, and the avatar accepts taps again.
  close();
  EXPECT_TRUE(p->canOpenProfile());

  // Silence, with the game paused: the unscaled 5 s still end the wait.
  server.Reply("GET", "/members/77", {200, "{}", "application/json", {}, true});
  // With the game paused, a wait on scaled time would not end, so the checks at 4.8 s and 5.2 s
  // also prove that the 5 s are unscaled.
  platform::Time::SetTimeScale(0);
  p->OpenProfileBtn();
  engine.Step(4.8);
  EXPECT_EQ(root->GetComponentInChildren<GenericDialogueBox>(), nullptr);
  EXPECT_FALSE(p->canOpenProfile());
  engine.Step(0.4);
  auto* box = root->GetComponentInChildren<GenericDialogueBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Title ? box->Title->Text() : "", "Error");
  EXPECT_EQ(box->Message ? box->Message->Text() : "", "Please try again later.");
  EXPECT_TRUE(p->canOpenProfile());
  EXPECT_EQ(p->loader(), nullptr);
  // The time-out shows the error box and must not open a popup, so the count from the first half
  // stands.
  EXPECT_EQ(opened, 1);
  p->OpenProfileBtn();
  EXPECT_NE(p->loader(), nullptr) << "a tap after the time-out loads again";
  // Lets go of the reply that the server was told to hold back.
  server.Release();
  platform::Time::SetTimeScale(1);
}

TEST_F(PlayerProfileTest, ChoosingAPhotoWithoutTheGalleryPermissionSaysSo) {
  struct Case {
    std::string permission, answer;
  };
  // The first row is refused beforehand, and the "granted" answer must not matter because the
  // player is not asked. The second row asks and is refused. Both end in the same message.
  for (const Case& c : {Case{"denied", "granted"}, Case{"ask", "denied"}}) {
    platform::Settings::Override("GalleryPermission", c.permission);
    platform::Settings::Override("GalleryPermissionAnswer", c.answer);
    PlayerProfile* p = Make();
    ASSERT_NE(p, nullptr);
    p->SelectPhotoBtn();
    engine.RunFrames(2);
    GenericDialogueBox* box = root->GetComponentInChildren<GenericDialogueBox>();
    ASSERT_NE(box, nullptr) << c.permission;
    EXPECT_EQ(box->Message ? box->Message->Text() : "",
              "Allow the game to read your photos to choose a picture.");
    // The box is searched for by type under the shared root, so this one has to be gone before the
    // next round looks for its own.
    platform::Scene::Destroy(&box->object());
    platform::Scene::Destroy(&p->object());
    engine.RunFrames(1);
  }
}

TEST_F(PlayerProfileTest, ANewlyLoadedOwnPhotoRebindsTheFirstOwnAvatarThatSeesIt) {
  UserPrefs::MemberInfo = Member(5, "Me");
  // The other member's avatar is created first, so it could be the first to see the flag; it must
  // leave the flag for the avatar that shows the player's own id.
  PlayerProfile* other = Make();
  PlayerProfile* own = Make();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(own, nullptr);
  PlayerProfile::Setup(other, Member(7, "Rami"), nullptr, false);
  PlayerProfile::Setup(own, UserPrefs::MemberInfo, nullptr, false);
  UserPrefs::MemberInfo.Level = 18;
  // The flag is a shared static used as a one-time signal: the matching avatar rebinds from
  // MemberInfo, going from level 17 to 18, and clears it.
  UserPrefs::UpdateProfile = true;
  engine.RunFrames(1);
  EXPECT_FALSE(UserPrefs::UpdateProfile);
  EXPECT_EQ(own->levelLabel->Text(), "18");
  EXPECT_EQ(other->nameLabel->Text(), "Rami");
}

TEST_F(PlayerProfileTest, TheJoinBalloonHidesItself120SecondsAfterTheLastShow) {
  PlayerProfile* p = Make();
  ASSERT_NE(p, nullptr);
  p->ShowJoinGamePopup("Join Rami?");
  EXPECT_TRUE(Shown(p->joinGamePopup));
  // The second show comes at 100 s and restarts the wait. At 200 s the balloon is still up,
  // although the first wait would have ended at 120 s, and at 221 s it is gone, 121 s after the
  // last show.
  engine.Step(100);
  p->ShowJoinGamePopup("Join Rami?");
  engine.Step(100);
  EXPECT_TRUE(Shown(p->joinGamePopup));
  engine.Step(21);
  EXPECT_FALSE(Shown(p->joinGamePopup));
}

}  // namespace

namespace {

using platform::SceneObject;
using testing_support::Fake;

// Adds voice chat to the avatar fixture. The base SetUp runs first, since the avatars need its
// root and resources; then the local player becomes id 5, which is how a test chooses between the
// own seat and someone else's. `social` points to the fake that records volume and mute calls and
// raises the speaking events.
struct PlayerProfileVoiceTest : PlayerProfileTest {
  testing_support::FakeSocial* social = nullptr;

  void SetUp() override {
    PlayerProfileTest::SetUp();
    UserPrefs::MemberInfo.Id = 5;
    UserPrefs::MemberInfo.ScreenName = "Me";
    Fake<testing_support::FakeScreens>().voiceChatEnabled = [] { return true; };
    social = &Fake<testing_support::FakeSocial>();
  }
  // Speaking events carry a screen name and not an id, so a test must pass the name that the seat
  // was bound with.
  void Speech(const std::string& name, bool speaking) { social->RaiseSpeechDetected(name, "room", speaking); }

  // The microphone has to be marked present before the poll runs, and the poll, not Setup, shows
  // the button. Without the 1.1 s wait a test would start with the mic still hidden.
  PlayerProfile* Seat(int id, const std::string& name) {
    PlayerProfile* p = Make();
    if (!p) return nullptr;
    p->haveMic = true;
    PlayerProfile::Setup(p, Member(id, name), nullptr, true);
    engine.Step(1.1);  // the microphone poll
    return p;
  }
};

TEST_F(PlayerProfileVoiceTest, TheVolumePopupStaysThreeSecondsAfterTheLastChangeAndAnOutsideTapFadesIt) {
  PlayerProfile* p = Seat(7, "Rami");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Shown(p->MicBtn));
  EXPECT_EQ(social->speechHandlers.size(), 1u) << "the speaking indicator subscribes once the mic shows";
  p->OnMicClicked();
  EXPECT_TRUE(p->volumePopupUp());
  EXPECT_EQ(p->VolumeManager->parent(), root) << "the popup goes under the dialog root";
  engine.Step(2);
  // The change comes 2 s after opening and restarts the three seconds. The popup is still up 2.8 s
  // later, 4.8 s after it opened, and gone at 3.1 s after the change.
  p->OnVolumeSlider(0.75f);
  // Volume and mute state are kept in static maps by screen name, shared by the avatars.
  EXPECT_FLOAT_EQ(PlayerProfile::VOLUME_STATUS().at("Rami"), 0.75f);
  engine.Step(2.8);
  EXPECT_TRUE(p->volumePopupUp());
  engine.Step(0.3);
  EXPECT_FALSE(p->volumePopupUp());
  // Opening the popup moves the mic button out from under the avatar, so closing it has to give
  // the button back.
  EXPECT_EQ(p->MicBtn->parent(), &p->object()) << "the mic button comes back under the avatar";

  p->OnMicClicked();
  ASSERT_TRUE(p->volumePopupUp());
  p->OnClickedOutside();
  engine.RunFrames(1);
  EXPECT_FALSE(p->volumePopupUp());

  // With the slider up, a tap on another player's mic mutes them and fades the slider.
  p->OnMicClicked();
  p->OnMicClicked();
  engine.RunFrames(1);
  EXPECT_FALSE(p->volumePopupUp());
  EXPECT_TRUE(PlayerProfile::MUTE_STATUS().at("Rami"));
  // The popup was opened three times but the slider was moved once, and one volume call is what
  // the fake has recorded.
  ASSERT_EQ(social->voiceAdjustPlayerVolumeCalls.size(), 1u);
  EXPECT_FLOAT_EQ(social->voiceAdjustPlayerVolumeCalls[0].first, 0.75f);
  EXPECT_EQ(social->voiceAdjustPlayerVolumeCalls[0].second, "Rami");
  EXPECT_EQ(social->voiceLocalMuteOtherCalls, (std::vector<std::pair<std::string, bool>>{{"Rami", true}}));
  EXPECT_TRUE(social->voiceMuteMyselfCalls.empty());
}

TEST_F(PlayerProfileVoiceTest, TheOwnMicTogglesTheOwnMuteAndNeverShowsTheSlider) {
  PlayerProfile* p = Seat(5, "Me");
  ASSERT_NE(p, nullptr);
  p->OnMicClicked();
  EXPECT_FALSE(p->volumePopupUp());
  p->OnMicClicked();
  engine.RunFrames(1);
  EXPECT_FALSE(p->volumePopupUp());
  // Two clicks give mute and then unmute, through the call for the own voice and not the one that
  // mutes others.
  EXPECT_EQ(social->voiceMuteMyselfCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(social->voiceLocalMuteOtherCalls.empty());
  EXPECT_FALSE(PlayerProfile::MUTE_STATUS().at("Me"));
}

TEST_F(PlayerProfileVoiceTest, SpeakingRaisesTheLevelAndSilenceLowersItForTheShownNameOnly) {
  PlayerProfile* p = Seat(7, "Rami");
  ASSERT_NE(p, nullptr);
  auto* clip = p->MicBtn->GetComponentInChildren<platform::Panel>(true);
  ASSERT_NE(clip, nullptr);
  // An event for a name this seat does not show must leave the level at its resting offset of
  // -120.
  Speech("Someone", true);
  engine.Step(1.1);
  EXPECT_FLOAT_EQ(clip->clipOffset().y, -120);
  Speech("Rami", true);
  engine.Step(1.1);
  // Speaking lifts the clip from -120 to -40 within 1.1 s, and silence brings it back within 0.6
  // s; the waits give the movement time to finish.
  EXPECT_FLOAT_EQ(clip->clipOffset().y, -40);
  Speech("Rami", false);
  engine.Step(0.6);
  EXPECT_FLOAT_EQ(clip->clipOffset().y, -120);
}

// Four seats as a table shows them: the computer player, an empty seat, a red-team player on a
// win streak holding the trump with the turn timer running, and an online friend.
TEST(PlayerProfilePicture, FourAvatarsInARowReadLikeTheTable) {
  TestEngine engine;
  // Set before the root computes its scale. A height of 540 makes the adjustment 1080 / 540 = 2,
  // so the 960 pixels of width are 1920 virtual ones and the 1920 x 1080 backdrop fills the
  // picture.
  platform::Screen::SetSize(960, 540);
  platform::Resources::SetRoot(TestEngine::GameResources());
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
  Fake<testing_support::FakeRanking>().getBadgeImageName = [](int tier) {
    return "RankBadge" + std::to_string(tier == 0 ? 1 : (tier + 1) / 2);
  };
  SceneObject& root = SceneObject::Create("DialogueUI");
  root.SetTag("DialogueUI");
  root.AddComponent<platform::UIRoot>().UpdateScale();
  root.AddComponent<platform::Panel>();
  auto* backdrop = &SceneObject::Create("Felt", &root).AddComponent<platform::Sprite>();
  backdrop->SetAtlas("UI");
  backdrop->SetSpriteName("Felt");
  backdrop->SetType(platform::SpriteType::Tiled);
  backdrop->SetDimensions(1920, 1080);
  backdrop->SetDepth(-100);
  std::vector<PlayerProfile*> seats;
  for (int i = 0; i < 4; ++i) {
    SceneObject* avatar = platform::Resources::Instantiate("MenusPrefab/PlayerProfile", &root);
    ASSERT_NE(avatar, nullptr);
    // The seats stand 440 apart and centred on the root: x is -660, -220, 220 and 660.
    avatar->transform().SetLocalPosition({-660.0f + 440.0f * static_cast<float>(i), 0, 0});
    seats.push_back(avatar->GetComponent<PlayerProfile>());
  }
  // The avatars get a frame to start before records, teams and markers are put on them.
  engine.RunFrames(1);
  MemberBO bot;
  bot.Id = PlayerProfile::kKivraId;
  bot.ScreenName = "Kivra";
  PlayerProfile::Setup(seats[0], bot, nullptr, false);
  seats[1]->SetTeam(PlayerProfile::Team::Blue);
  seats[1]->SetFindingPlayerState();
  MemberBO red;
  red.Id = 21;
  red.ScreenName = "Rami";
  red.Level = 42;
  red.Tier = 7;
  red.ConsecutiveWins = 3;
  red.CountryCode = "JO";
  red.TopRankAchievement = TopRankAchievement{};
  red.TopRankAchievement->LocalAchievement->Position = 2;
  seats[2]->SetTeam(PlayerProfile::Team::Red);
  PlayerProfile::Setup(seats[2], red, nullptr, true);
  seats[2]->SetKolvisa("h");
  seats[2]->SetTimer(0.65f);
  MemberBO pal;
  pal.Id = 33;
  pal.ScreenName = "Lina";
  pal.Level = 12;
  pal.Tier = 2;
  PlayerProfile::Setup(seats[3], pal, nullptr, false);
  seats[3]->ShowOnlineOffLineName(false);
  seats[3]->SetOnlineState(0);
  // The frames let the widgets take up the new state before the picture is compared with the
  // stored one.
  engine.RunFrames(2);
  render_tests::ExpectGolden(platform::ScreenCapture::CaptureFrame(), "player_avatars");
  platform::Screen::SetSize(platform::Screen::kDefaultWidth, platform::Screen::kDefaultHeight);
}

}  // namespace
