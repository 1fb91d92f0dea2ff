/*
 * Runs the VIP room picker: a row of cards slides past five key points, and the selected card
 * decides the room, fee and prize written to UserPrefs::GameSettings. Start wires the buttons and
 * lets Reinit build the cards; SelectedRoom then leads from currentIndex through the card's
 * PremiumId back to the catalogue. Arrows and finished touches change currentIndex, call
 * UpdateGameSettings and slide the row, while isSlidingByCoroutine keeps a second move out. Play
 * checks level, sheesha, membership and balance, in that order, before the table screen opens.
 */
#include "modes/PremiumScreen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/ServicesLink.h"
#include "modes/MemberTopBar.h"
#include "modes/ParticleAnimate.h"
#include "modes/PremiumScreenGameSelect.h"
#include "modes/links/ModesLink.h"
#include "platform/engine/Console.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/gestures/Gesture.h"
#include "ui/dialogs/GenericDialogueBox.h"

namespace {

using GAME_MODE = GameSettingsBO::GAME_MODE;
using platform::Ref;
using platform::SceneObject;
using platform::Vector3;

constexpr std::string_view kScreenName = "PremiumPreparescreen";
// The periods and the snap pause are in seconds.
constexpr double kOnlineCountPeriod = 5;
constexpr double kWalletPeriod = 2;
constexpr double kSnapPause = 0.01;
// A walk over one card spacing is cut into this many moves.
constexpr int kSnapSteps = 10;
constexpr int kFirstSheesha = 213;
// The one equipped sheesha, besides none at all (0), that PlayBtnClicked accepts in the room
// kSheeshaOnlyRoom.
constexpr int kDubaiSheesha = 218;
constexpr int kMaxFeeForSheeshaBox = 9999;
constexpr float kNarrowScreenRatio = 1.4f;

// Design("PlayBtn") sends "GUI:PremiumPreparescreen:PlayBtn".
void Design(std::string_view button) {
  SendDesignEvent("GUI:" + std::string(kScreenName) + ":" + std::string(button));
}

void ClickSound() {
  GameManager::PlayClickSound();
}

bool Arabic() {
  return UserPrefs::LangType == UserPrefs::LangTypeEnum::AR;
}

// Read afresh at each use, so a membership bought while this screen is open counts at the next
// press.
bool IsVip() {
  return UserPrefs::MemberInfo.isPremium;
}

SceneObject& TopmostObject(SceneObject& object) {
  SceneObject* top = &object;
  while (top->parent()) top = top->parent();
  return *top;
}

// A SceneObject is switched itself, a component through the object it sits on. An empty reference
// is skipped, so callers need no check for parts the layout leaves out.
template <typename T>
void SetShown(const Ref<T>& ref, bool shown) {
  if (!ref) return;
  if constexpr (std::is_same_v<T, SceneObject>)
    ref->SetActive(shown);
  else
    ref->object().SetActive(shown);
}

// Returns null when the link is not there, after reporting the dropped call; the caller has to
// handle the null.
ModesLink* Modes(std::string_view member, std::string_view what) {
  ModesLink* link = Link<ModesLink>::Get();
  if (!link) Link<ModesLink>::Drop(member, what);
  return link;
}

// The title is a localisation key, but the message is shown as given, so callers pass it already
// localised.
void ShowError(std::string_view titleKey, const std::string& message) {
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (!box) {
    platform::Console::Error("[PremiumScreen] no dialog for: " + message);
    return;
  }
  box->DialogueShow(platform::Localization::Get(titleKey), message, {GenericDialogueBox::ButtonType::OK});
}

void ShowWallet(const Ref<platform::Label>& label, std::int64_t amount) {
  if (label) label->SetText(StringExt::FormatAmount(amount));
}

// An amount of a room in the currency it is paid in.
struct Amount {
  int value = 0;
  bool crystals = false;
};

// A room with no coin amount but a crystal one charges or pays in crystals.
Amount InRoomCurrency(int coins, int crystals) {
  // 0 coins and 5 crystals give 5 in crystals; 100 coins and 5 crystals give 100 in coins, since a
  // coin amount wins. With both at 0 the result is 0 coins, which counts as free.
  if (coins <= 0 && crystals > 0) return {crystals, true};
  return {coins, false};
}

Amount EntryOf(const GameDataBO& room) {
  return InRoomCurrency(room.EntryGL, room.EntryCr);
}

// The index is held inside the table, so a table shorter than the row of key points repeats its
// last entry: index 4 in a table of three reads entry 2. An empty table gives 0.
float At(const std::vector<float>& table, int index) {
  if (table.empty()) return 0;
  return table[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(table.size()) - 1))];
}

}  // namespace

// Null when no such screen is in the scene.
PremiumScreen* PremiumScreen::Find() {
  return platform::Scene::FindObjectOfType<PremiumScreen>();
}

// ---- Start-up ----------------------------------------------------------------------------------

void PremiumScreen::Start() {
  GameManager::addDataToString(std::string_view("My Log"), false);
  GameSettingsBO& settings = UserPrefs::GameSettings;
  // Under forceOpenVIP the screen comes back to the room and win target chosen before; otherwise
  // it starts at the first card with a target of 2.
  const bool reopen = UserPrefs::forceOpenVIP;
  // Taken now because Reinit selects card 0, and UpdateGameSettings then overwrites
  // GameTypeSetting.
  const int reopenRoom = settings.GameTypeSetting;

  // The key points must be at their anchored places before the card spacing and positions are read
  // from them.
  for (const Ref<SceneObject>& point : KeyPoints)
    if (point)
      if (auto* widget = point->GetComponent<platform::Widget>()) widget->UpdateAnchors();

  settings.gameMode = GAME_MODE::VIP;
  settings.isPremiumAddKivras = 0;
  InitSheesha();

  BindButtons();
  if (reopen) {
    if (btn31 && settings.WinScore == 31) btn31->SetValue(true);
  } else {
    settings.WinScore = 2;
  }
  // Follows the choice of WinScore, from which the name is derived.
  SetGameTypeName();
  Design("Loaded");

  if (TapGestureLevel) {
    platform::Gesture* surface = TapGestureLevel.get();
    surfaceChanged_ = surface->onChanged.Add(
        [this, surface] { onTouchMoved(surface->screenPosition() - surface->previousScreenPosition()); });
    surfaceEnded_ = surface->onEnded.Add(
        [this, surface] { onTouchEnded(surface->screenPosition() - surface->previousScreenPosition()); });
  } else {
    platform::Console::Warning("[PremiumScreen] the track has no touch surface; only the arrows move it");
  }

  startIndex = 2;
  // The distance between neighbouring cards, also the length of one arrow move. An unready track
  // gives 0, which makes WalkBy finish in a single move.
  levelItemStep = TrackReady() ? Vector3::Distance(KeyPosition(2), KeyPosition(3)) : 0;
  premiumRoomCount = 0;
  LevelsSelectors.clear();
  Reinit();

  if (reopen) {
    currentIndex = 0;
    const std::optional<std::vector<GameDataBO>>& rooms = UserPrefs::GameData.Premium;
    if (rooms) {
      const auto entry = std::find_if(rooms->begin(), rooms->end(), [&](const GameDataBO& room) {
        return room.KolvisaGameTypeSettingsId == reopenRoom;
      });
      // The catalogue index cannot serve as the card index, because Reinit skips some rooms. The
      // card is therefore looked up by its RoomID; if none matches, the first card stays selected.
      if (entry != rooms->end()) {
        for (std::size_t i = 0; i < LevelsSelectors.size(); ++i)
          if (LevelsSelectors[i] && LevelsSelectors[i]->RoomID == entry->ThemeURLHi) {
            currentIndex = static_cast<int>(i);
            break;
          }
      }
    }
    // Reinit wrote the settings of card 0, so they are written again for the restored card.
    UpdateGameSettings();
    // Reinit puts card 0 at the centre, so the row moves left by one spacing per index: index 2
    // with a spacing of 300 shifts it by -600.
    UpdateLevelItems({-levelItemStep * static_cast<float>(currentIndex), 0, 0});
  } else {
    // The first card's room: a catalogue entry without a card cannot be the one shown selected.
    currentIndex = 0;
    if (const GameDataBO* room = SelectedRoom()) settings.GameTypeSetting = room->KolvisaGameTypeSettingsId;
  }

  DataUpdate();
  InvokeRepeating([this] { DataUpdate(); }, kWalletPeriod, kWalletPeriod);
  // The repeating count routine waits a full period first, so the counts are filled in once right
  // away.
  SetPlayersCountData();
  RescaleUi();
}

void PremiumScreen::BindButtons() {
  auto wire = [](const Ref<platform::Button>& button, std::function<void()> call) {
    if (button) button->onClick.Add(std::move(call));
  };
  wire(PlayBtn, [this] { PlayBtnClicked(); });
  wire(QuitBtn, [this] { QuitBtnClicked(); });
  wire(sheeshaToggle, [this] { ShishaSelectorClicked(); });
  wire(InfoBtn, [this] { InfoBtnClicked(); });
  wire(LeftScrollButton, [this] { OnButtonLeft(); });
  wire(RightScrollButton, [this] { OnButtonRight(); });
  for (const Ref<platform::Button>* shop : {&AddLeaves, &AddCrystals}) {
    if (!*shop) continue;
    // The press passes the button's object name on, since StoreRequestOf picks the store page by
    // that name.
    const Ref<platform::Button> pressed = *shop;
    (*shop)->onClick.Add([this, pressed] {
      if (pressed) ShopBtnClicked(pressed->object().name());
    });
  }
  for (const Ref<platform::Toggle>* toggle : {&btn31, &btn0}) {
    if (!*toggle) continue;
    platform::Toggle* changed = toggle->get();
    changed->onValueChanged.Add([this, changed](bool on) {
      // A toggle that goes off is ignored, so switching from one to the other is handled once, by
      // the one that goes on.
      if (on) WinScoreBtnClicked(*changed);
    });
  }
}

void PremiumScreen::SetGameTypeName() {
  GameSettingsBO& settings = UserPrefs::GameSettings;
  // A win target other than 2 or 31 leaves the name empty.
  settings.gameTypeName = settings.WinScore == 2 ? "Single" : settings.WinScore == 31 ? "31" : "";
}

bool PremiumScreen::TrackReady() const {
  const bool ready = KeyPoints.size() == 5 &&
                     std::all_of(KeyPoints.begin(), KeyPoints.end(), [](const auto& p) { return bool(p); }) &&
                     RoomContainer;
  // The check runs on each touch movement that reaches the cards, so the error is logged just once
  // per screen.
  if (!ready && !loggedUnready_) {
    platform::Console::Error("[PremiumScreen] the track needs five key points and a room container");
    const_cast<PremiumScreen*>(this)->loggedUnready_ = true;
  }
  return ready;
}

Vector3 PremiumScreen::KeyPosition(int index) const {
  const Ref<SceneObject>& point = KeyPoints[static_cast<std::size_t>(index)];
  return point ? point->transform().localPosition() : Vector3{};
}

// ---- The cards ---------------------------------------------------------------------------------

void PremiumScreen::Reinit() {
  // Opening the sheesha store sets this flag. It uses up one rebuild request, so the cards and the
  // selected room stay as they were.
  if (_isSheeshaClicked) {
    _isSheeshaClicked = false;
    return;
  }
  // A store destroyed with this screen (the whole home layout going) asks for a rebuild too.
  if (object().IsMarkedForDestroy() || !TrackReady()) return;
  // Walks a copy of the child list, so that destroying a child cannot disturb the loop.
  for (SceneObject* child : std::vector<SceneObject*>(RoomContainer->children())) platform::Destroy(child);
  // Ends the count routine of the previous build; without this each rebuild would leave one more
  // running beside the new one.
  StopAllRoutines();
  // A walk cut off here must not leave the track deaf to touches.
  isSlidingByCoroutine = false;
  LevelsSelectors.clear();
  premiumRoomCount = 0;
  currentIndex = 0;

  const std::optional<std::vector<GameDataBO>>& rooms = UserPrefs::GameData.Premium;
  const Vector3 centre = KeyPosition(2);
  const Vector3 spacing = KeyPosition(3) - centre;
  const int last = static_cast<int>(KeyPoints.size()) - 1;
  int n = 0;
  for (std::size_t i = 0; rooms && i < rooms->size(); ++i) {
    const GameDataBO& room = (*rooms)[i];
    // Such a room gets no card. From here on the card number n can lag behind the catalogue index
    // i, which is why the card keeps both: Index is n and PremiumId is i.
    if (room.ThemeURLHi <= 0) continue;
    SceneObject* made = platform::Resources::Instantiate(kCardLayout, RoomContainer.get());
    auto* card = made ? made->GetComponent<PremiumScreenGameSelect>() : nullptr;
    if (!card) {
      platform::Console::Error("[PremiumScreen] the room card \"" + std::string(kCardLayout) +
                               "\" did not build");
      if (made) platform::Destroy(made);
      continue;
    }
    made->SetName("PremiumRoom" + std::to_string(n));
    LevelsSelectors.emplace_back(card);
    card->Index = n;
    card->PremiumId = static_cast<int>(i);
    card->CurrentPositionIndex = n + startIndex;
    // Card 0 sits on key point 2, the centre, card 1 on key point 3, and later cards take the
    // values of key point 4, the last one.
    const int key = std::min(n + 2, last);
    // The cards form a straight line from the centre, each one spacing further: with a spacing of
    // 300, card 3 starts 900 from the centre.
    card->UpdateParameters(centre + spacing * static_cast<float>(n), At(keyPointsScale, key),
                           At(keyPointsAlpha, key));
    // Prize and entry are judged separately, so a room can charge coins and pay crystals.
    const Amount prize = InRoomCurrency(room.WinGL, room.WinCr);
    const Amount entry = EntryOf(room);
    card->SetGameValue(room.ThemeURLHi, StringExt::FormatAmount(prize.value),
                       StringExt::FormatAmount(entry.value), 0, room.MinQuorinLevel);
    card->ShowCurrencies(prize.crystals, entry.crystals);
    if (card->ParticleVFX) card->ParticleVFX->SetFade(i == 0 ? 0.5f : 0);
    ++n;
  }
  premiumRoomCount = n;
  // Needs premiumRoomCount, which decides whether the right arrow shows.
  UpdateGameSettings();
  StartRoutine(OnlineCounts());
}

const GameDataBO* PremiumScreen::SelectedRoom() const {
  const PremiumScreenGameSelect* card = SelectedCard();
  const std::optional<std::vector<GameDataBO>>& rooms = UserPrefs::GameData.Premium;
  // The catalogue may have changed since the cards were built, so the stored index is checked
  // against its present size. The pointer returned leads into that list and must not be kept
  // across a change of it.
  if (!card || !rooms || card->PremiumId < 0 || card->PremiumId >= static_cast<int>(rooms->size()))
    return nullptr;
  return &(*rooms)[static_cast<std::size_t>(card->PremiumId)];
}

PremiumScreenGameSelect* PremiumScreen::SelectedCard() const {
  // An empty row gives null even at currentIndex 0.
  if (currentIndex < 0 || currentIndex >= static_cast<int>(LevelsSelectors.size())) return nullptr;
  return LevelsSelectors[static_cast<std::size_t>(currentIndex)].get();
}

void PremiumScreen::UpdateGameSettings() {
  const GameDataBO* room = SelectedRoom();
  // Without a room the earlier settings, arrows and fee label stay untouched.
  if (!room) return;
  // The arrows hide at the two ends of the row; with a single card both are hidden.
  SetShown(LeftScrollButton, currentIndex != 0);
  SetShown(RightScrollButton, currentIndex + 1 != premiumRoomCount);

  GameSettingsBO& settings = UserPrefs::GameSettings;
  // Written before the level check, so a locked room's values are in the settings too;
  // PlayBtnClicked tests the level again.
  settings.GameTypeSetting = room->KolvisaGameTypeSettingsId;
  settings.ThemeID = room->ThemeID;
  settings.EntryFeeCoins = room->EntryGL;
  settings.EntryFeeCrystals = room->EntryCr;
  settings.CoinsPrize = room->WinGL;
  settings.CrystalsPrize = room->WinCr;

  const bool vip = IsVip();
  if (EntryFee) {
    Vector3 at = EntryFee->transform().localPosition();
    at.x = vip ? -5.0f : 15.0f;
    EntryFee->transform().SetLocalPosition(at);
  }
  SetShown(EntryFeeSprite, vip);
  // The lock appears just for members below the room's level. Others see "play" instead, and
  // pressing it leads them to the VIP store.
  if (vip && UserPrefs::MemberInfo.Level < room->MinQuorinLevel) {
    if (EntryFee) EntryFee->SetText("");
    SetShown(EntryFeeSprite, false);
    SetShown(LockSprite, true);
    return;
  }
  const Amount fee = EntryOf(*room);
  // A member sees the fee with its currency icon; a free room shows "play" without one.
  if (!vip || fee.value <= 0) {
    if (EntryFee) EntryFee->SetText(platform::Localization::Get("play"));
    SetShown(EntryFeeSprite, false);
  } else {
    if (EntryFee) EntryFee->SetText(StringExt::ToThousand(fee.value));
    if (EntryFeeSprite)
      EntryFeeSprite->SetSpriteName(std::string(PremiumScreenGameSelect::CurrencyIcon(fee.crystals)));
    SetShown(EntryFeeSprite, true);
  }
  SetShown(LockSprite, false);
}

void PremiumScreen::SetPlayersCountData() {
  for (const Ref<PremiumScreenGameSelect>& card : LevelsSelectors)
    if (card)
      card->UpdatePlayersCount(
          UserPrefs::PlayersOnline.GetPlayersCountAtRoom("VIP" + std::to_string(card->PremiumId + 1)));
}

platform::Routine PremiumScreen::OnlineCounts() {
  while (true) {
    // The wait comes first, so a new build does not count at once.
    co_await platform::Seconds{kOnlineCountPeriod};
    SetPlayersCountData();
  }
}

void PremiumScreen::DataUpdate() {
  ShowWallet(GrapeLeavesLbl, UserPrefs::MemberInfo.GrapeLeaves);
  ShowWallet(CrystalLbl, UserPrefs::MemberInfo.Crystals);
}

void PremiumScreen::RescaleUi() {
  if (!EntryFee) return;
  Vector3 at = EntryFee->transform().localPosition();
  at.y = -4;
  EntryFee->transform().SetLocalPosition(at);
  // 1024 by 768 gives about 1.33 and the width 74; 1920 by 1080 gives about 1.78 and the width
  // 106. The height is taken as at least 1 to avoid a division by zero.
  const float ratio = static_cast<float>(platform::Screen::width()) /
                      static_cast<float>(std::max(1, platform::Screen::height()));
  EntryFee->SetWidth(ratio <= kNarrowScreenRatio ? 74 : 106);
  EntryFee->SetAlignment(platform::TextAlignment::Center);
}

// ---- Motion ------------------------------------------------------------------------------------

void PremiumScreen::UpdateLevelItems(Vector3 direction) {
  // Moves the whole row by one offset and restyles each card for its new place. Drags, walks and
  // the restored start position go through here, so the limits below hold for them alike.
  if (LevelsSelectors.empty() || !TrackReady()) return;
  const PremiumScreenGameSelect* first = LevelsSelectors.front().get();
  const PremiumScreenGameSelect* lastCard = LevelsSelectors.back().get();
  if (!first || !lastCard) return;
  const float centreX = KeyPosition(2).x;
  const float firstX = first->transform().localPosition().x;
  const float lastX = lastCard->transform().localPosition().x;
  // The first card may not pass the centre to the right, nor the last one to the left. With the
  // centre at 0 and the first card at -300, a drag of 500 is cut to 300. A single card at the
  // centre cannot move.
  if (centreX < direction.x + firstX) direction.x = centreX - firstX;
  if (centreX > direction.x + lastX) direction.x = centreX - lastX;
  if (direction.x == 0) return;

  const int last = static_cast<int>(KeyPoints.size()) - 1;
  for (const Ref<PremiumScreenGameSelect>& ref : LevelsSelectors) {
    PremiumScreenGameSelect* card = ref.get();
    if (!card) continue;
    Vector3 pos = card->transform().localPosition();
    // The y part of the offset is ignored, so a vertical drag does not lift the cards.
    pos.x += direction.x;
    pos.z += direction.z;
    const float x = pos.x;
    // Beyond either end of the track there is no pair of key points to blend between, so the end
    // point's scale and alpha apply.
    if (x < KeyPosition(0).x) {
      card->UpdateParameters(pos, At(keyPointsScale, 0), At(keyPointsAlpha, 0));
      continue;
    }
    if (x > KeyPosition(last).x) {
      card->UpdateParameters(pos, At(keyPointsScale, last), At(keyPointsAlpha, last));
      continue;
    }
    // Finds the first key point to the right of the card, which needs the points in rising x
    // order. A card exactly on the last point finds none and keeps k at last, where t becomes 1.
    int k = last;
    for (int i = 1; i <= last; ++i)
      if (KeyPosition(i).x > x) {
        k = i;
        break;
      }
    const float x0 = KeyPosition(k - 1).x;
    const float x1 = KeyPosition(k).x;
    // With points at -600, -300, 0, 300 and 600, a card at x 150 gets k 3 and t 0.5, halfway
    // between table entries 2 and 3. Two points at the same x would divide by zero, so t is then
    // 1.
    const float t = x1 == x0 ? 1.0f : std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
    auto lerp = [&](const std::vector<float>& table) {
      return At(table, k - 1) + (At(table, k) - At(table, k - 1)) * t;
    };
    card->UpdateParameters(pos, lerp(keyPointsScale), lerp(keyPointsAlpha));
    if (card->ParticleVFX) card->ParticleVFX->SetFade(lerp(keyPointsParticleAlpha));
  }
}

platform::RoutineHandle PremiumScreen::UpdateLevelItemsAnimate(Vector3 direction) {
  return StartRoutine(WalkBy(direction));
}

platform::Routine PremiumScreen::WalkBy(Vector3 direction) {
  // Returns before the sliding flag is raised, so a zero move does not block input.
  if (direction.x == 0) co_return;
  // Touches and arrows are refused while this is set. It is cleared at the end of the walk, and by
  // Reinit when that stops the walk early.
  isSlidingByCoroutine = true;
  // With a spacing of 300 and a move of -300, each step is -30. Nine steps with pauses leave -30,
  // which is no longer longer than a step, so the final move below covers it.
  const float size = levelItemStep / kSnapSteps;
  const Vector3 step{direction.x < 0 ? -size : size, 0, 0};
  Vector3 remaining = direction;
  // Without a spacing, or once past the target, the rest goes in one move: the walk always ends.
  while (size > 0 && step.Length() < remaining.Length() && remaining.x * step.x > 0) {
    UpdateLevelItems(step);
    remaining.x -= step.x;
    co_await platform::Seconds{kSnapPause};
  }
  UpdateLevelItems(remaining);
  isSlidingByCoroutine = false;
}

void PremiumScreen::onTouchMoved(platform::Vector2 movement) {
  // A drag during a walk would shift the cards under it and make the walk end off centre.
  if (isSlidingByCoroutine) return;
  UpdateLevelItems({movement.x, movement.y, 0});
}

void PremiumScreen::onTouchEnded(platform::Vector2 movement) {
  if (isSlidingByCoroutine) return;
  // The last bit of movement is applied first, so the nearest card is judged by where the row
  // really stopped.
  UpdateLevelItems({movement.x, movement.y, 0});
  if (LevelsSelectors.empty() || !TrackReady()) return;
  const Vector3 centre = KeyPosition(2);
  float best = std::numeric_limits<float>::max();
  PremiumScreenGameSelect* nearest = nullptr;
  for (const Ref<PremiumScreenGameSelect>& card : LevelsSelectors) {
    if (!card) continue;
    const float distance = Vector3::Distance(card->transform().localPosition(), centre);
    // On a tie the earlier card wins.
    if (distance < best) {
      best = distance;
      nearest = card.get();
    }
  }
  if (!nearest) return;
  // Index is the card's place in LevelsSelectors, so it can be used directly as currentIndex.
  currentIndex = nearest->Index;
  UpdateGameSettings();
  // The walk covers just the gap left by the drag: a nearest card at x 80 with the centre at 0
  // walks -80.
  UpdateLevelItemsAnimate(centre - nearest->transform().localPosition());
}

void PremiumScreen::OnButtonRight() {
  // A press during a walk is dropped, not queued. Otherwise two walks would run together, and
  // currentIndex could part from the card at the centre.
  if (isSlidingByCoroutine || premiumRoomCount == 0) return;
  if (currentIndex + 1 == premiumRoomCount) return;
  currentIndex += 1;
  UpdateGameSettings();
  // Going to the next card moves the row left, hence the minus sign.
  UpdateLevelItemsAnimate({-levelItemStep, 0, 0});
}

void PremiumScreen::OnButtonLeft() {
  if (isSlidingByCoroutine || premiumRoomCount == 0) return;
  if (currentIndex == 0) return;
  currentIndex -= 1;
  UpdateGameSettings();
  // The mirror of OnButtonRight: the row moves right to bring the previous card in.
  UpdateLevelItemsAnimate({levelItemStep, 0, 0});
}

// ---- Sheesha and win target --------------------------------------------------------------------

void PremiumScreen::InitSheesha() {
  GameManager::EquipShesha();
  // Read after EquipShesha, so a change that call makes to the id is seen here.
  const int id = UserPrefs::GameSettings.equipSheeshaID;
  if (id <= 0) {
    if (NameShesha) NameShesha->SetText("");
    SetShown(SheeshaActiveContainer, false);
    SetShown(SheeshaInactiveContainer, true);
    if (SheeshaParticle) SheeshaParticle->Stop();
    return;
  }
  const std::optional<std::vector<ClosetItemsBO>>& items = UserPrefs::ShishaItems;
  // An equipped id that cannot be looked up leaves the name, containers and pictures as they are.
  if (!items) return;
  const auto item =
      std::find_if(items->begin(), items->end(), [id](const ClosetItemsBO& owned) { return owned.Id == id; });
  if (item == items->end()) return;
  if (NameShesha) NameShesha->SetText(Arabic() ? GameManager::ArabicFix(item->Name_AR) : item->Name);
  SetShown(SheeshaActiveContainer, true);
  SetShown(SheeshaInactiveContainer, false);
  const int count = static_cast<int>(SheeshaTextures.size());
  // Pictures follow the ids in order from 213: id 215 shows picture 2 and hides the others. An id
  // below 213 shows picture 0.
  const int shown = std::clamp(id - kFirstSheesha, 0, count);
  for (int i = 0; i < count; ++i) SetShown(SheeshaTextures[static_cast<std::size_t>(i)], i == shown);
  if (SheeshaParticle) SheeshaParticle->Play();
}

void PremiumScreen::WinScoreBtnClicked(platform::Toggle& toggle) {
  if (!toggle.value()) return;
  GameManager::ChangeSoundState(GameManager::SoundState::BUTTONCLICKSOUND);
  GameSettingsBO& settings = UserPrefs::GameSettings;
  const std::string& name = toggle.object().name();
  // The toggle's object name selects the target: "31" means 31, while "0" means a single game with
  // WinScore 2. Another name plays the sound and changes nothing.
  if (name == "31") {
    Design("Bet_31Btn");
    settings.WinScore = 31;
    settings.gameTypeName = "31";
    if (Win31Particle) Win31Particle->Play();
    if (WinSingleParticle) WinSingleParticle->Stop();
  } else if (name == "0") {
    Design("SingleBtn");
    settings.WinScore = 2;
    settings.gameTypeName = "Single";
    if (WinSingleParticle) WinSingleParticle->Play();
    if (Win31Particle) Win31Particle->Stop();
  }
}

void PremiumScreen::turnObjectOnOff() {
  if (!CheckBoxShesha) return;
  // Reads the fee UpdateGameSettings stored for the selected room. A fee of 9999 still shows the
  // box, 10000 hides it. Crystal fees are not considered.
  if (UserPrefs::GameSettings.EntryFeeCoins > kMaxFeeForSheeshaBox) {
    CheckBoxShesha->SetActive(false);
    return;
  }
  CheckBoxShesha->SetActive(true);
  if (auto* widget = CheckBoxShesha->GetComponent<platform::Widget>())
    widget->SetAlpha(1);
  else if (auto* panel = CheckBoxShesha->GetComponent<platform::Panel>())
    panel->SetAlpha(1);
}

// ---- Play --------------------------------------------------------------------------------------

void PremiumScreen::PlayBtnClicked() {
  const GameDataBO* room = SelectedRoom();
  const PremiumScreenGameSelect* card = SelectedCard();
  if (!room || !card) return;
  const bool vip = IsVip();
  // The level is tested for members alone; others are sent to the store further down.
  if (vip && UserPrefs::MemberInfo.Level < room->MinQuorinLevel) {
    ShowError("ERROR",
              platform::Format(platform::Localization::Get("TXT_REACH_LEVEL"), room->MinQuorinLevel));
    return;
  }
  const int sheesha = UserPrefs::GameSettings.equipSheeshaID;
  // This comes before the membership test, so a player without VIP also gets the sheesha message
  // first.
  if (card->RoomID == PremiumScreenGameSelect::kSheeshaOnlyRoom && sheesha != kDubaiSheesha && sheesha != 0) {
    ShowError("Error", platform::Localization::Get("Only_Dubai"));
    return;
  }
  Design("PlayBtn");
  const Amount fee = EntryOf(*room);
  // Stored before the membership and balance tests, so it is set even when the press ends in a
  // store.
  UserPrefs::GameSettings.PlayWithCrystal = fee.crystals;
  if (!vip) {
    Design("VIPStore:PlayBtn");
    showDialogue();
    return;
  }
  // The balance is taken from the same currency as the fee. Holding exactly the fee is enough: 500
  // against 500 starts the game.
  const std::int64_t held = fee.crystals ? UserPrefs::MemberInfo.Crystals : UserPrefs::MemberInfo.GrapeLeaves;
  if (held >= fee.value) {
    StartGame();
    return;
  }
  // The refill gets the full fee, not the missing part: holding 200 for a fee of 500 passes 500.
  if (ModesLink* link = Modes("OpenCurrencyRefill", "the refill of the VIP room's fee"))
    link->OpenCurrencyRefill(fee.crystals ? ModesLink::Currency::CRYSTALS : ModesLink::Currency::COINS,
                             fee.value);
}

void PremiumScreen::StartGame() {
  // A screen already on its way out must not start a second game.
  if (object().IsMarkedForDestroy()) return;
  // Cleared before the state change, so the table screen does not meet a ready flag left from an
  // earlier game.
  UserPrefs::LiveGame().GameReady = false;
  GameSettingsBO& settings = UserPrefs::GameSettings;
  settings.isPremium = true;
  settings.gameType = GameSettingsBO::GAMETYPE::PREMIUM_PLAY;
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::GameState::GAMEPLAYSCCREEN);
  else
    platform::Console::Error("[PremiumScreen] no game manager; the table screen cannot open");
  // The tagged object is preferred over this component's own, so what goes may be more than this
  // object; without a tag match the own object goes.
  SceneObject* tagged = platform::Scene::FindWithTag(kTag);
  SceneObject* gone = tagged ? tagged : &object();
  if (!gone->IsMarkedForDestroy()) platform::Scene::Destroy(gone);
}

// ---- Stores and the other buttons --------------------------------------------------------------

void PremiumScreen::OpenStore(int page, bool isShop, bool hideLayer) {
  // Callers may have switched this screen's colliders off beforehand, so both failure paths switch
  // them on again; otherwise the screen would stay untouchable with no store over it.
  ModesLink* link = Modes("OpenStore", "the store over the VIP rooms");
  if (!link) {
    GameManager::EnableColliders(&object(), true);
    return;
  }
  ModesLink::StoreRequest request;
  // A negative page leaves the request without one, as ShopBtnClicked asks for the general store.
  if (page >= 0) request.page = static_cast<ModesLink::StorePage>(page);
  request.isShop = isShop;
  request.hideLayer = hideLayer;
  if (!link->OpenStore(object(), std::move(request))) {
    platform::Console::Warning("[PremiumScreen] the store did not open");
    GameManager::EnableColliders(&object(), true);
  }
}

void PremiumScreen::showDialogue() {
  // Keeps presses off this screen while the store is over it; OpenStore undoes this if the store
  // fails to open.
  GameManager::EnableColliders(&object(), false);
  OpenStore(static_cast<int>(ModesLink::StorePage::VIP), false, false);
}

void PremiumScreen::QuitBtnClicked() {
  if (object().IsMarkedForDestroy()) return;
  Design("Close");
  ClickSound();
  // Colliders are enabled from the root of the object tree, not just from this screen, so what
  // lies around it takes touches again.
  GameManager::EnableColliders(&TopmostObject(object()), true);
  SceneObject* tagged = platform::Scene::FindWithTag(kTag);
  platform::Scene::Destroy(tagged ? tagged : &object());
}

void PremiumScreen::ShishaSelectorClicked() {
  Design("SheeshaSelector");
  ClickSound();
  if (!IsVip()) {
    Design("VIPStore:SheeshaBtn");
    showDialogue();
    return;
  }
  // Set before the store opens, so the next Reinit is already covered.
  _isSheeshaClicked = true;
  OpenStore(static_cast<int>(ModesLink::StorePage::SHISHA), false, true);
}

void PremiumScreen::InfoBtnClicked() {
  Design("InfoBtn");
  ClickSound();
  if (!IsVip()) {
    Design("VIPStore:InfoBtn");
    showDialogue();
    return;
  }
  GenericDialogueBox* box = GenericDialogueBox::CreateDialogue(true, -1);
  if (!box) {
    platform::Console::Error("[PremiumScreen] the VIP information did not open");
    return;
  }
  box->DialogueShow(platform::Localization::Get("INFO"), platform::Localization::Get("VIP_INFO"),
                    {GenericDialogueBox::ButtonType::OK});
  const SceneObject* parent = object().parent();
  const SceneObject* grandparent = parent ? parent->parent() : nullptr;
  // The event names the grandparent's object, or leaves that part empty when there is none, which
  // gives two colons in a row.
  const std::string event = "GUI:" + std::string(kScreenName) + ":" +
                            (grandparent ? grandparent->name() : std::string()) +
                            ":DialogueBox:" + object().name();
  // The handlers hold a copy of the text and nothing of this screen, so they still work if the box
  // outlives it. OK and closing send the same event.
  box->OKClickEvent.Add([event](GenericDialogueBox&) { SendDesignEvent(event); });
  box->QuitClickEvent.Add([event](GenericDialogueBox&) { SendDesignEvent(event); });
}

void PremiumScreen::ShopBtnClicked(std::string_view buttonName) {
  ClickSound();
  GameManager::EnableColliders(&object(), false);
  ModesLink::StoreRequest request = member_top_bar::StoreRequestOf(buttonName);
  // StoreRequestOf leaves the page unset for the general store; -1 carries that through
  // OpenStore's int parameter.
  OpenStore(request.page ? static_cast<int>(*request.page) : -1, request.isShop, false);
}

// ---- Leaving -----------------------------------------------------------------------------------

void PremiumScreen::OnDestroy() {
  // Both handlers captured this screen, so they must go before it does. The touch surface may be
  // absent or already destroyed, in which case there is nothing to remove.
  if (platform::Gesture* surface = TapGestureLevel.get()) {
    surface->onChanged.Remove(surfaceChanged_);
    surface->onEnded.Remove(surfaceEnded_);
  }
  // Holds for one opening: unless it is set again, the next one starts at the first card with a
  // win target of 2.
  UserPrefs::forceOpenVIP = false;
}

REGISTER_COMPONENT(PremiumScreen, PlayBtn, QuitBtn, sheeshaToggle, AddLeaves, AddCrystals, InfoBtn,
                   LeftScrollButton, RightScrollButton, btn31, btn0, NameShesha, SheeshaActiveContainer,
                   SheeshaInactiveContainer, SheeshaTextures, SheeshaParticle, WinSingleParticle,
                   Win31Particle, GrapeLeavesLbl, CrystalLbl, TapGestureLevel, RoomContainer, KeyPoints,
                   EntryFee, EntryFeeSprite, LockSprite, CheckBoxShesha, keyPointsAlpha, keyPointsScale,
                   keyPointsParticleAlpha);
