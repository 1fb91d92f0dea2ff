// The friendly room's social half: the chat with a colour per member, the join and leave lines,
// the host's voice offer and switch, the microphone's charge at the start, the host's
// re-announcements to each newcomer and the invitations.
#include <algorithm>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/records/GameRecords.h"
#include "core/records/MemberRecords.h"
#include "core/records/RoomRecords.h"
#include "modes/FriendInvitePopup.h"
#include "modes/FriendlyScreen.h"
#include "modes/links/ModesLink.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/ArabicShaper.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/text/TextLayout.h"
#include "platform/vendor/Analytics.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/TextList.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "social/VoiceChatManager.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "ui/dialogs/GenericDialogueBox.h"
#include "ui/widgets/LocalizedText.h"
#include "ui/widgets/PlayerProfile.h"

namespace {

constexpr std::string_view kWho = "FriendlyScreen";
using B = GenericDialogueBox::ButtonType;

bool Arabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

bool English() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::EN;
}

// Either a remaining day count or an active subscription is enough. ChargeMicrophone sends no fee
// for such a member, and EnableVoice leaves the price out of its message.
bool Premium() {
  const MemberBO& member = UserPrefs::MemberInfo;
  return member.PremiumRemainingDays > 0 || member.PremiumSubscriptionActive;
}

// The offer text of the remote voice settings for the language.
std::string MicText() {
  // Anything but English takes the Arabic text, so a further language would show Arabic here until
  // it gets its own branch.
  return English() ? FriendlyScreen::MIC_TEXT_EN : GameManager::ArabicFix(FriendlyScreen::MIC_TEXT_AR);
}

std::string Localized(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. In "a{|delim|}b" the mark is found at 1, the text becomes "a*b" and the search
// goes on at 2. `from` must not be empty: an empty one matches at each position and the loop would
// not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Shows a message with OK alone and attaches no handler to the answer. When no dialog can be
// created the message is dropped.
void InfoDialog(const std::string& message) {
  if (GenericDialogueBox* dialog = GenericDialogueBox::CreateDialogue(true, -1)) {
    dialog->object().SetName("DialogueBox");
    dialog->DialogueShow(platform::Localization::Get("INFO"), message, {B::OK});
  }
}

// The offer's labels are found by child position, so the guard on the child count keeps a shorter
// layout from being read past its end. A child without a label is skipped.
void SetLabelChild(platform::SceneObject* offer, int index, const std::string& text) {
  if (!offer || offer->transform().childCount() <= index) return;
  if (auto* label = offer->transform().GetChild(index)->object().GetComponent<platform::Label>())
    label->SetText(text);
}

}  // namespace

// Only the Arabic room changes the label: its text is emptied and its LocalizedText component
// switched off. In other languages the label stays as the layout has it.
void FriendlyScreen::PrepareChat() {
  platform::Label* label = chatTextLbl.get();
  if (!label || !Arabic()) return;
  label->SetText("");
  if (auto* localized = label->object().GetComponent<LocalizedText>()) localized->SetEnabled(false);
}

// Resets what a former room left in the shared mute and volume tables and deals the colours anew.
// The queue and the map are reset together because a colour lives in one or the other: OnNewMember
// moves it from the queue to a name and OnMemberLeft gives it back. After one join the queue holds
// three colours and the map one.
void FriendlyScreen::PrepareVoice() {
  PlayerProfile::MUTE_STATUS().clear();
  PlayerProfile::VOLUME_STATUS().clear();
  playerNickColors = {"[00FF00]", "[FF8000]", "[0080FF]", "[DC4E84]"};
  playerColorMap.clear();
}

void FriendlyScreen::ShowMicOffer() {
  // The switch starts disabled and all three offers hidden, so that exactly the one chosen below
  // becomes visible, whatever the layout had switched on.
  if (platform::Button* mic = EnableVoiceChat.get()) mic->SetIsEnabled(false);
  SetActive(FreeVip, false);
  SetActive(FreeVipWithCrystalEN, false);
  SetActive(FreeVipWithCrystalAR, false);
  // A cost of 0 or less means the microphone is free: the plain label carries the text and no
  // price is shown.
  if (MIC_CRYSTAL_COST < 1) {
    SetActive(FreeVip, true);
    SetText(FreeVip, MicText());
    return;
  }
  platform::SceneObject* offer = English() ? FreeVipWithCrystalEN.get() : FreeVipWithCrystalAR.get();
  if (!offer) return;
  offer->SetActive(true);
  // Child 4 holds the offer's text and child 0 its price, in both language layouts; reordering
  // their children puts the texts in the wrong places.
  SetLabelChild(offer, 4, MicText());
  SetLabelChild(offer, 0, std::to_string(MIC_CRYSTAL_COST));
}

void FriendlyScreen::SendChatLine() {
  platform::InputField* input = chatInput.get();
  if (!input) return;
  std::string text = input->value();
  // Arabic is shaped before sending, so the frame carries the text already shaped. Other text goes
  // out as typed.
  if (platform::ArabicShaper::ContainsArabic(text)) text = GameManager::ArabicFix(text);
  if (!text.empty()) {
    GAManager::DesignEvent("GUI:InviteFriend:ChatSent");
    // Without a game id there is no room to send to, and the line is just added to the local list.
    // With one it goes out as a frame and is not added here.
    const int gameId = UserPrefs::GameSettings.GameId;
    if (gameId <= 0)
      AddToTextList(text, false);
    else
      table_helpers::SendFrame(kWho, TableFrames::RoomChat(gameId, UserPrefs::MemberInfo.ScreenName, text));
  }
  // The field is emptied and left even when nothing was sent, as after a press on an empty line.
  input->SetValue("");
  input->Deselect();
}

// Adds one line to the chat. A player's line arrives as "name:text" and is split here to colour
// the name; any other line is shown as given, in the room's own colour. The alignment is set anew
// with each line, so it follows the current language.
void FriendlyScreen::AddToTextList(const std::string& msg, bool isFromPlayer) {
  platform::TextList* list = chatTextList.get();
  if (!list) {
    platform::Console::Warning(std::string(kWho) + ": no chat list; a line not shown");
    return;
  }
  if (platform::Label* label = list->textLabel.get())
    label->SetAlignment(Arabic() ? platform::TextAlignment::Right : platform::TextAlignment::Left);
  std::string line = msg;
  if (isFromPlayer) {
    // Only the first ":" ends the name, so a text that holds one is shown whole.
    const std::size_t colon = msg.find(':');
    // For "Guest:see you at 5:30" the name is "Guest" and the text "see you at 5:30". Without a
    // colon find returns npos, substr then takes the whole message as the name, and the text is
    // empty.
    const std::string name = msg.substr(0, colon);
    const std::string text = colon == std::string::npos ? std::string() : msg.substr(colon + 1);
    // Colours are looked up by display name, the same key under which OnNewMember stored them; a
    // name unknown there gets no colour of its own.
    const auto colour = playerColorMap.find(name);
    line = (colour == playerColorMap.end() ? std::string() : colour->second) + name + ":[-][FFFFFF]" +
           ReplaceAll(text, "{|delim|}", "*") + "[-]";
  }
  list->Add("[a05b4b]" + line + "[-]");
}

// Takes the last entry of the live member list as the newcomer, so the record must be updated
// before this runs. Everyone shows the join line; the host then repeats the room's settings, which
// a newcomer could not have heard when they were first sent.
void FriendlyScreen::OnNewMember() {
  const std::vector<MinMemberDataBO>& members = UserPrefs::LiveGame().MinimumMemebersDetail;
  if (members.empty()) {
    platform::Console::Warning(std::string(kWho) + ": a new member announced without any member data");
    return;
  }
  const std::string name = members.back().displayName.value_or("");
  // Swapping seats also brings join announcements. While isSwaping is set they give no line, sound
  // or colour, but the host's part below still runs.
  if (!isSwaping) {
    AddToTextList(
        GameManager::ArabicFix(platform::Format(platform::Localization::Get("TXT_PLAYER_JOINED"), name)),
        false);
    GAManager::DesignEvent("GUI:CustomRoom:PlayerJoined");
    if (SoundManager* sound = SoundManager::Instance())
      sound->PlaySound(SoundManager::SoundType::IN_GAME_TEXT_MESSAGE);
    // A name that already has a colour keeps it and takes no second one from the queue. With the
    // queue empty the member stays without a colour.
    if (!playerColorMap.contains(name) && !playerNickColors.empty()) {
      playerColorMap[name] = playerNickColors.front();
      playerNickColors.pop_front();
    }
  }
  if (!isHost()) return;
  // The newcomer being the host himself means he has just entered his own room, the moment to
  // offer him voice chat.
  if (name == UserPrefs::MemberInfo.ScreenName) ShowAskEnableMicPopup();
  const int gameId = UserPrefs::LiveGame().GameId;
  table_helpers::SendFrame(
      kWho, TableFrames::GameLength(gameId, GameLengthValue(UserPrefs::GameSettings.WinScore)));
  if (usesMic) table_helpers::SendFrame(kWho, TableFrames::EnableVoice(gameId));
  // Runs at the first join the host hears after the flag was set, then clears it, so later joins
  // do not invite the last game's players again. Empty seats (-1) and the host's own id are
  // skipped.
  if (inviteFrindsFromLastGame) {
    for (const int id : LastGameIds)
      if (id != -1 && id != UserPrefs::MemberInfo.Id) SendInvitation(id);
    inviteFrindsFromLastGame = false;
  }
}

void FriendlyScreen::OnMemberLeft() {
  CurrentGameBO& game = UserPrefs::LiveGame();
  const int left = game.JoinLeft.memberId;
  std::vector<MinMemberDataBO>& members = game.MinimumMemebersDetail;
  // The leaver counts as the host when either record of seat 0 carries his id. Id 0 is ruled out,
  // since it would match a seat record that holds 0, and so is the signed-in member's own leaving.
  const bool hostLeft =
      left != 0 &&
      (game.CurrentMembersDetail.Seat0MemberInfo.Id == left || game.PlayerState.Player0ID == left) &&
      left != UserPrefs::MemberInfo.Id;
  // The loop only remembers the matching entry and the erase comes after it: erasing from a vector
  // inside the loop would invalidate `it`.
  auto last = members.end();
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (it->memberID != left) continue;
    last = it;
    if (isSwaping) continue;
    const std::string name = it->displayName.value_or("");
    AddToTextList(
        GameManager::ArabicFix(platform::Format(platform::Localization::Get("TXT_PLAYER_LEFT"), name)),
        false);
    GAManager::DesignEvent("GUI:CustomRoom:PlayerLeft");
    if (const auto colour = playerColorMap.find(name); colour != playerColorMap.end()) {
      // The colour goes to the back of the queue, so the next newcomer gets one that has been free
      // for longer, if there is any.
      playerNickColors.push_back(colour->second);
      playerColorMap.erase(colour);
    }
    if (hostLeft) ShowHostLeft();
  }
  if (last != members.end()) members.erase(last);
  // Announcements of a swap arrive one after another, so the swap is ended half a second after a
  // leave rather than at once; a join within that time still counts as part of it.
  StartRoutine(EndSwapAfter(0.5));
}

platform::Routine FriendlyScreen::EndSwapAfter(double seconds) {
  co_await platform::Seconds{seconds};
  isSwaping = false;
}

// Offers the host voice chat on entering, with the price in the question when there is one. YES
// takes the same path as the room's own switch, EnableVoice, so its checks apply here too.
void FriendlyScreen::ShowAskEnableMicPopup() {
  GenericDialogueBox* dialog = GenericDialogueBox::CreateDialogue(true, -1);
  if (!dialog) return;
  dialog->object().SetName("DialogueBox");
  const std::string message = MIC_CRYSTAL_COST > 0
                                  ? platform::Format(platform::Localization::Get("ASK_VOICE_CHAT_COST"),
                                                     std::to_string(MIC_CRYSTAL_COST))
                                  : platform::Localization::Get("ASK_VOICE_CHAT");
  dialog->DialogueShow(platform::Localization::Get("ENABLE VOICE CHAT"), GameManager::ArabicFix(message),
                       {B::YES, B::NO});
  if (MIC_CRYSTAL_COST > 0) dialog->ShowSupportImages();
  // The dialog may be answered after the room has closed; the reference is then empty and YES does
  // nothing.
  const platform::Ref<FriendlyScreen> self(this);
  dialog->YESClickEvent.Add([self](GenericDialogueBox&) {
    if (FriendlyScreen* screen = self.get()) screen->EnableVoice();
  });
}

void FriendlyScreen::EnableVoice() {
  // usesMic lets the host switch voice on once per room; a second press or a late YES ends here.
  if (!isHost() || usesMic) return;
  // A balance equal to the cost is enough: with a cost of 50, 50 crystals pass and 49 open the
  // refill. Nothing has been changed at this point, so the host can press again afterwards.
  if (UserPrefs::MemberInfo.Crystals < MIC_CRYSTAL_COST) {
    const int cost = MIC_CRYSTAL_COST;
    Link<ModesLink>::Call("OpenCurrencyRefill", "the crystals for the microphone", [cost](ModesLink& modes) {
      modes.OpenCurrencyRefill(ModesLink::Currency::CRYSTALS, cost);
    });
    return;
  }
  // Set before anything else depends on it: OnNewMember repeats the voice frame while it is true,
  // and ChargeMicrophone charges only when it is.
  usesMic = true;
  table_helpers::SendFrame(kWho, TableFrames::EnableVoice(UserPrefs::LiveGame().GameId));
  GameManager::PlayClickSound();
  disableVoiceBtn = true;
  if (platform::Button* mic = EnableVoiceChat.get()) mic->SetIsEnabled(false);
  GAManager::DesignEvent("GUI:CustomRoom:EnableVoice");
  std::string message = Localized("MIC_ENABLED_FEEDBACK");
  if (!Premium() && MIC_CRYSTAL_COST > 0) {
    // The crystals go down when the charge is sent at the start, not here: a host who leaves
    // first is charged nothing.
    const std::string used = GameManager::ArabicFix(
        platform::Format(platform::Localization::Get("MIC_CRYSTAL_USED"), std::to_string(MIC_CRYSTAL_COST)));
    // The two sentences are joined after shaping, so for Arabic the price part is placed in front
    // and for other languages behind.
    message = Arabic() ? used + " " + message : message + " " + used;
  }
  InfoDialog(message);
}

// Handles the host's voice announcement in every member's room. The host repeats it for each
// newcomer, so canEnableVoiceChat lets just the first one through; without it members already
// present would get the line and the dialog again.
void FriendlyScreen::OnEnableVoiceReceived() {
  if (!canEnableVoiceChat) return;
  canEnableVoiceChat = false;
  disableVoiceBtn = true;
  if (platform::Button* mic = EnableVoiceChat.get()) mic->SetIsEnabled(false);
  AddToTextList(Localized("HOST_ENABLED_VOICE"), false);
  // The host has seen this message in EnableVoice already.
  if (!isHost()) InfoDialog(Localized("MIC_ENABLED_FEEDBACK"));
  VoiceChatManager* voice = VoiceChatManager::Instance();
  if (!voice || _voiceSubscribed) return;
  _voiceSubscribed = true;
  const platform::Ref<FriendlyScreen> self(this);
  // Used both as the event's handler and for the direct call below. Running twice does no harm, as
  // it merely sets two things to true.
  auto loggedIn = [self] {
    FriendlyScreen* screen = self.get();
    if (!screen) return;
    SetActive(screen->SpeakerFeedback, true);
    VOICE_CHAT_ENABLED = true;
  };
  _voiceToken = voice->OnUserLoggedInEvent.Add(loggedIn);
  // The table may have logged in before this screen heard the switch.
  if (voice->SignedIn()) loggedIn();
}

// Takes the fee that EnableVoice announced. Nothing is charged when the microphone is free, was
// not switched on, or the member is premium.
void FriendlyScreen::ChargeMicrophone() {
  if (MIC_CRYSTAL_COST <= 0 || !usesMic || Premium()) return;
  const int cost = MIC_CRYSTAL_COST;
  table_helpers::SendFrame(
      kWho, TableFrames::MicrophoneFee(UserPrefs::LiveGame().GameId, UserPrefs::MemberId(), cost));
  // The local balance is lowered right after the frame is sent, without waiting for an answer, so
  // that what reads MemberInfo sees the spent amount.
  UserPrefs::MemberInfo.Crystals -= cost;
  GAManager::ResourceEvent(platform::ResourceFlowType::Sink, "Crystals", cost, "EntryFee", "FRIENDS");
  // The room's data may be absent; the event is then sent with an empty room type.
  const GameDataBO* room = UserPrefs::GameSettings.GetGameData();
  AppEventsManager::SendCrystalSink(cost, AppEventsManager::EventSource::Game_Entry,
                                    room ? room->RoomType : "", "");
}

void FriendlyScreen::InviteClicked() {
  GameManager::PlayClickSound();
  if (!isHost()) {
    NotHostPopup("HOST_INVITE_FREIND");
    return;
  }
  GAManager::DesignEvent("GUI:CustomRoom:InviteFriendsBtn");
  // The popup hangs under the object tagged "DialogueUI". A missing root and a layout that does
  // not build both end in the same warning.
  platform::SceneObject* root = platform::Scene::FindWithTag("DialogueUI");
  if (!root || !platform::Resources::Instantiate("MenusPrefab/FriendInvitePopup", root))
    platform::Console::Warning(std::string(kWho) + ": the invitation popup did not open");
}

// Gives the re-invitation in OnNewMember the same sending code that the invitation popup provides.
void FriendlyScreen::SendInvitation(int friendId) {
  FriendInvitePopup::SendInvitation(friendId);
}
