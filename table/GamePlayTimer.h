// The turn timer's state, on the table's players object: whose turn is timed, until when, and what
// the turn waits for. The table controller arms it.
//
// This form only holds that state: it draws no ring on the avatars and does nothing when a turn
// runs out.
#pragma once

#include <array>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "table/GamePlayTimerRequest.h"

class GamePlayTimer : public platform::Component {
 public:
  using ActiveRequest = GamePlayTimerRequest;
  static constexpr double kTurnSeconds = 10;

  std::array<bool, 4> activateTimer{};  // by local seat
  platform::Clock::TimePoint ETimer{};  // local wall-clock deadline of the running turn
  ActiveRequest RequestTimer = ActiveRequest::NONE;
};
