// A frame-by-frame picture animation on its object's texture widget: the frames run forwards
// and, when looping, back again (1, 2, ..., last, ..., 0, 1, ...). Started by Play from a
// layout's button or an animation event.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"

namespace platform {
class Image;
class Texture;
}  // namespace platform

class SpritesheetAnim : public platform::Component {
 public:
  std::vector<platform::ResourceRef<platform::Image>> sprites;
  // Seconds each frame shows.
  float speed = 0.1f;
  bool loop = false;
  platform::Ref<platform::Texture> image;
  int i = 0;
  bool forward = true;

  // Starts the animation from the current frame; one already running is stopped first.
  void Play();
  void Stop();
  bool isPlaying() const { return !running_.done(); }

 protected:
  void Awake() override;

 private:
  platform::Routine Animate();
  // Moves to the next frame; false when a non-looping animation has run out.
  bool Advance();

  platform::RoutineHandle running_;
};
