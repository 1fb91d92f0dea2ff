/*
 * Checks how the record of the previous game is kept in the preference store. A record goes in
 * through SetPrev, the seat and suit are added to it by SetSeat, and GetPrev gives it back, or
 * nothing when none is stored. The tests follow it across a save and reload, through replacement
 * by a newer game, through clearing, and with single keys changed underneath it.
 */
#include "table/PrevGame.h"

#include <gtest/gtest.h>

#include "platform/storage/Prefs.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Prefs;

class PrevGameTest : public ::testing::Test {
 protected:
  testing_support::TestEngine engine;
};

TEST_F(PrevGameTest, ARecordSurvivesARestartOfTheStore) {
  EXPECT_FALSE(PrevGame::GetPrev());
  PrevGame::SetPrev(PrevGame(42, 500, 900, 31, true, "VIP", 12, 5));
  PrevGame::SetSeat(2, "H");
  ASSERT_TRUE(Prefs::Save());
  Prefs::Reload();
  PrevGame expected(42, 500, 900, 31, true, "VIP", 12, 5);
  expected.LocalSeat = 2;
  expected.Suit = "H";
  EXPECT_EQ(PrevGame::GetPrev(), expected);
  EXPECT_EQ(Prefs::KindOf("PrevGameMode"), Prefs::Kind::Text);
  EXPECT_EQ(Prefs::KindOf("PrevGameWin"), Prefs::Kind::Int);
}

TEST_F(PrevGameTest, ANewGameKeepsTheLastSeatAndSuitUntilItsOwnTrump) {
  PrevGame::SetSeat(1, "S");
  PrevGame::SetPrev(PrevGame(41, 0, 0, 2, false, "CASUAL", 3, -1));
  EXPECT_EQ(PrevGame::GetPrev()->Suit, "") << "a seat without a record stores nothing";
  PrevGame::SetSeat(3, "D");
  // This record carries no seat or suit of its own, so the 3 and "D" stored with game 41 must
  // still be there.
  PrevGame::SetPrev(PrevGame(42, 0, 0, 2, false, "CASUAL", 3, -1));
  EXPECT_EQ(PrevGame::GetPrev()->ID, 42);
  EXPECT_EQ(PrevGame::GetPrev()->LocalSeat, 3);
  EXPECT_EQ(PrevGame::GetPrev()->Suit, "D");
}

TEST_F(PrevGameTest, ClearingLeavesOnlyTheModeAndTypeKeys) {
  PrevGame::SetPrev(PrevGame(42, 500, 900, 31, false, "CASUAL", 3, 1));
  PrevGame::SetSeat(0, "C");
  PrevGame::ClearPrev();
  EXPECT_FALSE(PrevGame::GetPrev());
  EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"PrevGameMode", "PrevGameType"}));
  PrevGame::SetPrev(PrevGame(43, 0, 0, 2, false, "VIP", 12, 5));
  PrevGame::SetPrev(std::nullopt);
  EXPECT_FALSE(PrevGame::GetPrev()) << "storing none clears";
}

TEST_F(PrevGameTest, OnlyAStoredOneIsPremium) {
  PrevGame::SetPrev(PrevGame(42, 0, 0, 2, true, "VIP", 12, 5));
  // 2 is non-zero, yet it must read as false, so the flag can't be read as "anything but 0".
  Prefs::SetInt("PrevGameIsPremium", 2);
  EXPECT_FALSE(PrevGame::GetPrev()->IsPremium);
  Prefs::DeleteKey("PrevGameEntry");
  EXPECT_EQ(PrevGame::GetPrev()->EntryFee, 0) << "a missing number reads as 0";
}

}  // namespace
