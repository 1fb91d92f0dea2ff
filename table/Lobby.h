// The lobby-frame decoder: the frames whose first field is "-10". It stores what a frame carries,
// sends the answers the lobby expects, shows the dialogs and banners of lobby events, and
// announces the code of every frame it reads through OnLobbyChange, on the main thread (a rejoin
// offer too short to read is the one frame it drops unannounced). The reconnection waits for any
// lobby frame, so an answer that is no welcome must be announced as well.
#pragma once

#include "net/socket/COMMConstants.h"
#include "net/socket/FrameDecoders.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticReset.h"

class GenericDialogueBox;

class Lobby : public platform::Component, public LobbyFrameDecoder {
 public:
  // Raised after each decoded lobby frame; handlers read currentLobby.
  static inline platform::Event<> OnLobbyChange;
  FRESH_PER_TEST(OnLobbyChange);
  // The code announced last (a COMMConstants::LobbyMessages value).
  static inline int currentLobby = static_cast<int>(COMMConstants::LobbyMessages::NONE);
  FRESH_PER_TEST(currentLobby);

  // Accept the next invitation of AUTO_ACCEPT_HOST without asking. Only the host's: an
  // invitation from anyone else is asked about as usual and leaves the flag set.
  static inline bool AUTO_ACCEPT = false;
  FRESH_PER_TEST(AUTO_ACCEPT);
  static inline int AUTO_ACCEPT_HOST = 0;
  FRESH_PER_TEST(AUTO_ACCEPT_HOST);
  // The friendly room's game-over screen, for a returning guest: the host is the member on seat 0
  // of the table just finished. Nothing is set when that seat is empty or no table is live.
  static void AutoAcceptFromFinishedTable();
  static void SetAutoAccept(int hostMemberId);
  static void ClearAutoAccept();

  void LobbyParser(const SocketFrame& Response) override;
  platform::Event<>& LobbyChanged() override { return OnLobbyChange; }
  int LastLobbyCode() const override { return currentLobby; }

  // The lobby's error frame: [-10, 25, code, detail].
  void HandleError(const SocketFrame& frame);

  // Answers yes to the inviter and goes to the friend's table (a push notification calls this too).
  static void AcceptGameInvitation(int MemberFrom, int Id);
  // AcceptGameInvitation, HideID, then the dialog goes (when it still exists).
  static void AcceptClicked(int MemberFrom, int Id, int EntryFee, GenericDialogueBox* dial);
  // Makes the screen behind the dialog touchable again, answers no and forgets the invitation.
  static void DeclineClicked(int MemberFrom, int Id, GenericDialogueBox* dial);
  // Destroys the open object tagged "Dialogue" and removes the first invitation of that inviter
  // and game from UserPrefs::InviteGame.
  static void HideID(int MemberFrom, int Id);
  void OkClicked(GenericDialogueBox& dial);
  // Opens the room carousel from the home screen.
  void OnPlayWithOthers(GenericDialogueBox& dial);

  // currentLobby <- code, then OnLobbyChange.
  void SetLobbyState(int code);
  void SendUIMessage(int code) { SetLobbyState(code); }
  int GetLobbyState() const { return currentLobby; }

 private:
  void Invitation(const SocketFrame& frame);
  void InvitationAnswer(const SocketFrame& frame);
  void GamePlaced(int gameId);
};
