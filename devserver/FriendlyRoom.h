// A friendly room of the development server: a host on seat 0 who fills the other seats with
// friends and computer players, chats, picks the game's length and starts it. The game itself is
// played by a Table the game server opens on the host's start. Runs on the game server's thread.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace devserver {

class Log;
class Members;
struct Room;

class RoomHost {
 public:
  virtual ~RoomHost() = default;
  // One frame to a member's current connection; dropped when it has none. No closing ";".
  virtual void SendTo(int memberId, const std::string& frame) = 0;
  // The host asked to start with every seat taken: the game begins at a table of this room.
  virtual void StartGame(int gameId) = 0;
  // A member's frame for the running game.
  virtual void ToGame(int gameId, int memberId, const std::vector<std::string>& fields) = 0;
  // The member is in this room no more.
  virtual void MemberLeft(int memberId, int gameId) = 0;
  // The room is over; the host forgets it once the current call has returned.
  virtual void RoomEnded(int gameId) = 0;
};

class FriendlyRoom {
 public:
  FriendlyRoom(int gameId, const Room& room, int winScore, Members& members, Log& log, RoomHost& host);

  int gameId() const { return gameId_; }
  const Room& room() const { return room_; }
  int hostId() const { return seats_[0]; }
  int winScore() const { return winScore_; }
  bool Playing() const { return playing_; }
  const std::array<int, 4>& seats() const { return seats_; }
  bool Seated(int memberId) const { return SeatOf(memberId) >= 0; }
  // A join now would find a seat (or the member's own).
  bool CanSeat(int memberId) const;

  // The host sits down on seat 0 and hears the room.
  void Open(int hostId);
  // A member sits down on the first free seat; false, with the refusal sent, when none is free.
  bool Join(int memberId);
  // A table frame of a member of the room: field 0 the game id, field 1 the command.
  void OnFrame(int memberId, const std::vector<std::string>& fields);
  // The member went away from the room: its leave frame, its connection closed, another table.
  void Leave(int memberId, const std::string& why);
  // The room's game is over: the room waits for the next one with the same members.
  void GameEnded();
  // Chat under a member's own name, as its client would send it.
  void Chat(int memberId, const std::string& text);
  // The game length to everyone but the host, as the host's client tells it to each newcomer.
  void AnnounceLength();

 private:
  void Note(const std::string& text) const;
  std::string Frame(std::initializer_list<std::string> fields) const;
  void ToAll(const std::string& frame);
  void ToOthers(int memberId, const std::string& frame);
  int SeatOf(int memberId) const;
  std::string MemberData(int memberId) const;
  void SendHeader(int memberId) const;
  std::string Header() const;
  std::string PlayerState() const;
  std::string ReadyStates() const;
  bool IsComputer(int memberId) const;
  // Seat n of 1 to 3 from a field; none for anything else.
  int SeatField(const std::vector<std::string>& f, std::size_t index) const;

  void OnReady(int memberId, const std::vector<std::string>& f);
  void OnLength(int memberId, const std::vector<std::string>& f);
  void OnRelay(int memberId, const std::vector<std::string>& f);
  void OnChat(int memberId, const std::vector<std::string>& f);
  void OnVoice(int memberId, const std::vector<std::string>& f);
  void OnExchange(const std::vector<std::string>& f);
  void OnComputer(const std::vector<std::string>& f);
  void OnRemoveComputer(const std::vector<std::string>& f);
  void OnLeave(int memberId, const std::vector<std::string>& f);
  void OnStart();
  void OnMicrophone(int memberId, const std::vector<std::string>& f);

  int gameId_;
  const Room& room_;
  int winScore_;
  Members& members_;
  Log& log_;
  RoomHost& host_;
  std::array<int, 4> seats_{};  // member ids by seat, 0 when free
  std::array<bool, 4> ready_{};
  bool voice_ = false;
  bool playing_ = false;
  std::vector<int> micPaid_;  // members charged for the microphone in this room
};

}  // namespace devserver
