/*
 * Runs the menu opened over a card table: Start fills in the switches, the table's details and the
 * button handlers, and the presses then drive everything else. The switches keep their state in
 * UserPrefs as integers, zero for off, and save after each change. The colliders under the topmost
 * scene object are shared with the table: the leave question turns them off, and declining it or
 * closing the menu turns them on again. Leaving for good reads the room and game id first, then
 * resets the stored values and changes the game state.
 */
#include "table_room/InGameSettingsScreen.h"

#include <cmath>
#include <string>

#include "core/EventUtils.h"
#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/GameRecords.h"
#include "modes/RoomRestrictions.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "services/AppEventsManager.h"
#include "services/GAManager.h"
#include "services/RemoteConfigurationManager.h"
#include "social/VoiceChatManager.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "ui/dialogs/GenericDialogueBox.h"

REGISTER_COMPONENT(InGameSettingsScreen, gameTypeLbl, prizeLbl, betLbl, gameIdValLbl, prizeSprite,
                   prizeHolder, SoundBtn, MusicBtn, VibrateBtn, SoundLbl, MusicLbl, reportBugBtn,
                   QuitGameButton, QuitBtn, versionLbl);

namespace {

constexpr std::string_view kWho = "InGameSettingsScreen";
constexpr std::string_view kEvent = "GUI:GamePlayScreen:InGameSettingScreen:";
using Mode = GameSettingsBO::GAME_MODE;
using Sound = GameManager::SoundState;

// Puts the common prefix in front, so "QuitBtn" is reported as
// "GUI:GamePlayScreen:InGameSettingScreen:QuitBtn".
void Design(std::string_view rest) {
  GAManager::DesignEvent(std::string(kEvent) + std::string(rest));
}

void SetText(const platform::Ref<platform::Label>& label, std::string text) {
  if (platform::Label* l = label.get()) l->SetText(std::move(text));
}

void SetActive(platform::SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

// The prize named by the first reward, in the language shown.
std::string RewardText(const RewardBO& reward) {
  // There is no default branch: with no language chosen the switch is left and the reward's plain
  // name is used.
  switch (UserPrefs::LangType) {
    case UserPrefs::LangTypeEnum::EN:
      return reward.Description;
    case UserPrefs::LangTypeEnum::AR:
      return reward.DescriptionAr;
    case UserPrefs::LangTypeEnum::None:
      break;
  }
  return reward.Name;
}

// True only when the remote restrictions are present, switched on and name this game type; absent
// settings leave the fee visible.
bool FeeHidden(int gameTypeSetting) {
  const auto& restrictions = RemoteConfigurationManager::ROOM_RESTRICTIONS;
  return restrictions && restrictions->Enabled &&
         RestrictedRoomsName(restrictions->RestrictedRooms, gameTypeSetting);
}

void Bind(const platform::Ref<platform::Button>& ref, const platform::Ref<InGameSettingsScreen>& self,
          void (InGameSettingsScreen::*press)()) {
  platform::Button* button = ref.get();
  if (!button) return;
  // Replaces the handlers already on the button, so one press runs one action even if something
  // was bound before. The handler checks its Ref on each press and does nothing once the menu is
  // gone.
  button->onClick.ReplaceAll([self, press] {
    if (InGameSettingsScreen* menu = self.get()) (menu->*press)();
  });
}

}  // namespace

void InGameSettingsScreen::Start() {
  InstanceGo = &object();
  // The second argument means off, hence the comparison with zero.
  AssignSprites(SoundBtn.get(), UserPrefs::Sound == 0);
  AssignSprites(MusicBtn.get(), UserPrefs::Music == 0);
  AssignSprites(VibrateBtn.get(), UserPrefs::Vibrate == 0);
  AssignGameDetails();
  const platform::Ref<InGameSettingsScreen> self(this);
  Bind(QuitBtn, self, &InGameSettingsScreen::QuitBtnClicked);
  Bind(QuitGameButton, self, &InGameSettingsScreen::QuitGameBtnClicked);
  Bind(SoundBtn, self, &InGameSettingsScreen::SoundbtnClicked);
  Bind(MusicBtn, self, &InGameSettingsScreen::MusicbtnClicked);
  Bind(VibrateBtn, self, &InGameSettingsScreen::VibratebtnClicked);
  Bind(reportBugBtn, self, &InGameSettingsScreen::ReportBtnClicked);
  SetText(versionLbl, GameManager::BuildVersion);
}

void InGameSettingsScreen::OnDestroy() {
  // Cleared only if it still points at this object; otherwise an old menu going away would wipe
  // the entry of a newer one.
  if (InstanceGo.get() == &object()) InstanceGo = nullptr;
}

void InGameSettingsScreen::AssignSprites(platform::Button* button, bool off) {
  if (!button) return;
  const std::string look(off ? kSwitchOff : kSwitchOn);
  // All three button states get the same picture, or a hover or press could bring back the look of
  // the other setting.
  button->normalSprite = look;
  button->hoverSprite = look;
  button->pressedSprite = look;
  if (auto* picture = button->object().GetComponent<platform::Sprite>()) picture->SetSpriteName(look);
}

// ---- What the table is ------------------------------------------------------------------------

void InGameSettingsScreen::AssignGameDetails() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  SetText(gameTypeLbl, GameManager::ArabicFix(settings.GetGameTypeString()));
  AssignPrize();
  AssignFee();
  SetText(gameIdValLbl, std::to_string(UserPrefs::CurrentGameId()));
}

// The first match wins: a reward, then coins, then crystals, and "0" if there is none. A league
// table then overrides the text with its points when they are available.
void InGameSettingsScreen::AssignPrize() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  std::string prize = "0";
  if (settings.rewards && !settings.rewards->empty()) {
    prize = RewardText(settings.rewards->front());
    // The reward's text already says what the prize is, so no currency icon is shown with it.
    if (prizeSprite) SetActive(&prizeSprite->object(), false);
  } else if (settings.CoinsPrize > 0) {
    prize = StringExt::FormatDenominations(settings.CoinsPrize);
    SetPrizeIcon(kCoinIcon);
  } else if (settings.CrystalsPrize > 0) {
    prize = StringExt::FormatDenominations(settings.CrystalsPrize);
    SetPrizeIcon(kCrystalIcon);
  }
  if (settings.gameMode == Mode::LEAGUE) {
    const auto& league = UserPrefs::GameData.League;
    if (league && league->LeagueData && league->LeagueData->gameParameters) {
      const LeagueGameParameters& points = *league->LeagueData->gameParameters;
      // Shows the net gain: 30 points for a win with 10 to enter gives 20.
      prize = StringExt::FormatDenominations(points.winPoints - points.entryPoints);
      SetPrizeIcon(kLeagueIcon);
    } else {
      platform::Console::Warning(
          "[InGameSettingsScreen] a league table without league points; the prize stays \"" + prize + "\"");
    }
  }
  SetText(prizeLbl,
          GameManager::ArabicFix(platform::Format(platform::Localization::Get("entry_prize_label"), prize)));
}

void InGameSettingsScreen::AssignFee() {
  const GameSettingsBO& settings = UserPrefs::GameSettings;
  // May be null when the label is not set; SetActive accepts that.
  platform::SceneObject* fee = betLbl ? &betLbl->object() : nullptr;
  // Moves the prize group sideways only; its y and z stay as the layout has them.
  const auto movePrize = [this](float x) {
    if (platform::SceneObject* holder = prizeHolder.get()) {
      platform::Vector3 at = holder->transform().localPosition();
      at.x = x;
      holder->transform().SetLocalPosition(at);
    }
  };
  // Without a fee the prize takes the place for standing alone and the fee label is hidden.
  if (settings.EntryFeeCoins <= 0) {
    movePrize(kPrizeAloneX);
    SetActive(fee, false);
    return;
  }
  SetText(betLbl, GameManager::ArabicFix(platform::Format(platform::Localization::Get("entry_bet_label"),
                                                          StringExt::FormatAmount(settings.EntryFeeCoins))));
  movePrize(kPrizeBesideFeeX);
  // A fee hidden by the room restrictions still gets its text, and the prize stays at the place
  // used beside a fee.
  SetActive(fee, !FeeHidden(settings.GameTypeSetting));
}

// The icon keeps its height and takes the new picture's proportions.
void InGameSettingsScreen::SetPrizeIcon(std::string_view sprite) {
  platform::Sprite* icon = prizeSprite.get();
  if (!icon) return;
  // The picture is set before its natural size is read, because the proportions must be those of
  // the new one.
  icon->SetSpriteName(std::string(sprite));
  const platform::Vector2 natural = icon->naturalSize();
  // A picture without a usable size would divide by zero below, so the icon keeps its old
  // dimensions.
  if (natural.x <= 0 || natural.y <= 0) return;
  const int height = icon->height() > 0 ? icon->height() : static_cast<int>(natural.y);
  // Width follows height: 40 high with a natural size of 60 by 50 gives 48. Rounding rather than
  // cutting off makes 48.8 into 49.
  icon->SetDimensions(static_cast<int>(std::lround(static_cast<float>(height) * natural.x / natural.y)),
                      height);
}

// ---- Closing and leaving ----------------------------------------------------------------------

platform::SceneObject* InGameSettingsScreen::SceneRoot() const {
  // The topmost ancestor, so that switching colliders reaches the table the menu hangs under and
  // not just the menu.
  return &object().Topmost();
}

void InGameSettingsScreen::QuitBtnClicked() {
  Design("QuitBtn");
  GameManager::PlayClickSound();
  // The root is found through the menu's own object, so this comes before the menu is destroyed.
  GameManager::EnableColliders(SceneRoot(), true);
  platform::Destroy(&object());
}

// Turns the table's colliders off and asks for confirmation. They stay off until an answer
// arrives, so each way out of the question has to deal with them.
void InGameSettingsScreen::QuitGameBtnClicked() {
  Design("QuitGameBtn");
  GameManager::PlayClickSound();
  GameManager::EnableColliders(SceneRoot(), false);
  using B = GenericDialogueBox::ButtonType;
  GenericDialogueBox* dialog = GenericDialogueBox::ShowLocalized("WARNING", "LEAVE_GAME", {B::YES, B::NO});
  if (!dialog) {
    // Without a dialog there is nothing to answer: the table must not stay inert.
    GameManager::EnableColliders(SceneRoot(), true);
    return;
  }
  dialog->object().SetName("DialogueBox");
  const platform::Ref<InGameSettingsScreen> self(this);
  dialog->YESClickEvent.Add([self](GenericDialogueBox&) {
    if (InGameSettingsScreen* menu = self.get()) menu->YesClicked();
  });
  // Pressing No and closing the dialog are the same answer, so both events share one handler.
  const auto stay = [self](GenericDialogueBox&) {
    if (InGameSettingsScreen* menu = self.get()) menu->NoClicked();
  };
  dialog->NOClickEvent.Add(stay);
  dialog->QuitClickEvent.Add(stay);
}

// Leaves the game. The reports and the leave frame come first because they read the room, the
// member's counts and the game id, and ResetValues runs only after them.
void InGameSettingsScreen::YesClicked() {
  if (GameManager::CurrentTutorialState() != GameManager::TutorialState::None)
    table_helpers::TutorialHide("the tutorial's hiding on leaving the table");
  EventUtils::RegisterGameplayEvent("GameQuit", "");
  Design("QuitGameBtn:YesBtn");
  // Without game data for the room this one report is skipped, and leaving goes on.
  if (const GameDataBO* room = UserPrefs::GameSettings.GetGameData())
    AppEventsManager::SendGameQuit(room->RoomType);
  if (UserPrefs::MemberInfo.GamesStarted == 0) EventUtils::RegisterGameplayEvent("FIRT_GAME_END", "");
  // Id 0 means there is no game to leave, so no frame is sent.
  if (const int gameId = UserPrefs::CurrentGameId(); gameId != 0)
    table_helpers::SendFrame(kWho, TableFrames::Leave(gameId, UserPrefs::MemberId()));
  UserPrefs::ResetValues();
  // The state change takes the table and this menu away; nothing below reads the menu.
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMESELECTIONSCREEN);
  if (VoiceChatManager* voice = VoiceChatManager::Instance()) voice->Shutdown();
  // Leaving a game ends the run of wins.
  UserPrefs::MemberInfo.ConsecutiveWins = 0;
}

void InGameSettingsScreen::NoClicked() {
  // The event carries the name of the menu's scene object, not a fixed text, so renaming that
  // object changes what is reported.
  Design(object().name());
  GameManager::EnableColliders(SceneRoot(), true);
}

// ---- Switches and the problem report ------------------------------------------------------------

void InGameSettingsScreen::SoundbtnClicked() {
  // Any nonzero value counts as on, while switching on writes exactly 1. The new value is stored
  // before the picture and the sound state are changed, and both branches end in the same save.
  if (UserPrefs::Sound != 0) {
    Design("SoundBtn:Sound-Off");
    UserPrefs::Sound = 0;
    AssignSprites(SoundBtn.get(), true);
    GameManager::ChangeSoundState(Sound::MUTESOUND);
  } else {
    // The click is heard only once the sound is back, so it is asked for first.
    GameManager::PlayClickSound();
    Design("SoundBtn:Sound-On");
    UserPrefs::Sound = 1;
    AssignSprites(SoundBtn.get(), false);
    GameManager::ChangeSoundState(Sound::UNMUTESOUND);
  }
  UserPrefs::Save();
}

void InGameSettingsScreen::MusicbtnClicked() {
  // Played in both directions, unlike in the sound switch, since this one changes only the music.
  GameManager::PlayClickSound();
  if (UserPrefs::Music != 0) {
    Design("MusicBtn:Music-Off");
    UserPrefs::Music = 0;
    AssignSprites(MusicBtn.get(), true);
    GameManager::ChangeSoundState(Sound::MUTEMUSIC);
  } else {
    Design("MusicBtn:Music-On");
    UserPrefs::Music = 1;
    AssignSprites(MusicBtn.get(), false);
    GameManager::ChangeSoundState(Sound::UNMUTEMUSIC);
  }
  UserPrefs::Save();
}

void InGameSettingsScreen::VibratebtnClicked() {
  GameManager::PlayClickSound();
  // Read before the setting is overwritten, because the event name and the picture both depend on
  // it. With Vibrate at 1, wasOn is true, 0 is stored and the off look is shown, so wasOn also
  // serves as the off argument.
  const bool wasOn = UserPrefs::Vibrate != 0;
  Design(wasOn ? "VibrateBtn:Vibrate-Off" : "VibrateBtn:Vibrate-On");
  UserPrefs::Vibrate = wasOn ? 0 : 1;
  AssignSprites(VibrateBtn.get(), wasOn);
  UserPrefs::Save();
}

void InGameSettingsScreen::ReportBtnClicked() {
  Design("ReportBug");
  // The help desk is opened while the menu still exists, so InstanceGo is still set for the
  // support screenshot. Without a game manager nothing opens, but the menu closes all the same.
  if (GameManager* manager = GameManager::Instance()) manager->OpenHelpDeskConversation();
  // As in QuitBtnClicked, the table gets its colliders back before the menu goes, or it would stay
  // unresponsive.
  GameManager::EnableColliders(SceneRoot(), true);
  platform::Destroy(&object());
}
