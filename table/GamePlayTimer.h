// The turn timer, on the table's players object beside the avatars: whose turn is timed, until
// when, and what the turn waits for. The table controller arms it; every frame it fills the ring
// of the timed seat's avatar and, once the 10 s have passed on the local wall clock, closes what
// the turn had open and, on the player's own turn, answers for the player.
#pragma once

#include <array>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "table/GamePlayTimerRequest.h"

namespace platform {
class SceneObject;
}

class CardsController;

class GamePlayTimer : public platform::Component {
 public:
  using ActiveRequest = GamePlayTimerRequest;
  static constexpr double kTurnSeconds = 10;
  // Past this share of a running turn a fast replay of missed actions is over.
  static constexpr double kReplayEndFraction = 0.2;

  std::array<bool, 4> activateTimer{};  // by local seat
  // The other hand layout's play button, hidden when a play turn runs out; may be absent.
  platform::Ref<platform::SceneObject> playCardBtn;
  platform::Clock::TimePoint ETimer{};  // local wall-clock deadline of the running turn
  ActiveRequest RequestTimer = ActiveRequest::NONE;

  // Hides every avatar's ring and forgets every timed seat.
  void ResetTimer();
  // What a turn of `localSeat` that ran out does: only the player's own turn sends a frame.
  void SendTimerEndRequest(int localSeat);

 protected:
  void Start() override;
  void Update() override;

 private:
  void SetRing(int localSeat, float fraction);
  platform::SceneObject* Root() const;
  // The hand of cards on the table screen's object "CardHandHolder", at any depth; null without one.
  CardsController* Hand() const;

  bool ringsShown_ = false;
};
