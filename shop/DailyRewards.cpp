/*
 * Shows the daily reward popup at most once at a time, loading the reward calendar first if
 * needed. Start calls Init, which checks the conditions and starts the Load routine, and Load ends
 * in ShowPopup. Only Start tests DailyRewardShownForUser, so a direct call to Init can show the
 * popup again.
 */
#include "shop/DailyRewards.h"

#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "net/rest/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "shop/ShopPopup.h"

namespace {

constexpr const char* kPopupTag = "DailyRewards";

bool CalendarLoaded() {
  const std::optional<DailyRewardBO>& calendar = UserPrefs::DailyRewards;
  return calendar && calendar->rewards && !calendar->rewards->empty();
}

}  // namespace

bool DailyRewards::IsPopupVisible() {
  const platform::SceneObject* shown = platform::Scene::FindWithTag(kPopupTag);
  return shown && !shown->IsMarkedForDestroy() && shown->activeInHierarchy();
}

void DailyRewards::Start() {
  Instance = this;
  if (UserPrefs::SkipRewards || UserPrefs::DailyRewardShownForUser) return;
  Init();
}

void DailyRewards::OnDestroy() {
  // A newer instance may have replaced this one, and its pointer must survive this destruction.
  if (Instance == this) Instance = nullptr;
}

void DailyRewards::Init() {
  if (IsPopupVisible() || (popup && !popup->IsMarkedForDestroy())) return;
  if (GameManager::CurrentTutorialState() != GameManager::TutorialState::None) return;
  if (UserPrefs::MemberInfo.GamesStarted <= 0) {
    platform::Console::Log("[DailyRewards] no game started yet; no daily reward");
    return;
  }
  if (UserPrefs::SkipRewards) return;
  // While an earlier Load is still waiting for its request, another Init must not start a second
  // one.
  if (!loading_.done()) return;
  loading_ = StartRoutine(Load());
}

platform::Routine DailyRewards::Load() {
  if (!CalendarLoaded())
    co_await StartRoutine(NetworkManager::Request(Constants::REWARDS, UserPrefs::MemberId()));
  // Checked again because the request can end without filling in the calendar, and ShowPopup
  // dereferences it.
  if (!CalendarLoaded()) {
    platform::Console::Warning("[DailyRewards] the calendar did not load; no popup");
    co_return;
  }
  if (UserPrefs::DailyRewards->currentReward <= 0) co_return;
  ShowPopup();
}

void DailyRewards::ShowPopup() {
  ShopPopup* shown = ShopPopup::Open("MenusPrefab/DailyRewards", "DailyRewards");
  if (!shown) return;
  const std::string day = std::to_string(UserPrefs::DailyRewards->currentReward);
  shown->Show(
      ShopPopup::Term("DAILY_REWARDS_TITLE"),
      GameManager::ArabicFix(platform::Format(platform::Localization::Get("DAILY_REWARDS_DAY"), day)));
  popup = platform::Ref<platform::SceneObject>(&shown->object());
  // Reached only when the popup opened, so a failed opening leaves a later Start free to try
  // again.
  UserPrefs::DailyRewardShownForUser = true;
}

REGISTER_COMPONENT(DailyRewards);
