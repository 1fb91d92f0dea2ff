// Keeps the game socket alive from the player's point of view. After every connect it identifies
// the client to the lobby (the visitor identification); after every disconnect it connects again,
// shows the connecting dialog when the outage lasts and lets the player retry when an attempt
// fails. It also answers the server's offer to rejoin an unfinished game: at the card table at
// once, elsewhere after asking the player. It starts in an outage, so the first connection of a
// run is handled like a reconnection.
//
// Threads: the connect handler runs on the socket's I/O thread. It touches only the hand-over
// block below (the pending analytics events, the wait for the lobby's answer and the identity the
// main loop copied there) and sends one frame; everything else runs on the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/SingletonBase.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class ClientManager;
class LobbyFrameDecoder;
class ReconnectDialogue;

class ReconnectionManager : public SingletonBase<ReconnectionManager> {
 public:
  static constexpr double kAttemptSeconds = 5;
  static constexpr double kButtonDelaySeconds = 0.5;

  // What the I/O thread reads and writes. It lives on the heap so that a connect completing while
  // the manager goes away still touches live memory.
  struct HandOver {
    std::mutex lock;
    // Pending analytics design events, oldest first, sent by the next frame. A list rather than one
    // slot: a connect completing in the frame of a disconnect would overwrite its event.
    std::vector<std::string> gaEventSemaphored;
    // Copied from the session store as each connect starts, so the I/O thread never reads the store.
    int memberId = 0;
    std::string screenName;
    std::string appVersion;
    // The visitor identification went out and no lobby frame has come since.
    std::atomic<bool> awaitingResponse{false};
  };

  // How long a disconnect at the card table may last before the dialog shows.
  float shortGracePeriod = 2;

  // A disconnect is being handled.
  bool disconnected = false;
  // The lobby welcome came since the last disconnect or attempt.
  bool reconnected = false;
  bool allowPopup = false;
  // True until the first dialog of the run was made.
  bool initialConn = true;
  platform::Ref<ReconnectDialogue> reconnectDialogue;
  // The lobby decoder; null when the scene has none.
  LobbyFrameDecoder* lobby = nullptr;
  platform::RoutineHandle reconnectRoutine;
  platform::RoutineHandle gracePeriodRoutine;
  const std::shared_ptr<HandOver> handOver = std::make_shared<HandOver>();

  // "102,<member>,<screen name>,<year>,<month>,<day>,<hour>,<minute>,<second>,11,<version>*" with
  // the date and time read from `localNow`. The screen name is made safe as one field.
  static std::string VisitorIdentification(int memberId, std::string_view screenName,
                                           std::chrono::system_clock::time_point localNow,
                                           std::string_view appVersion);
  // The answer to a rejoin offer from UserPrefs::ReconnectRequest and the signed-in member:
  // "-10,903,<game>,<member>,<seat>,1*" to accept, ",0*" at the end to refuse.
  static std::string RejoinAnswer(bool accept);
  // The seat command that follows an acceptance: "<game>,68,<seat>*".
  static std::string RejoinSeatCommand();

  bool awaitingResponse() const { return handOver->awaitingResponse.load(); }
  std::vector<std::string> PendingDesignEvents() const;

  // Listens to disconnects again, once (after a new login).
  void StartListeningDisconnect();
  // A disconnect starts no reconnection until StartListeningDisconnect (sign-out).
  void StopListeningDisconnect();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void CopyIdentity();
  void SetDesignEvent(std::string name);
  void OnSocketDisconnected();
  void OnLobbyChange();
  void OnRejoinOffer();
  void AnswerRejoinDialog(bool accept);
  void OnButtonPressed();
  platform::Routine ReconnectRoutine();
  platform::Routine GracePeriodRoutine();

  platform::Ref<ClientManager> client_;
  platform::EventToken connectedToken_ = 0;
  platform::EventToken connectingToken_ = 0;
  platform::EventToken disconnectedToken_ = 0;
  platform::Ref<platform::Component> lobbyComponent_;
  platform::EventToken lobbyToken_ = 0;
  // The dialog the button handler is subscribed to.
  platform::Ref<ReconnectDialogue> subscribedDialogue_;
};
