// The development server's rules of play (docs/devserver.md, "Rules of the development server"): the
// deck, the deal, which cards may be played, who wins a trick, what a hand scores and how its
// computer players bid, name the trump and play.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::rules {

inline constexpr std::string_view kSuits = "HCSD";

struct Card {
  int rank = 0;   // 2 to 14 (ace); 0 for no card
  char suit = 0;  // 'H', 'C', 'S' or 'D'
  bool operator==(const Card&) const = default;
  explicit operator bool() const { return rank != 0; }
};

// "2H" to "AS", "10H" for a ten.
std::string Code(Card card);
std::optional<Card> ParseCard(std::string_view code);

// A small generator of our own, so a seed deals the same cards on every machine.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in 0..n-1, n above 0.
  int Below(int n);

 private:
  std::uint64_t state_;
};

using Hand = std::vector<Card>;
// Thirteen cards for each seat from a shuffled deck, each hand sorted by suit and rank.
std::array<Hand, 4> Deal(Rng& rng);

// The legal set of a play request: the led suit when the hand holds one of it, else "A" (any).
std::string LegalSet(const Hand& hand, char ledSuit);
bool IsLegal(const Hand& hand, Card card, char ledSuit);

// Cards of one trick by seat (an empty card for a seat that has not played).
using Trick = std::array<Card, 4>;
int TrickWinner(const Trick& trick, int leader, char trump);

inline int TeamOf(int seat) {
  return seat % 2;
}  // seats 0 and 2 against 1 and 3

// Points each team scores for a hand: a bidding team that takes at least its bid scores the tricks
// it took; one that falls short scores nothing and the other team scores the bid.
std::array<int, 2> ScoreHand(int bidderSeat, int bid, const std::array<int, 2>& tricks);

// The computer player's choices; a time-over or an absent player's turn uses the same.
int BotBid(const Hand& hand, int minimum);  // -1 to pass
char BotTrump(const Hand& hand);
Card BotPlay(const Hand& hand, const Trick& trick, int leader, int seat, char trump);

}  // namespace devserver::rules
