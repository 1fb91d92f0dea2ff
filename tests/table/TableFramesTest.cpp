/*
 * Compares the frames that TableFrames builds with complete literals, so a change in the order,
 * number or format of the fields shows at once. A frame is a run of comma-separated fields closed
 * by a star. The one shared state is the TablePassword setting, which has to be set before a join
 * frame is built.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <chrono>

#include "platform/settings/Settings.h"
#include "table/TableFrames.h"

namespace {

using namespace std::chrono;

TEST(TableFramesTest, EachFrameCarriesItsFieldsInOrder) {
  platform::Settings::Override("TablePassword", "4321");
  const auto localNow = sys_days{2026y / 3 / 7} + hours(9) + minutes(5) + seconds(2);
  EXPECT_EQ(TableFrames::NewHand(77), "77,40,0*");
  EXPECT_EQ(TableFrames::ComputerPlayer(77, 2), "77,63,2*");
  EXPECT_EQ(TableFrames::EmptySeat(77, 2), "77,66,2*");
  // The comma and the star inside the text each become a space, so the star at the end is the
  // frame's own.
  EXPECT_EQ(TableFrames::EmptySeat(77, "2,3*"), "77,66,2 3 *") << "a seat text is one field";
  EXPECT_EQ(TableFrames::Ready(77, 3), "77,68,3*");
  EXPECT_EQ(TableFrames::Leave(77, 42), "77,71,77,42*");
  EXPECT_EQ(TableFrames::Announce(77, 42), "77,101,-1,42,77*");
  // Four frames joined into one text: seats 1 to 3 get a computer player, then seat 0 is ready.
  EXPECT_EQ(TableFrames::ComputerPlayersAndReady(77), "77,63,1*,77,63,2*77,63,3*77,68,0*");
  EXPECT_EQ(TableFrames::InvitationAnswer(9, localNow, 77, 42, "Nadia, *the;best", true),
            "-10,504,9,03/07/2026 09:05:02,11,77,42,Nadia   the best,1*")
      << "the screen name can add no field";
  EXPECT_EQ(TableFrames::InvitationAnswer(9, localNow, 77, 42, "Nadia", false),
            "-10,504,9,03/07/2026 09:05:02,11,77,42,Nadia,0*");
  EXPECT_EQ(TableFrames::FriendlyJoin(42, 77), "-10,803,42,77,4321,1,-1*");
  EXPECT_EQ(TableFrames::Chat(77, "Ann", "TXT_CANNEDCHAT_5", 1), "77,69,Ann,TXT_CANNEDCHAT_5,1*");
  EXPECT_EQ(TableFrames::Chat(77, "A,n*n;", "-e-15,9*", 2), "77,69,A n n ,-e-15 9 ,2*")
      << "neither the name nor the message can add a field or end the frame";
  EXPECT_EQ(TableFrames::Taunt(77, 42, "eyJ0YXVudFR5cGUiOjIwN30="), "77,6969,42,eyJ0YXVudFR5cGUiOjIwN30=*");
  EXPECT_EQ(TableFrames::CasualJoin(805, 42, 31, 1, 4, 12, std::nullopt), "-10,805,42,1,31,1,4321,1,4,12*")
      << "the play-again join has no fast-matching field";
}

TEST(TableFramesTest, TheBoosterFrameKeepsItsJsonCommasAndWritesInvariantNumbers) {
  struct Case {
    float xp, coins;
    const char* frame;
  };
  // Halves and quarters are exact in binary and 0.1 is not, yet it must come out as 0.1. JSON has
  // no NaN or infinity, so both are written as 0.
  for (const Case& c : {Case{1.5f, 0.25f, R"(77,111,77,42,2,9,{"XPBoost":1.5,"GLBoost":0.25}*)"},
                        Case{2, 0, R"(77,111,77,42,2,9,{"XPBoost":2,"GLBoost":0}*)"},
                        Case{0.1f, -1.75f, R"(77,111,77,42,2,9,{"XPBoost":0.1,"GLBoost":-1.75}*)"},
                        Case{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             R"(77,111,77,42,2,9,{"XPBoost":0,"GLBoost":0}*)"}}) {
    EXPECT_EQ(TableFrames::BoosterUsed(77, 42, 2, 9, c.xp, c.coins), c.frame);
  }
}

}  // namespace
