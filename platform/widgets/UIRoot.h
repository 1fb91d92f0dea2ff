// The top of a 2D widget tree: scales its children so the virtual screen fits the real one.
//
// With the defaults the virtual screen is 1080 pixels high and as wide as the real screen's
// shape allows (a 2400 x 1080 phone gives 2400 x 1080, a 1280 x 720 one 1920 x 1080).
#pragma once

#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/widgets/Widget.h"

namespace platform {

class UIRoot : public Component {
 public:
  ~UIRoot() override;

  // The virtual screen. Fitting the height keeps manualHeight; fitting the width keeps
  // manualWidth; both keep the whole virtual screen inside the real one; neither is 1:1.
  int manualWidth = 1920;
  int manualHeight = 1080;
  bool fitWidth = false;
  bool fitHeight = true;

  // Real pixels per virtual pixel.
  float scale() const;
  // Virtual pixels per real pixel, the factor that turns a screen distance into widget units.
  float pixelSizeAdjustment() const;
  // The real screen's size in virtual pixels.
  Vector2 virtualSize() const;
  int activeHeight() const;
  // The real screen in this object's local space and in world space.
  Rect localScreenRect() const;
  std::array<Vector3, 4> worldScreenCorners() const;
  // The real screen around the world origin, for widgets without a UIRoot above.
  static std::array<Vector3, 4> BareScreenCorners();

  // Sets the scale now; also done when the screen size changes and every frame.
  void UpdateScale();

  // Of the UIRoot above `object`, 1 without one.
  static float GetPixelSizeAdjustment(const SceneObject& object);
  static const std::vector<UIRoot*>& list();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Forget();
  EventToken sizeToken_ = 0;
  bool subscribed_ = false;
};

}  // namespace platform
