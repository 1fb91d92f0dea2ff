// Who is on the game socket, which tables run and who sits at them, for the online counts and the
// friends' states. The game server writes it, the other servers read it; safe from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>

namespace devserver {

// Where a person sits: a running table of a room.
struct Seat {
  int gameId = 0;
  int settingId = 0;  // the room's type-setting id
  int winScore = 0;
};

struct RoomCount {
  int players = 0;  // people at this room's tables (computer players not counted)
  int games = 0;    // this room's running tables
};

class Presence {
 public:
  void MemberConnected() {
    Change([](State& s) { ++s.connected; });
  }
  void MemberDisconnected() {
    Change([](State& s) { --s.connected; });
  }
  void TableOpened(int settingId) {
    Change([settingId](State& s) {
      ++s.rooms[settingId].games;
      ++s.rooms[settingId].players;
    });
  }
  // The table's game is over: it stops counting and its people stand up.
  void TableClosed(int settingId, int gameId) {
    Change([settingId, gameId](State& s) {
      --s.rooms[settingId].games;
      --s.rooms[settingId].players;
      std::erase_if(s.seats, [&](const auto& p) { return p.second.gameId == gameId; });
    });
  }

  void Seated(int memberId, const Seat& seat) {
    Change([&](State& s) { s.seats[memberId] = seat; });
  }
  std::optional<Seat> SeatOf(int memberId) const {
    std::lock_guard lock(mutex_);
    const auto it = state_.seats.find(memberId);
    if (it == state_.seats.end()) return std::nullopt;
    return it->second;
  }

  int Connected() const {
    std::lock_guard lock(mutex_);
    return state_.connected;
  }
  std::map<int, RoomCount> Rooms() const {
    std::lock_guard lock(mutex_);
    return state_.rooms;
  }

 private:
  struct State {
    int connected = 0;
    std::map<int, RoomCount> rooms;
    std::map<int, Seat> seats;  // by member id
  };
  template <typename F>
  void Change(F f) {
    std::lock_guard lock(mutex_);
    f(state_);
  }
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace devserver
