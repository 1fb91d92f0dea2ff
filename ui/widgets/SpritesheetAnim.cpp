/*
 * Steps an index back and forth over a list of frames in a routine and puts the frame it lands on
 * into the texture. Play stops any earlier run, checks its inputs and starts the routine, which
 * asks Advance for an index before showing anything.
 */
#include "ui/widgets/SpritesheetAnim.h"

#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/image/Image.h"
#include "platform/widgets/Texture.h"

void SpritesheetAnim::Awake() {
  image = GetComponent<platform::Texture>();
}

void SpritesheetAnim::Play() {
  // Two routines at once would both move i and skip frames.
  Stop();
  if (!image) {
    platform::Console::Warning("[SpritesheetAnim] \"" + object().Path() + "\" has no texture to animate");
    return;
  }
  if (sprites.empty()) {
    platform::Console::Warning("[SpritesheetAnim] \"" + object().Path() + "\" has no frames");
    return;
  }
  running_ = StartRoutine(Animate());
}

void SpritesheetAnim::Stop() {
  StopRoutine(running_);
  running_ = {};
}

bool SpritesheetAnim::Advance() {
  const int last = static_cast<int>(sprites.size()) - 1;
  // Three looping frames from index 0 give 1, 2, 1, 0, 1: the direction turns on reaching an end,
  // so end frames are not shown twice.
  i += forward ? 1 : -1;
  if (i >= last) {
    // The last frame of a one-way run is never shown.
    if (!loop) return false;
    forward = false;
    // A single frame, or an index set from outside, would point past the frames.
    if (i > last) i = last;
  }
  // With a single frame both ends are met in one call, and i stays 0.
  if (i <= 0) {
    i = 0;
    forward = true;
  }
  return true;
}

platform::Routine SpritesheetAnim::Animate() {
  while (Advance()) {
    co_await platform::EndOfFrame{};
    if (!image) co_return;
    const auto& frame = sprites[static_cast<std::size_t>(i)];
    image->SetImage(frame.Get(), frame.path());
    co_await platform::Seconds{speed};
  }
}

REGISTER_COMPONENT(SpritesheetAnim, sprites, speed, loop, image, i, forward);
REGISTER_ANIMATION_EVENT(SpritesheetAnim, Play);
REGISTER_ANIMATION_EVENT(SpritesheetAnim, Stop);
