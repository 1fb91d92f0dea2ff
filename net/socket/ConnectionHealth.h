// The heartbeat of the game socket: every 5 s of game time while the lobby has welcomed the
// client, a lobby relay request addressed to the player's own member id goes out; the server sends
// it straight back as a -911 lobby frame, and the time from sending to that echo is published as
// the round-trip time. The regular echo also keeps a quiet but healthy connection from timing out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/SingletonBase.h"
#include "core/records/GameRecords.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class ClientManager;
class LobbyFrameDecoder;

class ConnectionHealth : public SingletonBase<ConnectionHealth> {
 public:
  static constexpr double kHeartbeatSeconds = 5;

  // Heartbeats sent on the current connection and not yet answered, by heartbeat number. The
  // connect handler empties it on the socket's I/O thread, so it has a lock of its own; it lives
  // on the heap so that a handler still running while the component goes away touches live memory.
  struct SentBeats {
    std::mutex lock;
    std::map<std::int64_t, HeartbeatBO> beats;
  };

  // The lobby decoder the echoes arrive through; null when the scene has none.
  LobbyFrameDecoder* Lobby = nullptr;
  // Heartbeats sent in this run; never reset, so numbers stay unique across connections.
  std::int64_t counter = 0;
  // Drawn once on the first frame, sent in every heartbeat of the run.
  int randomNum = 0;
  const std::shared_ptr<SentBeats> sentBeats = std::make_shared<SentBeats>();
  // The round-trip time in milliseconds, once per answered heartbeat (main thread).
  platform::Event<double> OnNewRoundtripTime;

  // "-10,911,<member>,-10,-911,<randomNum>,<number>,<unix seconds>*".
  static std::string HeartbeatFrame(int memberId, int randomNum, std::int64_t number, long unixSeconds);

  // One heartbeat now, when a member is signed in and the socket is welcomed.
  void SendHeartbeat();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Routine HeartbeatRoutine();
  void OnLobbyChange();
  // The entry of heartbeat `number`, removed; none when it was not sent on this connection.
  std::optional<HeartbeatBO> TakeSentBeat(std::int64_t number);

  platform::Ref<ClientManager> client_;
  platform::EventToken connectedToken_ = 0;
  platform::Ref<platform::Component> lobbyComponent_;
  platform::EventToken lobbyToken_ = 0;
};
