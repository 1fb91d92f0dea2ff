/*
 * Measures the round trip to the game server. A routine sends numbered heartbeats and records when
 * each one left; when the lobby decoder reports an echo, its number finds that record and the
 * difference is raised in milliseconds. The pending records are shared with the socket's I/O
 * thread, which empties them on a new connection, so every access takes their lock.
 */
#include "net/socket/ConnectionHealth.h"

#include <chrono>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/FrameDecoders.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Format.h"

REGISTER_COMPONENT(ConnectionHealth);

namespace {}  // namespace

// For member 42, random number 1234 and heartbeat 7 the fields are header, request code, 42,
// header, heartbeat code, 1234, 7 and the time in seconds.
std::string ConnectionHealth::HeartbeatFrame(int memberId, int randomNum, std::int64_t number,
                                             long unixSeconds) {
  using Lobby = COMMConstants::LobbyMessages;
  // The server echoes the part from the second header on, so the echo reads as a frame of its own.
  return SocketFrameBuilder()
      .Code(Lobby::LOBBY_HEADER)
      .Code(Lobby::HeartbeatRequest)
      .Number(memberId)
      .Code(Lobby::LOBBY_HEADER)
      .Code(Lobby::Heartbeat)
      .Number(randomNum)
      .Number(number)
      .Number(unixSeconds)
      .Close();
}

void ConnectionHealth::Start() {
  // A duplicate must not subscribe or start a second routine, which would send extra heartbeats.
  if (IsDuplicate()) return;
  if (ClientManager* client = ClientManager::instance.load()) {
    client_ = client;
    // Runs on the socket's I/O thread: only the locked map is touched.
    connectedToken_ = client->OnSocketConnected.Add("ConnectionHealth", [beats = sentBeats] {
      std::lock_guard guard(beats->lock);
      // Echoes of the old connection can no longer be matched. The counter runs on, so a late one
      // cannot be mistaken for a new heartbeat.
      beats->beats = {};
    });
  } else {
    platform::Console::Warning(
        "[ConnectionHealth]: no game socket; heartbeats of earlier connections stay pending");
  }

  if (platform::Component* found = FindLobbyDecoderByName("LobbyParser", "Lobby")) {
    lobbyComponent_ = found;
    Lobby = dynamic_cast<LobbyFrameDecoder*>(found);
    lobbyToken_ = Lobby->LobbyChanged().Add([this] { OnLobbyChange(); });
  } else {
    platform::Console::Warning("[ConnectionHealth]: no lobby decoder; heartbeat echoes go unmatched");
  }

  randomNum = static_cast<int>(platform::RandomInt(1000, 9998));
  StartRoutine(HeartbeatRoutine());
}

void ConnectionHealth::OnDestroy() {
  // The handlers are removed before the component goes, since the lobby one captures this.
  if (ClientManager* client = client_.get()) client->OnSocketConnected.Remove(connectedToken_);
  if (lobbyComponent_ && Lobby) Lobby->LobbyChanged().Remove(lobbyToken_);
  SingletonBase<ConnectionHealth>::OnDestroy();
}

platform::Routine ConnectionHealth::HeartbeatRoutine() {
  for (;;) {
    // Waiting comes first, so the first heartbeat goes out one interval after Start.
    co_await platform::Seconds{kHeartbeatSeconds};
    SendHeartbeat();
  }
}

void ConnectionHealth::SendHeartbeat() {
  ClientManager* client = ClientManager::instance.load();
  const int memberId = UserPrefs::MemberId();
  // A skipped heartbeat uses up no number and leaves no pending record.
  if (memberId <= 0 || !client || !client->IsConnected()) return;
  ++counter;
  const platform::DateTime now = DateTimeExt::UtcNow();
  {
    // The record is in place before the frame goes out, and the lock is released before Send, so
    // the connected handler never waits for a send to finish.
    std::lock_guard guard(sentBeats->lock);
    sentBeats->beats[counter] = HeartbeatBO(static_cast<long>(counter), now);
  }
  client->Send(HeartbeatFrame(memberId, randomNum, counter, DateTimeExt::ToUnixTime(now)), true);
}

// Taking the record also removes it, so a repeated echo finds nothing and raises no second time.
std::optional<HeartbeatBO> ConnectionHealth::TakeSentBeat(std::int64_t number) {
  std::lock_guard guard(sentBeats->lock);
  const auto found = sentBeats->beats.find(number);
  if (found == sentBeats->beats.end()) return std::nullopt;
  HeartbeatBO sent = found->second;
  sentBeats->beats.erase(found);
  return sent;
}

void ConnectionHealth::OnLobbyChange() {
  if (!lobbyComponent_ || !Lobby) return;
  // The event also fires for other lobby messages, so lastHeartbeat is read only when the latest
  // code is a heartbeat; otherwise an old echo would be looked at again.
  if (Lobby->LastLobbyCode() != static_cast<int>(COMMConstants::LobbyMessages::Heartbeat)) return;
  if (!UserPrefs::lastHeartbeat) return;
  // The echo's random number is not compared: the number alone identifies the heartbeat.
  const HeartbeatBO echo = *UserPrefs::lastHeartbeat;
  const std::optional<HeartbeatBO> sent = TakeSentBeat(echo.id);
  if (!sent) return;
  // A heartbeat recorded at 12:00:00.000 whose echo is stamped 12:00:00.180 gives 180 ms, raised
  // as 180.0.
  const std::chrono::milliseconds roundTrip = echo.timestamp - sent->timestamp;
  GameManager::addDataToString(
      "Heartbeat: ID" + std::to_string(echo.id) + " Time: " + platform::FormatTimeSpan(roundTrip), false);
  OnNewRoundtripTime.Raise(static_cast<double>(roundTrip.count()));
}
