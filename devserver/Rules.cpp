/*
 * Deals, judges and scores a card game, and makes the choices of its computer players. The
 * functions keep no state of their own; the only thing carried between calls is the Rng the caller
 * passes to Deal. Beats is the one ordering of cards within a trick: TrickWinner applies it seat
 * by seat, and BotPlay uses it to find the cards that would win. LegalSet likewise decides for
 * both IsLegal and BotPlay what may be played.
 */
#include "devserver/Rules.h"

#include <algorithm>

namespace devserver::rules {
namespace {

// An unknown suit gets 4, one past the real ones: ParseCard refuses by it and Before sorts such a
// card last.
int SuitIndex(char suit) {
  const std::size_t at = kSuits.find(suit);
  return at == std::string_view::npos ? 4 : static_cast<int>(at);
}

bool Before(Card a, Card b) {
  if (a.suit != b.suit) return SuitIndex(a.suit) < SuitIndex(b.suit);
  return a.rank < b.rank;
}

int HighCardPoints(const Hand& hand) {
  int points = 0;
  // The maximum with 0 keeps cards of ten and below from subtracting points.
  for (Card c : hand) points += std::max(0, c.rank - 10);  // J 1, Q 2, K 3, A 4
  return points;
}

int CountOf(const Hand& hand, char suit) {
  return static_cast<int>(std::count_if(hand.begin(), hand.end(), [suit](Card c) { return c.suit == suit; }));
}

// Does `card` beat `best` in a trick led in `led` with `trump`?
bool Beats(Card card, Card best, char led, char trump) {
  // With hearts led and spades trump, 2S beats AH, while AD does not beat 2H: a card neither of
  // the led suit nor a trump cannot take the trick from one that is.
  if (card.suit == best.suit) return card.rank > best.rank;
  if (card.suit == trump) return true;
  if (best.suit == trump) return false;
  return card.suit == led && best.suit != led;
}

// Any card outside avoidSuit is preferred to one inside it, whatever the ranks: avoiding spades,
// 9H is chosen over 2S. No cards give an empty card.
Card Lowest(const Hand& cards, char avoidSuit) {
  Card best;
  for (Card c : cards) {
    if (!best) {
      best = c;
      continue;
    }
    const bool avoidC = c.suit == avoidSuit;
    const bool avoidBest = best.suit == avoidSuit;
    if (avoidC != avoidBest ? avoidBest : c.rank < best.rank) best = c;
  }
  return best;
}

}  // namespace

// Expects a real card: ranks 11 to 14 index the four faces, and lower ranks are written as
// numbers.
std::string Code(Card card) {
  static constexpr std::string_view kFaces[] = {"J", "Q", "K", "A"};
  std::string out = card.rank >= 11 ? std::string(kFaces[card.rank - 11]) : std::to_string(card.rank);
  out += card.suit;
  return out;
}

// The suit is the last character and the rank is all before it, so only a ten needs three
// characters. Letters must be upper case.
std::optional<Card> ParseCard(std::string_view code) {
  if (code.size() < 2 || code.size() > 3) return std::nullopt;
  const char suit = code.back();
  if (SuitIndex(suit) > 3) return std::nullopt;
  const std::string_view rank = code.substr(0, code.size() - 1);
  static constexpr std::string_view kRanks[] = {"2", "3",  "4", "5", "6", "7", "8",
                                                "9", "10", "J", "Q", "K", "A"};
  for (int i = 0; i < 13; ++i)
    if (rank == kRanks[i]) return Card{i + 2, suit};
  return std::nullopt;
}

std::uint64_t Rng::Next() {
  // splitmix64: small, fast and the same everywhere.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int Rng::Below(int n) {
  const std::uint64_t bound = static_cast<std::uint64_t>(n);
  // The largest multiple of the bound that fits; values from there up are drawn again, as they
  // would favour the low results. Were the top value 9 and the bound 4, the limit would be 8, and
  // 0 to 7 would give each remainder twice.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t value = Next();
  while (value >= limit) value = Next();
  return static_cast<int>(value % bound);
}

std::array<Hand, 4> Deal(Rng& rng) {
  std::vector<Card> deck;
  for (char suit : kSuits)
    for (int rank = 2; rank <= 14; ++rank) deck.push_back({rank, suit});
  // Each position from the end swaps with one at or below it. The bound i + 1 lets a card stay
  // where it is, which an even shuffle needs.
  for (int i = static_cast<int>(deck.size()) - 1; i > 0; --i) std::swap(deck[i], deck[rng.Below(i + 1)]);
  std::array<Hand, 4> hands;
  for (int i = 0; i < 52; ++i) hands[i % 4].push_back(deck[i]);
  for (Hand& hand : hands) std::sort(hand.begin(), hand.end(), Before);
  return hands;
}

// A ledSuit of 0 means that this card opens the trick. "A" cannot be mistaken for a suit, as no
// suit has that letter.
std::string LegalSet(const Hand& hand, char ledSuit) {
  if (ledSuit != 0 && CountOf(hand, ledSuit) > 0) return std::string(1, ledSuit);
  return "A";
}

bool IsLegal(const Hand& hand, Card card, char ledSuit) {
  if (std::find(hand.begin(), hand.end(), card) == hand.end()) return false;
  const std::string legal = LegalSet(hand, ledSuit);
  return legal == "A" || card.suit == legal[0];
}

// The leader must have played, since that card sets the led suit and starts as the winner. Empty
// seats are skipped, so an unfinished trick gives the winner so far, which BotPlay relies on.
int TrickWinner(const Trick& trick, int leader, char trump) {
  const char led = trick[leader].suit;
  int winner = leader;
  for (int i = 1; i < 4; ++i) {
    const int seat = (leader + i) % 4;
    if (trick[seat] && Beats(trick[seat], trick[winner], led, trump)) winner = seat;
  }
  return winner;
}

// For seat 2 with a bid of 8, tricks {9, 4} score {9, 0}, while {6, 7} score {0, 8}: the other
// team gets the bid, not its own tricks.
std::array<int, 2> ScoreHand(int bidderSeat, int bid, const std::array<int, 2>& tricks) {
  const int team = TeamOf(bidderSeat);
  std::array<int, 2> points{0, 0};
  if (tricks[team] >= bid)
    points[team] = tricks[team];
  else
    points[1 - team] = bid;
  return points;
}

int BotBid(const Hand& hand, int minimum) {
  int longest = 0;
  for (char suit : kSuits) longest = std::max(longest, CountOf(hand, suit));
  // A partner holds about a quarter of the high cards: an average hand is worth about six tricks.
  const int estimate = 6 + (HighCardPoints(hand) - 10) / 4 + std::max(0, longest - 5);
  // The estimate only decides whether to bid; the bid itself is never above the minimum. With 14
  // points and a longest suit of 6 the estimate is 6 + 1 + 1 = 8, so a minimum of 7 is bid as 7
  // and a minimum of 9 is passed.
  if (minimum > 13 || estimate < minimum) return -1;
  return minimum;
}

char BotTrump(const Hand& hand) {
  char best = 'H';
  int bestScore = -1;
  for (char suit : kSuits) {
    // Length dominates: the four honours of a suit add 10 together, no more than one extra card.
    // On a tie the suit earlier in kSuits stays.
    int score = 10 * CountOf(hand, suit);
    for (Card c : hand)
      if (c.suit == suit) score += std::max(0, c.rank - 10);
    if (score > bestScore) {
      best = suit;
      bestScore = score;
    }
  }
  return best;
}

Card BotPlay(const Hand& hand, const Trick& trick, int leader, int seat, char trump) {
  if (hand.empty()) return {};
  // An empty leader's seat is treated as a lead too, because there is no led suit to follow.
  if (seat == leader || !trick[leader]) {
    // Lead the highest card of the longest suit.
    Card best = hand.front();
    for (Card c : hand) {
      const int n = CountOf(hand, c.suit);
      const int bestN = CountOf(hand, best.suit);
      if (n > bestN || (n == bestN && c.rank > best.rank)) best = c;
    }
    return best;
  }
  const char led = trick[leader].suit;
  const int winner = TrickWinner(trick, leader, trump);
  const bool partnerWinning = winner == (seat + 2) % 4;
  Hand options;
  // Never ends up empty for a hand with cards: the led suit is demanded only when the hand holds
  // it.
  for (Card c : hand)
    if (IsLegal(hand, c, led)) options.push_back(c);
  // The partner already has the trick, so a low card goes and trumps are kept.
  if (partnerWinning) return Lowest(options, trump);
  Hand winning;
  for (Card c : options)
    if (Beats(c, trick[winner], led, trump)) winning.push_back(c);
  if (!winning.empty()) {
    // The cheapest card that takes the trick, a card of the led suit before a trump.
    std::sort(winning.begin(), winning.end(), [trump](Card a, Card b) {
      if ((a.suit == trump) != (b.suit == trump)) return b.suit == trump;
      return a.rank < b.rank;
    });
    return winning.front();
  }
  // Nothing can win, so the lowest card is given up, a trump only when there is no other.
  return Lowest(options, trump);
}

}  // namespace devserver::rules
