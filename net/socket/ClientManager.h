// The client end of the game socket: one TCP connection to the game server carrying the lobby's
// and the card table's text frames both ways. It owns the socket, the asynchronous connect,
// receive and send, the receive time-out, the connectivity poll and the connection reports, and
// hands what the socket's I/O thread learns to the main loop through flag fields.
//
// Threads: connect, receive and send complete on the socket's I/O thread, so Send, Receive,
// GracefullyDisconnect and CloseSocket may run there. They touch only the socket, the in-app log
// and the hand-over fields below; routines, analytics, the log service, the preference store and
// OnSocketDisconnected belong to the main loop. OnSocketConnected is raised on the I/O thread: its
// subscribers may only send frames or set flags.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/ConnectionDataLog.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class CommParseManager;
namespace platform {
enum class SocketError : int;
}

class ClientManager : public platform::Component {
 public:
  // An engine that goes away frees its objects without notices: the teardown then runs here, so no
  // socket thread outlives the client and `instance` never points at a freed one.
  ~ClientManager() override;
  using ConnectionDataLog = ::ConnectionDataLog;
  using PauseLogInterval = ::PauseLogInterval;

  // The game server: the "GameHost" and "GamePort" settings (port 9650 by default) until remote
  // configuration or the developer panel replaces them.
  static std::string& HostAddress();
  static int& port();
  // The live component, none before the launch scene made it.
  static inline std::atomic<ClientManager*> instance = nullptr;
  // How long a connect (or the host look-up before it) may take before it is abandoned.
  static constexpr double kConnectGiveUpSeconds = 4.5;
  static constexpr std::size_t kReceiveBufferBytes = 8192;

  platform::Ref<CommParseManager> commParseManager;
  // The lobby welcomed this connection: set by the lobby decoder, cleared by the visitor
  // identification before it goes out and before the disconnect event.
  std::atomic<bool> _handShakeDone{false};
  // The current connect completed; false again from CloseSocket.
  std::atomic<bool> isConnected{false};
  platform::Event<> OnSocketConnected;
  platform::Event<> OnSocketDisconnected;
  // Raised on the main thread as a connect starts, so that what the connect's handlers send
  // (they run on the I/O thread and must not read the session store) can be copied first.
  platform::Event<> OnConnectStarting;
  // Seconds of game time without received data that end the connection.
  float receiveTimeoutTime = 15;
  // Requests from any thread to (re)arm or stop the receive time-out, carried out by the main loop.
  std::atomic<bool> startReceiveTimeout{false};
  std::atomic<bool> stopReceiveTimeout{false};
  std::atomic<bool> disconnectSemaphore{false};
  // 15 characters from A-Z and 0-9, one per run.
  std::string gameSessionID;
  std::atomic<int> gameSessionConnectionCounter{0};

  // An open socket that reports itself connected, and the lobby's welcome.
  bool IsConnected() const;
  // The live component's IsConnected; false before the launch scene made it.
  static bool SocketWelcomed();
  // Starts a connect unless one is running, the socket is connected or the device is offline.
  void ConnectSocket();
  // Sends `data` unchanged as UTF-8 when the socket is connected; with `log` the frame is first
  // written to the console, the protocol trace and the in-app log (secrets masked). Any thread.
  void Send(const std::string& data, bool log);
  // Closes the socket at once and forgets it; raises nothing.
  void CloseSocket();
  // The one way to end a connection with a reason: stops the time-out, closes the socket, logs
  // "Connection lost. Reason: " + reason and flags the disconnect event. Any thread.
  void GracefullyDisconnect(const std::string& reason);
  // CloseConnectionLog, then GracefullyDisconnect, with the same reason.
  void EndConnection(const std::string& reason);
  // Hands received text to the frame splitter, when there is one.
  void SendStringToParser(const std::string& response);

  // Connection reports.
  void StartConnectionLog();
  // Closes the open report with `reason`; nothing when none is open. Any thread: off the main
  // thread the report is filed (listed and stored) by the next frame, before the disconnect event.
  void CloseConnectionLog(const std::string& reason);
  // Stores the pending reports under "ConLog" and flushes.
  void PersistConnectionLog();
  // Posts every pending report, oldest first, then forgets them and deletes "ConLog".
  void SendConnectionLog();
  const std::vector<std::shared_ptr<ConnectionDataLog>>& PendingConnectionLogs() const {
    return _connectionDataLogList;
  }
  // The open report, none between connections.
  std::shared_ptr<ConnectionDataLog> CurrentConnectionLog() const;

  // A connect (or its host look-up) is under way.
  bool ConnectInProgress() const;
  // Pending messages for analytics and the log-collection service (read and cleared by the main
  // loop; tests look at them).
  std::string PendingAnalyticsWarning() const;
  std::string PendingRemoteLog() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  struct Connection;
  class CompletionScope;

  std::shared_ptr<Connection> CurrentConnection() const;
  void FlagDisconnect() { disconnectSemaphore.store(true); }
  // The connect of `connection` is over, when it is still the current one.
  void EndConnectAttempt(Connection* connection);
  void OnConnected(Connection* connection, platform::SocketError error);
  void Receive(Connection* connection);
  void OnReceived(Connection* connection, platform::SocketError error, const std::string& data);
  void OnSent(Connection* connection, platform::SocketError error, std::size_t bytes);
  // The 10035 warning: the operation ends without a disconnect.
  static bool DataLost(platform::SocketError error);
  void Retire(std::shared_ptr<Connection> connection);
  void ReleaseRetired();
  // Joins every socket thread and forgets the instance; a second call finds nothing left to do.
  void Teardown();
  void FileClosedConnectionLogs();
  void SetHandOver(std::string& field, std::string value);
  std::string TakeHandOver(std::string& field);
  platform::Routine ConnectivityPoll();
  platform::Routine ReceiveTimeout();
  void StopReceiveTimeout();
  void LoadConnectionLogs();

  mutable std::mutex socketMutex_;
  std::shared_ptr<Connection> client_;
  // A connect in progress; its presence blocks a second one.
  bool connectCallback_ = false;
  // Closed sockets wait here to be destroyed on the main thread, never on their own I/O thread.
  std::vector<std::shared_ptr<Connection>> retired_;
  // Socket completions under way on I/O threads, and the teardown that makes new ones return at
  // once: a completion that passed its checks may still retire a connection.
  std::atomic<int> completions_{0};
  std::atomic<bool> destroying_{false};

  // Local clock time of the last connect start; the epoch before the first.
  std::atomic<platform::Clock::TimePoint> lastConnect_{};
  platform::RoutineHandle receiveTimeoutRoutine_;

  mutable std::mutex handOverMutex_;
  std::string gaEventSemaphored_;
  std::string temp_logglyEvent_;

  // The open report is handed between threads as one reference.
  mutable std::mutex logMutex_;
  std::shared_ptr<ConnectionDataLog> _currentConnectionDataLog;
  // Reports closed off the main thread, filed by the next frame.
  std::vector<std::shared_ptr<ConnectionDataLog>> closedOffMainThread_;
  // Main thread only.
  std::vector<std::shared_ptr<ConnectionDataLog>> _connectionDataLogList;
};
