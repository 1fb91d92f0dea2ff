/*
 * Runs the waiting room of a friendly game, from creating or joining it until the game starts or
 * the member leaves. Start prepares the room and sends the create or ready frame; after that,
 * messages from KolvisaUILayer drive the seats, the chat and the start of the game. Everything
 * reads and writes one shared game record, reached through Game(), and whoever holds seat 0 in it
 * is the host, who may choose the length, swap seats and start. Dialogs switch off the colliders
 * under the topmost object, so each way out of a dialog that keeps the room has to switch them on
 * again. A second component opens the friends mode after a long press.
 */
#include "modes/FriendlyScreen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "core/EventUtils.h"
#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/protocol/Constants.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "core/records/RoomRecords.h"
#include "modes/MemberTopBar.h"
#include "modes/links/ModesLink.h"
#include "net/rest/NetworkManager.h"
#include "net/socket/COMMConstants.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextList.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/tween/TweenComponents.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "social/VoiceChatManager.h"
#include "table/KolvisaUILayer.h"
#include "table/Lobby.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/BaseTransition.h"
#include "ui/widgets/PlayerProfile.h"
#include "ui/widgets/ScreenRatioUtils.h"
#include "ui/widgets/ScreenTransitionSystem.h"

namespace {

constexpr std::string_view kWho = "FriendlyScreen";
using UI = COMMConstants::UIMessages;
using Mode = GameSettingsBO::GAME_MODE;
using B = GenericDialogueBox::ButtonType;

CurrentGameBO& Game() {
  return UserPrefs::LiveGame();
}

// Without a GameManager the request is dropped silently.
void ChangeState(GameManager::GameState state) {
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(state);
}

// Only checks: a match by name or by tag is enough, and a missing object costs a console line
// while the room carries on.
void FindDecoder(std::string_view name, std::string_view tag) {
  if (platform::Scene::Find(name) || platform::Scene::FindWithTag(tag)) return;
  platform::Console::Warning(std::string(kWho) + ": no \"" + std::string(name) + "\" decoder in the scene");
}

// "1" is the shortest game, played to 2; anything else is the number itself, none when it is no
// number.
std::optional<int> WinScoreOf(std::string_view value) {
  if (value == "1") return 2;
  return IntegerText::Parse<int>(value);
}

// A side passed as nullopt keeps the offset it has, which is how the iPad layout moves only the
// left edge of RightBG.
void SetAbsolute(platform::Widget* widget, std::optional<int> left, std::optional<int> right) {
  if (!widget) return;
  if (left) widget->leftAnchor.absolute = *left;
  if (right) widget->rightAnchor.absolute = *right;
  widget->UpdateAnchors();
}

void SetRelative(platform::Widget* widget, float left, float right) {
  if (!widget) return;
  widget->leftAnchor.relative = left;
  widget->rightAnchor.relative = right;
  widget->UpdateAnchors();
}

// Room left on each side of a seat's name, inside its card.
constexpr int kSeatNameMargin = 20;

// The seat card's width as the screen's shape lays it out (narrower at 4:3).
int SeatCardWidth(platform::Button& seat) {
  // A card without a widget sets no limit: the largest int goes back, so the std::min in
  // RefreshSeat falls to seatNameWidth. Otherwise the anchors are brought up to date first, so
  // that the width belongs to the current screen shape.
  auto* card = seat.object().GetComponent<platform::Widget>();
  if (!card) return std::numeric_limits<int>::max();
  card->UpdateAnchorsOnce();
  return card->width();
}

// The seats no one holds (id -1 or 0), as the server shows them now.
std::vector<int> EmptySeats() {
  // The results are seat indexes, not member ids: ids {7, 0, 12, -1} give {1, 3}. StartGameClicked
  // uses the list both to test for a full table and to name the seats for computer players.
  const std::array<int, 4> ids = Game().PlayerState.GetPlayersIds();
  std::vector<int> empty;
  for (int n = 0; n < 4; ++n)
    if (ids[static_cast<std::size_t>(n)] == -1 || ids[static_cast<std::size_t>(n)] == 0) empty.push_back(n);
  return empty;
}

}  // namespace

// ---- creation and opening ----

void FriendlyScreen::Awake() {
  INSTANCE = this;
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // This has to be read now, because Opening later overwrites gameType with FRIEND_GAME and the
  // difference between joining and creating would be lost.
  _joining = settings.gameType == GameSettingsBO::GAMETYPE::JOIN_GAME && settings.gameMode == Mode::FRIENDS;
  // While the waiting panel is up the room takes no messages and prepares no chat; Opening stops
  // early on the same test.
  if (WaitingOtherPlayers && WaitingOtherPlayers->activeSelf()) return;
  FindDecoder("KolvisaUIMessage", "KolvisaUIMessage");
  _uiToken =
      KolvisaUILayer::OnUIMessageChange.Add([this](int message) { OnUIMessageChangeHandler(message); });
  // No lobby code leads to an action here; the subscription keeps the room in the lobby's list.
  _lobbyToken = Lobby::OnLobbyChange.Add([] {});
  PrepareChat();
}

void FriendlyScreen::OnDestroy() {
  KolvisaUILayer::OnUIMessageChange.Remove(_uiToken);
  Lobby::OnLobbyChange.Remove(_lobbyToken);
  if (_voiceSubscribed)
    if (VoiceChatManager* voice = VoiceChatManager::Instance())
      voice->OnUserLoggedInEvent.Remove(_voiceToken);
  // Cleared only when it still points here, so a screen that has since taken the place keeps it.
  // GameStarts may have cleared it already.
  if (INSTANCE == this) INSTANCE = nullptr;
}

void FriendlyScreen::Start() {
  Opening();
}

void FriendlyScreen::Opening() {
  PrepareVoice();
  if (platform::ScrollView* picker = scrollView.get())
    picker->onDragFinished.Add([this] { PickerDragFinished(); });
  if (ScreenRatioUtils::isIpad2Ratio()) ApplyIpadLayout();

  // Stays disabled until the first RefreshTopBar, a little over a second of fixed updates later.
  if (platform::Button* invite = InviteFriendsButton.get()) invite->SetIsEnabled(false);
  VOICE_CHAT_ENABLED = false;
  BindButtons();
  SetActive(SwapButton, false);

  SetText(levelLbl, member_top_bar::LevelText(UserPrefs::MemberInfo.Level));
  member_top_bar::ShowExperience(levelProgressBar.get(), UserPrefs::MemberInfo);
  member_top_bar::BindSignedInMember(playerProfile.get(), object());

  // With the waiting panel shown, nothing is created, sent or marked as opened. FixedUpdate then
  // counts the wait and ends it with ShowHostLeft.
  _waitingShown = WaitingOtherPlayers && WaitingOtherPlayers->activeSelf();
  if (_waitingShown) return;
  ShowMicOffer();

  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.gameTypeName = "FriendlyScreen";
  settings.GameTypeSetting = 25;
  settings.ThemeID = 4;
  // Only the creator or a returning player shows a length here; a joining member skips this, and
  // OnSetGameType shows the length for members who are not the host. On a replay the game id may
  // have been reset to 0, so the one saved in FriendlyGameId is put back before the ready frame
  // below needs it.
  if (!_joining) {
    if (PlayAgain) {
      if (Game().GameId == 0) Game().GameId = UserPrefs::FriendlyGameId;
    } else {
      table_helpers::SendFrame(kWho,
                               TableFrames::FriendlyCreate(UserPrefs::MemberId(), settings.GameTypeSetting));
      // The host announces its win score to each newcomer, its own arrival first.
      settings.WinScore = TableFrames::kFriendlyCreateWinScore;
    }
    ShowGameLength(GameLengthValue(settings.WinScore));
  }

  // ClearSeat also renames each seat object, which removes the id that RefreshSeat compares.
  // PlayerStateAction below therefore builds every taken seat afresh instead of taking it for
  // already shown.
  for (const auto& seat : playerButtons)
    if (platform::Button* button = seat.get()) ClearSeat(*button);
  if (PlayAgain) {
    CurrentGameBO& game = Game();
    table_helpers::SendFrame(kWho, TableFrames::Ready(game.GameId, game.PlayerSeat));
    const std::array<int, 4> ids = game.PlayerState.GetPlayersIds();
    using R = ReadyStatesBO::ReadyStates;
    // Pointers, so that the loop can write into the shared record by seat index.
    std::array<R*, 4> states{&game.ReadyState.Player0ReadyState, &game.ReadyState.Player1ReadyState,
                             &game.ReadyState.Player2ReadyState, &game.ReadyState.Player3ReadyState};
    // Id 0 marks an empty seat and is ruled out before the comparison, so an own id of 0 could not
    // match one. Only the member's own seat is set to NOT_READY; the others keep their state.
    for (std::size_t n = 0; n < 4; ++n)
      if (ids[n] != 0 && ids[n] == UserPrefs::MemberInfo.Id) *states[n] = R::NOT_READY;
  }
  PlayerStateAction();
  UserPrefs::isInGame = true;
  GAManager::DesignEvent("GUI:CustomRoom:Loaded");
  settings.gameType = GameSettingsBO::GAMETYPE::FRIEND_GAME;
  EventUtils::RegisterGameplayEvent("PlayerMatchingStart", "");
  _opened = true;
}

void FriendlyScreen::BindButtons() {
  // Each handler holds this reference instead of a bare pointer and asks it for the screen at the
  // click, so a click that arrives after the room is gone does nothing.
  const platform::Ref<FriendlyScreen> self(this);
  auto bind = [&self](const platform::Ref<platform::Button>& ref, void (FriendlyScreen::*handler)()) {
    if (platform::Button* button = ref.get())
      button->onClick.Add([self, handler] {
        if (FriendlyScreen* screen = self.get()) (screen->*handler)();
      });
  };
  bind(SwapButton, &FriendlyScreen::SwapPlayers);
  bind(EnableVoiceChat, &FriendlyScreen::EnableVoice);
  bind(BackBtn, &FriendlyScreen::BackButtonClicked);
  bind(StartGame, &FriendlyScreen::StartGameClicked);
  bind(InviteFriendsButton, &FriendlyScreen::InviteClicked);
  bind(SendChat, &FriendlyScreen::SendChatLine);
  if (platform::InputField* input = chatInput.get())
    input->onSubmit.Add([self](const std::string&) {
      if (FriendlyScreen* screen = self.get()) screen->SendChatLine();
    });
  // Both store buttons share one handler. The object's name is copied at binding time and tells
  // StoreRequestOf which store to ask for, so renaming these objects in the layout changes what
  // opens.
  for (const auto* store : {&AddLeaves, &AddCrystals})
    if (platform::Button* button = store->get())
      button->onClick.Add([self, name = button->object().name()] {
        if (FriendlyScreen* screen = self.get()) screen->OpenStore(name);
      });
  if (platform::Button* vip = AddVIP.get())
    vip->onClick.Add([] {
      // A member with an active subscription gets no offer; the click is simply ignored.
      if (UserPrefs::MemberInfo.PremiumSubscriptionActive) return;
      Link<ModesLink>::Call("OpenSubscriptionPopup", "the VIP subscription offer",
                            [](ModesLink& modes) { modes.OpenSubscriptionPopup(); });
    });
}

// The host is whoever the details of seat 0 name, not whoever created the room, so the answer
// follows that record. PlayerStateAction copies the own member into its seat first, which lets a
// host in seat 0 be recognised without waiting for a server answer. With no current game nobody is
// the host.
bool FriendlyScreen::isHost() const {
  const CurrentGameBO* game = UserPrefs::CurrentGame ? &*UserPrefs::CurrentGame : nullptr;
  return game && game->CurrentMembersDetail.Seat0MemberInfo.Id == UserPrefs::MemberInfo.Id;
}

// ---- seats ----

void FriendlyScreen::ClearSeat(platform::Button& seat) {
  // Hides the seat and removes what the last player left on it: the name, the id in the object's
  // name and an open volume popup.
  platform::SceneObject& object = seat.object();
  object.SetActive(false);
  if (platform::SceneObject* name = object.Find("PlayerName"))
    if (auto* label = name->GetComponent<platform::Label>()) label->SetText("");
  const std::vector<int>& spectators = Game().SpectatorIDs;
  // The outline marks a free place, and a spectator is not offered one.
  const bool spectator =
      std::find(spectators.begin(), spectators.end(), UserPrefs::MemberInfo.Id) != spectators.end();
  if (platform::SceneObject* parent = object.parent())
    if (platform::SceneObject* outline = parent->Find("Outline")) outline->SetActive(!spectator);
  // Any text that is not a member id would do. RefreshSeat returns early when the name equals the
  // player's id, so without this reset a friend who leaves and returns to the same seat would stay
  // hidden.
  object.SetName("ActiveState");
  if (auto* profile = object.GetComponentInChildren<PlayerProfile>(true)) profile->HideVolumePopup();
}

void FriendlyScreen::PlayerStateAction() {
  // Brings all four seats in line with the server's player state, then settles readiness and the
  // swap button. It can be called repeatedly: seats that already show the right player are left
  // alone.
  CurrentGameBO& game = Game();
  // Done before anything below calls isHost, which reads the id from these seat details.
  if (game.PlayerSit)
    if (MemberBO* own = game.CurrentMembersDetail.GetMemberForSeat(game.PlayerSeat))
      *own = UserPrefs::MemberInfo.DeepClone();
  const std::array<bool, 4> taken = game.PlayerState.GetSeatStates();
  const std::array<int, 4> ids = game.PlayerState.GetPlayersIds();
  for (std::size_t n = 0; n < 4 && n < playerButtons.size(); ++n) {
    platform::Button* button = playerButtons[n].get();
    if (!button) continue;
    if (taken[n]) {
      RefreshSeat(n, ids[n]);
    } else {
      ClearSeat(*button);
      // The picture goes with the player, so the next one in this seat does not inherit it.
      if (MemberBO* member = game.CurrentMembersDetail.GetMemberForSeat(static_cast<int>(n)))
        member->profileTexture.reset();
    }
  }
  // Losing the seat also clears the ready mark, so that sitting down again sends a new ready
  // frame. Members other than the host become ready by themselves as soon as they sit; the host's
  // ready frame waits for the start button.
  if (!game.PlayerSit) {
    game.PlayerReady = false;
  } else if (!game.PlayerReady && !isHost()) {
    MarkReadyAndSend();
  }
  // Read after the loop, because ClearSeat and RefreshSeat decide whether seat 2 is active. The
  // swap button needs a player shown there as well as the host.
  const bool seat2Shown =
      playerButtons.size() > 2 && playerButtons[2] && playerButtons[2]->object().activeSelf();
  SetActive(SwapButton, seat2Shown && isHost());
}

void FriendlyScreen::MarkReadyAndSend() {
  CurrentGameBO& game = Game();
  // Set before sending, since PlayerStateAction and OnReadyStates both test this mark to avoid a
  // second frame.
  game.PlayerReady = true;
  // The last real room id is kept for a replay; 0 means no room yet and must not overwrite it.
  if (game.GameId != 0) UserPrefs::FriendlyGameId = game.GameId;
  table_helpers::SendFrame(kWho, TableFrames::Ready(game.GameId, game.PlayerSeat));
}

void FriendlyScreen::RefreshSeat(std::size_t seat, int playerId) {
  platform::Button* button = playerButtons[seat].get();
  platform::SceneObject& object = button->object();
  const std::string idText = std::to_string(playerId);
  // The object's name serves as the memory of who is shown. The same id means nothing to do, which
  // saves rebuilding the profile and repeating the member request on every player state message.
  if (object.name() == idText) return;
  CurrentGameBO& game = Game();
  MemberBO* record = game.CurrentMembersDetail.GetMemberForSeat(static_cast<int>(seat));
  if (!record) return;
  MinMemberDataBO minimal;
  // The computer player's details are written here on the spot, so it needs neither an
  // announcement nor a member request.
  if (playerId == kComputerPlayerId) {
    record->Location = "Jupiter";
    record->Level = 999;
    record->Id = kComputerPlayerId;
    record->ScreenName = "Kivra";
    minimal.displayName = "Kivra";
    minimal.imageURL = "";
    minimal.level = 999;
    minimal.isVIP = true;
    minimal.memberID = kComputerPlayerId;
  } else {
    const auto& announced = game.MinimumMemebersDetail;
    const auto found = std::find_if(announced.begin(), announced.end(),
                                    [playerId](const MinMemberDataBO& m) { return m.memberID == playerId; });
    // The player has a seat but no announced details yet. Leaving before the object is renamed
    // matters: the seat still counts as not shown, so a later PlayerStateAction tries again.
    if (found == announced.end()) return;
    minimal = *found;
  }
  object.SetName(idText);
  object.SetActive(true);
  if (platform::SceneObject* parent = object.parent())
    if (platform::SceneObject* outline = parent->Find("Outline")) outline->SetActive(false);

  // A working copy for display only. The announced details are laid over it further down without
  // touching the seat's record.
  MemberBO shown;
  if (playerId == UserPrefs::MemberInfo.Id) {
    shown = UserPrefs::MemberInfo.DeepClone();
  } else {
    shown = *record;
    // The record still describes someone else, so the full details are requested. The parser kind
    // is picked by seat index, which is what directs the answer to this seat's record.
    if (record->Id != playerId && playerId != kComputerPlayerId) {
      static constexpr std::array<ParserType, 4> kKinds{ParserType::SEAT_0_INF0, ParserType::SEAT_1_INFO,
                                                        ParserType::SEAT_2_INFO, ParserType::SEAT_3_INFO};
      // Not awaited: the answer fills the seat's record in place later.
      StartRoutine(NetworkManager::Request(Constants::GET_MEMBER_BY_ID.As(kKinds[seat]), playerId, "True",
                                           "True", "Private", "False", "False"));
    }
  }
  platform::SceneObject* profileObject = object.Find("Profile");
  if (profileObject) profileObject->SetActive(true);
  // Applied after the copy is chosen, so the announced details win even when the record still
  // belongs to the seat's previous player.
  minimal.CopyToMember(shown);
  // An announcement without an image leaves whatever picture address the copy already has.
  if (minimal.imageURL) {
    shown.MemberImage = *minimal.imageURL;
    shown.FBImageURL = *minimal.imageURL;
  }
  PlayerProfile* profile =
      profileObject ? profileObject->GetComponentInChildren<PlayerProfile>(true) : nullptr;
  if (profile) {
    profile->haveMic = true;
    profile->Setup(shown, &object, false);
    // Partners sit opposite each other, so seats 0 and 2 get the blue border and seats 1 and 3 the
    // red one.
    const bool blue = seat == 0 || seat == 2;
    SetActive(profile->blueBorder, blue);
    SetActive(profile->redBorder, !blue);
    profile->namelabelFontSize = 40;
    profile->UpdateName();
    if (platform::Label* name = profile->nameLabel.get()) {
      name->object().SetActive(true);
      name->transform().SetLocalPosition({0, -150, 0});
      name->SetGradient({1, 1, 1, 1}, {0.8156863F, 0.7137255F, 0.5176471F, 1});
      name->SetGradientEnabled(true);
      // The smaller limit wins: a card 180 wide leaves at most 160 for the name, even if
      // seatNameWidth is larger. Longer names shrink into that width on a single line.
      name->SetWidth(std::min(seatNameWidth, SeatCardWidth(*button) - kSeatNameMargin));
      name->SetMaxLines(1);
      name->SetOverflow(platform::Overflow::ShrinkContent);
    }
  }
  SetActive(HostLbl, true);
}

void FriendlyScreen::OnReadyStates() {
  CurrentGameBO& game = Game();
  // A ready frame already on its way is not sent again for a state that predates it.
  if (isHost() || game.PlayerReady) return;
  // Answers a server state that still lists the own seat as not ready. The host is left out above
  // because its ready frame belongs to the start button.
  const std::array<int, 4> ids = game.PlayerState.GetPlayersIds();
  using R = ReadyStatesBO::ReadyStates;
  const ReadyStatesBO& ready = game.ReadyState;
  const std::array<R, 4> states{ready.Player0ReadyState, ready.Player1ReadyState, ready.Player2ReadyState,
                                ready.Player3ReadyState};
  for (std::size_t n = 0; n < 4; ++n)
    if (ids[n] != 0 && ids[n] == UserPrefs::MemberInfo.Id && states[n] == R::NOT_READY) MarkReadyAndSend();
}

// ---- messages ----

void FriendlyScreen::OnUIMessageChangeHandler(int message) {
  // Once the game has started the screen is on its way out, so late messages must not touch the
  // seats or send frames.
  if (_started) return;
  switch (static_cast<UI>(message)) {
    case UI::PLAYER_STATE:
      return PlayerStateAction();
    case UI::PLAYER_READY_STATE:
      return OnReadyStates();
    case UI::SPECTATOR_NUMBER:
      // Leads to the table only while the game is not ready and the table is not already the
      // current state, so repeated spectator messages do not change state or shut voice down
      // again.
      if (!Game().GameReady && GameManager::CurrentGameState() != GameManager::GameState::GAMEPLAYSCCREEN) {
        ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
        if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->Shutdown();
      }
      return;
    case UI::GAME_STATE_TRUE:
      return GameStarts();
    case UI::NEW_MEMBER_DATA:
      return OnNewMember();
    case UI::MEMBER_JOIN_LEFT_TABLE:
      return OnMemberLeft();
    case UI::CHAT: {
      const ChatMessageBO& chat = Game().ChatMessage;
      AddToTextList(chat.ScreenName + ": " + chat.Message, true);
      return;
    }
    case UI::ENABLE_VOICE:
      return OnEnableVoiceReceived();
    case UI::SWAPED_PLAYERS:
      // The host wrote the chat line and set the flag in SwapPlayers already; handling the notice
      // too would show the line twice.
      if (isHost()) return;
      isSwaping = true;
      AddToTextList(platform::Localization::Get("HOST_SWAPED_PLAYERS"), false);
      return;
    default:
      return;
  }
}

// ---- game length ----

void FriendlyScreen::OnSetGameType(const std::string& gameType) {
  // The host's own picker decides the length, so only the other members follow this value.
  if (isHost()) return;
  if (const std::optional<int> win = WinScoreOf(gameType)) {
    // A value that is no number leaves the previous win score in place. ShowGameLength is still
    // called and ignores a value it does not list.
    UserPrefs::GameSettings.WinScore = *win;
  } else {
    platform::Console::Warning(std::string(kWho) + ": a game length that is no number: \"" + gameType + "\"");
  }
  ShowGameLength(gameType);
}

// The reverse of WinScoreOf: a win score of 2 goes out as "1", and any other score as its own
// digits.
std::string FriendlyScreen::GameLengthValue(int winScore) {
  return winScore == 2 ? "1" : std::to_string(winScore);
}

void FriendlyScreen::ShowGameLength(std::string_view value) {
  // kGameTypeValues and kPositions run in parallel, so the index of the value is also the index of
  // its place on the picker. The two arrays must be changed together. An unlisted value leaves the
  // picker where it stands.
  const auto* found = std::find(kGameTypeValues.begin(), kGameTypeValues.end(), value);
  if (found == kGameTypeValues.end()) return;
  UpdateGametypeButton(kPositions[static_cast<std::size_t>(found - kGameTypeValues.begin())]);
}

int FriendlyScreen::getClosest(int val1, int val2, int target) {
  // Expects val1 <= target <= val2. A tie goes to the upper value: between 10 and 20, a target of
  // 15 gives 20, because 5 < 5 is false.
  return target - val1 < val2 - target ? val1 : val2;
}

// A binary search for the nearest entry; the array must be in ascending order. Targets beyond
// either end give the end value. With {0, 10, 20, 30, 40} and target 24, mid is 2, 24 lies between
// 20 and 30, and getClosest compares 4 with 6 and returns 20.
int FriendlyScreen::findClosest(const std::array<int, 5>& arr, int target) {
  const int n = static_cast<int>(arr.size());
  if (target <= arr[0]) return arr[0];
  if (target >= arr[static_cast<std::size_t>(n - 1)]) return arr[static_cast<std::size_t>(n - 1)];
  int lo = 0;
  int hi = n;
  int mid = 0;
  auto at = [&arr](int i) { return arr[static_cast<std::size_t>(i)]; };
  while (lo < hi) {
    mid = (lo + hi) / 2;
    if (at(mid) == target) return at(mid);
    if (target < at(mid)) {
      // The comparison with the neighbour is strict: a target equal to it narrows the range
      // instead and is returned by the exact match in a later pass.
      if (mid > 0 && target > at(mid - 1)) return getClosest(at(mid - 1), at(mid), target);
      hi = mid;
    } else {
      if (mid < n - 1 && target < at(mid + 1)) return getClosest(at(mid), at(mid + 1), target);
      lo = mid + 1;
    }
  }
  // With ascending input the range always still contains the target, so one of the returns inside
  // the loop is reached first.
  return at(mid);
}

void FriendlyScreen::MovePanelTo(int pos) {
  platform::ScrollView* picker = scrollView.get();
  if (!picker) return;
  // Remaining momentum would otherwise carry the picker away from the place it is given here.
  picker->StopMotion();
  platform::Vector3 at = picker->transform().localPosition();
  const float x = at.x;
  // The picker moves by the difference and the clip offset by the same amount the other way, so
  // the visible window stays where it is on screen while the content slides under it. From x = -30
  // to pos = 50 the position gains 80 and the clip loses 80.
  at.x += static_cast<float>(pos) - x;
  picker->transform().SetLocalPosition(at);
  if (platform::Panel* panel = picker->panel()) {
    platform::Vector2 clip = panel->clipOffset();
    clip.x += x - static_cast<float>(pos);
    panel->SetClipOffset(clip);
  }
}

int FriendlyScreen::UpdateGametypeButton(int closest) {
  MovePanelTo(closest);
  // Remembered so that a drag by a member who is not the host can be undone to this place.
  currentSelectedGt = closest;
  const auto* found = std::find(kPositions.begin(), kPositions.end(), closest);
  // The labels run opposite to the positions: position index 0 highlights label 4, and index 4
  // highlights label 0. A place that is not in kPositions gives -1, which matches no label, so all
  // get the plain colour.
  const int chosen = found == kPositions.end() ? -1 : 4 - static_cast<int>(found - kPositions.begin());
  platform::ScrollView* picker = scrollView.get();
  if (!picker) return chosen;
  std::vector<platform::Label*> labels = picker->object().GetComponentsInChildren<platform::Label>(true);
  for (std::size_t i = 0; i < labels.size(); ++i)
    labels[i]->SetColor(static_cast<int>(i) == chosen
                            ? platform::Color{0.53333336F, 0.3137255F, 0.09411765F, 1}
                            : platform::Color{0.9647059F, 0.7764706F, 0, 1});
  return chosen;
}

void FriendlyScreen::PickerDragFinished() {
  platform::ScrollView* picker = scrollView.get();
  if (!picker) return;
  // The picker goes back to the last chosen place before the explanation opens, so a guest never
  // sees a length the host did not choose.
  if (!isHost()) {
    UpdateGametypeButton(currentSelectedGt);
    NotHostPopup("HOST_CHANGE_GAMETYPE");
    return;
  }
  // The fraction is cut off toward zero because findClosest works on whole numbers.
  const int x = static_cast<int>(std::trunc(picker->transform().localPosition().x));
  const int closest = findClosest(kPositions, x);
  UpdateGametypeButton(closest);
  GameManager::PlayClickSound();
  // findClosest returns only entries of kPositions, so the search succeeds and the index also fits
  // kGameTypeValues.
  const auto index =
      static_cast<std::size_t>(std::find(kPositions.begin(), kPositions.end(), closest) - kPositions.begin());
  const std::string_view value = kGameTypeValues[index];
  GAManager::DesignEvent("GUI:CustomRoom:GameType:" + std::string(value));
  SendGameLength(value);
}

void FriendlyScreen::SendGameLength(std::string_view value) {
  table_helpers::SendFrame(kWho, TableFrames::GameLength(Game().GameId, value));
  // The host has to record the score itself, because OnSetGameType ignores the host.
  if (const std::optional<int> win = WinScoreOf(value)) UserPrefs::GameSettings.WinScore = *win;
}

// ---- swap, start and the game ----

void FriendlyScreen::SwapPlayers() {
  // One swap at a time: the flag also disables the button in Update.
  if (isSwaping) return;
  GameManager::PlayClickSound();
  GAManager::DesignEvent("GUI:CustomRoom:SwapPlayers");
  isSwaping = true;
  AddToTextList(platform::Localization::Get("HOST_SWAPED_PLAYERS"), false);
  const int gameId = Game().GameId;
  table_helpers::SendFrame(kWho, TableFrames::SwapNotice(gameId));
  // Seat 0 is in no pair, so the host keeps its seat. With A, B, C on seats 1, 2, 3, the three
  // steps give B A C, then C A B, then C B A; three more lead through B C A and A C B back to the
  // start. Six clicks thus pass through every order of the three guests.
  static constexpr std::array<std::pair<int, int>, 3> kSteps{{{2, 1}, {1, 3}, {3, 2}}};
  const auto& [a, b] = kSteps[static_cast<std::size_t>(SwapStep % 3)];
  table_helpers::SendFrame(kWho, TableFrames::SwapSeats(gameId, a, b));
  // Only the step is remembered, not the seating, so the next click continues the cycle whoever
  // sits there now.
  SwapStep = (SwapStep + 1) % 3;
}

void FriendlyScreen::StartGameClicked() {
  if (!isHost()) {
    NotHostPopup("HOST_GAME_START");
    return;
  }
  CurrentGameBO& game = Game();
  if (game.GameId != 0) UserPrefs::FriendlyGameId = game.GameId;
  GAManager::DesignEvent(std::string("GUI:CustomRoom:PlayBtn:Mic:") +
                         (VOICE_CHAT_ENABLED ? "True" : "False"));
  AppEventsManager::SendGameMatch("friends");
  AppEventsManager::SendStartGame("friends");
  // The host test reads the seat details while this reads the own seat number. When the two
  // disagree, only a ready frame goes out and no hand is dealt from here.
  if (game.PlayerSeat != 0) {
    table_helpers::SendFrame(kWho, TableFrames::Ready(game.GameId, game.PlayerSeat));
    return;
  }
  if (EmptySeats().empty()) {
    // Keeps the swap button disabled while the new hand is on its way.
    isSwaping = true;
    table_helpers::SendFrame(kWho, TableFrames::NewHand(game.GameId));
    return;
  }
  GenericDialogueBox* dialog = OpenRoomDialog("WARNING", "FRIENDLY_MISSING_PLAYERS", true);
  if (!dialog) return;
  const platform::Ref<FriendlyScreen> self(this);
  // The seats are read again at the moment of the answer, since friends may have sat down while
  // the question was open. The computer players are sent before the ready and new hand frames, so
  // the hand is asked for with the table filled.
  dialog->YESClickEvent.Add([self](GenericDialogueBox&) {
    FriendlyScreen* screen = self.get();
    if (!screen) return;
    GAManager::DesignEvent("GUI:GameSelectionScreen:FriendlyScreen:AddKivraBtn");
    const CurrentGameBO& current = Game();
    // Only the seats still empty get a computer player, so no friend's seat is taken.
    table_helpers::SendFrame(kWho, TableFrames::ComputerPlayers(current.GameId, EmptySeats()));
    table_helpers::SendFrame(kWho, TableFrames::Ready(current.GameId, current.PlayerSeat));
    screen->isSwaping = true;
    table_helpers::SendFrame(kWho, TableFrames::NewHand(current.GameId));
    // The dialog has been answered; forgetting it keeps GameStarts from destroying it as an open
    // popup.
    screen->currentPopup = nullptr;
    screen->SetCollidersOnRoot(true);
  });
  auto no = [self](GenericDialogueBox&) {
    if (FriendlyScreen* screen = self.get()) screen->DialogNoAction();
  };
  dialog->NOClickEvent.Add(no);
  dialog->QuitClickEvent.Add(no);
}

void FriendlyScreen::GameStarts() {
  // Everything below may run only once, as it ends with this object being destroyed.
  if (_started) return;
  _started = true;
  ChargeMicrophone();
  if (platform::Button* start = StartGame.get())
    if (platform::SceneObject* caption = start->object().Find("Label"))
      if (auto* label = caption->GetComponent<platform::Label>()) {
        label->SetFontSize(90);
        caption->transform().SetLocalPosition({0, -10, 0});
        caption->SetActive(true);
        label->SetText(GameManager::ArabicFix(platform::Localization::Get("TXT_STARTING_GAME")));
        label->SetAlpha(1);
        platform::TweenAlpha::Begin(*caption, 1, 0);
      }
  EventUtils::RegisterGameplayEvent("GameStart", "");
  // A question still open when the game begins would have no room left to act on, so it is removed
  // together with the room.
  if (GenericDialogueBox* popup = currentPopup.get()) platform::Destroy(&popup->object());
  currentPopup = nullptr;
  // The colliders belong to the topmost object and not just to this screen, so a popup cut off
  // here must not leave them switched off.
  SetCollidersOnRoot(true);
  if (INSTANCE == this) INSTANCE = nullptr;
  platform::Destroy(&object());
}

// ---- dialogs and leaving ----

void FriendlyScreen::SetCollidersOnRoot(bool enabled) {
  // Reaches everything under the topmost object, including neighbours of this screen.
  GameManager::EnableColliders(&object().Topmost(), enabled);
}

// The room's own dialogs keep the room still while they are open; none opened, it stays touchable.
GenericDialogueBox* FriendlyScreen::OpenRoomDialog(std::string_view title, std::string_view key, bool yesNo) {
  // Switched off before the dialog is created, so the dialog's own buttons are not among those
  // disabled. A caller that gets a dialog has to connect each answer that keeps the room to
  // something that enables the colliders again, such as DialogNoAction.
  SetCollidersOnRoot(false);
  GenericDialogueBox* dialog = GenericDialogueBox::ShowLocalized(
      title, key, yesNo ? std::vector<B>{B::YES, B::NO} : std::vector<B>{B::OK});
  if (!dialog) {
    SetCollidersOnRoot(true);
    return nullptr;
  }
  dialog->object().SetName("DialogueBox");
  // Kept so that GameStarts can remove the dialog if the game begins before it is answered.
  currentPopup = dialog;
  return dialog;
}

void FriendlyScreen::NotHostPopup(std::string_view key) {
  GenericDialogueBox* dialog = OpenRoomDialog("INFO", key, false);
  if (!dialog) return;
  const platform::Ref<FriendlyScreen> self(this);
  auto ok = [self](GenericDialogueBox&) {
    if (FriendlyScreen* screen = self.get()) screen->DialogNoAction();
  };
  // Closing the box and pressing OK mean the same here, so both release the room.
  dialog->OKClickEvent.Add(ok);
  dialog->QuitClickEvent.Add(ok);
}

void FriendlyScreen::DialogNoAction() {
  GAManager::DesignEvent("GUI:GameSelectionScreen:FriendlyScreen:DialogueBox:" + object().name());
  // Makes the room touchable again and forgets the dialog; it does not close the box itself.
  SetCollidersOnRoot(true);
  currentPopup = nullptr;
}

void FriendlyScreen::BackButtonClicked() {
  GAManager::DesignEvent("GUI:CustomRoom:ExitBackBtn");
  GameManager::PlayClickSound();
  GenericDialogueBox* dialog = OpenRoomDialog("WARNING", "LEAVE_MATCHING_SCREEN", true);
  if (!dialog) return;
  const platform::Ref<FriendlyScreen> self(this);
  dialog->YESClickEvent.Add([self](GenericDialogueBox&) {
    GAManager::DesignEvent("GUI:GameSelectionScreen:FriendlyScreen:DialogueBox:YesBtn");
    EventUtils::RegisterGameplayEvent("PlayerMatchingQuit", "");
    // Leaving needs no collider reset, because QuitGame moves on to the selection screen.
    if (FriendlyScreen* screen = self.get()) screen->QuitGame();
  });
  auto no = [self](GenericDialogueBox&) {
    if (FriendlyScreen* screen = self.get()) screen->DialogNoAction();
  };
  dialog->NOClickEvent.Add(no);
  dialog->QuitClickEvent.Add(no);
}

void FriendlyScreen::ShowHostLeft() {
  // Opened directly and not through OpenRoomDialog, so the colliders stay as they are. When no
  // dialog can be shown the member is taken out at once instead of being left in a room without a
  // host.
  GenericDialogueBox* dialog = GenericDialogueBox::ShowLocalized("INFO", "HOST_LEFT", {B::OK});
  if (!dialog) {
    QuitGame();
    return;
  }
  dialog->object().SetName("DialogueBox");
  currentPopup = dialog;
  const platform::Ref<FriendlyScreen> self(this);
  dialog->OKClickEvent.Add([self](GenericDialogueBox&) {
    GAManager::DesignEvent("GUI:GameSelectionScreen:FriendlyScreen:DialogueBox:YesBtn");
    EventUtils::RegisterGameplayEvent("HostLeft", "");
    if (FriendlyScreen* screen = self.get()) screen->QuitGame();
  });
}

void FriendlyScreen::QuitGame() {
  if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->Shutdown();
  Lobby::AUTO_ACCEPT = false;
  // The id is read and the leave frame sent before ResetValues clears the game's values. With id 0
  // there is no room to leave, and the screen changes without a frame.
  const int gameId = Game().GameId;
  if (gameId != 0) table_helpers::SendFrame(kWho, TableFrames::Leave(gameId, UserPrefs::MemberId()));
  UserPrefs::ResetValues();
  ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
}

// ---- layout, top bar and store ----

void FriendlyScreen::ApplyIpadLayout() {
  if (platform::SceneObject* data = PlayerData.get()) {
    data->transform().SetLocalScale({0.8F, 0.8F, 1});
    // The third child is taken by position, so the order of children in the layout matters; with
    // fewer than three, SetAbsolute is not called.
    if (platform::Transform* child =
            data->transform().childCount() > 2 ? data->transform().GetChild(2) : nullptr)
      SetAbsolute(child->object().GetComponent<platform::Sprite>(), -139, -19);
  }
  if (platform::SceneObject* title = RoomTitle.get())
    SetAbsolute(title->GetComponent<platform::Widget>(), 142, -112);
  for (const auto* seat : {&OutineSeat0, &OutineSeat1, &OutineSeat2}) SetRelative(seat->get(), -0.15F, 1.3F);
  SetRelative(OutineSeat3.get(), -0.35F, 1.1F);
  SetAbsolute(CenterBG.get(), -60, 60);
  SetAbsolute(RightBG.get(), 80, std::nullopt);
  if (platform::Button* start = StartGame.get())
    SetAbsolute(start->object().GetComponent<platform::Sprite>(), -143, 137);
}

void FriendlyScreen::FixedUpdate() {
  _timeDataUpdate += platform::Time::fixedDeltaTime();
  // The wait counts only while the waiting panel is shown.
  if (_waitingShown) _waitTime += platform::Time::fixedDeltaTime();
  // The top bar's texts are refreshed about once a second, not on every fixed step.
  if (_timeDataUpdate > 1) {
    RefreshTopBar();
    _timeDataUpdate = 0;
  }
  if (_waitingShown && _waitTime > kHostWaitSeconds) {
    // Cleared first, so the time limit is acted on once and the dialog is not opened again on the
    // next step.
    _waitingShown = false;
    SetActive(WaitingOtherPlayers, false);
    ShowHostLeft();
  }
}

void FriendlyScreen::RefreshTopBar() {
  SetText(RoomIdLabel, GameManager::ArabicFix(
                           platform::Format(platform::Localization::Get("TXT_ROOM_ID"), Game().GameId)));
  // Voice can be switched on by the host alone, and not while disableVoiceBtn is set. As this runs
  // on the timer, the button follows a change of host within about a second.
  if (platform::Button* mic = EnableVoiceChat.get()) mic->SetIsEnabled(isHost() && !disableVoiceBtn);
  if (platform::Button* invite = InviteFriendsButton.get()) invite->SetIsEnabled(true);
  const MemberBO& member = UserPrefs::MemberInfo;
  SetText(GrapeLeavesLbl, StringExt::FormatDenominations(member.GrapeLeaves));
  SetText(CrystalLbl, StringExt::FormatDenominations(member.Crystals));
  SetText(VIPLbl, member_top_bar::VipText(member));
}

void FriendlyScreen::OpenStore(std::string_view buttonName) {
  GameManager::PlayClickSound();
  // The room stays loaded behind the store, so its buttons are switched off until onClosing
  // switches them on again.
  SetCollidersOnRoot(false);
  ModesLink::StoreRequest request = member_top_bar::StoreRequestOf(buttonName);
  const platform::Ref<FriendlyScreen> self(this);
  request.onClosing = [self] {
    if (FriendlyScreen* screen = self.get()) screen->SetCollidersOnRoot(true);
  };
  platform::SceneObject* store = Link<ModesLink>::Ask(
      "OpenStore", "the store from the friendly room", static_cast<platform::SceneObject*>(nullptr),
      [&](ModesLink& modes) { return modes.OpenStore(object(), std::move(request)); });
  // No store opened means onClosing has nothing to report, so the room has to be released here.
  if (!store) {
    SetCollidersOnRoot(true);
    return;
  }
  // The room stays behind the store.
  ScreenTransitionSystem* system = ScreenTransitionSystem::Instance();
  auto* to = store->GetComponent<BaseTransition>();
  // The store stays open even if the transition system or its own transition is absent; it then
  // just appears without the animation.
  if (system && to) system->DoTransition(transition.get(), to, false);
}

void FriendlyScreen::Update() {
  if (platform::Button* swap = SwapButton.get()) swap->SetIsEnabled(!isSwaping);
  platform::ScrollView* picker = scrollView.get();
  if (!picker) return;
  const bool host = isHost();
  // Set on every frame because the host can change while the room is open. A guest's picker gets
  // no momentum or spring, and PickerDragFinished puts it back.
  picker->dragEffect =
      host ? platform::ScrollView::DragEffect::MomentumAndSpring : platform::ScrollView::DragEffect::None;
  if (host && picker->isDragging()) {
    // Holds the picker between its first and last place during the host's drag. This relies on
    // kPositions being ascending, as findClosest does.
    const float x = picker->transform().localPosition().x;
    if (x > static_cast<float>(kPositions.back())) MovePanelTo(kPositions.back());
    if (x < static_cast<float>(kPositions.front())) MovePanelTo(kPositions.front());
  }
}

// ---- the hidden entry ----

void DebugFriendsModeButton::OnPointerPress(bool pressed) {
  _pressed = pressed;
  // -1 stands for no press under way; releasing the button early thus cancels the long press.
  _pressedAt = pressed ? platform::Time::realtimeSinceStartup() : -1;
}

void DebugFriendsModeButton::Update() {
  if (!_pressed || _pressedAt < 0) return;
  // Measured in real time since the press began, so the action fires while the button is still
  // held and not on release.
  if (platform::Time::realtimeSinceStartup() - _pressedAt <= longClickTime) return;
  // Both are reset before Fire, so holding on does not fire again in the next frame; a new press
  // is needed.
  _pressed = false;
  _pressedAt = -1;
  Fire();
}

void DebugFriendsModeButton::Fire() {
  // It skips the remote switch that closes friendly rooms, so it is for developers only.
  if (!GameManager::isDevMode()) {
    platform::Console::Log("DebugFriendsModeButton: a long press outside developer mode; nothing opened");
    return;
  }
  platform::Console::Log("**WARNING** DEBUG BUTTON PRESSED. LOADING FRIENDS MODE!");
  UserPrefs::GameSettings.gameMode = Mode::FRIENDS;
  GameManager::PlayClickSound();
  // The button is switched off against a second press during the change of state. When friendly
  // games are not available the state does not change, and the colliders are enabled again from
  // the topmost object down.
  GameManager::EnableColliders(&object(), false);
  if (UserPrefs::GameData.Friendly) {
    ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
  } else {
    GameManager::EnableColliders(&object().Topmost(), true);
  }
}

REGISTER_COMPONENT(FriendlyScreen, playerButtons, HostLbl, BackBtn, StartGame, InviteFriendsButton,
                   SwapButton, EnableVoiceChat, SendChat, scrollView, WaitingOtherPlayers, SpeakerFeedback,
                   RoomIdLabel, GrapeLeavesLbl, CrystalLbl, VIPLbl, levelLbl, levelProgressBar, playerProfile,
                   AddLeaves, AddCrystals, AddVIP, transition, PlayerData, RoomTitle, OutineSeat0,
                   OutineSeat1, OutineSeat2, OutineSeat3, CenterBG, RightBG, chatInput, chatTextList,
                   chatTextLbl, FreeVip, FreeVipWithCrystalEN, FreeVipWithCrystalAR, PlayAgain,
                   seatNameWidth);
REGISTER_COMPONENT(DebugFriendsModeButton, longClickTime);
