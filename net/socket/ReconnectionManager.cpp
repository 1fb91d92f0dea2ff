/*
 * Runs an outage as a set of flags that Update polls each frame: `disconnected` opens it, a set
 * `reconnected` lets Update close it, and ReconnectRoutine makes one connection attempt per start.
 * A completed socket connect does not end the outage; the lobby's welcome, seen by OnLobbyChange,
 * does. The connect handler added in Awake leaves its results in the hand-over block, and Update
 * collects the queued events there. Rejoin offers take a separate path from OnLobbyChange through
 * OnRejoinOffer, which relies on the offer stored in UserPrefs::ReconnectRequest until its answer
 * is built.
 */
#include "net/socket/ReconnectionManager.h"

#include <utility>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "core/records/RoomRecords.h"
#include "net/services/NetworkConnectivity.h"
#include "net/socket/COMMConstants.h"
#include "net/socket/ClientManager.h"
#include "net/socket/CommunicationConstants.h"
#include "net/socket/FrameDecoders.h"
#include "net/socket/FrameText.h"
#include "net/socket/ReconnectDialogue.h"
#include "net/socket/SocketFrameBuilder.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Collider.h"
#include "services/GAManager.h"
#include "ui/dialogs/GenericDialogueBox.h"

REGISTER_COMPONENT(ReconnectionManager, shortGracePeriod);

namespace {

using GameState = GameManager::GameState;
using LobbyCode = COMMConstants::LobbyMessages;

constexpr int kRejoinDialogDepth = 20;

// A request made while no GameManager exists is dropped, not remembered.
void ChangeState(GameState state) {
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(state);
}

// Looks the client up anew for each frame; without one the frame is dropped, not queued.
void SendFrame(const std::string& frame) {
  if (ClientManager* client = ClientManager::instance.load()) client->Send(frame, true);
}

platform::SceneObject& RootOf(platform::SceneObject& object) {
  return object.Topmost();
}

}  // namespace

// ---- Frames -----------------------------------------------------------------------------------

std::string ReconnectionManager::VisitorIdentification(int memberId, std::string_view screenName,
                                                       std::chrono::system_clock::time_point localNow,
                                                       std::string_view appVersion) {
  using namespace std::chrono;
  // Splits the local time at midnight: the whole days give the date, and the remainder, cut to
  // full seconds, gives the time of day. 09:05:07 goes out as the fields 9,5,7, because numbers
  // are written without leading zeros.
  const auto day = floor<days>(localNow);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(localNow - day)};
  // The order of the chain is the order on the wire. The chrono year, month and day are class
  // types, so they are cast before Number, which takes integers only, can accept them.
  return SocketFrameBuilder()
      .Code(LobbyCode::LOBBY_INIT)
      .Number(memberId)
      .Text(screenName)
      .Number(static_cast<int>(date.year()))
      .Number(static_cast<unsigned>(date.month()))
      .Number(static_cast<unsigned>(date.day()))
      .Number(time.hours().count())
      .Number(time.minutes().count())
      .Number(time.seconds().count())
      .Number(GameManager::GetSourceAppId())
      .Text(appVersion)
      .Close();
}

// This and RejoinSeatCommand read the stored offer, so a caller must build its frames before it
// resets UserPrefs::ReconnectRequest, or the offered game and seat are lost.
std::string ReconnectionManager::RejoinAnswer(bool accept) {
  const ReconnectRequestBO& request = UserPrefs::ReconnectRequest;
  return SocketFrameBuilder()
      .Code(LobbyCode::LOBBY_HEADER)
      .Code(LobbyCode::RECONNECT_REQUEST)
      .Number(request.GameID)
      .Number(UserPrefs::MemberId())
      .Number(request.SeatNo)
      .Number(accept ? 1 : 0)
      .Close();
}

std::string ReconnectionManager::RejoinSeatCommand() {
  const ReconnectRequestBO& request = UserPrefs::ReconnectRequest;
  return SocketFrameBuilder()
      .Number(request.GameID)
      .Code(CommunicationConstants::CommunicationMsgs_e::playerReady)
      .Number(request.SeatNo)
      .Close();
}

// ---- Creation and subscriptions ---------------------------------------------------------------

void ReconnectionManager::Awake() {
  SingletonBase<ReconnectionManager>::Awake();
  // A duplicate leaves before it subscribes to anything, so no event is handled twice, and its
  // empty references leave OnDestroy nothing to unsubscribe.
  if (IsDuplicate()) return;
  // Filled before the connect handler is added, since that handler can run on the I/O thread as
  // soon as it is registered.
  CopyIdentity();

  ClientManager* client = ClientManager::instance.load();
  if (client) {
    client_ = client;
    // The I/O thread's handler holds the hand-over block, never the manager.
    connectedToken_ = client->OnSocketConnected.Add("ReconnectionManager", [state = handOver] {
      // The frame is built under the lock but sent after its release, so the main thread never
      // waits for the lock while a send is going on.
      std::string frame;
      {
        std::lock_guard guard(state->lock);
        state->gaEventSemaphored.emplace_back("APP:Connection:Established");
        // Without a positive member id no identification goes out and no answer is awaited, but
        // the event queued above is still reported.
        if (state->memberId <= 0) return;
        frame = VisitorIdentification(state->memberId, state->screenName, platform::Clock::LocalNow(),
                                      state->appVersion);
      }
      // Set before the send: a lobby answer that comes back quickly then clears the flag, whereas
      // setting it afterwards could leave it on with no further answer to wait for.
      state->awaitingResponse = true;
      if (ClientManager* current = ClientManager::instance.load()) {
        current->_handShakeDone = false;
        current->Send(frame, true);
      }
    });
    connectingToken_ = client->OnConnectStarting.Add([this] { CopyIdentity(); });
    StartListeningDisconnect();
  } else {
    platform::Console::Warning("[ReconnectionManager]: no game socket; nothing to keep connected");
  }

  if (platform::Component* found = FindLobbyDecoder("Lobby", "LobbyParser")) {
    // `lobby` is a plain pointer into the same object. This reference is what tells OnDestroy
    // whether the decoder still exists before `lobby` is used.
    lobbyComponent_ = found;
    lobby = dynamic_cast<LobbyFrameDecoder*>(found);
    lobbyToken_ = lobby->LobbyChanged().Add([this] { OnLobbyChange(); });
  } else {
    platform::Console::Warning("[ReconnectionManager]: no lobby decoder; a welcome can never end an outage");
  }
  UserPrefs::ReconnectRequest = ReconnectRequestBO();

  disconnected = true;
  initialConn = true;

  // Starting offline with no connection, the disconnect handler is called directly instead of
  // waiting for a socket event, so this outage is logged and reported like a later one.
  if (!NetworkConnectivity::IsOnline() && !(client && client->IsConnected())) {
    Link<ScreensLink>::Call("SetHomeScreenConnect", "keeping the home screen from connecting",
                            [](ScreensLink& screens) { screens.SetHomeScreenConnect(false); });
    OnSocketDisconnected();
  }
}

void ReconnectionManager::OnDestroy() {
  // The client and the decoder may be destroyed before the manager, so each is checked before its
  // handlers are removed.
  if (ClientManager* client = client_.get()) {
    client->OnSocketConnected.Remove(connectedToken_);
    client->OnConnectStarting.Remove(connectingToken_);
    client->OnSocketDisconnected.Remove(disconnectedToken_);
  }
  if (lobbyComponent_ && lobby) lobby->LobbyChanged().Remove(lobbyToken_);
  SingletonBase<ReconnectionManager>::OnDestroy();
}

void ReconnectionManager::StartListeningDisconnect() {
  ClientManager* client = client_.get();
  if (!client) return;
  // Removing the previous token first keeps a repeated call from adding a second handler, which
  // would report each disconnect twice.
  client->OnSocketDisconnected.Remove(disconnectedToken_);
  disconnectedToken_ =
      client->OnSocketDisconnected.Add("ReconnectionManager", [this] { OnSocketDisconnected(); });
}

// Removes the subscription only. An outage already under way goes on in Update, because
// `disconnected` is left as it is.
void ReconnectionManager::StopListeningDisconnect() {
  if (ClientManager* client = client_.get()) client->OnSocketDisconnected.Remove(disconnectedToken_);
  disconnectedToken_ = 0;
}

// ---- Hand-over ----------------------------------------------------------------------------------

void ReconnectionManager::CopyIdentity() {
  std::lock_guard guard(handOver->lock);
  handOver->memberId = UserPrefs::MemberId();
  if (handOver->screenName != UserPrefs::MemberInfo.ScreenName)
    handOver->screenName = UserPrefs::MemberInfo.ScreenName;
  if (handOver->appVersion != AppVersionBO::CURRENT_VERSION)
    handOver->appVersion = AppVersionBO::CURRENT_VERSION;
}

void ReconnectionManager::SetDesignEvent(std::string name) {
  std::lock_guard guard(handOver->lock);
  handOver->gaEventSemaphored.push_back(std::move(name));
}

// Returns a copy taken under the lock; the queue itself stays for Update to send.
std::vector<std::string> ReconnectionManager::PendingDesignEvents() const {
  std::lock_guard guard(handOver->lock);
  return handOver->gaEventSemaphored;
}

// ---- Handlers -----------------------------------------------------------------------------------

void ReconnectionManager::OnSocketDisconnected() {
  if (ClientManager* client = client_.get()) client->CloseConnectionLog("Disconnected");
  platform::Console::Error("--------------[ReconnectionManager]: OnSocketDisconnected()");
  SetDesignEvent("APP:Connection:Disconnected");
  GameManager::AddDataToEmailLog(
      this, "Detected disconnection. Creating reconnection dialogue and beginning reconnection routine");
  // Only flags change here. The next Update sees them and starts the attempt.
  disconnected = true;
  reconnected = false;
  // The lost connection will bring no lobby answer, so the wait is ended here; otherwise
  // ReconnectRoutine would stay in its loop and never offer the button.
  handOver->awaitingResponse = false;
}

void ReconnectionManager::OnLobbyChange() {
  // A lobby change with any code ends the wait for an answer, but only the welcome counts as being
  // connected again.
  handOver->awaitingResponse = false;
  const int code = lobby ? lobby->LastLobbyCode() : static_cast<int>(LobbyCode::NONE);
  if (code == static_cast<int>(LobbyCode::WELCOME_TO_LOBBY)) {
    reconnected = true;
  } else if (code == static_cast<int>(LobbyCode::RECONNECT_NOTIFICATION)) {
    OnRejoinOffer();
  }
}

void ReconnectionManager::OnRejoinOffer() {
  // At the card table the player is already where an acceptance would lead, so nobody is asked:
  // the acceptance goes first, then the seat command.
  if (GameManager::CurrentGameState() == GameState::GAMEPLAYSCCREEN) {
    SetDesignEvent("APP:Connection:Reconnected:InstantRejoin");
    SendFrame(RejoinAnswer(true));
    SendFrame(RejoinSeatCommand());
    UserPrefs::ReconnectRequest = ReconnectRequestBO();
    return;
  }
  platform::Collider::EnableColliders(object(), false);
  GenericDialogueBox* dialog = GenericDialogueBox::CreateDialogue(true, kRejoinDialogDepth);
  if (!dialog) {
    // Without a dialog nobody can answer: refuse, so the server does not hold the seat.
    AnswerRejoinDialog(false);
    return;
  }
  // The dialog's handlers hold a checked reference instead of `this`, so an answer given after the
  // manager is gone does nothing.
  platform::Ref<ReconnectionManager> self(this);
  const auto answer = [self](bool accept) {
    if (self) self->AnswerRejoinDialog(accept);
  };
  dialog->YESClickEvent.Add([answer](GenericDialogueBox&) { answer(true); });
  dialog->NOClickEvent.Add([answer](GenericDialogueBox&) { answer(false); });
  // Quitting the dialog counts as a refusal, so the server gets an answer in this case too.
  dialog->QuitClickEvent.Add([answer](GenericDialogueBox&) { answer(false); });
  dialog->DialogueShow(platform::Localization::Get("TXT_RECONNECT"),
                       platform::Localization::Get("RECONNECT_REQUEST"),
                       {GenericDialogueBox::ButtonType::YES, GenericDialogueBox::ButtonType::NO});
}

// Refusing clears the stored offer once its frame is sent; accepting leaves it in place. Both
// report their event directly, without the queue.
void ReconnectionManager::AnswerRejoinDialog(bool accept) {
  if (accept) {
    GAManager::DesignEvent("APP:Connection:Reconnected:UserAccepted");
    // The card table sends the acceptance itself once it opens.
    ChangeState(GameState::GAMEPLAYSCCREEN);
    return;
  }
  GAManager::DesignEvent("APP:Connection:Reconnected:UserRefused");
  SendFrame(RejoinAnswer(false));
  UserPrefs::ReconnectRequest = ReconnectRequestBO();
  platform::Collider::EnableColliders(RootOf(object()), true);
}

void ReconnectionManager::OnButtonPressed() {
  if (reconnectDialogue) reconnectDialogue->ShowSpinner();
  platform::Console::Error(
      "--------------[ReconnectionManager]: OnButtonPressed() startcoroutine(reconnect)");
  // Storing the new handle matters: while it is valid, Update does not start another attempt
  // beside this one.
  reconnectRoutine = StartRoutine(ReconnectRoutine());
}

// ---- Per frame ----------------------------------------------------------------------------------

void ReconnectionManager::Update() {
  if (disconnected) {
    const GameState state = GameManager::CurrentGameState();
    // On the login screen the outage is dropped, and no new attempt starts from here until another
    // disconnect sets the flag.
    if (state == GameState::LOGINSCREEN) {
      disconnected = false;
    } else if (reconnected) {
      GameManager::AddDataToEmailLog(
          this, "Reconnecting succesfully! Removing popup and stopping reconnection routine");
      // The routines must stop before the flags are reset. A grace period left running would set
      // `allowPopup` later and let the next outage show its dialog at once. The emptied handles
      // let that outage start its own attempt and grace period.
      StopAllRoutines();
      if (ReconnectDialogue* dialog = reconnectDialogue.get()) dialog->RemoveDialogue();
      disconnected = false;
      reconnectRoutine = {};
      gracePeriodRoutine = {};
      allowPopup = false;
    } else {
      if (!reconnectRoutine.valid()) {
        GameManager::AddDataToEmailLog(this, "Begining reconnection routine");
        reconnectRoutine = StartRoutine(ReconnectRoutine());
        // Where the outage began decides once whether it waits out the grace period.
        if (!gracePeriodRoutine.valid()) {
          // At the card table the dialog waits for `shortGracePeriod`, 2 seconds by default.
          // Elsewhere it is allowed at once and the player is taken to the game selection screen.
          if (state == GameState::GAMEPLAYSCCREEN) {
            gracePeriodRoutine = StartRoutine(GracePeriodRoutine());
          } else {
            allowPopup = true;
            if (state != GameState::GAMESELECTIONSCREEN) ChangeState(GameState::GAMESELECTIONSCREEN);
          }
        }
      }
      // Tested every frame of the outage, so when no dialog could be made the next frame tries
      // again, still with the welcome title if it is the first.
      if (allowPopup && !reconnectDialogue && !reconnected) {
        GameManager::AddDataToEmailLog(this, "Creating reconnection dialogue");
        if (ReconnectDialogue* dialog = ReconnectDialogue::CreateDialogue(initialConn)) {
          reconnectDialogue = dialog;
          initialConn = false;
          // A dialog that already has the handler must not get it twice, or one press would start
          // two attempts.
          if (subscribedDialogue_.get() != dialog) {
            platform::Ref<ReconnectionManager> self(this);
            dialog->OnButtonPressed.Add([self] {
              if (self) self->OnButtonPressed();
            });
            subscribedDialogue_ = dialog;
          }
          dialog->ShowSpinner();
        }
      }
    }
  }

  // Runs with or without an outage. The lock is held only for the swap, so the I/O thread can
  // queue events while these are being sent.
  std::vector<std::string> pending;
  {
    std::lock_guard guard(handOver->lock);
    pending.swap(handOver->gaEventSemaphored);
  }
  for (const std::string& name : pending) GAManager::DesignEvent(name);
}

// ---- Routines -----------------------------------------------------------------------------------

platform::Routine ReconnectionManager::ReconnectRoutine() {
  GameManager::AddDataToEmailLog(this, "Reconecting...");
  // Cleared before connecting, so that only a welcome arriving from here on counts for this
  // attempt.
  reconnected = false;
  if (ClientManager* client = client_.get()) client->ConnectSocket();
  // The wait is not cut short here on success: if the welcome comes after 1 second, Update sees it
  // and stops this routine in mid-wait.
  co_await platform::Seconds{kAttemptSeconds};
  // An identification sent late, say after 4.8 seconds, may still be unanswered. The loop below
  // then waits on until a lobby frame or a disconnect clears the flag.
  GameManager::AddDataToEmailLog(this, "Reconnection failed, trying again...");
  while (handOver->awaitingResponse.load()) co_await platform::Frames{1};
  if (reconnected) co_return;
  platform::Console::Error("--------------[ReconnectionManager]: ReconnectRoutine() reconnected=false");
  // The failed attempt is ended before the button appears, so a press starts a new connect.
  if (ClientManager* client = client_.get()) client->EndConnection("Reconnection error");
  co_await platform::Seconds{kButtonDelaySeconds};
  if (ReconnectDialogue* dialog = reconnectDialogue.get()) dialog->ShowButton();
}

// Only gives permission; Update creates the dialog. With the default of 2 seconds, an outage that
// ends after 1.5 shows none, because Update stops this routine first.
platform::Routine ReconnectionManager::GracePeriodRoutine() {
  co_await platform::Seconds{shortGracePeriod};
  allowPopup = true;
}
