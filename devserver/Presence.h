// Who is on the game socket and which tables run, for the online-count replies. The game server
// writes it, the REST server reads it; safe from any thread.
#pragma once

#include <map>
#include <mutex>

namespace devserver {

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
  void TableClosed(int settingId) {
    Change([settingId](State& s) {
      --s.rooms[settingId].games;
      --s.rooms[settingId].players;
    });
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
