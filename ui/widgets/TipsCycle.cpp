/*
 * Runs an endless routine, begun in Start when there is a label, that shows a tip, waits a random
 * time, fades the label out, swaps the text and fades it back in. The remote list is looked up at
 * each pick, and the built-in keys serve only when there is no remote configuration. The label is
 * tested again after waits, since it may be gone by then.
 */
#include "ui/widgets/TipsCycle.h"

#include <algorithm>

#include "core/Extensions.h"
#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/tween/Tween.h"
#include "services/RemoteConfigurationManager.h"

void TipsCycle::Awake() {
  // A label on the same object wins over one set from outside.
  if (auto* own = GetComponent<platform::Label>()) label = own;
}

void TipsCycle::Start() {
  if (!label) {
    platform::Console::Warning("[TipsCycle] \"" + object().Path() + "\" has no label for its tips");
    return;
  }
  StartRoutine(Cycle());
}

std::string TipsCycle::PickRandomTip() {
  const std::string current = label ? label->Text() : std::string();
  const auto& remote = RemoteConfigurationManager::LOADING_TIPS;
  if (remote) {
    // Only English players read the English list; an unchosen language reads the Arabic one.
    const bool english = UserPrefs::LangType == UserPrefs::LangTypeEnum::EN;
    const std::vector<std::string>& tips = english ? remote->EN : remote->AR;
    // An empty remote list keeps the current tip; it does not fall back to the built-in keys.
    if (tips.empty()) {
      platform::Console::Warning(std::string("[TipsCycle] the remote loading tips have no ") +
                                 (english ? "EN" : "AR") + " entries; the tip stays");
      return current;
    }
    const std::string tip = ListExt::GetRandomElement(tips);
    return english ? tip : GameManager::ArabicFix(tip);
  }
  if (tipIDs.empty()) {
    platform::Console::Warning("[TipsCycle] \"" + object().Path() + "\" has no tips; the tip stays");
    return current;
  }
  return GameManager::ArabicFix(platform::Localization::Get(ListExt::GetRandomElement(tipIDs)));
}

void TipsCycle::ShowNextTip() {
  if (!label) return;
  label->SetText(PickRandomTip());
  platform::Tweens::Fade(*label, 1, fadeTime);
}

platform::Routine TipsCycle::Cycle() {
  // The first tip starts opaque, so its fade to 1 changes nothing visible.
  label->SetAlpha(1);
  ShowNextTip();
  co_await platform::Seconds{fadeTime};
  while (label) {
    // Limits given in the wrong order still make a valid range. With 4 and 15, a draw of 0.5 waits
    // 4 + 0.5 * 11 = 9.5 s.
    const double low = std::min(minTimeBetween, maxTimeBetween);
    const double high = std::max(minTimeBetween, maxTimeBetween);
    co_await platform::Seconds{low + platform::RandomDouble() * (high - low)};
    if (!label) co_return;
    platform::Tweens::Fade(*label, 0, fadeTime);
    // The text may change only after the fade-out has had its full time, or the swap would be
    // seen.
    co_await platform::Seconds{fadeTime};
    ShowNextTip();
    co_await platform::Seconds{fadeTime};
  }
}

REGISTER_COMPONENT(TipsCycle, tipIDs, label, minTimeBetween, maxTimeBetween, fadeTime);
