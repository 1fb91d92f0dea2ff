// A view of the scene: where screen points fall in the world and back, and which layers it sees.
//
// Screen points are real pixels from the bottom-left corner, y up; the z of a screen point is the
// distance in front of the camera. The camera looks along its object's forward (+z) with its up
// (+y) as the screen's up. A `uiSpace` camera shows UI space (see Widget.h): orthographic, one
// world unit per screen pixel, the screen's centre at the camera's position, and it sees what
// lies on either side of its plane.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Physics.h"

namespace platform {

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  float depth = 0;  // cameras of higher depth draw later, over the others, and take touches first
  unsigned cullingMask = ~0u;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool uiSpace = false;

  // Layout values: the culling mask as the named layers it shows, or as all but those it hides.
  // An unknown name is logged and left out.
  void SetCullingLayers(const std::vector<std::string>& names);
  void SetHiddenLayers(const std::vector<std::string>& names);

  bool Sees(int layer) const {
    return layer >= 0 && layer < Layers::Count && (cullingMask & Layers::Mask(layer));
  }
  float aspect() const;
  Vector2 HalfView(float distance) const;
  Vector3 forward() const;
  // The normal of the plane that touches on this camera's layer move in (its forward).
  Vector3 worldProjectionNormal() const { return forward(); }

  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // As a screen point in fractions of the screen (0 to 1 across, bottom-left first); z as above.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  // From the near plane into the scene; distances along it start at the near plane.
  Ray ScreenPointToRay(Vector2 screen) const;
  // Whether the point at that distance along the ray lies between the near and far planes.
  bool WithinClip(const Ray& ray, float distance) const;

  // The enabled camera of an active object tagged "MainCamera", else the first enabled one.
  static Camera* main();
  // Enabled cameras of active objects, highest depth first (equal depths: the earlier created).
  static std::vector<Camera*> allCameras();
  // The first of allCameras() that sees the layer.
  static Camera* ForLayer(int layer);

  // The real screen in pixels (Screen).
  static Vector2 screenSize();

  // UI space without a camera object (for scenes that have none).
  static Vector3 UISpaceToScreen(Vector3 world);
  static Ray UISpaceRay(Vector2 screen);

 private:
  float NearDistance() const;
  float FarDistance() const;
};

}  // namespace platform
