/*
 * Fills one room card and keeps its two animations running. SetGameValue writes the room's data,
 * then starts a routine that crossfades prize and lock on a locked card, and another that
 * alternates two notes. The handles of both routines are the state it keeps between calls: each is
 * stopped before a new start, so a refilled card never runs two loops over the same objects. The
 * remaining methods apply single updates without touching the routines. Layout references are
 * checked before use, so a card lacking a part skips it.
 */
#include "modes/PremiumScreenGameSelect.h"

#include <string_view>
#include <utility>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/ParticleAnimate.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/tween/TweenComponents.h"

namespace {

using platform::Ref;
using platform::SceneObject;

constexpr float kFadeSeconds = 0.5f;
constexpr double kHoldSeconds = 2;
constexpr double kNoteSeconds = 2;

// Only starts the tween; the calling routine has to wait out kFadeSeconds itself before the next
// step.
void Fade(const Ref<SceneObject>& object, float to) {
  if (object) platform::TweenAlpha::Begin(*object, kFadeSeconds, to);
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void SetLabel(const Ref<platform::Label>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}

}  // namespace

void PremiumScreenGameSelect::SetGameValue(int id, const std::string& prize, const std::string& entry,
                                           int playersCount, int minLevel) {
  RoomID = id;
  if (CardSprite) {
    CardSprite->SetAtlas(std::string(kCardAtlas));
    CardSprite->SetSpriteName(std::to_string(id));
  }
  SetShown(PrizeBg, true);
  StopRoutine(prizeAndLock_);
  // A level equal to `minLevel` counts as unlocked: with 10 required, 9 shows the lock and 10 does
  // not.
  if (UserPrefs::MemberInfo.Level < minLevel) {
    std::string level = platform::Format(platform::Localization::Get("TXT_LEVEL"), minLevel);
    // Runs after formatting, so the fix covers the finished text with its number.
    if (UserPrefs::LangType == UserPrefs::LangTypeEnum::AR) level = GameManager::ArabicFix(level);
    SetLabel(LevelLabel, std::move(level));
    SetShown(LockBg, true);
    prizeAndLock_ = StartRoutine(PrizeAndLockCycle());
  } else {
    SetShown(LockBg, false);
  }
  SetLabel(PrizeLabel, prize);
  SetLabel(EntryLabel, entry);
  SetLabel(OnlinePlayersLabel, StringExt::FormatAmount(playersCount));
  // Must precede the start of NoteCycle, which reads this object's active state to decide whether
  // there is anything to alternate.
  SetShown(BuggatiSheeshaMessage, RoomID == kSheeshaOnlyRoom);
  StopRoutine(notes_);
  notes_ = StartRoutine(NoteCycle());
}

void PremiumScreenGameSelect::ShowCurrencies(bool prizeInCrystals, bool entryInCrystals) {
  for (auto [icon, crystals] :
       {std::pair{PrizeIcon.get(), prizeInCrystals}, std::pair{EntryIcon.get(), entryInCrystals}})
    if (icon) icon->SetSpriteName(std::string(CurrencyIcon(crystals)));
}

// Also activates the label's object, which SetGameValue leaves as it is.
void PremiumScreenGameSelect::UpdatePlayersCount(int count) {
  if (!OnlinePlayersLabel) return;
  OnlinePlayersLabel->object().SetActive(true);
  OnlinePlayersLabel->SetText(StringExt::FormatAmount(count));
}

void PremiumScreenGameSelect::UpdateParameters(platform::Vector3 position, float scale, float alpha) {
  transform().SetLocalPosition(position);
  transform().SetLocalScale(platform::Vector3::One() * scale);
  if (CardPanel) CardPanel->SetAlpha(alpha);
}

// Finds the systems through the card's object, so it doesn't depend on ParticleVFX being set.
void PremiumScreenGameSelect::ResetParticleRemainingLifetime(float t) {
  for (platform::ParticleSystem* system : object().GetComponentsInChildren<platform::ParticleSystem>(true))
    system->SetRemainingLifetime(t);
}

platform::Routine PremiumScreenGameSelect::PrizeAndLockCycle() {
  Fade(LockBg, 0);
  co_await platform::Seconds{kFadeSeconds};
  while (true) {
    Fade(PrizeBg, 1);
    // The tween runs during this wait, so the fade's time is added to leave two full seconds at
    // full alpha.
    co_await platform::Seconds{kFadeSeconds + kHoldSeconds};
    Fade(PrizeBg, 0);
    co_await platform::Seconds{kFadeSeconds};
    Fade(LockBg, 1);
    co_await platform::Seconds{kFadeSeconds + kHoldSeconds};
    Fade(LockBg, 0);
    co_await platform::Seconds{kFadeSeconds};
  }
}

platform::Routine PremiumScreenGameSelect::NoteCycle() {
  if (!BuggatiSheeshaMessage || !ChatDisabledObject) co_return;
  // With just one note showing there is nothing to alternate, and it stays up.
  if (!BuggatiSheeshaMessage->activeSelf() || !ChatDisabledObject->activeSelf()) co_return;
  bool sheeshaNext = true;
  while (true) {
    co_await platform::Seconds{kNoteSeconds};
    // Checked again after every wait, since the card may have been hidden or its objects lost
    // meanwhile; once ended, the loop restarts only through SetGameValue.
    if (!object().activeInHierarchy() || !BuggatiSheeshaMessage || !ChatDisabledObject) co_return;
    BuggatiSheeshaMessage->SetActive(sheeshaNext);
    ChatDisabledObject->SetActive(!sheeshaNext);
    sheeshaNext = !sheeshaNext;
  }
}

REGISTER_COMPONENT(PremiumScreenGameSelect, CardSprite, CardPanel, PrizeLabel, EntryLabel, OnlinePlayersLabel,
                   LevelLabel, PrizeIcon, EntryIcon, PrizeBg, LockBg, BuggatiSheeshaMessage,
                   ChatDisabledObject, ParticleVFX);
