// The friendly room over the card table ("MenusPrefab/FriendlyScreen" under the table screen's
// "FrontUIRoot"): a private table whose host (the member on seat 0) picks the game length, swaps
// seats, fills empty seats with computer players, switches voice chat on, invites friends and
// starts. The server keeps the seats; the room shows them from the live table record and sends
// the host's commands. Its chat, join and leave lines and voice are in FriendlyScreenChat.cpp.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/VoiceChatConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/StaticReset.h"
#include "platform/widgets/PointerEvents.h"

namespace platform {
class Button;
class InputField;
class Label;
class ProgressBar;
class SceneObject;
class ScrollView;
class TextList;
class Widget;
}  // namespace platform

class BaseTransition;
class GenericDialogueBox;
class PlayerProfile;

class FriendlyScreen : public platform::Component {
 public:
  // The open room's object: a copy of the layout "MenusPrefab/FriendlyScreen".
  static constexpr std::string_view kLayoutObject = "FriendlyScreen(Clone)";
  // True while voice chat is on for the current friendly room.
  static inline bool VOICE_CHAT_ENABLED = false;
  FRESH_PER_TEST(VOICE_CHAT_ENABLED);
  // Crystals the microphone costs and its offer texts: the remote voice settings' own values.
  static inline int& MIC_CRYSTAL_COST = VoiceChatConfig::MIC_CRYSTAL_COST;
  static inline std::string& MIC_TEXT_EN = VoiceChatConfig::MIC_TEXT_EN;
  static inline std::string& MIC_TEXT_AR = VoiceChatConfig::MIC_TEXT_AR;
  // The seats' member ids of the game the host just finished (-1 for an empty seat), and whether
  // the room invites those players again.
  static inline std::array<int, 4> LastGameIds{-1, -1, -1, -1};
  FRESH_PER_TEST(LastGameIds);
  static inline bool inviteFrindsFromLastGame = false;
  FRESH_PER_TEST(inviteFrindsFromLastGame);
  // The open room; null while none is open.
  static inline FriendlyScreen* INSTANCE = nullptr;
  FRESH_PER_TEST(INSTANCE);

  // Scroll positions of the picker's entries, ascending, and the game length of each.
  static constexpr std::array<int, 5> kPositions{-95, -24, 46, 116, 186};
  static constexpr std::array<std::string_view, 5> kGameTypeValues{"61", "41", "31", "21", "1"};
  static constexpr double kHostWaitSeconds = 12;
  static constexpr int kComputerPlayerId = 404;

  // Set in the layout. The seats by absolute seat number.
  std::vector<platform::Ref<platform::Button>> playerButtons;
  platform::Ref<platform::SceneObject> HostLbl;
  platform::Ref<platform::Button> BackBtn;
  platform::Ref<platform::Button> StartGame;
  platform::Ref<platform::Button> InviteFriendsButton;
  platform::Ref<platform::Button> SwapButton;
  platform::Ref<platform::Button> EnableVoiceChat;
  platform::Ref<platform::Button> SendChat;
  platform::Ref<platform::ScrollView> scrollView;
  platform::Ref<platform::SceneObject> WaitingOtherPlayers;
  platform::Ref<platform::SceneObject> SpeakerFeedback;
  platform::Ref<platform::Label> RoomIdLabel;
  platform::Ref<platform::Label> GrapeLeavesLbl;
  platform::Ref<platform::Label> CrystalLbl;
  platform::Ref<platform::Label> VIPLbl;
  platform::Ref<platform::Label> levelLbl;
  platform::Ref<platform::ProgressBar> levelProgressBar;
  platform::Ref<PlayerProfile> playerProfile;
  platform::Ref<platform::Button> AddLeaves;
  platform::Ref<platform::Button> AddCrystals;
  platform::Ref<platform::Button> AddVIP;
  // The room's own transition, from which the store slides in.
  platform::Ref<BaseTransition> transition;
  platform::Ref<platform::SceneObject> PlayerData;
  platform::Ref<platform::SceneObject> RoomTitle;
  platform::Ref<platform::Widget> OutineSeat0;
  platform::Ref<platform::Widget> OutineSeat1;
  platform::Ref<platform::Widget> OutineSeat2;
  platform::Ref<platform::Widget> OutineSeat3;
  platform::Ref<platform::Widget> CenterBG;
  platform::Ref<platform::Widget> RightBG;
  platform::Ref<platform::InputField> chatInput;
  platform::Ref<platform::TextList> chatTextList;
  platform::Ref<platform::Label> chatTextLbl;
  platform::Ref<platform::Label> FreeVip;
  platform::Ref<platform::SceneObject> FreeVipWithCrystalEN;
  platform::Ref<platform::SceneObject> FreeVipWithCrystalAR;
  bool PlayAgain = false;
  // The widest a seat's name is drawn, on one line (less on a card too narrow for it); a longer
  // name shrinks to it.
  int seatNameWidth = 200;

  int currentSelectedGt = 0;
  std::array<int, 4> previousPlayerIDs{-1, -1, -1, -1};
  std::vector<int> InvitedFriends;
  platform::Ref<GenericDialogueBox> currentPopup;
  int SwapStep = 0;
  bool isSwaping = false;
  double _timeDataUpdate = 3;
  double _waitTime = 0;
  bool usesMic = false;
  bool disableVoiceBtn = false;
  bool canEnableVoiceChat = true;
  std::deque<std::string> playerNickColors;
  std::map<std::string, std::string> playerColorMap;

  // The host's game length as the table announced it ("61", "41", "31", "21" or "1").
  void OnSetGameType(const std::string& gameType);
  void AddToTextList(const std::string& msg, bool isFromPlayer);
  void SwapPlayers();
  static int findClosest(const std::array<int, 5>& arr, int target);
  static int getClosest(int val1, int val2, int target);
  // Moves the picker to a position and marks its label; the chosen label's child index.
  int UpdateGametypeButton(int closest);
  // The picker's value of a win score: "1" for 2, else the number.
  static std::string GameLengthValue(int winScore);

  void OnUIMessageChangeHandler(int message);
  void BackButtonClicked();
  void StartGameClicked();
  void InviteClicked();
  void SendChatLine();
  void EnableVoice();
  void PickerDragFinished();
  void QuitGame();
  bool isHost() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Opening();
  void BindButtons();
  void PlayerStateAction();
  void ClearSeat(platform::Button& seat);
  void RefreshSeat(std::size_t seat, int playerId);
  void MarkReadyAndSend();
  void OnReadyStates();
  void SendGameLength(std::string_view value);
  // The picker on the entry of that value; a value it does not offer leaves it where it is.
  void ShowGameLength(std::string_view value);
  void GameStarts();
  void NotHostPopup(std::string_view key);
  // YES and NO, or OK alone.
  GenericDialogueBox* OpenRoomDialog(std::string_view title, std::string_view key, bool yesNo);
  void DialogNoAction();
  void ShowHostLeft();
  void ApplyIpadLayout();
  void RefreshTopBar();
  void OpenStore(std::string_view buttonName);
  void MovePanelTo(int pos);
  void SetCollidersOnRoot(bool enabled);

  // Chat, roster and voice.
  void PrepareChat();
  void PrepareVoice();
  void ShowMicOffer();
  void ShowAskEnableMicPopup();
  void OnNewMember();
  void OnMemberLeft();
  void OnEnableVoiceReceived();
  void ChargeMicrophone();
  platform::Routine EndSwapAfter(double seconds);
  void SendInvitation(int friendId);

  platform::EventToken _uiToken = 0;
  platform::EventToken _lobbyToken = 0;
  platform::EventToken _voiceToken = 0;
  bool _voiceSubscribed = false;
  bool _opened = false;
  // Made to join an invitation, as told when it was made: the room's header, read before its first
  // frame on a fast connection, already marks the room as open.
  bool _joining = false;
  bool _started = false;
  bool _waitingShown = false;
};

// The home screen's hidden way into a friendly room: a press held longer than longClickTime
// opens the room without the remote switch. Developers only; anyone else's press is only logged.
class DebugFriendsModeButton : public platform::Component, public platform::PointerHandler {
 public:
  double longClickTime = 5;

  void OnPointerPress(bool pressed) override;

 protected:
  void Update() override;

 private:
  void Fire();
  double _pressedAt = -1;
  bool _pressed = false;
};
