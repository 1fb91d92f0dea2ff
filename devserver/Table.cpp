/*
 * Plays one four-seat card game, moving phase_ from announcement and seating through bidding,
 * trump and thirteen tricks a hand until the game is over. Frames come in through OnFrame and
 * OnGuestFrame, are checked against turn_ and turnSeat_, and reach ApplyBid, ApplyTrump or
 * ApplyPlay, which clears the turn, tells the table and calls the next Request method. A Request
 * either arms a timer and returns, or lets the computer player apply its move at once, so one
 * frame can carry the game through several seats. The timer and time-over frames feed the same
 * Apply methods.
 */
#include "devserver/Table.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "devserver/Arena.h"
#include "devserver/Log.h"
#include "devserver/Members.h"
#include "devserver/Store.h"
#include "devserver/Text.h"

namespace devserver {
namespace {

using rules::Card;

constexpr int kStageBid = 2;
constexpr int kStageTrump = 3;
constexpr int kStagePlay = 4;
// Nobody waits on the seat of a player who left: its computer player answers at once, from the
// server's loop, so the rest of the game never runs inside one call.
constexpr double kStandInSeconds = 0;
// A taunt record is three small numbers; anything much longer is no record of the client.
constexpr std::size_t kMaxTauntRecord = 256;

// An arena tier's item prize as the game-over sheet names it: a single reward by its id, several
// by their bundle. The item itself is not put in the closet here.
nlohmann::json ItemWon(const ArenaTier* tier, bool won) {
  // Null for a loser, a game without an arena tier or a tier without rewards. With several rewards
  // the bundle id is read from the first one.
  if (!won || !tier || tier->rewards.empty()) return nullptr;
  const std::vector<ArenaReward>& rewards = tier->rewards;
  if (rewards.size() == 1) return {{"Id", rewards[0].rewardId}, {"Type", "single"}};
  return {{"Id", rewards[0].bundleId}, {"Type", "bundle"}};
}

}  // namespace

// Works in two ways. When the setup already lists this player on its own seat, the four seats are
// taken as given, and those whose member is among the watchers count as guests. Otherwise the
// player sits among computer players: without kivras, a player on seat 2 leaves seats 0, 1 and 3
// to kComputerPlayers 0, 1 and 2.
Table::Table(const TableSetup& setup, Members& members, Log& log, TableHost& host)
    : setup_(setup), members_(members), log_(log), host_(host), rng_(setup.seed) {
  dealt_.fill("00");
  if (setup_.seatMembers[setup_.seat] == setup_.memberId && setup_.memberId > 0) {
    seats_ = setup_.seatMembers;
    for (int seat = 0; seat < 4; ++seat)
      guest_[seat] =
          std::find(setup_.watchers.begin(), setup_.watchers.end(), seats_[seat]) != setup_.watchers.end();
    return;
  }
  int next = 0;
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == setup_.seat)
      seats_[seat] = setup_.memberId;
    else
      seats_[seat] = setup_.kivras ? Members::kKivra : Members::kComputerPlayers[next++];
  }
}

// Joins the game id and the fields with commas: Frame({"8", "2"}) gives the id followed by ",8,2".
// Nothing is escaped, so a field must not hold a comma; JSON goes in as Base64 for that reason.
std::string Table::Frame(std::initializer_list<std::string> fields) const {
  std::string out = G();
  for (const std::string& field : fields) {
    out += ',';
    out += field;
  }
  return out;
}

void Table::Note(const std::string& text) const {
  log_.Line("table " + G(), text);
}

int Table::MemberAt(int seat) const {
  return seats_[seat];
}

double Table::AwaySeconds() const {
  return away_ ? static_cast<double>(NowMs() - awaySinceMs_) / 1000.0 : 0.0;
}

void Table::Start() {
  Note("member " + std::to_string(setup_.memberId) + " joins " + setup_.room->key + " on seat " +
       std::to_string(setup_.seat) + ", playing to " + std::to_string(setup_.winScore));
  Say("-10,553," + G() + ",Seat" + std::to_string(setup_.seat));
}

// Skips the announcement: OnStart expects Seating, then takes the fee and begins, or ends the
// table when the fee is refused.
void Table::StartSeated() {
  Note("member " + std::to_string(setup_.memberId) + " starts the room's game, playing to " +
       std::to_string(setup_.winScore));
  phase_ = Phase::Seating;
  OnStart();
}

void Table::DropWatcher(int memberId) {
  std::erase(setup_.watchers, memberId);
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == setup_.seat || seats_[seat] != memberId || !guest_[seat]) continue;
    guest_[seat] = false;
    dropped_[seat] = true;
    Note("member " + std::to_string(memberId) + " left seat " + std::to_string(seat) +
         ": the server plays it from now on");
    if (Running() && turn_ != Turn::None && turnSeat_ == seat) ArmTurn();
  }
}

int Table::GuestSeat(int memberId) const {
  for (int seat = 0; seat < 4; ++seat)
    if (seat != setup_.seat && guest_[seat] && seats_[seat] == memberId) return seat;
  return -1;
}

// Shares the turn handlers with OnFrame but passes the sender's own seat, which they compare with
// turnSeat_; a guest thus cannot move for another seat.
void Table::OnGuestFrame(int memberId, const std::vector<std::string>& f) {
  const int seat = GuestSeat(memberId);
  if (seat < 0 || phase_ == Phase::Over)
    return Note("ignored a frame of member " + std::to_string(memberId) + ", who plays no seat here");
  switch (ParseInt(f[1]).value_or(0)) {
    case 43:
      return OnBid(seat, f);
    case 42:
      return OnTrump(seat, f);
    case 41:
      return OnPlay(seat, f);
    case 46:
      return OnTimeOver(seat, f);
    case 69:
      return OnChat(memberId, seat, f);
    case 71:
      return DropWatcher(memberId);
    case 40:
      return;  // every table answers a new hand so; the host's deals it
    default:
      return Note("unanswered command " + f[1].substr(0, 16) + " of the guest on seat " +
                  std::to_string(seat));
  }
}

void Table::SendMemberData(int seat) {
  const std::optional<Member> member = members_.Get(MemberAt(seat));
  if (!member) return;
  const nlohmann::json data = {{"QuorinLevel", ProgressFor(member->xp).level},
                               {"MemberImage", ""},
                               {"IsPremium", member->premium},
                               {"DisplayName", member->screenName}};
  Say(Frame({"30", "0", std::to_string(member->id), Base64(data.dump())}));
}

void Table::SendPlayerState() {
  Say(Frame({"6", std::to_string(seats_[0]), std::to_string(seats_[1]), std::to_string(seats_[2]),
             std::to_string(seats_[3])}));
}

void Table::SendReadyStates() {
  std::array<std::string, 4> flags;
  for (int seat = 0; seat < 4; ++seat) flags[seat] = seat == setup_.seat && !ready_ ? "0" : "1";
  Say(Frame({"16", flags[0], flags[1], flags[2], flags[3]}));
}

void Table::SendSeating() {
  Say(Header());
  // Without the game state the player's table gives up waiting after half a minute.
  Say(Frame({"100", "0"}));
  for (int seat = 0; seat < 4; ++seat) SendMemberData(seat);
  SendPlayerState();
  SendReadyStates();
}

// A command that is not a number becomes 0 and ends in the default case. Frames after a leave are
// turned away first, since the seat belongs to a computer player by then.
void Table::OnFrame(const std::vector<std::string>& f) {
  if (left_) return Note("ignored a frame of the player, who left this game");
  const std::optional<int> command = ParseInt(f[1]);
  switch (command.value_or(0)) {
    case 101:
      if (phase_ != Phase::Announced) return Note("ignored a second announcement of the player");
      if (f.size() < 5 || ParseInt(f[3]) != setup_.memberId || f[4] != G())
        return Note("ignored an announcement that does not name this player and game");
      phase_ = Phase::Seating;
      return SendSeating();
    case 68:
      return OnReady(f);
    case 63:
      return Note("the player asked for a computer player: every other seat already has one");
    case 109:
      return OnFee(f);
    case 111:
      return Note("the player's booster is noted; it changes nothing here");
    case 40:
      return OnStart();
    case 43:
      return OnBid(setup_.seat, f);
    case 42:
      return OnTrump(setup_.seat, f);
    case 41:
      return OnPlay(setup_.seat, f);
    case 45:
      return Note("a burst claim is not offered here; ignored");
    case 46:
      return OnTimeOver(setup_.seat, f);
    case 71:
      return OnLeave(f);
    case 78:
      return OnPause(f);
    case 69:
      return OnChat(setup_.memberId, setup_.seat, f);
    case 6969:
      return OnTaunt(f);
    case 152:
      // A friendly room's host tells each newcomer the length, computer players too; they arrive
      // as its game starts, when the length is already the game's.
      return Note("a game length after the start; the game keeps its own");
    default:
      return Note("unanswered table command " + f[1]);
  }
}

// One command with two meanings. After an accepted rejoin offer it brings the player back, which
// must be tested first because the game is running and the Seating check would turn it away.
// Otherwise it marks the seat ready, once.
void Table::OnReady(const std::vector<std::string>& f) {
  const std::optional<int> seat = f.size() >= 3 ? ParseInt(f[2]) : std::nullopt;
  if (!seat || *seat < 0 || *seat > 3) return Note("ignored a seat command without a seat");
  if (rejoinAccepted_) {
    if (*seat != setup_.seat) return Note("ignored a rejoin for seat " + f[2] + ", not the player's");
    return Rejoin();
  }
  if (phase_ != Phase::Seating || ready_) return Note("ignored a seat command: the seat is ready already");
  if (*seat != setup_.seat) return Note("ignored a seat command for seat " + f[2] + ", not the player's");
  ready_ = true;
  SendReadyStates();
}

// Takes the fee at most once, so both the fee command and the start may call it. On a refusal it
// sends the reason, sets Over and tells the host; a caller that gets false must not carry on with
// the game.
bool Table::TakeFee() {
  if (feePaid_) return true;
  const Room& room = *setup_.room;
  const std::string member = std::to_string(setup_.memberId);
  std::string refusal;
  if (setup_.arenaTier) {
    switch (members_.PayArenaEntry(setup_.memberId, room.settingId, setup_.arenaFreeLives, room.entryCoins,
                                   room.entryCrystals)) {
      case Members::ArenaEntry::Paid:
        break;
      case Members::ArenaEntry::NoLives:
        refusal = "217";
        Note("member " + member + " has no life left in event " + std::to_string(room.settingId));
        break;
      case Members::ArenaEntry::TooPoor:
      case Members::ArenaEntry::Refused:
        refusal = room.entryCrystals > 0 ? "204" : "206";
        Note("member " + member + " cannot pay the entry fee");
        break;
    }
  } else if (!members_.Charge(setup_.memberId, room.entryCoins, room.entryCrystals)) {
    refusal = "206";
    Note("member " + member + " cannot pay the entry fee");
  }
  if (!refusal.empty()) {
    Say(Frame({"25", refusal, member}));
    Say(Frame({"13"}));
    phase_ = Phase::Over;
    host_.TableEnded(setup_.gameId);
    return false;
  }
  feePaid_ = true;
  Note("took the entry fee: " + std::to_string(room.entryCoins) + " coins, " +
       std::to_string(room.entryCrystals) + " crystals" + (setup_.arenaTier ? ", and one life" : ""));
  return true;
}

void Table::OnFee(const std::vector<std::string>& f) {
  if (phase_ != Phase::Seating) return Note("ignored a fee payment outside the seating");
  if (f.size() < 7 || ParseInt(f[2]) != setup_.memberId || f[3] != G() || f[4] != "5")
    return Note("ignored a fee payment that is not this player's entry fee");
  // The room's fee is charged, whatever amounts the frame names.
  if (TakeFee()) Say(Frame({"110"}));
}

// Also one command with two meanings: between hands it asks for the deal, in the seating it begins
// the game. A player who has not paid yet is charged here.
void Table::OnStart() {
  if (phase_ == Phase::HandStart) return Deal();
  if (phase_ != Phase::Seating) return Note("ignored a start command while the game runs");
  if (!TakeFee()) return;
  ready_ = true;
  BeginGame();
}

void Table::BeginGame() {
  counted_ = false;
  Note("the game begins");
  Say(Frame({"100", "1"}));
  Say(Frame({"99"}));
  AnnounceHand();
}

void Table::AnnounceHand() {
  phase_ = Phase::HandStart;
  Say(Frame({"97"}));
  // An absent player cannot answer the new hand; the deal goes on without it.
  if (Absent()) Deal();
}

// Clears what belongs to one hand; scores_, scoreHistory_ and handNumber_ carry over. passed_ and
// bidder_ must be reset before RequestBid, or the last hand's passes would count in the new
// bidding.
void Table::Deal() {
  // A game counts as started for the member once its first hand is dealt.
  if (!counted_) {
    counted_ = true;
    members_.Update(setup_.memberId, [](Member& m) { ++m.gamesStarted; });
  }
  hands_ = rules::Deal(rng_);
  // dealt_ remembers the player's cards by position; a played card later becomes "00" in place, so
  // a resent hand keeps its order.
  for (int i = 0; i < 13; ++i) dealt_[i] = rules::Code(hands_[setup_.seat][i]);
  passed_.fill(false);
  highestBid_ = 0;
  bidder_ = -1;
  trump_ = 0;
  trick_ = {};
  tricksDone_ = 0;
  tricks_ = {0, 0};
  swallowPass_ = false;
  phase_ = Phase::Bidding;
  SayToPlayer(Hand());
  // Those who watch see their own seat's cards, never the player's.
  for (int id : setup_.watchers)
    for (int seat = 0; seat < 4; ++seat)
      if (seats_[seat] == id) host_.SendTo(id, HandOf(seat));
  // The opening seat moves on with the hand number: hand 0 opens at seat 0, hand 5 at seat 1.
  RequestBid(handNumber_ % 4);
}

// Picks the delay from the seat's present condition, so it is called again when that changes
// during a turn. For the player, having left comes first with no delay, then absence, then the
// normal limit; a seat for which Answers is false gets no timer.
void Table::ArmTurn() {
  if (!Answers(turnSeat_)) return;
  if (turnSeat_ != setup_.seat)
    return host_.ArmTimer(setup_.gameId, dropped_[turnSeat_] ? kStandInSeconds : setup_.turnLimitSeconds);
  host_.ArmTimer(setup_.gameId, left_      ? kStandInSeconds
                                : Absent() ? setup_.awayTurnSeconds
                                           : setup_.turnLimitSeconds);
}

// The turn is recorded before the branch, since both a waiting player's frame and OnTimer are
// checked against it. Without an answering seat the computer's bid is applied at once, which may
// call back into RequestBid for the next seat.
void Table::RequestBid(int seat) {
  turn_ = Turn::Bid;
  turnSeat_ = seat;
  Say(Frame({"21", std::to_string(seat), std::to_string(MinimumBid())}));
  if (Answers(seat)) return ArmTurn();
  ApplyBid(seat, rules::BotBid(hands_[seat], MinimumBid()));
}

void Table::ApplyBid(int seat, int bid) {
  // With the turn cleared, a timer that fires late or a repeated frame finds nothing to act on.
  turn_ = Turn::None;
  if (Answers(seat)) host_.CancelTimer(setup_.gameId);
  Say(Frame({"43", std::to_string(seat), std::to_string(bid)}));
  if (bid < 0) {
    passed_[seat] = true;
  } else {
    highestBid_ = bid;
    bidder_ = seat;
  }
  const int passes = static_cast<int>(std::count(passed_.begin(), passed_.end(), true));
  if (passes == 4) {
    Note("all four passed: the hand is dealt again");
    // No score changes, but the number rises, so another seat opens the new hand.
    ++handNumber_;
    phase_ = Phase::HandStart;
    Say(Frame({"93"}));
    if (Absent()) Deal();
    return;
  }
  // A bid of 13 cannot be beaten and ends the bidding. Three passes end it only when somebody has
  // bid: if the first three seats pass, bidder_ is still -1 and the fourth is asked too.
  if (highestBid_ == 13 || (bidder_ >= 0 && passes == 3)) return RequestTrump();
  int next = (seat + 1) % 4;
  while (passed_[next]) next = (next + 1) % 4;
  RequestBid(next);
}

void Table::RequestTrump() {
  phase_ = Phase::Trump;
  turn_ = Turn::Trump;
  turnSeat_ = bidder_;
  Say(Frame({"23", std::to_string(bidder_)}));
  if (Answers(bidder_)) return ArmTurn();
  ApplyTrump(bidder_, rules::BotTrump(hands_[bidder_]));
}

// Announces the choice, then the contract of seat, bid and suit that Rejoin repeats later. The
// highest bidder leads the first trick, with trick_ still empty from Deal.
void Table::ApplyTrump(int seat, char suit) {
  turn_ = Turn::None;
  if (Answers(seat)) host_.CancelTimer(setup_.gameId);
  trump_ = suit;
  const std::string s(1, suit);
  Say(Frame({"42", std::to_string(seat), s}));
  Say(Frame({"5", std::to_string(seat), std::to_string(highestBid_), s}));
  Note("seat " + std::to_string(seat) + " bid " + std::to_string(highestBid_) + " with " + s + " as trump");
  phase_ = Phase::Playing;
  leader_ = bidder_;
  RequestPlay(leader_);
}

// '\0' means that the leader has not played yet, so there is no suit to follow. trick_ is indexed
// by seat, not by order of play.
char Table::LedSuit() const {
  return trick_[leader_] ? trick_[leader_].suit : '\0';
}

void Table::RequestPlay(int seat) {
  turn_ = Turn::Play;
  turnSeat_ = seat;
  Say(Frame({"22", std::to_string(seat), rules::LegalSet(hands_[seat], LedSuit())}));
  if (Answers(seat)) return ArmTurn();
  ApplyPlay(seat, rules::BotPlay(hands_[seat], trick_, leader_, seat, trump_));
}

// The card must be in the seat's hand, since the result of find goes to erase unchecked; OnPlay
// tests the card with IsLegal and the other callers take it from BotPlay. After the first three
// cards of a trick it requests the next seat, after the fourth it settles the trick.
void Table::ApplyPlay(int seat, Card card) {
  turn_ = Turn::None;
  if (Answers(seat)) host_.CancelTimer(setup_.gameId);
  if (seat == setup_.seat) {
    const std::string code = rules::Code(card);
    for (std::string& dealt : dealt_)
      if (dealt == code) dealt = "00";
  }
  rules::Hand& hand = hands_[seat];
  hand.erase(std::find(hand.begin(), hand.end(), card));
  trick_[seat] = card;
  Say(Frame({"41", std::to_string(seat), rules::Code(card)}));
  // The trick is full when play comes round to the leader: with leader 2 the order is 2, 3, 0, 1,
  // and after seat 1 next is 2.
  const int next = (seat + 1) % 4;
  if (next != leader_) return RequestPlay(next);

  const int winner = rules::TrickWinner(trick_, leader_, trump_);
  ++tricks_[rules::TeamOf(winner)];
  ++tricksDone_;
  Say(Frame({"8", std::to_string(winner)}));
  Say(Frame({"87", std::to_string(tricksDone_)}));
  lastTrickFrame_ = Frame(
      {"11", rules::Code(trick_[0]), rules::Code(trick_[1]), rules::Code(trick_[2]), rules::Code(trick_[3])});
  Say(lastTrickFrame_);
  Say(Frame({"17", std::to_string(tricks_[0]), std::to_string(tricks_[1])}));
  // Must be empty before RequestPlay, or LedSuit would read the old card of the new leader.
  trick_ = {};
  leader_ = winner;
  if (!left_) host_.TrickDone(setup_.memberId, tricksDone_);
  if (tricksDone_ == 13) return EndHand();
  RequestPlay(winner);
}

void Table::EndHand() {
  const std::array<int, 2> points = rules::ScoreHand(bidder_, highestBid_, tricks_);
  scores_[0] += points[0];
  scores_[1] += points[1];
  Note("hand " + std::to_string(handNumber_ + 1) + " ends " + std::to_string(tricks_[0]) + "-" +
       std::to_string(tricks_[1]) + " in tricks; the score is " + std::to_string(scores_[0]) + "-" +
       std::to_string(scores_[1]));
  scoreHistory_.push_back(scores_);
  Say(Frame({"3", std::to_string(scores_[0]), std::to_string(scores_[1]), std::to_string(setup_.winScore)}));
  ++handNumber_;
  // Reaching the target is not enough on a tie: playing to 31, 33-20 ends the game while 33-33
  // leads to another hand. PayResult relies on the scores being different.
  if (std::max(scores_[0], scores_[1]) >= setup_.winScore && scores_[0] != scores_[1]) return GameOver();
  AnnounceHand();
}

void Table::GameOver() {
  phase_ = Phase::Over;
  turn_ = Turn::None;
  host_.CancelTimer(setup_.gameId);
  // The player abandoned the game when it left: no result is its.
  if (left_)
    Note("game over: the computer player finished the game of the player who left");
  else
    PayResult(setup_.memberId, setup_.seat);
  for (int id : setup_.watchers)
    for (int seat = 0; seat < 4; ++seat)
      if (seats_[seat] == id) PayResult(id, seat);
  host_.TableEnded(setup_.gameId);
}

void Table::PayResult(int memberId, int seat) {
  const Room& room = *setup_.room;
  // True when the leading team is the seat's team: at 31-20 a seat of team 1 compares true with
  // false and has lost.
  const bool won = (scores_[0] > scores_[1]) == (rules::TeamOf(seat) == 0);
  const int coins = won ? room.winCoins : room.loseCoins;
  const int crystals = won ? room.winCrystals : room.loseCrystals;
  const int xp = won ? room.winXp : room.loseXp;
  std::int64_t xpBefore = 0;
  bool premium = false;
  members_.Update(memberId, [&](Member& m) {
    // Read inside the update, before the award is added, so the sheet can give the experience from
    // before this game.
    xpBefore = m.xp;
    premium = m.premium;
    m.coins += coins;
    m.crystals += crystals;
    m.xp += xp;
    if (won) {
      ++m.gamesWon;
      m.maxConsecutiveWins = std::max(m.maxConsecutiveWins, ++m.consecutiveWins);
    } else {
      ++m.gamesLost;
      m.consecutiveWins = 0;
    }
  });
  const auto part = [](int base) {
    return nlohmann::json{{"Base", base}, {"SheeshaBonus", 0}, {"PremiumBonus", 0}, {"Total", base}};
  };
  const nlohmann::json sheet = {{"Win", won},
                                {"IsPremium", premium},
                                {"Rewards",
                                 {{"Coins", part(coins)},
                                  {"Crystals", part(crystals)},
                                  {"XP", {{"Base", xp}, {"PremiumBonus", 0}, {"Total", xp}}},
                                  {"Item", ItemWon(setup_.arenaTier, won)}}},
                                {"Score", {{"XP", xpBefore}}}};
  Note("game over: member " + std::to_string(memberId) + (won ? " won" : " lost") + "; " +
       std::to_string(coins) + " coins, " + std::to_string(xp) + " experience");
  host_.SendTo(memberId, Frame({"120", "0", Base64(sheet.dump())}));
}

void Table::OnBid(int me, const std::vector<std::string>& f) {
  const std::optional<int> seat = f.size() >= 4 ? ParseInt(f[2]) : std::nullopt;
  const std::optional<int> bid = f.size() >= 4 ? ParseInt(f[3]) : std::nullopt;
  if (!seat || !bid) return Note("ignored a bid frame it cannot read");
  // Comes before the turn check. PlayForPlayer has already answered for the seat after a
  // time-over; the pass the client then sends itself is used up here, once, and Deal clears a flag
  // left over.
  if (swallowPass_ && *bid == -1) {
    swallowPass_ = false;
    return Note("ignored the pass that follows the player's time-over");
  }
  if (turn_ != Turn::Bid || turnSeat_ != me || *seat != me) return Note("ignored a bid out of turn");
  // -1 is a pass. A refused bid repeats the request without touching turn_ or the timer, so wrong
  // bids gain no extra time.
  if (*bid != -1 && (*bid < MinimumBid() || *bid > 13)) {
    Note("refused the bid " + f[3] + ": the lowest bid now is " + std::to_string(MinimumBid()));
    return Say(Frame({"21", std::to_string(me), std::to_string(MinimumBid())}));
  }
  ApplyBid(me, *bid);
}

void Table::OnTrump(int me, const std::vector<std::string>& f) {
  const std::optional<int> seat = f.size() >= 4 ? ParseInt(f[2]) : std::nullopt;
  if (!seat || turn_ != Turn::Trump || turnSeat_ != me || *seat != me)
    return Note("ignored a trump choice out of turn");
  if (f[3].size() != 1 || rules::kSuits.find(f[3][0]) == std::string_view::npos) {
    Note("refused the trump \"" + f[3].substr(0, 8) + "\": not one of H, C, S, D");
    return Say(Frame({"23", std::to_string(me)}));
  }
  ApplyTrump(me, f[3][0]);
}

void Table::OnPlay(int me, const std::vector<std::string>& f) {
  const std::optional<int> seat = f.size() >= 4 ? ParseInt(f[2]) : std::nullopt;
  if (!seat || turn_ != Turn::Play || turnSeat_ != me || *seat != me)
    return Note("ignored a card out of turn");
  const std::optional<Card> card = rules::ParseCard(f[3]);
  const rules::Hand& hand = hands_[me];
  // A LegalSet of "A" names no suit to follow, so a refusal then means the card is not in the
  // hand; otherwise the set names what must be followed. turn_ and the timer stay as they were.
  if (!card || !rules::IsLegal(hand, *card, LedSuit())) {
    const std::string legal = rules::LegalSet(hand, LedSuit());
    Note("refused the card \"" + f[3].substr(0, 8) +
         "\": " + (legal == "A" ? std::string("not in the hand") : "the hand must follow " + legal));
    // What lies on the table, then the same request again.
    Say(TableCards());
    return Say(Frame({"22", std::to_string(me), legal}));
  }
  ApplyPlay(me, *card);
}

// The stage must match the turn, so a late report from an earlier one is ignored: stage 2 arriving
// once the play has begun does nothing, as 4 is expected then.
void Table::OnTimeOver(int me, const std::vector<std::string>& f) {
  const std::optional<int> seat = f.size() >= 4 ? ParseInt(f[2]) : std::nullopt;
  const std::optional<int> stage = f.size() >= 4 ? ParseInt(f[3]) : std::nullopt;
  const int expected = turn_ == Turn::Bid ? kStageBid : turn_ == Turn::Trump ? kStageTrump : kStagePlay;
  if (!seat || !stage || turn_ == Turn::None || turnSeat_ != me || *seat != me || *stage != expected)
    return Note("ignored a time-over that does not match the player's turn");
  PlayForPlayer(true);
}

// Moves for the seat whose turn it is, after a time-over frame or the server's timer. With
// timeOver true a frame 47 first tells the table which move was made for the seat; the Apply
// method then sends the ordinary one.
void Table::PlayForPlayer(bool timeOver) {
  const int seat = turnSeat_;
  const std::string s = std::to_string(seat);
  // The computer player that took the seat of one who left plays as the others do.
  const bool standIn = seat == setup_.seat ? left_ : dropped_[seat];
  switch (turn_) {
    case Turn::Bid:
      // A player who did not answer never commits the team.
      if (timeOver) {
        swallowPass_ = true;
        Say(Frame({"47", s, std::to_string(kStageBid), "-1"}));
      }
      return ApplyBid(seat, standIn ? rules::BotBid(hands_[seat], MinimumBid()) : -1);
    case Turn::Trump: {
      const char suit = rules::BotTrump(hands_[seat]);
      if (timeOver) Say(Frame({"47", s, std::to_string(kStageTrump), std::string(1, suit)}));
      return ApplyTrump(seat, suit);
    }
    case Turn::Play: {
      const Card card = rules::BotPlay(hands_[seat], trick_, leader_, seat, trump_);
      if (timeOver) Say(Frame({"47", s, std::to_string(kStagePlay), rules::Code(card)}));
      return ApplyPlay(seat, card);
    }
    case Turn::None:
      return;
  }
}

void Table::OnTimer() {
  if (phase_ == Phase::Over || turn_ == Turn::None || !Answers(turnSeat_)) return;
  if (turnSeat_ != setup_.seat) {
    if (!dropped_[turnSeat_])
      Note("the turn of seat " + std::to_string(turnSeat_) + " ran out: the server plays it");
  } else if (!left_)
    Note(std::string("the player's turn ran out") + (away_ || paused_ ? " while away" : "") +
         ": the server plays for the seat");
  PlayForPlayer(false);
}

void Table::OnLeave(const std::vector<std::string>& f) {
  if (f.size() < 4 || f[2] != G() || ParseInt(f[3]) != setup_.memberId)
    return Note("ignored a leave frame that does not name this game and player");
  if (!Running()) return Abandon("the player left the table before the game began");
  members_.Update(setup_.memberId, [](Member& m) { ++m.gamesAbandoned; });
  left_ = true;
  away_ = false;
  paused_ = false;
  rejoinAccepted_ = false;
  seats_[setup_.seat] = setup_.kivras ? Members::kKivra : Members::kStandIn;
  Note("the player left: computer player " + std::to_string(seats_[setup_.seat]) + " takes seat " +
       std::to_string(setup_.seat) + " and the game goes on without the player");
  host_.PlayerLeft(setup_.memberId, setup_.gameId);
  host_.CancelTimer(setup_.gameId);
  if (phase_ == Phase::HandStart) return Deal();
  if (turn_ != Turn::None) ArmTurn();
}

// The sender's name and seat are the table's own, never the frame's: nobody speaks for another.
void Table::OnChat(int memberId, int me, const std::vector<std::string>& f) {
  // [G, 69, screen name, message, seat]; the friendly room's form has no seat.
  if (f.size() != 4 && f.size() != 5)
    return Note("ignored a chat frame of " + std::to_string(f.size()) + " fields");
  const std::string message = FrameField(f[3]);
  if (message.empty()) return Note("ignored a chat frame without a message");
  const std::optional<Member> sender = members_.Find(memberId);
  const std::string name = sender ? FrameField(sender->screenName) : std::string();
  if (name.empty()) return Note("ignored a chat frame of a member without a screen name");
  const std::string seat = std::to_string(me);
  const bool claimedOther = (f.size() == 5 && f[4] != seat) || f[2] != name;
  Note("chat from seat " + seat + " relayed to the table" +
       (claimedOther ? " under the sender's own name and seat" : ""));
  Say(Frame({"69", name, message, seat}));
}

void Table::OnTaunt(const std::vector<std::string>& f) {
  // [G, 6969, member id, Base64 of {"fromMember":seat,"toMember":seat,"tauntType":product id}]
  if (f.size() != 4 || ParseInt(f[2]) != setup_.memberId)
    return Note("ignored a taunt frame that does not name this player");
  if (f[3].size() > kMaxTauntRecord)
    return Note("ignored a taunt record of " + std::to_string(f[3].size()) + " bytes");
  const std::optional<std::string> text = Base64Decode(f[3]);
  if (!text) return Note("ignored a taunt whose record is not Base64");
  const nlohmann::json record = nlohmann::json::parse(*text, nullptr, false);
  if (record.is_discarded() || !record.is_object())
    return Note("ignored a taunt whose record is not a JSON object");
  // Reads one integer member, or nothing when it is missing, a string or a fraction. The range of
  // a million either way makes the cast to int lossless.
  const auto number = [&record](const char* key) -> std::optional<int> {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    const std::int64_t value = it->get<std::int64_t>();
    if (value < -1'000'000 || value > 1'000'000) return std::nullopt;
    return static_cast<int>(value);
  };
  const std::optional<int> from = number("fromMember");
  const std::optional<int> to = number("toMember");
  const std::optional<int> type = number("tauntType");
  if (!from || !to || !type) return Note("ignored a taunt record without its three numbers");
  if (*from != setup_.seat)
    return Note("ignored a taunt from seat " + std::to_string(*from) + ": the player sits on seat " +
                std::to_string(setup_.seat));
  if (*to < 0 || *to > 3)
    return Note("ignored a taunt at seat " + std::to_string(*to) + ", which is no seat");
  const Product* product = FindProduct(*type);
  if (!product)
    return Note("ignored a taunt of kind " + std::to_string(*type) + ", which the store does not sell");
  Note("taunt " + std::to_string(product->id) + " (" + product->name + ") from seat " +
       std::to_string(*from) + " at seat " + std::to_string(*to) + " relayed to the table");
  Say(Frame({"6969", std::to_string(setup_.memberId), f[3]}));
}

// Counts as abandoned only when the game was running, which is asked before phase_ becomes Over. A
// second call finds Over and returns, so the host is told once.
void Table::Abandon(const std::string& why) {
  if (phase_ == Phase::Over) return;
  if (Running()) members_.Update(setup_.memberId, [](Member& m) { ++m.gamesAbandoned; });
  Note(why + ": the table closes");
  phase_ = Phase::Over;
  host_.CancelTimer(setup_.gameId);
  host_.TableEnded(setup_.gameId);
}

void Table::OnPause(const std::vector<std::string>& f) {
  if (f.size() < 4 || ParseInt(f[2]) != setup_.memberId || (f[3] != "0" && f[3] != "1"))
    return Note("ignored a pause frame it cannot read");
  paused_ = f[3] == "1";
  Note(paused_ ? "the player paused" : "the player is back");
  // A paused player is not expected to ask for the deal, so it is made here; Deal requests the
  // first bid, which arms its own timer. In the middle of a turn the timer is armed anew, so that
  // ArmTurn can choose the delay again.
  if (paused_ && phase_ == Phase::HandStart) return Deal();
  if (turn_ != Turn::None) ArmTurn();
}

// Keeps the seat for the player, unlike OnLeave: seats_ is unchanged and a rejoin stays possible.
// A rejoin accepted but not yet completed is void, and the player has to accept again.
void Table::PlayerAway() {
  if (left_) return;
  if (!Running()) return Abandon("the player's connection closed before the game began");
  away_ = true;
  rejoinAccepted_ = false;
  awaySinceMs_ = NowMs();
  Note("the player's connection closed; the seat plays on until it comes back");
  if (phase_ == Phase::HandStart) return Deal();
  if (turn_ != Turn::None) ArmTurn();
}

// Only notes the answer. The return itself happens in Rejoin, when the client sends its seat
// command.
void Table::RejoinAnswer(bool yes) {
  if (!away_ || !Running()) return Note("ignored a rejoin answer: nothing to rejoin");
  rejoinAccepted_ = yes;
  Note(yes ? "the player takes the rejoin offer"
           : "the player refused to rejoin; the seat plays on without it");
}

// The second field follows the room's game type, 801 to 851, 803 to 853 and 805 to 855; any other
// type gives 850.
std::string Table::Header() const {
  const int type = setup_.room->gameType;
  return Frame({"-10",
                type == 805   ? "855"
                : type == 801 ? "851"
                : type == 803 ? "853"
                              : "850",
                "0", "0", "1"});
}

std::string Table::Hand() const {
  std::string out = G() + ",7," + std::to_string(setup_.seat);
  for (const std::string& code : dealt_) out += "," + code;
  return out;
}

// Works from the cards still held, closed up and padded: ten cards are followed by three "00".
// Unlike in Hand, a played card's place is not kept.
std::string Table::HandOf(int seat) const {
  std::string out = G() + ",7," + std::to_string(seat);
  for (Card card : hands_[seat]) out += "," + rules::Code(card);
  for (std::size_t i = hands_[seat].size(); i < 13; ++i) out += ",00";
  return out;
}

std::string Table::TableCards() const {
  std::string out = G() + ",9";
  for (Card card : trick_) out += "," + (card ? rules::Code(card) : std::string("0"));
  return out;
}

// Rebuilds the frame of the open request from turn_ and turnSeat_, in the same form as the Request
// methods send it; empty when nobody is to move.
std::string Table::PendingRequest() const {
  const std::string s = std::to_string(turnSeat_);
  switch (turn_) {
    case Turn::Bid:
      return Frame({"21", s, std::to_string(MinimumBid())});
    case Turn::Trump:
      return Frame({"23", s});
    case Turn::Play:
      return Frame({"22", s, rules::LegalSet(hands_[turnSeat_], LedSuit())});
    case Turn::None:
      break;
  }
  return {};
}

void Table::Rejoin() {
  // AwaySeconds must be read first, since it gives 0 once away_ is false.
  Note("the player is back at the table after " + std::to_string(static_cast<int>(AwaySeconds())) + " s");
  rejoinAccepted_ = false;
  away_ = false;
  Say(Header());
  SendPlayerState();
  for (int seat = 0; seat < 4; ++seat) SendMemberData(seat);
  SayToPlayer(Hand());
  Say(TableCards());
  // The score sheet is rebuilt from one score frame per hand played, then the running totals.
  for (const std::array<int, 2>& totals : scoreHistory_)
    Say(Frame({"3", std::to_string(totals[0]), std::to_string(totals[1]), std::to_string(setup_.winScore)}));
  if (scoreHistory_.empty())
    Say(Frame(
        {"3", std::to_string(scores_[0]), std::to_string(scores_[1]), std::to_string(setup_.winScore)}));
  if (!lastTrickFrame_.empty()) Say(lastTrickFrame_);
  Say(Frame({"17", std::to_string(tricks_[0]), std::to_string(tricks_[1])}));
  // 0 means no trump has been chosen in this hand, so there is no contract to repeat.
  if (trump_ != 0)
    Say(Frame({"5", std::to_string(bidder_), std::to_string(highestBid_), std::string(1, trump_)}));
  if (const std::string pending = PendingRequest(); !pending.empty()) Say(pending);
  if (turn_ != Turn::None) ArmTurn();
}

}  // namespace devserver
