/*
 * Fills one room card from a room record and turns touches on it into carousel drags, play
 * requests or booster panel requests. SetGameValue stores the room, its colour and its prize,
 * rewires the two gestures and then calls SetupPrizeString. That method works from the stored
 * values and the worn booster in UserPrefs, so it can run again alone when the booster or the
 * panel changes. Awake has to record the background width before UpdateParameters scales it. Touch
 * handlers and the panel check reach the screen through the static CAROUSEL, which may be null.
 */
#include "modes/LevelSelectorGameEntry.h"

#include <cmath>
#include <string>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/RoomRestrictions.h"
#include "modes/SheeshaColorsUtils.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/OptionalRefs.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/gestures/Gesture.h"
#include "platform/widgets/tween/Tween.h"
#include "services/RemoteConfigurationManager.h"

namespace {

constexpr float kPulseScale = 1.13f;
constexpr double kPulseSeconds = 0.55;

std::string Term(std::string_view key) {
  return GameManager::ArabicFix(platform::Localization::Get(key));
}

std::string UpperTerm(std::string_view key) {
  return StringExt::ToUpperAscii(Term(key));
}

// An empty reference is skipped, so callers need no check of their own for parts the layout leaves
// out.
template <typename T>
void Show(const platform::Ref<T>& ref, bool shown) {
  if (ref) ref->object().SetActive(shown);
}

void Show(const platform::Ref<platform::SceneObject>& ref, bool shown) {
  if (ref) ref->SetActive(shown);
}

// Null when the holder is empty or has too few children, so callers test the result; `index` must
// not be negative.
platform::Label* ChildLabel(const platform::Ref<platform::SceneObject>& holder, int index) {
  if (!holder || holder->transform().childCount() <= index) return nullptr;
  return holder->transform().GetChild(index)->object().GetComponent<platform::Label>();
}

// Indexes outside ROOM_COLORS fall back to colour 0. The result also indexes COLOR_NAMES2, so that
// table must be at least as long as ROOM_COLORS.
std::size_t ColourIndex(int roomIndex) {
  return roomIndex >= 0 && static_cast<std::size_t>(roomIndex) < SheeshaColorsUtils::ROOM_COLORS.size()
             ? static_cast<std::size_t>(roomIndex)
             : 0;
}

// The pointer leads into UserPrefs::ShishaItems, so it must be used before that list changes.
const ClosetItemsBO* WornBooster(int id) {
  if (!UserPrefs::ShishaItems) return nullptr;
  for (const ClosetItemsBO& item : *UserPrefs::ShishaItems)
    if (item.Id == id) return &item;
  return nullptr;
}

}  // namespace

void LevelSelectorGameEntry::Awake() {
  // UpdateParameters multiplies this stored width, not the current one, so repeated calls do not
  // compound: 400 at a factor of 0.5 gives 200 each time.
  _bgWidth = BG ? BG->width() : 0;
}

void LevelSelectorGameEntry::OnDestroy() {
  // The handlers capture a raw `this`; left on a gesture that outlives the card, they would call
  // into a destroyed object.
  Unwire();
}

void LevelSelectorGameEntry::SetGameValue(const GameDataBO& gd, int index) {
  gameData = gd;
  roomIndex = index;
  // Set before SetupPrizeString runs, which compares this colour with the booster's to choose the
  // bonus.
  roomColor = SheeshaColorsUtils::ROOM_COLORS[ColourIndex(index)];
  if (PlusSign) PlusSign->SetColor(roomColor);

  // Filling a card a second time without this would leave two sets of handlers, and one touch
  // would be reported twice.
  Unwire();
  Wire(RoomGesture.get(), Part::Room);
  Wire(BoosterGesture.get(), Part::Booster);

  const std::string name = Term(gd.RoomType);
  SetText(roomNameLabel, name);
  if (platform::Label* label = ChildLabel(RoomNameAndColor, 0)) label->SetText(name);

  if (BG) {
    BG->SetSpriteName(std::to_string(gd.ThemeURLHi));
    BG->MakePixelPerfect();
  }
  Show(VIPBadge, gd.gameMode == GameSettingsBO::GAME_MODE::VIP);

  if (IsLocked()) {
    SetText(LevelLabel, GameManager::ArabicFix(
                            platform::Format(platform::Localization::Get("TXT_LEVEL"), gd.MinQuorinLevel)));
    // TouchEnded reads this object's active state to refuse touches on the booster slot of a
    // locked room.
    Show(LockBg, true);
  } else {
    Show(LockBg, false);
  }

  // Has to come before SetupPrizeString, which reads the cached prize and not the room record.
  cachedCoinsPrize = gd.WinGL;
  SetupPrizeString();

  if (gd.EntryCr > 0) {
    Show(EntryCrystalGO, true);
    SetText(EntryCrystalLabel, "x" + StringExt::FormatDenominations(gd.EntryCr));
  }
  SetText(EntryCoinsLabel, "x" + StringExt::FormatDenominations(gd.EntryGL));
  if (EntryCoinsLabel) {
    platform::Transform* parent = EntryCoinsLabel->transform().parent();
    platform::Transform* box = parent ? parent->parent() : nullptr;
    if (box) box->object().SetActive(!IsEntryFeeHidden(gd, UserPrefs::MemberInfo.Level));
  }

  SetText(OnlinePlayersLabel, "0");
  Show(BuggatiSheeshaMessage, false);
}

// Without enabled restrictions the fee is shown even on a locked room. With them it is hidden for
// a listed room or a member below the minimum: for a minimum of 10, level 9 hides it and level 10
// does not.
bool LevelSelectorGameEntry::IsEntryFeeHidden(const GameDataBO& gd, int memberLevel) {
  const auto& restrictions = RemoteConfigurationManager::ROOM_RESTRICTIONS;
  if (!restrictions || !restrictions->Enabled) return false;
  return RestrictedRoomsName(restrictions->RestrictedRooms, gd.KolvisaGameTypeSettingsId) ||
         memberLevel < gd.MinQuorinLevel;
}

bool LevelSelectorGameEntry::IsLocked() const {
  return UserPrefs::MemberInfo.Level < gameData.MinQuorinLevel;
}

// Redraws the booster slot, the prize and the bonus from current state. An equipSheeshaID of 0
// means no booster is worn. Failed lookups leave `total` at 0, which hides the bonus label at the
// end.
void LevelSelectorGameEntry::SetupPrizeString() {
  const int s = UserPrefs::GameSettings.equipSheeshaID;
  CheckRoomNameAndColorVisibility();
  if (s != 0) {
    if (BoosterSprite) {
      BoosterSprite->SetSpriteName(std::to_string(s));
      BoosterSprite->transform().SetLocalPosition({148, -30, 0});
      BoosterSprite->transform().SetLocalEulerAngles({0, 0, 355});
    }
    SetText(PlusSign, "");
    const bool panelOpen = CAROUSEL && CAROUSEL->IsSheeshaPanelOpen();
    SetText(sheeshaText, UpperTerm(panelOpen ? "BOOSTER" : "TXT_EQUIPPED"));
  } else {
    ResetDefaultSheeshaIcon();
  }

  // The pulse started further down loops without end. It is stopped and the scale put back first,
  // or a booster that no longer matches would keep pulsing and a new pulse would start from a
  // half-grown size.
  for (platform::Transform* pulsing : {BonusCoinsLabel ? &BonusCoinsLabel->transform() : nullptr,
                                       BoosterSprite ? &BoosterSprite->transform() : nullptr}) {
    if (!pulsing) continue;
    platform::Tweens::Kill(*pulsing);
    pulsing->SetLocalScale(platform::Vector3::One());
  }

  float total = 0;
  int boosterClass = 0;
  if (s != 0) {
    const ClosetItemsBO* item = WornBooster(s);
    if (!item) {
      platform::Console::Warning("[LevelSelectorGameEntry] the worn booster " + std::to_string(s) +
                                 " is not among the member's boosters; no bonus shown");
    } else if (item->BoostData.Class < 1 || item->BoostData.Class > 3) {
      platform::Console::Warning("[LevelSelectorGameEntry] the booster " + std::to_string(s) +
                                 " has the class " + std::to_string(item->BoostData.Class) +
                                 "; no bonus shown");
    } else {
      boosterClass = item->BoostData.Class;
      const auto prize = static_cast<float>(cachedCoinsPrize);
      // The class was checked to be 1 to 3, so the index is 0 to 2; a class of 0 would wrap to a
      // huge index.
      const platform::Color match = SheeshaColorsUtils::COLORS[static_cast<std::size_t>(boosterClass - 1)];
      if (SheeshaColorsUtils::SameColor(roomColor, match)) {
        // The multiplier gives the whole payout, not the extra: 1.5 on a prize of 1000 makes 1500,
        // from which BonusCoins later takes the prize and leaves 500.
        total = item->BoostData.MatchingCoins * prize;
        for (platform::Transform* pulsing : {BonusCoinsLabel ? &BonusCoinsLabel->transform() : nullptr,
                                             BoosterSprite ? &BoosterSprite->transform() : nullptr})
          if (pulsing)
            platform::Tweens::Scale(*pulsing, kPulseScale, kPulseSeconds)
                .SetLoops(-1, platform::LoopType::PingPong);
      } else {
        total = item->BoostData.OtherCoins * prize;
      }
    }
  }

  if (platform::Label* colourName = ChildLabel(RoomNameAndColor, 1)) {
    // The localization key is the colour's name followed by " room", so each name in COLOR_NAMES2
    // needs such a term.
    colourName->SetText(
        Term(std::string(SheeshaColorsUtils::COLOR_NAMES2[ColourIndex(roomIndex)]) + " room"));
    colourName->SetColor(roomColor);
  }

  const std::string prizeText = "x" + StringExt::FormatDenominations(cachedCoinsPrize);
  SetText(PrizeCoinsLabel, prizeText);

  if (total > 0) {
    // A total above 0 is reached only with a class of 1 to 3, so this reads entry 0, 4 or 8 of the
    // table.
    const std::string_view tag =
        SheeshaColorsUtils::ROOM_LABEL_COLORS_HEX[static_cast<std::size_t>(boosterClass - 1) * 4];
    SetText(BonusCoinsLabel, std::string(tag) + " (+" +
                                 StringExt::FormatDenominations(BonusCoins(total, cachedCoinsPrize)) +
                                 ")[-]");
    if (BonusCoinsLabel) {
      // An offset of 0 means the anchor stays as it is, not that it moves to 0.
      if (const int offset = BonusAnchorOffset(prizeText.size()); offset != 0)
        BonusCoinsLabel->leftAnchor.absolute = offset;
    }
    Show(BonusCoinsLabel, true);
  } else {
    Show(BonusCoinsLabel, false);
  }
}

// Splits the difference into a floor and a fraction. A total of 1002.5 over a prize of 1000 leaves
// 2 and 0.5, and the even 2 stays; 1003.5 leaves 3 and 0.5, and the odd 3 becomes 4. The remainder
// is compared with 0 and not 1 because fmod gives -1 for negative odd numbers.
long LevelSelectorGameEntry::BonusCoins(float bonusTotal, int prize) {
  const float bonus = bonusTotal - static_cast<float>(prize);
  const double whole = std::floor(static_cast<double>(bonus));
  const double fraction = static_cast<double>(bonus) - whole;
  double rounded = whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) rounded = whole + 1;
  return static_cast<long>(rounded);
}

// The length includes the leading "x" that SetupPrizeString adds, so "x500" counts as 4 and gives
// -40.
int LevelSelectorGameEntry::BonusAnchorOffset(std::size_t prizeTextLength) {
  if (prizeTextLength >= 6) return -25;
  if (prizeTextLength == 5) return 0;
  if (prizeTextLength == 4) return -40;
  return -60;
}

// Also undoes the position and the tilt SetupPrizeString gives a worn booster. It leaves the bonus
// label alone, so a caller outside SetupPrizeString has to hide that itself.
void LevelSelectorGameEntry::ResetDefaultSheeshaIcon() {
  if (PlusSign) {
    PlusSign->SetColor(roomColor);
    PlusSign->SetFontSize(60);
    PlusSign->SetText("+");
  }
  if (BoosterSprite) {
    BoosterSprite->SetSpriteName("ShadowShesha");
    BoosterSprite->transform().SetLocalPosition({145, -60, 0});
    BoosterSprite->transform().SetLocalRotation(platform::Quaternion::Identity());
  }
  SetText(sheeshaText, UpperTerm("BOOSTER"));
}

// Exactly one of the two groups is shown. With no carousel set, the panel counts as closed.
void LevelSelectorGameEntry::CheckRoomNameAndColorVisibility() {
  const bool panelOpen = CAROUSEL && CAROUSEL->IsSheeshaPanelOpen();
  Show(RoomNameAndOnline, !panelOpen);
  Show(RoomNameAndColor, panelOpen);
}

void LevelSelectorGameEntry::UpdatePlayersCount(int playersCount) {
  Show(OnlinePlayersLabel, true);
  SetText(OnlinePlayersLabel, StringExt::FormatAmount(playersCount));
}

void LevelSelectorGameEntry::UpdateParameters(platform::Vector3 pos, platform::Vector3 scale,
                                              platform::Color color, float scaleFactor, float rotate,
                                              float alpha, float alphaLbls, bool /*isTouching*/) {
  transform().SetLocalPosition(pos);
  transform().SetLocalScale(scale);
  if (BG) {
    BG->SetColor(color);
    BG->SetWidth(static_cast<int>(static_cast<float>(_bgWidth) * scaleFactor));
    BG->transform().SetRotation(platform::Quaternion::Euler({0, 0, rotate}));
    // Applied after SetColor, so the alpha argument decides the final opacity whatever alpha the
    // colour carries.
    BG->SetAlpha(alpha);
  }
  for (const platform::Ref<platform::Widget>& widget : Widgets) {
    // Inactive widgets keep their old alpha until a later call finds them active.
    if (!widget || !widget->object().activeInHierarchy()) continue;
    const std::string& name = widget->object().name();
    // The choice goes by object name, so renaming an object in the layout changes its fade. With
    // alphaLbls at 0.2, "RoomName" gets 0.2 and a widget of another name 0.5.
    widget->SetAlpha(name == "RoomName" || name == "Online" ? alphaLbls : std::max(alphaLbls, 0.5f));
  }
}

bool LevelSelectorGameEntry::IsRewardPopupVisible() {
  return platform::Scene::Find("RewardPopup(Clone)") != nullptr;
}

// Keeps the three event tokens, since Unwire can take the handlers off only by token. Both parts
// share the began and changed handlers; `part` matters only when the touch ends.
void LevelSelectorGameEntry::Wire(platform::Gesture* gesture, Part part) {
  if (!gesture) return;
  Wiring wiring;
  wiring.gesture = gesture;
  wiring.began = gesture->onBegan.Add([this, gesture] { TouchBegan(*gesture); });
  wiring.changed = gesture->onChanged.Add([this, gesture] { TouchMoved(*gesture); });
  wiring.ended = gesture->onEnded.Add([this, gesture, part] { TouchEnded(*gesture, part); });
  wirings_.push_back(wiring);
}

void LevelSelectorGameEntry::Unwire() {
  for (const Wiring& wiring : wirings_) {
    // The reference is empty once the gesture is gone, and then there is nothing to remove.
    if (platform::Gesture* gesture = wiring.gesture.get()) {
      gesture->onBegan.Remove(wiring.began);
      gesture->onChanged.Remove(wiring.changed);
      gesture->onEnded.Remove(wiring.ended);
    }
  }
  wirings_.clear();
}

void LevelSelectorGameEntry::TouchBegan(platform::Gesture& gesture) {
  touchPos = gesture.screenPosition();
  if (CAROUSEL) CAROUSEL->onTouchBegan(gesture);
}

void LevelSelectorGameEntry::TouchMoved(platform::Gesture& gesture) {
  if (CAROUSEL) CAROUSEL->onTouchMoved(gesture);
}

// Needs both a short horizontal move and a centred card. From 300 to 330 is a tap, while 300 to
// 340 is not, as the distance must stay below 40. Vertical movement is not looked at.
bool LevelSelectorGameEntry::IsTap(const platform::Gesture& gesture) const {
  const float x = transform().localPosition().x;
  return std::abs(gesture.screenPosition().x - touchPos.x) < kTapSlop && x >= -kCentreHalfWidth &&
         x <= kCentreHalfWidth;
}

void LevelSelectorGameEntry::TouchEnded(platform::Gesture& gesture, Part part) {
  if (!CAROUSEL) return;
  // While one of these popups is up, neither a tap nor the end of a drag goes on to the carousel.
  if (CAROUSEL->IsOfferPopupVisible() || IsRewardPopupVisible()) return;
  if (part == Part::Booster && LockBg && LockBg->object().activeSelf()) return;
  if (!IsTap(gesture)) {
    CAROUSEL->onTouchEnded(gesture);
  } else if (part == Part::Room) {
    // This plays the carousel's selected room, not this card's own; IsTap's centre check is what
    // ties the two together.
    CAROUSEL->PlayBtnClicked();
  } else {
    CAROUSEL->OpenSheshaShop(gameData, roomIndex);
  }
}

REGISTER_COMPONENT(LevelSelectorGameEntry, RoomNameAndOnline, RoomNameAndColor, roomNameLabel,
                   OnlinePlayersLabel, LevelLabel, LockBg, VIPBadge, PlusSign, sheeshaText, BoosterSprite,
                   BoosterGesture, RoomGesture, BG, Widgets, PrizeCoinsLabel, BonusCoinsLabel,
                   EntryCoinsLabel, EntryCrystalGO, EntryCrystalLabel, YellowRing, BuggatiSheeshaMessage,
                   CurrentPositionIndex);
