// One table of the development server: one person and three computer players from the join to
// the game-over frame, with a seat that may drop away and come back. Runs on the game server's
// thread only; everything it says goes out through its host.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devserver/Rooms.h"
#include "devserver/Rules.h"

namespace devserver {

class Log;
class Members;
struct ArenaTier;

class TableHost {
 public:
  virtual ~TableHost() = default;
  // One frame to a member's current connection; dropped when it has none. No closing ";".
  virtual void SendTo(int memberId, const std::string& frame) = 0;
  // The table's one timer: arming replaces the previous wait; the host calls OnTimer when it ends.
  virtual void ArmTimer(int gameId, double seconds) = 0;
  virtual void CancelTimer(int gameId) = 0;
  // The table is over; the host forgets it once the current call has returned.
  virtual void TableEnded(int gameId) = 0;
  // A trick of the current hand was won; `tricksDone` counts the hand's tricks so far.
  virtual void TrickDone(int /*memberId*/, int /*tricksDone*/) {}
  // The player left a game that goes on without it: its frames go to the player no more.
  virtual void PlayerLeft(int /*memberId*/, int /*gameId*/) {}
};

struct TableSetup {
  int gameId = 0;
  const Room* room = nullptr;
  int winScore = 2;
  int memberId = 0;
  int seat = 0;
  bool kivras = false;  // a VIP table where the player asked for the built-in computer player
  // An arena table: its tier (whose room is `room`), and the lives a member starts the event with.
  const ArenaTier* arenaTier = nullptr;
  int arenaFreeLives = 0;
  // A friendly room's game: who sits where (the player among them), and the other people seated,
  // who see the game while the server plays their seats.
  std::array<int, 4> seatMembers{};
  std::vector<int> watchers;
  // The player is the server's own online friend, hosting the room: its seat answers at once, as a
  // computer player's does.
  bool serverPlays = false;
  std::uint64_t seed = 0;
  double turnLimitSeconds = 45;
  double awayTurnSeconds = 10;
};

class Table {
 public:
  Table(const TableSetup& setup, Members& members, Log& log, TableHost& host);

  int gameId() const { return setup_.gameId; }
  int memberId() const { return setup_.memberId; }
  int seat() const { return setup_.seat; }
  int settingId() const { return setup_.room->settingId; }
  // The game has begun (the player's start command came) and is not over.
  bool Running() const {
    return phase_ != Phase::Announced && phase_ != Phase::Seating && phase_ != Phase::Over;
  }
  bool Away() const { return away_; }
  // The player left with the game running; a computer player holds the seat.
  bool Left() const { return left_; }
  double AwaySeconds() const;

  // The placement frame: the player's seat at this table.
  void Start();
  // A friendly room's game: everyone is seated and ready, the game begins at once.
  void StartSeated();
  // A watcher left the room: the game's frames go to it no more, and the server plays its seat.
  void DropWatcher(int memberId);
  // A table frame of a friendly room's guest, who answers for its own seat.
  void OnGuestFrame(int memberId, const std::vector<std::string>& fields);
  // A table frame of the player: field 0 the game id, field 1 the command.
  void OnFrame(const std::vector<std::string>& fields);
  void OnTimer();
  // The player's connection closed.
  void PlayerAway();
  // The player answered the rejoin offer: with yes, the next seat command gets the table back.
  void RejoinAnswer(bool yes);
  // The player sat down at another table or left: the game ends without a result.
  void Abandon(const std::string& why);

 private:
  enum class Phase { Announced, Seating, HandStart, Bidding, Trump, Playing, Over };
  enum class Turn { None, Bid, Trump, Play };

  // To the person at the table, until it leaves, and to those who watch it.
  void Say(const std::string& frame) {
    if (!left_) host_.SendTo(setup_.memberId, frame);
    for (int id : setup_.watchers) host_.SendTo(id, frame);
  }
  void SayToPlayer(const std::string& frame) {
    if (!left_) host_.SendTo(setup_.memberId, frame);
  }
  void PayResult(int memberId, int seat);
  // No answer can come from the player's seat: the server plays it.
  bool Absent() const { return away_ || paused_ || left_ || setup_.serverPlays; }
  std::string Frame(std::initializer_list<std::string> fields) const;
  std::string G() const { return std::to_string(setup_.gameId); }
  void Note(const std::string& text) const;
  int MemberAt(int seat) const;
  int GuestSeat(int memberId) const;
  // A person answers for the seat: the player, a guest, or the server at once for one who left it.
  bool Answers(int seat) const {
    return (seat == setup_.seat && !setup_.serverPlays) || guest_[seat] || dropped_[seat];
  }

  void SendSeating();
  void SendMemberData(int seat);
  void SendReadyStates();
  void SendPlayerState();
  bool TakeFee();
  void BeginGame();
  void AnnounceHand();
  void Deal();
  void RequestBid(int seat);
  void ApplyBid(int seat, int bid);
  void RequestTrump();
  void ApplyTrump(int seat, char suit);
  void RequestPlay(int seat);
  void ApplyPlay(int seat, rules::Card card);
  void EndHand();
  void GameOver();
  void ArmTurn();
  void PlayForPlayer(bool timeOver);
  void Rejoin();

  void OnReady(const std::vector<std::string>& f);
  void OnFee(const std::vector<std::string>& f);
  void OnStart();
  // `me`: the seat whose member sent the frame.
  void OnBid(int me, const std::vector<std::string>& f);
  void OnTrump(int me, const std::vector<std::string>& f);
  void OnPlay(int me, const std::vector<std::string>& f);
  void OnTimeOver(int me, const std::vector<std::string>& f);
  void OnLeave(const std::vector<std::string>& f);
  void OnPause(const std::vector<std::string>& f);
  void OnChat(int memberId, int me, const std::vector<std::string>& f);
  void OnTaunt(const std::vector<std::string>& f);

  char LedSuit() const;
  int MinimumBid() const { return highestBid_ < 7 ? 7 : highestBid_ + 1; }
  std::string PendingRequest() const;
  std::string TableCards() const;
  std::string Header() const;  // the table header, 855 for VIP, 851 for the arena
  std::string Hand() const;    // the player's hand as dealt, "00" for the cards played
  std::string HandOf(int seat) const;

  TableSetup setup_;
  Members& members_;
  Log& log_;
  TableHost& host_;
  rules::Rng rng_;

  Phase phase_ = Phase::Announced;
  std::array<int, 4> seats_{};     // member ids by seat
  std::array<bool, 4> guest_{};    // a friendly room's guest answers for the seat
  std::array<bool, 4> dropped_{};  // the guest left: the server answers at once
  bool ready_ = false;
  // The member's started games counted this game.
  bool counted_ = false;
  bool feePaid_ = false;
  bool away_ = false;
  bool paused_ = false;
  bool left_ = false;
  bool rejoinAccepted_ = false;
  bool swallowPass_ = false;
  std::int64_t awaySinceMs_ = 0;

  int handNumber_ = 0;
  std::array<rules::Hand, 4> hands_;
  std::array<std::string, 13> dealt_;  // the player's cards as dealt, "00" once played
  std::array<bool, 4> passed_{};
  int highestBid_ = 0;
  int bidder_ = -1;
  char trump_ = 0;
  rules::Trick trick_{};
  int leader_ = 0;
  int tricksDone_ = 0;
  std::array<int, 2> tricks_{};
  std::array<int, 2> scores_{};
  // Every hand's running totals, and the last trick of this game: a rejoining player gets both.
  std::vector<std::array<int, 2>> scoreHistory_;
  std::string lastTrickFrame_;

  Turn turn_ = Turn::None;
  int turnSeat_ = -1;
};

}  // namespace devserver
