// The friends bar on the home screen's plate against a loopback game service on the manual clock:
// the loading text, the friends' avatars by live state ten at a time with the button that pages in
// ten more, the reload every 30 s, and the empty list's text in either language.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ScrollView.h"
#include "social/FriendList.h"
#include "social/NotificationEventManager.h"
#include "tests/support/GameTexts.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using nlohmann::json;
using platform::SceneObject;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

constexpr int kMember = 4711;
const std::string kFriendsPath = "/v0.1/members/4711/quorinfriends";

// The friends reply: friends F0, F1, ... in that order.
std::string Friends(int count) {
  json items = json::array();
  for (int i = 0; i < count; ++i)
    items.push_back({{"FriendID", 100 + i}, {"MemberName", "F" + std::to_string(i)}, {"QuorinLevel", 3}});
  return json{{"Total", count}, {"Items", items}}.dump();
}

// The live states the friends-status service would give: every fourth friend creating a game,
// else every third offline, the others online.
void GiveStates(std::vector<FriendDataContract>& friends) {
  using Status = FriendDataContract::OnlineStatus;
  for (FriendDataContract& f : friends) {
    const int i = f.Member.Id - 100;
    f.onlineStatus = i % 4 == 3 ? Status::CreatingGame : i % 3 == 2 ? Status::Offline : Status::Online;
  }
}

struct HomeFriendsBarTest : ::testing::Test {
  TestEngine engine;
  testing_support::LoopbackHttpServer http;
  SceneObject* home = nullptr;
  FriendList* bar = nullptr;

  void SetUp() override {
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    ASSERT_TRUE(testing_support::UseGameTextsInEnglish());
    testing_support::CreateDialogueRoot();
    // The parser that announces the stored list, as the launch scene has it.
    SceneObject::Create("ParseManager").AddComponent<ParseManager>();
    // The reply parser announces the stored list through the social link, as the client's does.
    testing_support::Fake<testing_support::FakeSocial>().friendsListUpdated =
        [](const FriendCollectionBO& f) {
          if (UserPrefs::FriendCollection.FriendDataContract)
            GiveStates(*UserPrefs::FriendCollection.FriendDataContract);
          if (NotificationEventManager* hub = NotificationEventManager::Instance())
            hub->FriendsListUpdated(f);
        };
    GameSelectionScreen::shouldHandleConnection = false;
    UserPrefs::SetMemberId(kMember);
    UserPrefs::MemberInfo.Id = kMember;
  }

  void Reply(int count) {
    ScriptedReply reply;
    reply.body = Friends(count);
    http.Reply("GET", kFriendsPath, reply);
  }

  void OpenHome() {
    home = platform::Resources::Instantiate("MenusPrefab/GameSelectionScreen");
    ASSERT_NE(home, nullptr);
    bar = home->GetComponentInChildren<FriendList>();
    ASSERT_NE(bar, nullptr);
    engine.RunFrames(1);
  }

  // Runs `seconds` of manual time, finishing every transfer in flight before each frame.
  void Advance(double seconds) {
    const double end = engine.clock().Now() + seconds - 1e-9;
    do {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (platform::Http::activeCount() > 0 && std::chrono::steady_clock::now() < limit)
        platform::Http::Step();
      engine.RunFrames(1);
    } while (engine.clock().Now() < end);
  }

  std::size_t FriendRequests() const {
    std::size_t n = 0;
    for (const auto& request : http.Requests())
      if (request.target.rfind(kFriendsPath, 0) == 0) ++n;
    return n;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : *bar->createdFriendProfiles())
      names.push_back(entry.FriendData.Member.ScreenName);
    return names;
  }

  const platform::Label& Status() const { return *bar->FriendsLbl; }
};

TEST_F(HomeFriendsBarTest, TheBarShowsTheFriendsByStateTenAtATimeAndPagesInTheRest) {
  Reply(25);
  OpenHome();
  EXPECT_EQ(Status().Text(), "Loading friends...");
  Advance(0.5);
  EXPECT_EQ(FriendRequests(), 1U);
  ASSERT_TRUE(bar->createdFriendProfiles());
  EXPECT_EQ(bar->createdFriendProfiles()->size(), 10U);
  EXPECT_FALSE(Status().object().activeSelf());
  // Creating a game first, then online, then offline; each group keeps the list's order.
  const std::vector<std::string> first = Names();
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 3),
            (std::vector<std::string>{"F3", "F7", "F11"}));
  for (std::size_t i = 0; i < first.size(); ++i) {
    const PlayerProfile& avatar = *(*bar->createdFriendProfiles())[i].Profile;
    EXPECT_NEAR(avatar.transform().localPosition().x, (static_cast<float>(i) - 1) * FriendList::kAvatarStep,
                0.01);
    EXPECT_FLOAT_EQ(avatar.transform().localScale().x, FriendList::kAvatarScale);
  }
  platform::Button& more = *bar->MoreFriendsBtn;
  ASSERT_TRUE(more.object().activeInHierarchy());
  EXPECT_NEAR(more.transform().localPosition().x, 8 * FriendList::kAvatarStep + FriendList::kMoreButtonStep,
              0.01);

  ASSERT_TRUE(more.Click());
  EXPECT_EQ(bar->createdFriendProfiles()->size(), 20U);
  EXPECT_TRUE(more.object().activeSelf());
  ASSERT_TRUE(more.Click());
  EXPECT_EQ(bar->createdFriendProfiles()->size(), 25U);
  EXPECT_FALSE(more.object().activeSelf()) << "every friend is shown";

  // The plate is the bar's window: the scroll panel clips to it.
  const platform::Rect plate = home->Find("GameSelectionPanel/Content/FriendListContainer")
                                   ->GetComponent<platform::Widget>()
                                   ->worldRect();
  const platform::Rect window = bar->scroll->object().GetComponent<platform::Panel>()->worldClipRect();
  EXPECT_NEAR(window.xMin, plate.xMin, 1);
  EXPECT_NEAR(window.xMax, plate.xMax, 1);

  // A list that shrinks leaves as many avatars as friends.
  Reply(3);
  Advance(FriendList::kPollSeconds + 0.5);
  EXPECT_EQ(FriendRequests(), 2U) << "the list is asked for again after 30 s";
  EXPECT_EQ(bar->createdFriendProfiles()->size(), 3U);
  EXPECT_FALSE(more.object().activeSelf());
}

TEST_F(HomeFriendsBarTest, NoFriendsSaySoInEitherLanguage) {
  Reply(0);
  OpenHome();
  Advance(0.5);
  EXPECT_TRUE(bar->createdFriendProfiles() && bar->createdFriendProfiles()->empty());
  EXPECT_TRUE(Status().object().activeInHierarchy());
  EXPECT_EQ(Status().Text(), "No friends yet");
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::AR);
  engine.RunFrames(1);
  EXPECT_EQ(Status().Text(), GameManager::ArabicFix(platform::Localization::Get("TXT_NO_FRIENDS")));
  EXPECT_NE(Status().Text(), "No friends yet");
  UserPrefs::ChangeLanguage(UserPrefs::LangTypeEnum::EN);
}

}  // namespace
