#include <gtest/gtest.h>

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
  EXPECT_EQ(TableFrames::Ready(77, 3), "77,68,3*");
  EXPECT_EQ(TableFrames::Leave(77, 42), "77,71,77,42*");
  EXPECT_EQ(TableFrames::Announce(77, 42), "77,101,-1,42,77*");
  EXPECT_EQ(TableFrames::ComputerPlayersAndReady(77), "77,63,1*,77,63,2*77,63,3*77,68,0*");
  EXPECT_EQ(TableFrames::InvitationAnswer(9, localNow, 77, 42, "Nadia, *the;best", true),
            "-10,504,9,03/07/2026 09:05:02,11,77,42,Nadia   the best,1*")
      << "the screen name can add no field";
  EXPECT_EQ(TableFrames::InvitationAnswer(9, localNow, 77, 42, "Nadia", false),
            "-10,504,9,03/07/2026 09:05:02,11,77,42,Nadia,0*");
  EXPECT_EQ(TableFrames::FriendlyJoin(42, 77), "-10,803,42,77,4321,1,-1*");
}

}  // namespace
