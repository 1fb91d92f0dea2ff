// The turn timer on the real table screen, its turns armed by a loopback game server's requests
// through the real socket, decoder and table controller: the ring on the turn's avatar, the 10 s
// on the local wall clock whatever the time scale, and what a turn that runs out tells the server.
#include "table/GamePlayTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/settings/Settings.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/UIInput.h"
#include "table/GamePlay.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/links/TableRoomLink.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/SocketScene.h"
#include "tests/support/TableScreenTest.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

using platform::SceneObject;
using testing_support::TestEngine;

// The tests measure time by the turn's own deadline: they step by Remaining() minus a margin, so
// frames already spent on arming a turn don't shift the moment they look at.
class GamePlayTimerTest : public testing_support::TableScreenTest {
 protected:
  void OpenTable() {
    // The qualified name is needed because this method hides the base class's one; a plain call
    // would recurse without end.
    TableScreenTest::OpenTable();
    ASSERT_TRUE(UserPrefs::CurrentGame->PlayerSit);
  }

  // Pushes a request and runs until its turn is armed.
  void Arm(const std::string& request, double limitSeconds = 1) {
    // In the requests used here 22 is a play turn, 21 a bid and 23 a trump choice, followed by the
    // seat. The previous turn must have ended, since a flag still set would satisfy the wait
    // before the new request is handled.
    Push(request);
    ASSERT_TRUE(engine.RunUntil([] { return UserPrefs::ActivateTimer; }, limitSeconds)) << request;
  }

  // Where the first frame starting with `prefix` came among the server's frames; -1 when none did.
  long IndexOf(const std::string& prefix) const {
    // Searching backwards from position 0 matches only at the start of the frame, so a prefix
    // inside a longer frame doesn't count. The result -1 is smaller than every real index, so
    // check that a frame arrived before comparing its order.
    const std::vector<std::string> frames = server.Frames();
    const auto at = std::find_if(frames.begin(), frames.end(),
                                 [&](const std::string& f) { return f.rfind(prefix, 0) == 0; });
    return at == frames.end() ? -1 : static_cast<long>(std::distance(frames.begin(), at));
  }

  GamePlayTimer& Timer() const { return *screen->Find("Players")->GetComponent<GamePlayTimer>(); }

  // Wall-clock seconds left of the running turn.
  double Remaining() const {
    // Turns negative once the deadline has passed.
    return std::chrono::duration<double>(Timer().ETimer - platform::Clock::LocalNow()).count();
  }

  // The ring of a local seat's avatar: its fill, or -1 while it is hidden.
  float Ring(int localSeat) const {
    // A hidden ring gives -1 and not 0, because 0 is also the fill of a visible ring at the start
    // of a turn.
    const PlayerProfile& avatar = *avatars[static_cast<std::size_t>(localSeat)];
    if (!avatar.timerGO || !avatar.timerGO->activeInHierarchy()) return -1;
    return avatar.timerFillerSprite ? avatar.timerFillerSprite->fillAmount() : -1;
  }
};

TEST_F(GamePlayTimerTest, TheRingFillsOnTheTurnsAvatarOnly) {
  OpenTable();
  // Ring returns -1 for a missing ring object too, so its presence is checked first to make a
  // failure clear.
  ASSERT_NE(avatars[2]->timerGO.get(), nullptr);
  Arm("77,22,2,A;");
  EXPECT_NEAR(Remaining(), 10, 0.05);
  // Leaving 6 of 10 seconds means 4 have passed, hence a fill of 4 / 10 = 0.4. The later step
  // leaves 1 second and gives 0.9.
  engine.Step(Remaining() - 6);  // four seconds in
  EXPECT_NEAR(Ring(2), 0.4F, 0.01F);
  for (int other : {0, 1, 3}) EXPECT_EQ(Ring(other), -1) << "local seat " << other;
  engine.Step(Remaining() - 1);
  EXPECT_NEAR(Ring(2), 0.9F, 0.01F);
}

TEST_F(GamePlayTimerTest, AnAnswerJustBeforeTheDeadlineStopsTheTurnAndSendsNothing) {
  OpenTable();
  Arm("77,21,0,7;", 3);  // the first bid panel of a game comes after the banner
  SceneObject* nine = Find("GamePlay(Clone)/GamePanel/BetPanel/9");
  ASSERT_NE(nine, nullptr);
  engine.Step(Remaining() - 0.15);
  Tap(*nine);  // at 9.9 s
  // Guards the test itself: the tap takes some time, and an answer after the deadline would prove
  // nothing about stopping the turn.
  ASSERT_GT(Remaining(), 0);
  EXPECT_TRUE(ReceivedWithin("77,43,0,9,0", 1));
  // Runs well past the old deadline, so a turn that was still counting would have sent its frames
  // by now.
  engine.Step(1);
  EXPECT_EQ(Received("77,46,"), 0U);
  EXPECT_EQ(Received("77,43,0,-1"), 0U);
  EXPECT_EQ(Ring(0), -1);
  // A value-initialised array is all false, so no seat has a running turn.
  EXPECT_EQ(Timer().activateTimer, (std::array<bool, 4>{}));

  // The player's own card, echoed by the server, answers a play turn the same way.
  Push("77,7,0,AS,KS,QS,JS,10S,9S,8S,7S,6S,5S,4S,3S,2S;");
  Arm("77,22,0,A;");
  engine.Step(Remaining() - 0.1);
  // Nothing is tapped here: the server's echo alone has to end the turn, a tenth of a second
  // before it runs out.
  Push("77,41,0,AS;");
  engine.Step(1);
  EXPECT_EQ(Received("77,46,"), 0U);
  EXPECT_EQ(Ring(0), -1);
}

TEST_F(GamePlayTimerTest, TheOwnPlayTurnRunsOutWithOneTimeOverFrameAndClosesTheBurstOffer) {
  OpenTable();
  // The tutorial must be in its swipe step for the expiry to hide it and move on, as checked at
  // the end.
  GameManager::Instance()->ChangeState(GameManager::TutorialState::GameRoom_Swipe);
  // The burst offer follows the turn in the same push, so its popup is open while the turn runs
  // and the expiry has something to close.
  Arm("77,22,0,A;77,24,0;");
  ASSERT_TRUE(engine.RunUntil([] { return Find("BurstCardPopUp(Clone)") != nullptr; }, 1));
  engine.Step(Remaining() - 0.1);
  EXPECT_EQ(Received("77,46,"), 0U);
  EXPECT_TRUE(ReceivedWithin("77,46,0,4", 1));
  EXPECT_EQ(Received("77,46,"), 1U) << "one frame for one turn";
  EXPECT_FALSE(UserPrefs::ActivateTimer);
  EXPECT_EQ(Ring(0), -1);
  EXPECT_EQ(Find("BurstCardPopUp(Clone)"), nullptr);
  const std::vector<std::string>& calls = testing_support::Fake<testing_support::FakeTableRoom>().calls;
  // The second search starts at the hide call, so moving to the next step counts only if it comes
  // after the hiding.
  const auto hide = std::find(calls.begin(), calls.end(), "TutorialHide");
  ASSERT_NE(hide, calls.end()) << "the swipe tutorial ends";
  EXPECT_NE(std::find(hide, calls.end(), "TutorialMoveNextStep"), calls.end());
}

TEST_F(GamePlayTimerTest, TheCardUnderTheFingerIsPlayedWhenTheOwnPlayTurnRunsOut) {
  OpenTable();
  Push("77,7,0,AS,KS,QS,JS,10S,9S,8S,7S,6S,5S,4S,3S,2S;");
  Arm("77,22,0,A;");
  // Card3 is the jack, as the hand is numbered from 0: AS, KS, QS, JS.
  const SceneObject& jack = *screen->Find("HandPlace/CardHandHolder/Card3");
  const auto at = platform::UIInput::ScreenPointOf(jack);
  ASSERT_TRUE(at);
  // The finger goes down and stays down across the deadline, so the card is held but not yet
  // played when the turn runs out.
  platform::Input::TouchDown(0, *at);
  engine.Step(Remaining() + 0.3);
  EXPECT_TRUE(ReceivedWithin("77,41,0,JS,", 1)) << "the held card answers the turn";
  EXPECT_EQ(Received("77,46,"), 0U);
  // Lifting the finger afterwards must not play the card a second time, which the count of one
  // confirms.
  platform::Input::TouchUp(0, *at);
  engine.RunFrames(2);
  EXPECT_EQ(Received("77,41,"), 1U);
}

TEST_F(GamePlayTimerTest, TheOwnBidRunsOutWithTheTimeOverFrameBeforeTheClosingPanelsPass) {
  OpenTable();
  Arm("77,21,0,7;", 3);
  ASSERT_NE(Find("GamePlay(Clone)/GamePanel/BetPanel"), nullptr);
  engine.Step(Remaining() - 0.1);
  EXPECT_EQ(Received("77,46,"), 0U);
  // Waits for the pass, the later of the two frames, so the time-over frame must already be there
  // when it is counted. The -1 stands where a real bid such as 9 would be.
  ASSERT_TRUE(ReceivedWithin("77,43,0,-1,0", 1));
  EXPECT_EQ(Received("77,46,0,2"), 1U);
  EXPECT_LT(IndexOf("77,46,0,2"), IndexOf("77,43,0,-1,0"));
  EXPECT_EQ(Find("GamePlay(Clone)/GamePanel/BetPanel"), nullptr);
}

TEST_F(GamePlayTimerTest, TheOwnTrumpTurnRunsOutWithTheTimeOverFrameAndTheChooserGoes) {
  OpenTable();
  Arm("77,23,0;");
  // The chooser must exist now, or its absence after the deadline would say nothing about it being
  // closed.
  ASSERT_NE(Find("GamePlay(Clone)/ChooseDeck(Clone)"), nullptr);
  engine.Step(Remaining() - 0.1);
  EXPECT_EQ(Received("77,46,"), 0U);
  EXPECT_TRUE(ReceivedWithin("77,46,0,3", 1));
  EXPECT_EQ(Find("GamePlay(Clone)/ChooseDeck(Clone)"), nullptr);
  EXPECT_EQ(Received("77,42,"), 0U) << "the chooser names no trump on its way out";
}

TEST_F(GamePlayTimerTest, AnotherSeatsTurnRunsOutWithoutAFrame) {
  for (const char* request : {"77,22,1,A;", "77,21,2,8;", "77,23,3;"}) {
    SCOPED_TRACE(request);
    // The table is opened once and serves all three requests, one of each kind for seats 1, 2 and
    // 3. Each turn must end before the next is armed.
    if (!screen) OpenTable();
    Arm(request);
    engine.Step(Remaining() + 0.5);
    EXPECT_FALSE(UserPrefs::ActivateTimer) << "the turn ended";
    EXPECT_EQ(Timer().activateTimer, (std::array<bool, 4>{}));
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(Ring(seat), -1) << "local seat " << seat;
  }
  // Gives a late frame time to reach the server before the counts of zero are taken.
  engine.Step(0.5);
  EXPECT_EQ(Received("77,46,"), 0U);
  EXPECT_EQ(Received("77,43,"), 0U);
  EXPECT_EQ(Received("77,42,"), 0U);
}

TEST_F(GamePlayTimerTest, AReplaysTimeScaleDropsToOneAfterTwoSecondsAndTheTurnStillLastsTenSeconds) {
  OpenTable();
  platform::Time::SetTimeScale(3.5);
  Arm("77,22,0,A;");
  // The scale is looked at 1.9 and 2.1 seconds into the turn, on either side of the two-second
  // mark. A timer counting scaled time would have 2 * 3.5 = 7 seconds by then and end about 5
  // seconds in, so silence at 9.9 seconds shows that wall time counts.
  engine.Step(Remaining() - 8.1);  // 1.9 s in
  EXPECT_DOUBLE_EQ(platform::Time::timeScale(), 3.5);
  engine.Step(0.2);
  EXPECT_DOUBLE_EQ(platform::Time::timeScale(), 1);
  engine.Step(Remaining() - 0.1);
  EXPECT_EQ(Received("77,46,"), 0U) << "the turn is 10 s of wall clock";
  EXPECT_TRUE(ReceivedWithin("77,46,0,4", 1));
}

TEST_F(GamePlayTimerTest, ATurnForASeatOutsideTheTableIsLoggedAndLeavesTheRunningTurnAlone) {
  OpenTable();
  Arm("77,22,0,A;");
  engine.Step(5);
  const auto deadline = Timer().ETimer;
  // Seats 9 and -1 lie on either side of the valid 0 to 3. The second request is a bid, so a timer
  // that took it over would also change RequestTimer, which must stay at the play turn.
  Push("77,22,9,A;77,21,-1,7;");
  engine.RunFrames(3);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "seat 9"));
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "seat -1"));
  EXPECT_EQ(Timer().ETimer, deadline);
  EXPECT_EQ(Timer().activateTimer, (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(Timer().RequestTimer, GamePlayTimer::ActiveRequest::PLAYING_STATE);
  engine.Step(Remaining() - 0.1);
  EXPECT_TRUE(ReceivedWithin("77,46,0,4", 1)) << "the own turn runs out at its own deadline";

  // With no turn running, such a request arms nothing.
  Push("77,23,12;");
  // Arm can't be used here because it waits for the flag that must stay down, so a few frames are
  // run for the request to be handled.
  engine.RunFrames(3);
  EXPECT_FALSE(UserPrefs::ActivateTimer);
}

}  // namespace
