// Runs a routine on a component and keeps the last value it yielded, for callers that wait on
// a request routine and then read what it produced:
//
//   CoroutineWithData data(*this, FetchRanks());
//   co_await data.coroutine;
//   if (const auto* ranks = std::any_cast<RanksBO>(&data.result)) ...
//
// The target's own waits (seconds, requests) happen as if it were started directly. Keep the
// object alive while `coroutine` runs; destroying it stops following (the target runs on).
#pragma once

#include <any>

#include "platform/engine/Routine.h"

namespace platform {
class Component;
}

class CoroutineWithData {
 public:
  // Starts the target on `owner` at once.
  CoroutineWithData(platform::Component& owner, platform::Routine target);
  ~CoroutineWithData();
  CoroutineWithData(const CoroutineWithData&) = delete;
  CoroutineWithData& operator=(const CoroutineWithData&) = delete;

  // Done once the target has ended; the handle a caller waits on.
  platform::RoutineHandle coroutine;
  // The last value the target yielded; empty until it yields.
  std::any result;
  // The running target.
  platform::RoutineHandle target;
};
