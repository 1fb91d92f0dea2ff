/*
 * Runs the game's TCP connection from host look-up through receiving and sending to its end, and
 * keeps a report of each connection. Socket completions arrive on I/O threads; they leave work for
 * the main thread in atomic flags and mutex-guarded fields, which Update drains once a frame. A
 * connection that is replaced, fails or is closed is marked disposed and moved to a retired list,
 * from which Update frees it once no thread holds it. Reports are stored in the preferences until
 * they are sent, so a later run can pick up the ones left over.
 */
#include "net/socket/ClientManager.h"

#include <algorithm>
#include <cstddef>
#include <thread>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/RecordJson.h"
#include "net/services/NetworkConnectivity.h"
#include "net/services/URIChanger.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/CommParseManager.h"
#include "net/socket/FrameText.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StaticReset.h"
#include "platform/net/TcpSocket.h"
#include "platform/storage/Prefs.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"
#include "services/GAManager.h"
#include "services/LogManager.h"
#include "services/LogglyLogging.h"

namespace {

const bool kResetsForEachTest =
    platform::StaticReset::Register("ClientManager", [] { ClientManager::instance = nullptr; });

constexpr std::string_view kConLogKey = "ConLog";
constexpr std::string_view kConLogSeparator = "###";
constexpr std::string_view kGeneralDate = "MM/dd/yyyy HH:mm:ss";
constexpr std::string_view kDisposedEarly =
    "Socket failed to connect: socket was disposed early. (This message is harmless inside our "
    "reconnection routine)";
constexpr std::string_view kPeerClosed = "received zero bytes! the server closed the connection";

// The socket layer's lines in the in-app log.
void Log(const std::string& text) {
  GameManager::addDataToString(text, false);
}

std::string GeneralDate(platform::DateTime when) {
  return platform::FormatDate(when, kGeneralDate);
}

// Whole seconds between two general date texts; "0" when either does not read.
std::string SecondsBetween(const std::string& from, const std::string& to) {
  const auto start = platform::ParseDate(from, kGeneralDate);
  const auto end = platform::ParseDate(to, kGeneralDate);
  if (!start || !end) return "0";
  // From 10:00:00 to 10:01:30 this gives "90". An end before the start gives a negative number.
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*end - *start).count());
}

std::string MakeGameSessionId() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string id;
  for (int i = 0; i < 15; ++i) {
    // The alphabet has 26 letters and 10 digits, so the bounds passed are 0 and 35.
    id += kAlphabet[static_cast<std::size_t>(platform::RandomInt(0, static_cast<int>(kAlphabet.size()) - 1))];
  }
  return id;
}

std::string ErrorCode(platform::SocketError error) {
  return std::to_string(static_cast<int>(error));
}

// -1 stands for no live game, both when there is no current game and when its id is 0 or less.
int LiveGameId() {
  return UserPrefs::CurrentGame && UserPrefs::CurrentGame->GameId > 0 ? UserPrefs::CurrentGame->GameId : -1;
}

}  // namespace

// One socket and what belongs to its stream. The socket's handlers hold a plain pointer to it:
// the socket is declared last, so destroying a connection first joins the socket's I/O thread
// while the flags it checks are still alive.
struct ClientManager::Connection {
  // Closed by this side: completions still arriving are not news.
  std::atomic<bool> disposed{false};
  // Touched only on the socket's I/O thread, one receive at a time.
  platform::Utf8StreamDecoder decoder;
  std::unique_ptr<platform::TcpSocket> socket = std::make_unique<platform::TcpSocket>();
};

std::string& ClientManager::HostAddress() {
  return GameServerAddress::HostAddress();
}
int& ClientManager::port() {
  return GameServerAddress::port();
}

// One socket completion running on an I/O thread. Live() is false once teardown began, and the
// teardown waits until no completion holds a scope.
class ClientManager::CompletionScope {
 public:
  // The count goes up before Live() reads the flag, while Teardown sets the flag before it reads
  // the count. So either the completion sees the teardown, or the teardown sees the completion and
  // waits. Checking the flag first would let a completion slip in between and use a destroyed
  // component.
  explicit CompletionScope(ClientManager& client) : client_(client) { client_.completions_.fetch_add(1); }
  CompletionScope(const CompletionScope&) = delete;
  CompletionScope& operator=(const CompletionScope&) = delete;
  ~CompletionScope() { client_.completions_.fetch_sub(1); }
  bool Live() const { return !client_.destroying_.load(); }

 private:
  ClientManager& client_;
};

// The caller gets its own reference, so the connection outlives the lock even if another thread
// takes it out of client_ meanwhile. That extra reference is also what makes ReleaseRetired leave
// it for a later frame.
std::shared_ptr<ClientManager::Connection> ClientManager::CurrentConnection() const {
  std::lock_guard lock(socketMutex_);
  return client_;
}

bool ClientManager::ConnectInProgress() const {
  std::lock_guard lock(socketMutex_);
  return connectCallback_;
}

bool ClientManager::SocketWelcomed() {
  const ClientManager* client = instance.load();
  return client && client->IsConnected();
}

bool ClientManager::IsConnected() const {
  // An open socket is not enough: until the handshake is done the manager counts as not connected.
  // The two flags are tested first because they need no lock.
  if (!isConnected.load() || !_handShakeDone.load()) return false;
  const std::shared_ptr<Connection> connection = CurrentConnection();
  return connection && !connection->disposed.load() && connection->socket->connected();
}

// --- Connect

void ClientManager::ConnectSocket() {
  if (!NetworkConnectivity::IsOnline()) return;
  const std::shared_ptr<Connection> current = CurrentConnection();
  // One attempt at a time: this holds from the moment the new connection is installed until its
  // completion, or a CloseSocket, marks the attempt over.
  if (ConnectInProgress()) return;
  if (current && !current->disposed.load() && current->socket->connected()) return;

  Log("Initializing socket");
  OnConnectStarting.Raise();
  std::shared_ptr<Connection> connection;
  try {
    connection = std::make_shared<Connection>();
  } catch (const std::exception& failure) {
    platform::Console::Log("Caught exception!");
    Log(std::string("Exception when creating socket: ") + failure.what());
    FlagDisconnect();
    return;
  }
  std::shared_ptr<Connection> replaced;
  {
    std::lock_guard lock(socketMutex_);
    // The connection and the in-progress flag change under one lock, because EndConnectAttempt
    // compares the one to decide about the other.
    replaced = std::exchange(client_, connection);
    connectCallback_ = true;
  }
  if (replaced) {
    // Marked before the close, so that completions still arriving for the old socket find the flag
    // set and neither report an error nor end the new connection.
    replaced->disposed = true;
    replaced->socket->Close();
    Retire(std::move(replaced));
  }
  // The look-up runs on the socket's I/O thread rather than blocking the frame; the give-up below
  // bounds it like the connect.
  lastConnect_ = platform::Clock::LocalNow();
  // The handlers get a plain pointer because a shared one could drop the last reference on the
  // socket's own I/O thread, where the destructor would have to join the thread it runs on.
  Connection* raw = connection.get();
  // Copied before the look-up starts, so an address changed while it runs cannot pair the old host
  // with the new port.
  const auto serverPort = static_cast<std::uint16_t>(port());
  connection->socket->ResolveAsync(
      HostAddress(), platform::AddressFamily::Any,
      [this, raw, serverPort](platform::SocketError error, std::vector<platform::IpAddress> addresses) {
        const CompletionScope scope(*this);
        if (!scope.Live()) return;
        // Closed or given up during the look-up. The attempt must still be marked over, or
        // ConnectSocket would go on refusing to start another; no disconnect is flagged on this
        // path.
        if (raw->disposed.load()) {
          Log(std::string(kDisposedEarly));
          EndConnectAttempt(raw);
          return;
        }
        if (error != platform::SocketError::Success) {
          Log("Socket connection failed: DNS resolver failed");
          platform::Console::Log(std::string(platform::SocketErrorName(error)));
          EndConnectAttempt(raw);
          FlagDisconnect();
          return;
        }
        if (addresses.empty()) {
          Log("Did not find ip address");
          EndConnectAttempt(raw);
          FlagDisconnect();
          return;
        }
        for (const platform::IpAddress& address : addresses) {
          platform::Console::Log(std::string(platform::AddressFamilyName(address.family)) + " " +
                                 address.text);
        }
        Log("Socket created, starting connection attempt...");
        // The clock starts again here, so the look-up and the connect each get the full give-up
        // time rather than sharing one.
        lastConnect_ = platform::Clock::LocalNow();
        // Only the first address is tried; the others are just logged. The handler opens a scope
        // of its own because the look-up's scope has normally ended by the time the connect
        // completes.
        raw->socket->ConnectAsync(addresses.front(), serverPort, [this, raw](platform::SocketError result) {
          const CompletionScope connectScope(*this);
          if (connectScope.Live()) OnConnected(raw, result);
        });
      });
}

void ClientManager::EndConnectAttempt(Connection* connection) {
  std::lock_guard lock(socketMutex_);
  // A late completion of a replaced connection must not clear the flag that now belongs to a newer
  // attempt.
  if (client_.get() == connection) connectCallback_ = false;
}

void ClientManager::OnConnected(Connection* connection, platform::SocketError error) {
  // The line goes out before the attempt counts as over, so whoever sees it over finds the line.
  const bool disposed = connection->disposed.load();
  if (disposed) Log(std::string(kDisposedEarly));
  EndConnectAttempt(connection);
  if (disposed) return;
  if (error != platform::SocketError::Success) {
    // Refused, unreachable or timed out by the system: nothing is logged, the disconnect event
    // tells the reconnection logic.
    connection->disposed = true;
    connection->socket->Close();
    std::shared_ptr<Connection> failed;
    {
      std::lock_guard lock(socketMutex_);
      // By now CloseSocket or a new ConnectSocket may have taken this connection out of client_
      // and retired it. Retiring it only when it is still the current one keeps it from entering
      // the list twice.
      if (client_.get() == connection) failed = std::exchange(client_, nullptr);
    }
    if (failed) Retire(std::move(failed));
    FlagDisconnect();
    return;
  }
  // Disables Nagle's algorithm, so small frames go out at once instead of waiting to be combined.
  connection->socket->SetNoDelay(true);
  connection->socket->SetKeepAlive(true);
  connection->socket->SetReceiveBufferSize(static_cast<int>(kReceiveBufferBytes));
  // The report opens and the time-out is asked for first, so whoever sees the connection open
  // finds both.
  StartConnectionLog();
  startReceiveTimeout = true;
  isConnected = true;
  Log("Socket connected successfully");
  // The text after the last separator belongs to the connection before.
  if (CommParseManager* parser = commParseManager.get()) parser->ClearBuffer();
  OnSocketConnected.RaiseEach([](const std::string& name, const std::exception* failure) {
    platform::Console::Error(
        " ------> ERROR: OnSocketConnect() event: " + (name.empty() ? "(unnamed)" : name) +
        " ::: " + (failure ? failure->what() : "an unknown exception"));
  });
  // Comes last: the first data of this connection can then reach the parser only after its old
  // buffer is cleared and the connect handlers have run.
  Receive(connection);
}

// --- Receive and send

void ClientManager::Receive(Connection* connection) {
  // Each call asks for a single completion, and OnReceived calls again once it has dealt with the
  // data. With one receive outstanding at a time the decoder needs no lock, and an early return in
  // OnReceived ends the chain.
  Log("Beginning receive request");
  connection->socket->ReceiveAsync(kReceiveBufferBytes,
                                   [this, connection](platform::SocketError error, const std::string& data) {
                                     const CompletionScope scope(*this);
                                     if (scope.Live()) OnReceived(connection, error, data);
                                   });
  Log("Receive request sent succesfully");
}

// True means the error has been dealt with here: it is logged, and unlike the other errors it does
// not end the connection.
bool ClientManager::DataLost(platform::SocketError error) {
  if (error != platform::SocketError::WouldBlock) return false;
  Log("Socket Error 10035. WARNING, DATA HAS BEEN LOST!");
  return true;
}

void ClientManager::OnReceived(Connection* connection, platform::SocketError error, const std::string& data) {
  if (connection->disposed.load()) return;
  // The connection was taken out of client_ but its disposed flag was not yet visible above. Going
  // on would feed an old stream's text to the parser or end the connection that took its place.
  if (CurrentConnection().get() != connection) {
    Log("Connection lost.Reason: null socket! ");
    return;
  }
  if (DataLost(error)) return;
  if (error != platform::SocketError::Success) {
    EndConnection("Receive Callback: Socket Exception: " + ErrorCode(error));
    return;
  }
  if (data.empty()) {
    // An orderly close reports no error, and the name of no error ("Success") says nothing.
    EndConnection(std::string(kPeerClosed));
    return;
  }
  // Asked for before the frames are handed on: when the main loop reads them, their restart of the
  // time-out is already asked for.
  startReceiveTimeout = true;
  // The decoder belongs to the connection, so nothing it keeps between two receives can leak into
  // the next stream. It may return no text for data that was not empty, and then the parser is not
  // called.
  const std::string text = connection->decoder.Decode(data);
  if (!text.empty()) SendStringToParser(text);
  // The next receive is asked for only after the parser has taken this text, which keeps the
  // pieces in stream order.
  Receive(connection);
}

// The log lines are written before the connection is checked, so they show what was asked for, not
// what went out. Without a live connection the data is dropped, neither queued nor reported to the
// caller.
void ClientManager::Send(const std::string& data, bool log) {
  if (log) {
    const std::string shown = FrameText::Loggable(data);
    platform::Console::Log("SENDING ::: " + shown);
    LogManager::LogSocketRequest(shown);
    Log("Socket requested to send: " + shown);
  }
  // Held for the whole call, so ReleaseRetired cannot free the socket while the send is being
  // handed to it.
  const std::shared_ptr<Connection> connection = CurrentConnection();
  if (!connection || connection->disposed.load() || !connection->socket->connected()) return;
  Connection* raw = connection.get();
  connection->socket->SendAsync(data, [this, raw](platform::SocketError error, std::size_t bytes) {
    const CompletionScope scope(*this);
    if (scope.Live()) OnSent(raw, error, bytes);
  });
  Log("Send request sent to socket");
}

void ClientManager::OnSent(Connection* connection, platform::SocketError error, std::size_t bytes) {
  if (connection->disposed.load()) return;
  if (DataLost(error)) return;
  if (error != platform::SocketError::Success) {
    EndConnection("Send Callback: Socket Exception: " + ErrorCode(error));
    return;
  }
  Log("Successfully sent: " + std::to_string(bytes) + " Bytes");
}

void ClientManager::SendStringToParser(const std::string& response) {
  if (CommParseManager* parser = commParseManager.get()) parser->DataExtractor(response);
}

// --- Ending a connection

void ClientManager::EndConnection(const std::string& reason) {
  // The report is closed first, with the caller's bare reason. When there is neither an open
  // report nor a connection both calls do nothing, which is why the connectivity poll can repeat
  // this every 3 s while offline.
  CloseConnectionLog(reason);
  GracefullyDisconnect(reason);
}

// The messages are handed over before the disconnect is flagged, so the frame that raises the
// event finds them. Each field holds one message: a second disconnect before the first is taken
// overwrites it.
void ClientManager::GracefullyDisconnect(const std::string& reason) {
  if (!CurrentConnection()) return;
  stopReceiveTimeout = true;
  const std::string message = "Connection lost. Reason: " + reason;
  SetHandOver(temp_logglyEvent_, message);
  CloseSocket();
  platform::Console::Log(message);
  Log(message);
  SetHandOver(gaEventSemaphored_, message);
  FlagDisconnect();
}

// Closes the socket and nothing more: no report is filed and no disconnect is flagged, so a caller
// such as the address panel can reconnect straight away. Taking the connection out under the lock
// means that of two threads closing at once only one gets it.
void ClientManager::CloseSocket() {
  isConnected = false;
  Log("Shutting down socket");
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(socketMutex_);
    connectCallback_ = false;
    connection = std::exchange(client_, nullptr);
  }
  if (!connection) return;
  // The give-up in Update or a failed connect may have disposed of it already and closed the
  // socket. Only the retiring below is then left to do.
  if (connection->disposed.exchange(true)) {
    platform::Console::Log("Harmless disposed!");
  } else {
    if (connection->socket->connected()) {
      const platform::SocketError error = connection->socket->Shutdown(platform::SocketShutdown::Both);
      // NotConnected is expected: the peer can drop the connection between the check above and the
      // shutdown.
      if (error != platform::SocketError::Success && error != platform::SocketError::NotConnected) {
        Log("Exception when shutting down socket: " + std::string(platform::SocketErrorName(error)));
      }
    }
    connection->socket->Close();
  }
  Retire(std::move(connection));
}

void ClientManager::Retire(std::shared_ptr<Connection> connection) {
  std::lock_guard lock(socketMutex_);
  retired_.push_back(std::move(connection));
}

// Frees the retired connections that nobody else refers to. With reference counts 1, 2 and 1 in
// the list, two are freed and the one with 2 stays for a later frame.
void ClientManager::ReleaseRetired() {
  std::vector<std::shared_ptr<Connection>> release;
  {
    std::lock_guard lock(socketMutex_);
    // A connection some thread still holds (a send under way) waits for a later frame: the last
    // reference must never drop on the socket's own I/O thread.
    auto held = std::partition(retired_.begin(), retired_.end(),
                               [](const std::shared_ptr<Connection>& c) { return c.use_count() > 1; });
    // A count of 1 cannot rise again: the connection has left client_, so CurrentConnection no
    // longer hands out copies, and the list's own reference is touched only under this lock.
    release.assign(std::make_move_iterator(held), std::make_move_iterator(retired_.end()));
    retired_.erase(held, retired_.end());
  }
  // Done outside the lock: destroying a connection joins its I/O thread, and a completion on that
  // thread may itself be waiting for socketMutex_. Holding the lock here could deadlock.
  release.clear();
}

// --- Hand-over fields

void ClientManager::SetHandOver(std::string& field, std::string value) {
  std::lock_guard lock(handOverMutex_);
  field = std::move(value);
}

std::string ClientManager::TakeHandOver(std::string& field) {
  std::lock_guard lock(handOverMutex_);
  // Read and emptied under one lock, so a message set by another thread is either returned now or
  // left whole for the next call.
  return std::exchange(field, std::string());
}

// Looks at the message without taking it, so Update still finds and sends it.
std::string ClientManager::PendingAnalyticsWarning() const {
  std::lock_guard lock(handOverMutex_);
  return gaEventSemaphored_;
}

std::string ClientManager::PendingRemoteLog() const {
  std::lock_guard lock(handOverMutex_);
  return temp_logglyEvent_;
}

// --- Connection reports

void ClientManager::StartConnectionLog() {
  auto record = std::make_shared<ConnectionDataLog>();
  record->startConnection = GeneralDate(DateTimeExt::UtcNow());
  record->gameSessionID = gameSessionID;
  // Counts up from 0 within one session id, so the first connection of a session is number 1.
  record->gameSessionConnectionCounter = ++gameSessionConnectionCounter;
  std::lock_guard lock(logMutex_);
  _currentConnectionDataLog = std::move(record);
}

std::shared_ptr<ClientManager::ConnectionDataLog> ClientManager::CurrentConnectionLog() const {
  std::lock_guard lock(logMutex_);
  return _currentConnectionDataLog;
}

void ClientManager::CloseConnectionLog(const std::string& reason) {
  std::shared_ptr<ConnectionDataLog> record;
  {
    std::lock_guard lock(logMutex_);
    // Whoever takes the record out files it, and later calls find none. The first reason given for
    // a connection therefore stands, even when several ends follow one another.
    record = std::exchange(_currentConnectionDataLog, nullptr);
  }
  if (!record) return;
  record->endConnection = GeneralDate(DateTimeExt::UtcNow());
  record->connectionTotalSeconds = SecondsBetween(record->startConnection, record->endConnection);
  record->endConnectionReason = reason;
  if (!platform::MainThread::IsCurrent()) {
    // The live table belongs to the main thread: its game id is taken when the report is filed.
    std::lock_guard lock(logMutex_);
    closedOffMainThread_.push_back(std::move(record));
    return;
  }
  record->gameID = LiveGameId();
  // The list has no lock because it is touched on the main thread only; other threads go through
  // closedOffMainThread_ and return above.
  _connectionDataLogList.push_back(std::move(record));
  PersistConnectionLog();
}

// Swapped out under the lock, so I/O threads wait only for the swap and not for the writing. The
// reports are then stored once for the whole batch.
void ClientManager::FileClosedConnectionLogs() {
  std::vector<std::shared_ptr<ConnectionDataLog>> closed;
  {
    std::lock_guard lock(logMutex_);
    closed.swap(closedOffMainThread_);
  }
  if (closed.empty()) return;
  for (auto& record : closed) {
    record->gameID = LiveGameId();
    _connectionDataLogList.push_back(std::move(record));
  }
  PersistConnectionLog();
}

// Writes the whole list each time, replacing what was stored. Nothing from an earlier run is lost
// by that, since LoadConnectionLogs put those reports into the list first. Two reports A and B are
// stored as "A###B".
void ClientManager::PersistConnectionLog() {
  std::string stored;
  std::vector<const ConnectionDataLog*> written;
  for (const auto& record : _connectionDataLogList) {
    // A record listed twice is written once. Records are compared by address, so two reports with
    // equal contents both stay.
    if (std::find(written.begin(), written.end(), record.get()) != written.end()) continue;
    written.push_back(record.get());
    const std::string text = RecordJson::ToEngineJson(*record);
    platform::Console::Log(text);
    if (!stored.empty()) stored += kConLogSeparator;
    stored += text;
  }
  platform::Prefs::SetString(kConLogKey, stored);
  platform::Prefs::Save();
}

void ClientManager::SendConnectionLog() {
  for (const auto& record : _connectionDataLogList) LogglyLogging::Log(*record, "ConnectionDataLog");
  _connectionDataLogList.clear();
  // The stored copy goes together with the list; otherwise the next start would load the same
  // reports and send them again.
  platform::Prefs::DeleteKey(kConLogKey);
  platform::Prefs::Save();
}

void ClientManager::LoadConnectionLogs() {
  const std::string stored = platform::Prefs::GetString(kConLogKey);
  std::size_t begin = 0;
  // For "A###B" the pieces start at 0 and 4, and the next start, 8, is past the length 5 and ends
  // the loop. An empty store or a trailing separator gives one empty piece, which is skipped.
  while (begin <= stored.size()) {
    std::size_t end = stored.find(kConLogSeparator, begin);
    if (end == std::string::npos) end = stored.size();
    const std::string_view piece = std::string_view(stored).substr(begin, end - begin);
    if (!piece.empty()) {
      ConnectionDataLog record;
      std::string error;
      // A piece that does not read is skipped with a warning, so it does not cost the reports
      // after it.
      if (RecordJson::TryRead(piece, record, &error)) {
        platform::Console::Log(std::string(piece));
        _connectionDataLogList.push_back(std::make_shared<ConnectionDataLog>(std::move(record)));
      } else {
        platform::Console::Warning(
            "[ClientManager]: skipped a stored connection report that does not read: " + error);
      }
    }
    begin = end + kConLogSeparator.size();
  }
}

// --- Lifecycle

void ClientManager::Awake() {
  gameSessionID = MakeGameSessionId();
  gameSessionConnectionCounter = 0;
  instance = this;
  object().SetSurvivesSceneChange();
  // Without a tagged object the parser stays unset, and received text is then dropped in
  // SendStringToParser.
  if (platform::SceneObject* parser = platform::Scene::FindWithTag("CommParser")) {
    commParseManager = parser->GetComponent<CommParseManager>();
  }
  _handShakeDone = false;
  LoadConnectionLogs();
}

void ClientManager::Start() {
  StartRoutine(ConnectivityPoll());
}

platform::Routine ClientManager::ConnectivityPoll() {
  // The first check runs at once, the later ones 3 s apart, so a lost network is noticed within
  // about that time even when the socket itself reports nothing.
  for (;;) {
    if (!NetworkConnectivity::IsOnline()) EndConnection("Both WiFi and Mobile Data are disabled");
    co_await platform::Seconds{3};
  }
}

platform::Routine ClientManager::ReceiveTimeout() {
  // Each receive makes Update replace this routine with a new one, so the lines below run only
  // after this many seconds without data.
  co_await platform::Seconds{receiveTimeoutTime};
  using Lobby = COMMConstants::LobbyMessages;
  // The empty last field is part of the notice as the server has always read it.
  Send(SocketFrameBuilder()
           .Code(Lobby::LOBBY_HEADER)
           .Code(Lobby::ReceiveTimedOut)
           .Number(UserPrefs::MemberId())
           .Text(platform::FormatDate(DateTimeExt::UtcNow(), "yyyy-MM-ddTHH:mm:ss"))
           .Text("V3.4_TIMEOUT_TEST_01")
           .Empty()
           .Close(),
       true);
  // EndConnection is not used because the report carries a different reason from the log and the
  // warning. The notice above has to be sent before this, while the socket is still open.
  CloseConnectionLog("Timeout 999");
  GracefullyDisconnect("Receive timed out!");
}

// The handle is emptied as well, so a second stop, or the armed test in OnApplicationPause, does
// not see a routine that is gone.
void ClientManager::StopReceiveTimeout() {
  if (receiveTimeoutRoutine_.valid()) StopRoutine(receiveTimeoutRoutine_);
  receiveTimeoutRoutine_ = {};
}

void ClientManager::Update() {
  // Taken first: what the socket's thread handed over before it flagged a disconnect (the
  // time-out's stop, the warning, the closed report) is then dealt with below, before the event.
  const bool disconnected = disconnectSemaphore.exchange(false);
  // A stop wins over a start asked for in the same frame. If data arrived just before the
  // connection broke, both flags are set, and the start is dropped so no time-out runs for a
  // closed connection.
  if (stopReceiveTimeout.exchange(false)) {
    StopReceiveTimeout();
    startReceiveTimeout = false;
  } else if (startReceiveTimeout.exchange(false)) {
    StopReceiveTimeout();
    receiveTimeoutRoutine_ = StartRoutine(ReceiveTimeout());
  }

  if (std::string warning = TakeHandOver(gaEventSemaphored_); !warning.empty()) {
    GAManager::ErrorEvent(platform::ErrorSeverity::Warning, warning);
  }
  // The remote log message waits until a connection is up again, so it goes out after the
  // reconnect and not in the frame of the disconnect.
  if (IsConnected()) {
    if (std::string message = TakeHandOver(temp_logglyEvent_); !message.empty()) {
      LogglyLogging::Log(message, "");
    }
  }

  FileClosedConnectionLogs();
  // Follows the filing above, so a report closed on an I/O thread can go out in this same frame.
  // While offline the reports stay in the list and in the preferences.
  if (!_connectionDataLogList.empty() && NetworkConnectivity::IsOnline()) SendConnectionLog();

  const platform::Clock::TimePoint started = lastConnect_.load();
  constexpr auto kGiveUp = std::chrono::duration_cast<platform::Clock::TimePoint::duration>(
      std::chrono::duration<double>(kConnectGiveUpSeconds));
  // A default time point means no attempt has been started yet. The limit applies to the step
  // under way, as the look-up and the connect each set the time anew.
  if (ConnectInProgress() && started != platform::Clock::TimePoint{} &&
      platform::Clock::LocalNow() > started + kGiveUp) {
    // The exchange makes this close happen once, although later frames may still find the attempt
    // in progress: only its completion marks it over. The connection stays in client_ until the
    // next ConnectSocket or CloseSocket retires it.
    if (const std::shared_ptr<Connection> connection = CurrentConnection();
        connection && !connection->disposed.exchange(true)) {
      connection->socket->Close();
    }
  }

  if (disconnected) {
    // Cleared before the event, so a handler that asks IsConnected gets false.
    _handShakeDone = false;
    OnSocketDisconnected.Raise();
  }
  ReleaseRetired();
}

void ClientManager::OnApplicationPause(bool paused) {
  const bool armed = receiveTimeoutRoutine_.valid() && !receiveTimeoutRoutine_.done();
  if (paused) {
    if (armed) {
      // The running wait is dropped and a fresh one asked for, so time spent in the background
      // does not count: the next Update starts the full period again.
      StopReceiveTimeout();
      startReceiveTimeout = true;
    }
    std::lock_guard lock(logMutex_);
    if (_currentConnectionDataLog) {
      PauseLogInterval interval;
      interval.pause = GeneralDate(DateTimeExt::UtcNow());
      _currentConnectionDataLog->pauses.push_back(std::move(interval));
    }
    return;
  }
  if (armed) {
    Log("App resumed during receive timeout. Restarting receive timeout");
    StopReceiveTimeout();
    startReceiveTimeout = true;
  }
  std::lock_guard lock(logMutex_);
  // A report opened after the pause has no interval to complete, so the resume leaves it alone.
  if (_currentConnectionDataLog && !_currentConnectionDataLog->pauses.empty()) {
    PauseLogInterval& last = _currentConnectionDataLog->pauses.back();
    last.resume = GeneralDate(DateTimeExt::UtcNow());
    last.pauseTotalSeconds = SecondsBetween(last.pause, last.resume);
  }
}

void ClientManager::OnApplicationQuit() {
  // On the main thread this also stores the report at once, so the next start can load and send it
  // if this run has no frame left.
  EndConnection("Application closed");
}

void ClientManager::OnDestroy() {
  Teardown();
}

ClientManager::~ClientManager() {
  Teardown();
}

// Runs from OnDestroy and again from the destructor. The second run finds nothing to close and
// changes nothing.
void ClientManager::Teardown() {
  // A completion past its checks may still retire the current connection; only once none runs is
  // every connection in client_ or retired_.
  destroying_ = true;
  while (completions_.load() > 0) std::this_thread::yield();
  std::shared_ptr<Connection> connection;
  std::vector<std::shared_ptr<Connection>> retired;
  {
    std::lock_guard lock(socketMutex_);
    connection = std::exchange(client_, nullptr);
    retired.swap(retired_);
  }
  if (connection) {
    connection->disposed = true;
    connection->socket->Close();
  }
  // Joins every socket's I/O thread while this component is still whole.
  connection.reset();
  retired.clear();
  ClientManager* self = this;
  // Clears the instance only if it is still this component; one that has registered itself since
  // stays in place.
  instance.compare_exchange_strong(self, nullptr);
}

REGISTER_COMPONENT(ClientManager, receiveTimeoutTime);
