// The table's seat avatars against a loopback member service: where each seat's member shows, who
// is fetched and who is not, what the avatar shows after the fetch, the computer player, the
// spectator, the end of a hand, and a slow reply for a player who already left his seat.
#include "table_room/PlayerProfileUI.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/net/Http.h"
#include "platform/widgets/Sprite.h"
#include "table/GamePlay.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackRestSettings.h"
#include "tests/support/TestEngine.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::SceneObject;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

// The signed-in member for every test: the fixture puts this id into both UserPrefs::SetMemberId
// and UserPrefs::MemberInfo. kOmar and kLina are remote players, whose records may have to be
// fetched.
constexpr int kOwnId = 5512;
constexpr int kOmar = 61;
constexpr int kLina = 62;

std::string MemberPath(int id) {
  return "/v0.1/members/" + std::to_string(id);
}

// Replies are scripted by MemberPath alone, while recorded requests carry the whole query. This
// string is compared verbatim, so a changed flag or a different parameter order fails the fetch
// test.
std::string MemberTarget(int id) {
  return MemberPath(id) +
         "?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=True&self=False";
}

// The name and location go into the JSON unescaped, so they must not contain quotes or
// backslashes. A held reply is marked to hang and is used together with http.Hold() and
// http.Release().
ScriptedReply MemberReply(int id, const std::string& name, const std::string& location, bool held = false) {
  ScriptedReply reply;
  reply.contentType = "application/json";
  reply.body = R"({"Id":")" + std::to_string(id) + R"(","ScreenName":")" + name +
               R"(","QuorinLevel":"3","Location":")" + location + R"("})";
  reply.hang = held;
  return reply;
}

// Builds one entry for MinimumMemebersDetail, the table's own short list of members. Tests give it
// values that differ from the service's reply or from UserPrefs, so that an expectation shows
// which source was used.
MinMemberDataBO Announce(int id, const std::string& name, int level, bool vip = false) {
  MinMemberDataBO m;
  m.memberID = id;
  m.displayName = name;
  m.level = level;
  m.isVIP = vip;
  return m;
}

class PlayerProfileUITest : public ::testing::Test {
 protected:
  PlayerProfileUITest() {
    platform::Resources::SetRoot(TestEngine::GameResources());
    // The http member is already constructed when this body runs, so its address is available
    // before any component that might fetch is added.
    testing_support::UseLoopbackRestService(http.Url("/v0.1"));
    UserPrefs::SetMemberId(kOwnId);
    UserPrefs::MemberInfo.Id = kOwnId;
    UserPrefs::MemberInfo.ScreenName = "Own";
    UserPrefs::MemberInfo.Level = 12;
    SceneObject::Create("FrontUIRoot").SetTag("FrontUIRoot");
    // The table controller stays asleep: only its end-of-hand event is used.
    SceneObject& panel = SceneObject::Create("GamePanel");
    panel.SetActive(false);
    play = &panel.AddComponent<GamePlay>();
    // Inactive until its layout values are set, as a layout builds it.
    SceneObject& players = SceneObject::Create("Players");
    players.SetActive(false);
    avatars = &players.AddComponent<PlayerProfileUI>();
    // The index in profilesPivots is the local seat, so the pivots must be added in the order 0 to
    // 3.
    for (int seat = 0; seat < 4; ++seat)
      avatars->profilesPivots.emplace_back(&SceneObject::Create("Pivot" + std::to_string(seat), &players));
    avatars->gamePlay = play;
    players.SetActive(true);
    // Builds a fresh game for each test, because UserPrefs is static and would otherwise carry
    // seats and players over. The pointer refers into CurrentGame and goes stale if that is
    // emplaced again or reset.
    game = &UserPrefs::CurrentGame.emplace();
  }

  // Seats the own player and numbers the others by their distance from him. With ownSeat 2,
  // absolute seats 0, 1, 2 and 3 get local seats 2, 3, 0 and 1. Adding 4 is needed because % keeps
  // the sign in C++: (0 - 2) % 4 is -2, which becomes 2.
  void Seat(int ownSeat) {
    game->PlayerSit = true;
    game->PlayerSeat = ownSeat;
    for (int seat = 0; seat < 4; ++seat)
      game->CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)] = ((seat - ownSeat) % 4 + 4) % 4;
  }

  // Takes the ids by absolute seat, not local seat; 0 stands for an empty seat.
  void Players(int s0, int s1, int s2, int s3) {
    game->PlayerState.Player0ID = s0;
    game->PlayerState.Player1ID = s1;
    game->PlayerState.Player2ID = s2;
    game->PlayerState.Player3ID = s3;
  }

  // Refreshes and runs until every fetch started has been answered and bound.
  void Refresh() {
    avatars->PlayersStateAction(false);
    Settle();
  }

  // The result of RunUntil is not checked, so a request still open at the limit shows up only in a
  // later expectation. The two extra frames let a finished reply reach the avatars.
  void Settle() {
    engine.RunUntil([] { return platform::Http::activeCount() == 0; }, 5);
    engine.RunFrames(2);
  }

  PlayerProfile& At(int local) const { return *avatars->GetProfileAt(local); }
  // Returns 0 for an avatar without a member, so it can be polled while a fetch is still running.
  int ShownId(int local) const { return At(local).Member() ? At(local).Member()->Id : 0; }
  std::string ShownName(int local) const { return At(local).Member() ? At(local).Member()->ScreenName : ""; }

  std::vector<std::string> Targets() const {
    std::vector<std::string> out;
    for (const auto& request : http.Requests()) out.push_back(request.method + " " + request.target);
    return out;
  }

  // Members are destroyed in reverse order, so the server goes before the engine. The three
  // pointers own nothing.
  TestEngine engine;
  LoopbackHttpServer http;
  GamePlay* play = nullptr;
  PlayerProfileUI* avatars = nullptr;
  CurrentGameBO* game = nullptr;
};

TEST_F(PlayerProfileUITest, TheOwnSeatComesFirstAndThePartnershipsKeepTheirColours) {
  Seat(2);
  Players(PlayerProfileUI::kKivraId, kOmar, kOwnId, kLina);
  // With the ids already in the seat records, Omar and Lina count as known, which is why no
  // request is expected at the end.
  game->CurrentMembersDetail.Seat1MemberInfo.Id = kOmar;
  game->CurrentMembersDetail.Seat3MemberInfo.Id = kLina;
  game->MinimumMemebersDetail = {Announce(kOmar, "Omar", 7), Announce(kOwnId, "Own", 12),
                                 Announce(kLina, "Lina", 4)};
  Refresh();
  // Local seats 0 to 3 show absolute seats 2, 3, 0 and 1.
  const std::array<int, 4> expected{kOwnId, kLina, PlayerProfileUI::kKivraId, kOmar};
  for (int local = 0; local < 4; ++local) {
    EXPECT_EQ(ShownId(local), expected[static_cast<std::size_t>(local)]) << local;
    EXPECT_EQ(At(local).object().name(), std::to_string(expected[static_cast<std::size_t>(local)])) << local;
    // Partners sit two seats apart, so even local seats share the own player's colour wherever he
    // sits.
    EXPECT_EQ(At(local).getTeam(), local % 2 == 0 ? PlayerProfile::Team::Blue : PlayerProfile::Team::Red)
        << local;
    EXPECT_TRUE(At(local).object().IsChildOf(*avatars->profilesPivots[static_cast<std::size_t>(local)]))
        << local;
  }
  EXPECT_TRUE(Targets().empty()) << "every record was at hand";
}

TEST_F(PlayerProfileUITest, TheComputerPlayerShowsItsOwnProfileWithoutARequest) {
  Seat(0);
  Players(kOwnId, PlayerProfileUI::kKivraId, 0, 0);
  // The computer player is left out of the announced list on purpose: its profile must appear
  // without an entry there.
  game->MinimumMemebersDetail = {Announce(kOwnId, "Own", 12)};
  Refresh();
  ASSERT_TRUE(At(1).Member());
  EXPECT_EQ(At(1).Member()->ScreenName, "Kivra");
  EXPECT_EQ(At(1).Member()->Level, 999);
  EXPECT_TRUE(At(1).Member()->isPremium);
  const MemberBO& seat = game->CurrentMembersDetail.Seat1MemberInfo;
  EXPECT_EQ(seat.Id, PlayerProfileUI::kKivraId);
  EXPECT_EQ(seat.ScreenName, "Kivra");
  EXPECT_EQ(seat.Level, 999);
  EXPECT_EQ(seat.Location, "Jupiter");
  EXPECT_TRUE(Targets().empty());
}

TEST_F(PlayerProfileUITest, ARemoteMemberIsFetchedAndShowsTheTablesNameLevelAndVipOverTheServices) {
  Seat(0);
  Players(kOwnId, kOmar, 0, 0);
  game->MinimumMemebersDetail = {Announce(kOwnId, "Own", 12), Announce(kOmar, "Omar", 7, true)};
  // The service's name differs from the announced one, so the expectations below can tell which of
  // the two won.
  http.Reply("GET", MemberPath(kOmar), MemberReply(kOmar, "OmarOnService", "Cairo"));
  Refresh();
  EXPECT_EQ(Targets(), std::vector<std::string>{"GET " + MemberTarget(kOmar)});
  const MemberBO& seat = game->CurrentMembersDetail.Seat1MemberInfo;
  EXPECT_EQ(seat.Location, "Cairo") << "the service's fields stay";
  EXPECT_EQ(seat.ScreenName, "Omar");
  EXPECT_EQ(seat.Level, 7);
  EXPECT_TRUE(seat.isPremium);
  EXPECT_EQ(ShownName(1), "Omar");
  EXPECT_EQ(At(1).Member()->Location, "Cairo");
}

TEST_F(PlayerProfileUITest, AFailedFetchStillShowsWhatTheTableAnnounced) {
  Seat(0);
  Players(kOwnId, kOmar, 0, 0);
  game->MinimumMemebersDetail = {Announce(kOmar, "Omar", 7)};
  ScriptedReply failure;
  failure.status = 500;
  http.Reply("GET", MemberPath(kOmar), failure);
  avatars->PlayersStateAction(false);
  // Waits for the avatar itself, with a far longer limit than Settle, because failed tries may be
  // repeated. For the same reason the number of requests is not checked.
  ASSERT_TRUE(engine.RunUntil([this] { return ShownId(1) == kOmar; }, 60)) << "bound once the tries gave up";
  EXPECT_FALSE(Targets().empty());
  EXPECT_EQ(ShownName(1), "Omar");
  EXPECT_EQ(At(1).Member()->Level, 7);
}

TEST_F(PlayerProfileUITest, AnUnchangedRemotePlayerIsLeftAloneWhileTheOwnAvatarIsRefilledEveryTime) {
  Seat(0);
  Players(kOwnId, kOmar, 0, 0);
  game->MinimumMemebersDetail = {Announce(kOwnId, "Own", 12), Announce(kOmar, "Omar", 7)};
  http.Reply("GET", MemberPath(kOmar), MemberReply(kOmar, "Omar", "Cairo"));
  Refresh();
  ASSERT_EQ(ShownName(0), "Own");
  ASSERT_EQ(ShownName(1), "Omar");
  const std::size_t asked = http.Requests().size();

  // Omar's name and level change but his id does not, and the id is what decides whether a remote
  // seat is filled again.
  game->MinimumMemebersDetail = {Announce(kOwnId, "Own", 12), Announce(kOmar, "Omar the Second", 8)};
  UserPrefs::MemberInfo.ScreenName = "Own Renamed";
  Refresh();
  EXPECT_EQ(http.Requests().size(), asked) << "no second request for the same player";
  EXPECT_EQ(ShownName(1), "Omar") << "the remote avatar is untouched";
  EXPECT_EQ(ShownName(0), "Own Renamed");
}

TEST_F(PlayerProfileUITest, ASeatShowsOnlyAMemberTheTableAnnouncedTheOwnIncludedAndTheOwnIsNeverFetched) {
  Seat(0);
  Players(kOwnId, kOmar, 0, 0);
  Refresh();
  EXPECT_FALSE(At(0).Member());
  EXPECT_FALSE(At(1).Member());
  EXPECT_TRUE(Targets().empty());

  // The announcement only decides that the own seat is shown. Its name differs from the one in
  // UserPrefs::MemberInfo to prove that the content comes from there.
  game->MinimumMemebersDetail = {Announce(kOwnId, "Announced Own", 12)};
  Refresh();
  EXPECT_EQ(ShownName(0), "Own") << "the own record comes from the signed-in member";
  EXPECT_FALSE(At(1).Member());
  EXPECT_TRUE(Targets().empty());
}

// Seat() is not called, so no local seats are worked out and each avatar shows the absolute seat
// of the same number. The computer player sits at seats 0 and 2 at once, and both must show it.
TEST_F(PlayerProfileUITest, ASpectatorHasPlayerReadyClearedAndSeesTheSeatsAsTheyAre) {
  game->PlayerSit = false;
  game->PlayerReady = true;
  Players(PlayerProfileUI::kKivraId, 0, PlayerProfileUI::kKivraId, 0);
  Refresh();
  EXPECT_FALSE(game->PlayerReady);
  EXPECT_EQ(ShownId(0), PlayerProfileUI::kKivraId);
  EXPECT_EQ(ShownId(2), PlayerProfileUI::kKivraId);
  EXPECT_FALSE(At(1).Member());
  EXPECT_EQ(game->CurrentMembersDetail.Seat0MemberInfo.Id, PlayerProfileUI::kKivraId);
}

TEST_F(PlayerProfileUITest, ANewHandClearsAllFourTrumpMarks) {
  auto markShown = [this](int local) { return At(local).kolvisaSprite->object().activeSelf(); };
  At(1).SetKolvisa("h");
  At(3).SetKolvisa("s");
  ASSERT_TRUE(markShown(1));
  play->OnRoundComplete.Raise();
  for (int local = 0; local < 4; ++local) EXPECT_FALSE(markShown(local)) << local;

  // Disabled, the avatars no longer follow the table's hands.
  avatars->SetEnabled(false);
  // The mark is set after disabling, so it could only vanish if the component still listened to
  // the event.
  At(2).SetKolvisa("c");
  play->OnRoundComplete.Raise();
  EXPECT_TRUE(markShown(2));
}

TEST_F(PlayerProfileUITest, ASlowReplyForAPlayerWhoLeftTheSeatNeverReplacesTheOneWhoSitsThere) {
  Seat(0);
  Players(kOwnId, kOmar, 0, 0);
  game->MinimumMemebersDetail = {Announce(kOmar, "Omar", 7), Announce(kLina, "Lina", 4)};
  http.Reply("GET", MemberPath(kOmar), MemberReply(kOmar, "Omar", "Cairo", true));
  http.Reply("GET", MemberPath(kLina), MemberReply(kLina, "Lina", "Amman"));
  http.Hold();
  avatars->PlayersStateAction(false);
  // Omar's request must have reached the server before the seat changes hands; otherwise there
  // would be no late reply to test.
  ASSERT_TRUE(engine.RunUntil([this] { return !http.Requests().empty(); }, 5));

  game->PlayerState.Player1ID = kLina;
  avatars->PlayersStateAction(false);
  // Lina is fetched and shown while Omar's reply is still held back, so the replies arrive in the
  // opposite order to the requests.
  ASSERT_TRUE(engine.RunUntil([this] { return ShownId(1) == kLina; }, 5));
  EXPECT_EQ(game->CurrentMembersDetail.Seat1MemberInfo.Location, "Amman");

  http.Release();
  Settle();
  EXPECT_EQ(ShownId(1), kLina);
  EXPECT_EQ(ShownName(1), "Lina");
  // The seat record is checked as well as the avatar, since both fetches concern the same
  // Seat1MemberInfo and a late one could leave Omar's data there.
  const MemberBO& seat = game->CurrentMembersDetail.Seat1MemberInfo;
  EXPECT_EQ(seat.Id, kLina) << "the late reply's record is put back";
  EXPECT_EQ(seat.ScreenName, "Lina");
  EXPECT_EQ(seat.Location, "Amman");
}

}  // namespace
