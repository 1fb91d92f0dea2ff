#include "table_room/TutorialManager.h"

#include <cstddef>
#include <string_view>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "modes/GameSelectionScreen.h"
#include "platform/engine/Registry.h"
#include "services/GAManager.h"

platform::Routine TutorialManager::XStart() {
  auto ready = [] {
    return GameSelectionScreen::isInitialized && UserPrefs::MemberInfo.Id == UserPrefs::MemberId();
  };
  co_await platform::Until{ready};
  co_await platform::Frames{1};
  if (UserPrefs::MemberInfo.GamesStarted > 0) co_return;
  GAManager::DesignEvent("Tutorial:GameSelection");
  if (GameManager* manager = GameManager::Instance())
    manager->ChangeState(GameManager::TutorialState::GameSelection_Play);
}

void TutorialManager::OnEnable() {
  UserPrefs::MemberIdLoaded.Remove(memberIdToken_);
  memberIdToken_ = UserPrefs::MemberIdLoaded.Add([self = platform::Ref<TutorialManager>(this)] {
    if (TutorialManager* manager = self.get(); manager && UserPrefs::MemberId() > 0)
      manager->StartRoutine(XStart());
  });
}

void TutorialManager::OnDisable() {
  UserPrefs::MemberIdLoaded.Remove(memberIdToken_);
  memberIdToken_ = 0;
}

void TutorialManager::MoveNextStep() {
  using State = GameManager::TutorialState;
  struct Step {
    State from;
    State to;
    std::string_view event;
  };
  static constexpr Step kSteps[] = {
      {State::GameSelection_Play, State::RoomSelection_FirstRoom, "Tutorial:RoomSelection"},
      {State::RoomSelection_FirstRoom, State::GameRoom_Bet, "Tutorial:GameRoom:Bet"},
      {State::GameRoom_Bet, State::GameRoom_Swipe, "Tutorial:GameRoom:Swipe"},
      {State::GameRoom_Swipe, State::None, "Tutorial:Finished"},
  };
  if (GameManager* manager = GameManager::Instance()) {
    const State now = manager->GetTutorialState();
    for (const Step& step : kSteps) {
      if (step.from != now) continue;
      manager->ChangeState(step.to);
      GAManager::DesignEvent(step.event);
      break;
    }
  }
  moveNextStep = true;
}

void TutorialManager::ChangePosition(const platform::Vector3& initial, const platform::Vector3& final) {
  if (_currentIndex < -1) return;
  const std::size_t next = static_cast<std::size_t>(_currentIndex) + 1;
  if (next >= tutorialSteps.size()) return;
  tutorialSteps[next].handInitialPosition = initial;
  tutorialSteps[next].handFinalPosition = final;
}

platform::Routine TutorialManager::Hide() {
  // Nothing is dimmed or lifted in this form, so there is nothing to fade or put back.
  co_return;
}

REGISTER_COMPONENT(TutorialManager);
