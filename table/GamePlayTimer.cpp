#include "table/GamePlayTimer.h"

#include <chrono>
#include <cstddef>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "table/Card.h"
#include "table/CardsController.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"
#include "table/links/TableRoomLink.h"
#include "ui/widgets/PlayerProfile.h"

REGISTER_COMPONENT(GamePlayTimer, playCardBtn);

namespace {

// The player's own local seat; none for a watcher, who never answers a turn.
int OwnLocalSeat() {
  const auto& game = UserPrefs::CurrentGame;
  if (!game || !game->PlayerSit || game->PlayerSeat < 0 || game->PlayerSeat > 3) return -1;
  return game->CurrentMembersDetail.localSeats[static_cast<std::size_t>(game->PlayerSeat)];
}

int OwnSeat() {
  return UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerSeat : 0;
}

void SendTimeOver(GamePlayTimer::ActiveRequest request) {
  // The server reads what ran out as the request's number plus 2.
  table_helpers::SendFrame("GamePlayTimer", TableFrames::TimeOver(UserPrefs::GameSettings.GameId, OwnSeat(),
                                                                  static_cast<int>(request) + 2));
}

void DestroyIfAny(platform::SceneObject* object) {
  if (object) platform::Destroy(object);
}

}  // namespace

void GamePlayTimer::Start() {
  activateTimer = {};
  ResetTimer();
  RequestTimer = ActiveRequest::NONE;
}

void GamePlayTimer::ResetTimer() {
  for (int i = 0; i < 4; ++i) SetRing(i, -1);
  activateTimer = {};
  ringsShown_ = false;
}

void GamePlayTimer::Update() {
  if (!UserPrefs::ActivateTimer) {
    // Idle frames touch the avatars only when a ring may still show.
    if (ringsShown_ || activateTimer != std::array<bool, 4>{}) ResetTimer();
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (!activateTimer[static_cast<std::size_t>(i)]) continue;
    const platform::Clock::TimePoint now = platform::Clock::LocalNow();
    if (now >= ETimer) {
      SetRing(i, -1);
      UserPrefs::ActivateTimer = false;
      activateTimer[static_cast<std::size_t>(i)] = false;
      SendTimerEndRequest(i);
      continue;
    }
    const double remaining = std::chrono::duration<double>(ETimer - now).count();
    const double x = (kTurnSeconds - remaining) / kTurnSeconds;
    // The wall clock times the turn, so a replay at a higher scale does not shorten it; the first
    // live turn well under way ends the replay.
    if (x > kReplayEndFraction) platform::Time::SetTimeScale(1);
    SetRing(i, static_cast<float>(x));
    ringsShown_ = true;
  }
}

void GamePlayTimer::SendTimerEndRequest(int localSeat) {
  const bool own = localSeat >= 0 && localSeat == OwnLocalSeat();
  switch (RequestTimer) {
    case ActiveRequest::PLAYING_STATE: {
      CardsController* cards = Hand();
      if (cards) cards->DeActivateAllCards();
      if (platform::SceneObject* button = playCardBtn.get()) button->SetActive(false);
      platform::SceneObject* burst = platform::Scene::FindWithTag("BurstCardPopUp");
      DestroyIfAny(burst ? burst : platform::Scene::Find("BurstCardPopUp(Clone)"));
      if (!own) return;
      if (Card* held = cards ? cards->cardSelected() : nullptr) {
        // The card under the finger goes as if pressed: its own played-card frame answers.
        held->AnimateCard(platform::Vector2{0, 0}, false, Card::PlayType::Press, true, Card::animTime);
        return;
      }
      SendTimeOver(RequestTimer);
      if (GameManager::CurrentTutorialState() == GameManager::TutorialState::GameRoom_Swipe) {
        table_helpers::TutorialHide("the swipe tutorial's end on a missed turn");
        table_helpers::TutorialMoveNextStep("the swipe tutorial's next step");
      }
      return;
    }
    case ActiveRequest::CHOOSE_SUIT: {
      if (own) SendTimeOver(RequestTimer);
      platform::SceneObject* chooser = platform::Scene::Find("ChooseDeck(Clone)");
      DestroyIfAny(chooser ? chooser : platform::Scene::FindWithTag("ChooseDeck"));
      return;
    }
    case ActiveRequest::CHOOSE_BET: {
      // The panel goes at the end of the frame and its pass follows the time-over frame on the wire,
      // as the server expects.
      platform::SceneObject* panel = platform::Scene::FindWithTag("BetPanel");
      if (!panel)
        if (platform::SceneObject* parent = object().parent()) panel = parent->FindChild("BetPanel(Clone)");
      DestroyIfAny(panel);
      if (!own) return;
      SendTimeOver(RequestTimer);
      if (GameManager::CurrentTutorialState() == GameManager::TutorialState::GameRoom_Bet)
        table_helpers::TutorialHide("the bid tutorial's end on a missed bid");
      return;
    }
    case ActiveRequest::NONE:
      return;
  }
}

void GamePlayTimer::SetRing(int localSeat, float fraction) {
  Link<TableRoomLink>::Call("ProfileAt", "the turn ring on an avatar", [&](TableRoomLink& l) {
    if (PlayerProfile* profile = l.ProfileAt(object(), localSeat)) profile->SetTimer(fraction);
  });
}

CardsController* GamePlayTimer::Hand() const {
  // The layout may place the hand inside a holder of its own: the name is looked for at any depth.
  for (CardsController* hand : Root()->GetComponentsInChildren<CardsController>(true))
    if (hand->object().name() == "CardHandHolder") return hand;
  return nullptr;
}

platform::SceneObject* GamePlayTimer::Root() const {
  platform::SceneObject* root = &object();
  while (root->parent()) root = root->parent();
  return root;
}
