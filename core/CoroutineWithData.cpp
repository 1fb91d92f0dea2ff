#include "core/CoroutineWithData.h"

#include <functional>
#include <utility>

#include "platform/engine/Component.h"

namespace {

// Copies the target's value every frame until it ends, then once more: the last value yielded.
platform::Routine Follow(platform::RoutineHandle target, std::any* result) {
  auto caughtUp = [target, result] {
    *result = target.value();
    return target.done();
  };
  co_await platform::Until{caughtUp};
}

}  // namespace

CoroutineWithData::CoroutineWithData(platform::Component& owner, platform::Routine routine) {
  target = owner.StartRoutine(std::move(routine));
  coroutine = owner.StartRoutine(Follow(target, &result));
}

CoroutineWithData::~CoroutineWithData() {
  coroutine.Stop();
}
