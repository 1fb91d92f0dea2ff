/*
 * Checks the rules of a four-seat trick-taking card game through plain function calls: card codes,
 * dealing, legal plays, trick winners, scoring and the computer players' choices. The cases use
 * fixed card codes or seeded generators, so a failing run repeats exactly. The last test ties the
 * parts together by playing whole deals, feeding each trick's winner back in as the next leader.
 */
#include <gtest/gtest.h>

#include <set>

#include "devserver/Rules.h"

namespace {

using namespace devserver::rules;

// Only for codes known to parse: the result is dereferenced unchecked.
Card C(const char* code) {
  return *ParseCard(code);
}

TEST(DevServerRulesTest, CardCodesReadAndWriteAlike) {
  for (const char* code : {"2H", "9C", "10H", "JS", "QD", "KH", "AS"}) EXPECT_EQ(Code(C(code)), code);
  for (const char* bad : {"", "H", "1H", "11H", "AX", "10", "AAS", "0", "00"})
    EXPECT_FALSE(ParseCard(bad)) << bad;
}

TEST(DevServerRulesTest, ASeedDealsTheSameWholeDeck) {
  Rng a(42);
  Rng b(42);
  const auto first = Deal(a);
  EXPECT_EQ(first, Deal(b));
  std::set<std::string> cards;
  for (const Hand& hand : first) {
    EXPECT_EQ(hand.size(), 13u);
    for (Card c : hand) cards.insert(Code(c));
  }
  // Hands of 13 with 52 distinct codes between them mean that no card was dealt twice.
  EXPECT_EQ(cards.size(), 52u);
  Rng c(43);
  EXPECT_NE(first, Deal(c));
}

TEST(DevServerRulesTest, APlayerFollowsTheLedSuitWhenItCan) {
  const Hand hand = {C("2H"), C("KH"), C("5S")};
  // A led suit of 0 means that nothing has been led yet, and "A" stands for any card.
  EXPECT_EQ(LegalSet(hand, 0), "A");
  EXPECT_EQ(LegalSet(hand, 'H'), "H");
  EXPECT_EQ(LegalSet(hand, 'D'), "A") << "none of the led suit: any card";
  EXPECT_TRUE(IsLegal(hand, C("KH"), 'H'));
  EXPECT_FALSE(IsLegal(hand, C("5S"), 'H'));
  EXPECT_TRUE(IsLegal(hand, C("5S"), 'D'));
  EXPECT_FALSE(IsLegal(hand, C("AH"), 0)) << "a card not in the hand";
}

TEST(DevServerRulesTest, TheHighestTrumpOrElseTheHighestOfTheLedSuitWins) {
  struct Case {
    // Indexed by seat, not by order of play: with leader 2, the led suit is that of cards[2].
    const char* cards[4];
    int leader;
    char trump;
    int winner;
  } cases[] = {
      {{"10H", "KH", "2H", "AS"}, 0, 'D', 1},  // a higher card of another suit does not count
      {{"10H", "KH", "2S", "AH"}, 0, 'S', 2},  // the only trump
      {{"3S", "KH", "2S", "AH"}, 1, 'S', 0},   // the higher of two trumps
      {{"QC", "JC", "2D", "3D"}, 2, 'H', 3},   // led by seat 2
      {{"AH", "KH", "QH", "JH"}, 3, 'H', 0},   // all trumps
  };
  for (const Case& c : cases) {
    const Trick trick = {C(c.cards[0]), C(c.cards[1]), C(c.cards[2]), C(c.cards[3])};
    EXPECT_EQ(TrickWinner(trick, c.leader, c.trump), c.winner) << c.cards[0] << " led by " << c.leader;
  }
}

// Seats 0 and 2 form team 0, seats 1 and 3 team 1. Seat 1 bids 10 and its team takes 9, so the
// other team gets the 10.
TEST(DevServerRulesTest, AHandScoresTheTricksOfAMadeBidOrTheBidToTheOtherTeam) {
  EXPECT_EQ(ScoreHand(0, 8, {9, 4}), (std::array<int, 2>{9, 0}));
  EXPECT_EQ(ScoreHand(2, 8, {8, 5}), (std::array<int, 2>{8, 0}));
  EXPECT_EQ(ScoreHand(1, 10, {4, 9}), (std::array<int, 2>{10, 0})) << "one trick short";
  EXPECT_EQ(ScoreHand(3, 7, {6, 7}), (std::array<int, 2>{0, 7}));
}

TEST(DevServerRulesTest, ComputerPlayersOnlyMakeLegalChoices) {
  Rng rng(5);
  for (int game = 0; game < 200; ++game) {
    auto hands = Deal(rng);
    const char trump = BotTrump(hands[game % 4]);
    ASSERT_NE(kSuits.find(trump), std::string_view::npos);
    // The second argument runs from 7 to 14, one past the highest bid accepted here; -1 is the
    // other answer allowed.
    const int bid = BotBid(hands[0], 7 + game % 8);
    EXPECT_TRUE(bid == -1 || (bid >= 7 && bid <= 13));
    int leader = game % 4;
    for (int t = 0; t < 13; ++t) {
      Trick trick{};
      for (int i = 0; i < 4; ++i) {
        const int seat = (leader + i) % 4;
        const Card card = BotPlay(hands[seat], trick, leader, seat, trump);
        // For the leader, trick[leader] is still the empty card, so no suit binds the choice. This
        // check must come before the erase, which needs the card to be in the hand.
        ASSERT_TRUE(IsLegal(hands[seat], card, trick[leader].suit)) << Code(card);
        hands[seat].erase(std::find(hands[seat].begin(), hands[seat].end(), card));
        trick[seat] = card;
      }
      leader = TrickWinner(trick, leader, trump);
    }
  }
}

}  // namespace
