/*
 * Decodes lobby frames and runs the invitation flow. LobbyParser picks a case by the command in
 * field 1, stores what the frame carries in UserPrefs, and then normally announces the command
 * through SetLobbyState, so subscribers find the data already in place. An invitation is queued in
 * UserPrefs::InviteGame and put to the player in a dialog; the accept and decline handlers answer
 * the inviter and take the entry out again through HideID. AUTO_ACCEPT and AUTO_ACCEPT_HOST are
 * shared state that lets one expected host's invitation skip the question. Error frames go to
 * HandleError, which chooses the dialog, the reset and the next screen.
 */
#include "table/Lobby.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ScreensLink.h"
#include "net/socket/ClientManager.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Ascii.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "services/GAManager.h"
#include "social/VoiceChatManager.h"
#include "table/GamePlay.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "ui/dialogs/BannerText.h"
#include "ui/dialogs/GenericDialogueBox.h"

REGISTER_COMPONENT(Lobby);

namespace {

using Code = COMMConstants::LobbyMessages;
using Error = COMMConstants::ErrorCodes;
using Button = GenericDialogueBox::ButtonType;
using GameState = GameManager::GameState;

// Field 4 of a SPECIFIC_MESSAGE_LOBBY frame holds one of these two kinds; LobbyParser ignores the
// contents of other kinds.
constexpr int kInvitation = 7;
constexpr int kInvitationAnswer = 11;
constexpr std::string_view kGameOverScreen = "GameOverScoreSheet_v2(Clone)";

// Bounds-checked access, so a short frame throws instead of reading past its end. The reference
// points into `frame` and lives no longer than it does.
const std::string& Field(const SocketFrame& frame, std::size_t index) {
  if (index >= frame.size()) throw FrameFormatError("lobby frame has no field " + std::to_string(index));
  return frame[index];
}

// Creates the live table when there is none, so decoders can store an id before any table frame
// has arrived. LiveGameId only looks and yields 0 instead.
CurrentGameBO& LiveTable() {
  if (!UserPrefs::CurrentGame) UserPrefs::CurrentGame.emplace();
  return *UserPrefs::CurrentGame;
}

int LiveGameId() {
  return UserPrefs::CurrentGame ? UserPrefs::CurrentGame->GameId : 0;
}

void ChangeState(GameState state) {
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(state);
}

void ShutdownVoiceChat() {
  if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->Shutdown();
}

// The search resumes after the inserted text, so a `to` that contains `from` cannot loop. `from`
// must not be empty, because an empty pattern matches at every position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// --- Auto-accept

void Lobby::AutoAcceptFromFinishedTable() {
  // Seat 0's player counts as the host. With no table or no player there, the method only warns
  // and leaves an earlier auto-accept setting as it was.
  const int host = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerState.Player0ID : 0;
  if (host <= 0) {
    platform::Console::Warning("Lobby: no host on seat 0; invitations will be asked about");
    return;
  }
  SetAutoAccept(host);
}

// Keeps the pair consistent: the flag is set exactly when the host id is positive. For example, 42
// gives true and 42, while -1 gives false and 0.
void Lobby::SetAutoAccept(int hostMemberId) {
  AUTO_ACCEPT = hostMemberId > 0;
  AUTO_ACCEPT_HOST = AUTO_ACCEPT ? hostMemberId : 0;
}

void Lobby::ClearAutoAccept() {
  AUTO_ACCEPT = false;
  AUTO_ACCEPT_HOST = 0;
}

// --- Decoding

void Lobby::SetLobbyState(int code) {
  // Stored before the raise, because the event carries no argument and handlers have to read the
  // code from here.
  currentLobby = code;
  OnLobbyChange.Raise();
}

// A field that throws leaves before SetLobbyState, so that frame is not announced. Cases that
// `break` are announced at the bottom; those that `return` have either announced already or do not
// want to.
void Lobby::LobbyParser(const SocketFrame& Response) {
  const int code = FrameInt(Response, 1);
  switch (static_cast<Code>(code)) {
    case Code::ERROR_GAME:
      HandleError(Response);
      break;
    case Code::SPECIFIC_MESSAGE_LOBBY: {
      const int addressee = FrameInt(Response, 2);
      const int kind = FrameInt(Response, 4);
      // Leaving the switch here, or for a wrong addressee below, skips only the handling; the
      // command is still announced.
      if (kind != kInvitation && kind != kInvitationAnswer) break;
      if (addressee != UserPrefs::MemberId()) {
        platform::Console::Warning("Lobby: dropped a lobby message for member " + std::to_string(addressee));
        break;
      }
      if (kind == kInvitation) {
        Invitation(Response);
      } else {
        InvitationAnswer(Response);
      }
      break;
    }
    // The id goes into both the settings and the live table, and GamePlaced then announces the
    // player at that game.
    case Code::CREATE_GAME: {
      GameSettingsBO& settings = UserPrefs::GameSettings;
      settings.GameStatus = Field(Response, 2);
      const int gameId = FrameInt(Response, 3);
      settings.GameId = gameId;
      LiveTable().GameId = gameId;
      GamePlaced(gameId);
      break;
    }
    case Code::INSTANT_PLAY_2:
    case Code::INSTANT_PLAY: {
      const int gameId = FrameInt(Response, 2);
      UserPrefs::GameSettings.GameId = gameId;
      CurrentGameBO& table = LiveTable();
      table.GameId = gameId;
      // The seat field is optional and may carry padding. "Seat2" gives seat 2; a missing field or
      // any text other than "Seat0" to "Seat3" leaves seat 0.
      const std::string_view seat = Response.size() > 3 ? platform::TrimAsciiSpace(Response[3]) : "";
      table.SitAtSeatNo = 0;
      for (int s = 0; s < 4; ++s)
        if (seat == "Seat" + std::to_string(s)) table.SitAtSeatNo = s;
      GamePlaced(gameId);
      break;
    }
    case Code::WELCOME_TO_LOBBY:
      // Set before the announcement, so a subscriber asking the socket finds it usable.
      if (ClientManager* client = ClientManager::instance.load()) client->_handShakeDone = true;
      platform::Console::Log("Lobby: welcomed");
      break;
    case Code::RECONNECT_NOTIFICATION: {
      // Fields 3 to 5 are needed; a shorter frame changes nothing and is not announced.
      if (Response.size() < 6) return;
      // Filled locally and stored whole, so a field that throws cannot leave a half-updated
      // request behind.
      ReconnectRequestBO request;
      request.GameID = FrameInt(Response, 3);
      request.SeatNo = FrameInt(Response, 4);
      request.SecondsSinceDisconnect = FrameInt(Response, 5);
      UserPrefs::ReconnectRequest = request;
      platform::Console::Log("+++--- RECONECTION STUFF");
      break;
    }
    case Code::RECONNECT_GAME_FINISHED:
      GenericDialogueBox::ShowLocalized("ERROR", "RECONNECT_GAME_FINISHED", {Button::OK});
      // Announced before the reset below, so subscribers still see the finished table's values.
      // The `return` then keeps the code from being announced twice.
      SetLobbyState(code);
      ShutdownVoiceChat();
      // Only a player still on the table screen is reset and moved; on other screens the dialog is
      // enough.
      if (GameManager::CurrentGameState() == GameState::GAMEPLAYSCCREEN) {
        UserPrefs::ResetValues();
        ChangeState(GameState::GAMESELECTIONSCREEN);
      }
      return;
    case Code::Heartbeat:
      // Pairs the number from the frame with the local UTC time at which it was decoded.
      UserPrefs::lastHeartbeat =
          HeartbeatBO(static_cast<long>(FrameLong(Response, 3)), DateTimeExt::UtcNow());
      break;
    default:
      platform::Console::Log("Lobby: lobby code " + std::to_string(code) + " is not handled here");
      break;
  }
  SetLobbyState(code);
}

void Lobby::GamePlaced(int gameId) {
  // Id 0 means no game was placed, so there is nothing to announce to the server.
  if (gameId != 0) table_helpers::SendFrame("Lobby", TableFrames::Announce(gameId, UserPrefs::MemberId()));
}

// All fields are read before anything is stored, so a short frame leaves no trace. Response "0"
// adds a notification and queues a NO entry, "1" adds only the notification, and any other text
// does nothing.
void Lobby::InvitationAnswer(const SocketFrame& frame) {
  InviteGame answer;
  answer.Comm = InviteGame::COMM::GAME_INVITE_RESPONSE;
  answer.memberIDFrom = FrameInt(frame, 2);
  answer.GameId = FrameInt(frame, 5);
  answer.memberIDTo = FrameInt(frame, 6);
  answer.memberUserNameTo = Field(frame, 7);
  const std::string_view response = platform::TrimAsciiSpace(Field(frame, 8));
  const std::string name = banner_text::Highlight(answer.memberUserNameTo);
  if (response == "0") {
    UserPrefs::TopHoverNotification.push_back(
        platform::Format(platform::Localization::Get("USER_GAME_RESPONSE_DECLINED"), name));
    answer.requestResponse = InviteGame::RequestResponse::NO;
    UserPrefs::InviteGame.push_back(answer);
  } else if (response == "1") {
    UserPrefs::TopHoverNotification.push_back(
        platform::Format(platform::Localization::Get("USER_GAME_RESPONSE_ACCEPTED"), name));
  }
}

void Lobby::Invitation(const SocketFrame& frame) {
  InviteGame invitation;
  invitation.Comm = InviteGame::COMM::GAME_INVITE;
  invitation.memberIDTo = FrameInt(frame, 2);
  invitation.GameId = FrameInt(frame, 5);
  invitation.memberIDFrom = FrameInt(frame, 6);
  invitation.memberUserNameFrom = Field(frame, 7);
  // Field 8 is optional and only logged, with its separator token turned into a comma: "a2Xx@xX2b"
  // is logged as "a,b".
  if (frame.size() > 8)
    platform::Console::Log(std::string(platform::TrimAsciiSpace(ReplaceAll(frame[8], "2Xx@xX2", ","))));
  // Queued before the auto-accept check, since AcceptClicked removes the entry through HideID and
  // must find it there.
  UserPrefs::InviteGame.push_back(invitation);

  const int from = invitation.memberIDFrom;
  const int game = invitation.GameId;
  const std::string text =
      platform::Localization::Get(UserPrefs::isInGame ? "INVITATION_GAME_WARNING" : "INVITATION_GAME");
  UserPrefs::TopHoverNotification.push_back(
      platform::Format(text, banner_text::Highlight(invitation.memberUserNameFrom)));

  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (box) box->object().SetName("DialogueBox");
  // Works without a dialog too, as AcceptClicked tolerates a null box. If one was created, it is
  // destroyed there without ever being shown.
  if (AUTO_ACCEPT && from == AUTO_ACCEPT_HOST) {
    AcceptClicked(from, game, 0, box);
    // Cleared only after accepting, because AcceptGameInvitation reads AUTO_ACCEPT to choose how
    // to join. Clearing makes the setting good for one invitation.
    ClearAutoAccept();
    return;
  }
  // Without a dialog the invitation is not lost: the queue entry and the notification are already
  // in place.
  if (!box) return;
  box->DialogueShow(platform::Localization::Get("TXT_INVITE"),
                    platform::Format(text, invitation.memberUserNameFrom), {Button::ACCEPT, Button::DECLINE});
  // The ids are captured by value because `invitation` is gone by the time a button is pressed.
  // Both click handlers are static, so they need no live Lobby.
  box->AcceptClickEvent.Add([from, game](GenericDialogueBox& dial) { AcceptClicked(from, game, 0, &dial); });
  box->DeclineClickEvent.Add([from, game](GenericDialogueBox& dial) { DeclineClicked(from, game, &dial); });
  // OkClicked does need the Lobby, which may be destroyed while the dialog is open; the Ref then
  // yields null and the click does nothing.
  platform::Ref<Lobby> self(this);
  box->QuitClickEvent.Add([self](GenericDialogueBox& dial) {
    if (Lobby* lobby = self.get()) lobby->OkClicked(dial);
  });
}

// --- Invitations

void Lobby::AcceptGameInvitation(int MemberFrom, int Id) {
  platform::Console::Log("ACCTING GAME INVITE!");
  const int member = UserPrefs::MemberId();
  table_helpers::SendFrame("Lobby",
                           TableFrames::InvitationAnswer(MemberFrom, platform::Clock::LocalNow(), Id, member,
                                                         UserPrefs::MemberInfo.ScreenName, true));
  GameSettingsBO& settings = UserPrefs::GameSettings;
  // Tests the mode of the room being left, so it must run before the mode is overwritten below.
  if (settings.gameMode == GameSettingsBO::GAME_MODE::FRIENDS) {
    ShutdownVoiceChat();
    Link<ScreensLink>::Call("DestroyFriendlyScreen", "the open friendly room's end",
                            [](ScreensLink& screens) { screens.DestroyFriendlyScreen(); });
  }
  settings.gameMode = GameSettingsBO::GAME_MODE::FRIENDS;
  settings.JoinGameId = Id;
  settings.gameType = GameSettingsBO::GAMETYPE::JOIN_GAME;

  // Two ways to join: normally a state change brings up a table screen that reads JoinGameId. A
  // player already at a table, accepting by hand, stays on that screen and is moved to the new
  // game by the steps below.
  if (GameManager::CurrentGameState() != GameState::GAMEPLAYSCCREEN || AUTO_ACCEPT) {
    // The new table screen sends the join.
    ChangeState(GameState::GAMEPLAYSCCREEN);
    return;
  }
  // Names the old game, so it goes out while CurrentGame still holds that id and ahead of the join
  // for the new one.
  table_helpers::SendFrame("Lobby", TableFrames::Leave(LiveGameId(), member));
  if (platform::SceneObject* panel = platform::Scene::Find("GamePanel")) {
    if (GamePlay* play = panel->GetComponent<GamePlay>()) {
      play->PlayAgain();
      play->ClearQueue();
    }
  }
  GamePlay::ConsumeMsg();
  UserPrefs::ResetPlayAgainValues();
  table_helpers::OpenFriendlyRoom("Lobby");
  table_helpers::SendFrame("Lobby", TableFrames::FriendlyJoin(member, settings.JoinGameId));
}

void Lobby::AcceptClicked(int MemberFrom, int Id, int /*EntryFee*/, GenericDialogueBox* dial) {
  // Accepting can switch screens, and HideID destroys the open dialogue, so the raw pointer may
  // dangle afterwards. The Ref is checked again before the box is destroyed.
  platform::Ref<GenericDialogueBox> dialog(dial);
  AcceptGameInvitation(MemberFrom, Id);
  HideID(MemberFrom, Id);
  if (GenericDialogueBox* box = dialog.get()) box->DestroyDialogue();
}

// Colliders come back on before HideID, which destroys the dialogue object. `dial` may be null;
// the refusal is sent either way.
void Lobby::DeclineClicked(int MemberFrom, int Id, GenericDialogueBox* dial) {
  // The pressed button's grandparent is the dialog's root.
  if (dial) GameManager::EnableColliders(&dial->object(), true);
  table_helpers::SendFrame(
      "Lobby", TableFrames::InvitationAnswer(MemberFrom, platform::Clock::LocalNow(), Id,
                                             UserPrefs::MemberId(), UserPrefs::MemberInfo.ScreenName, false));
  HideID(MemberFrom, Id);
}

void Lobby::HideID(int MemberFrom, int Id) {
  if (platform::SceneObject* open = platform::Scene::FindWithTag("Dialogue")) platform::Destroy(open);
  auto& invitations = UserPrefs::InviteGame;
  // Inviter and game must both match, so other invitations from the same member stay. Only the
  // first match is erased, and no match is fine.
  const auto match = std::find_if(invitations.begin(), invitations.end(), [&](const InviteGame& invite) {
    return invite.memberIDFrom == MemberFrom && invite.GameId == Id;
  });
  if (match != invitations.end()) invitations.erase(match);
}

// Closing the dialog answers nothing: the invitation stays queued and no frame is sent. Colliders
// are re-enabled from the topmost ancestor down, not just under this object.
void Lobby::OkClicked(GenericDialogueBox& /*dial*/) {
  platform::SceneObject* root = &object();
  while (root->parent()) root = root->parent();
  GameManager::EnableColliders(root, true);
}

void Lobby::OnPlayWithOthers(GenericDialogueBox& /*dial*/) {
  Link<ScreensLink>::Call("HomeScreenLevelSelector", "the room carousel from the home screen",
                          [](ScreensLink& screens) { screens.HomeScreenLevelSelector(); });
}

// --- Lobby errors

void Lobby::HandleError(const SocketFrame& frame) {
  // Too short to hold an error code; LobbyParser still announces the error command.
  if (frame.size() < 3) return;
  const std::string& code = frame[2];
  platform::Console::Log("++++---- ERROR RECEIVED: " + frame[1] + " " + code);
  // Logged and reported before the code is parsed, so a code that is not a number still leaves a
  // record.
  GameManager::addDataToString("Error received from server: " + frame[1] + " " + code, false);
  GAManager::ErrorEvent(platform::ErrorSeverity::Error, "Error25," + code);
  const std::optional<int> error = ParseFrameInt(code);
  if (!error) return;
  const std::string_view detail = frame.size() > 3 ? std::string_view(frame[3]) : std::string_view();

  switch (static_cast<Error>(*error)) {
    case Error::GameThreadNotFound:
      GenericDialogueBox::ShowLocalized("Error", "Error_Setting_Up_Game", {Button::OK});
      ChangeState(GameState::GAMESELECTIONSCREEN);
      return;
    case Error::JoinGameError: {
      UserPrefs::ResetValues();
      if (GenericDialogueBox* box = GenericDialogueBox::ShowLocalized("ERROR", "ROOM_FULL_PLAY_WITH_OTHERS",
                                                                      {Button::YES, Button::NO})) {
        // The dialog can outlive this Lobby across the screen change below, so YES goes through a
        // Ref.
        platform::Ref<Lobby> self(this);
        box->YESClickEvent.Add([self](GenericDialogueBox& dial) {
          if (Lobby* lobby = self.get()) lobby->OnPlayWithOthers(dial);
        });
      }
      ChangeState(GameState::GAMESELECTIONSCREEN);
      return;
    }
    case Error::IsJoinQuorinChallenge:
      UserPrefs::ResetValues();
      GenericDialogueBox::ShowLocalized("ERROR", "FB_NOT_CONNECT", {Button::OK});
      ChangeState(GameState::GAMESELECTIONSCREEN);
      return;
    case Error::TooManyStuck:
      // The detail may name another player; only the member it concerns loses the table.
      if (!table_helpers::ErrorDetailNamesMember(detail, UserPrefs::MemberId())) return;
      UserPrefs::ResetValues();
      GenericDialogueBox::ShowLocalized("ERROR", "TXT_MISSED_TURNS", {Button::OK});
      ChangeState(GameState::GAMESELECTIONSCREEN);
      return;
    case Error::MemberAlreadyConnected:
      UserPrefs::ResetValues();
      GenericDialogueBox::ShowLocalized("ERROR", "TXT_ANOTHER_ACTIVE_CONNECTION", {Button::OK});
      // Ends in a logout rather than a return to the game selection screen.
      if (GameManager* manager = GameManager::Instance()) manager->Logout();
      return;
    case Error::ExeIsShuttingDown:
      UserPrefs::ResetValues();
      // Also drops the stored reconnect request, which the other error cases leave alone.
      UserPrefs::ReconnectRequest = {};
      GenericDialogueBox::ShowLocalized("ERROR", "server_shutdown", {Button::OK});
      ChangeState(GameState::GAMESELECTIONSCREEN);
      return;
    case Error::GameNotLive:
      // Ignored outside a game, and while the game over sheet is open, so the final scores are not
      // replaced by an error.
      if (!UserPrefs::isInGame || platform::Scene::Find(kGameOverScreen)) return;
      UserPrefs::ResetValues();
      GenericDialogueBox::ShowLocalized("ERROR", "RECONNECT_GAME_FINISHED", {Button::OK});
      ChangeState(GameState::GAMESELECTIONSCREEN);
      ShutdownVoiceChat();
      return;
    default:
      return;
  }
}
