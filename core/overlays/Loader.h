// The spinner of a loading overlay.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class Loader : public platform::Component {
 public:
  // A fixed step per frame, so the spinner slows with the frame rate rather than jumping.
  static constexpr float kDegreesPerFrame = -7;

  platform::Ref<platform::SceneObject> LoaderBG;

 protected:
  void Update() override;
};

// The empty loading component of the table's loading layout.
class LoadingScript : public platform::Component {};
