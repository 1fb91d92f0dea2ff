// Drag (and two-finger turn and pinch) of an object in a plane through it.
//
// Screen points are projected onto the transform plane with the camera of the first touch (the
// touch's layer; the main camera, else UI space, when it has none). The plane's normal comes from
// the projection: `Layer`, the layer's world projection normal (the object's forward without a
// layer); `Object`, `projectionPlaneNormal` turned by the object; `Global`, `projectionPlaneNormal`
// as it is. The plane is renewed when the gesture is enabled, when the first touch begins and
// when the projection changes.
//
// Nothing moves until the fingers have moved `screenTransformThreshold` pixels; then the gesture
// Begins, every further movement is Changed, and lifting the last finger Ends it (Fails it when
// it never began). Each frame's change goes through the hooks below, which a subclass overrides:
// the Do... hooks compute the change from screen points, ApplyTransform applies it to the object
// (when `applyTransform` is on).
#pragma once

#include "platform/widgets/gestures/Gesture.h"

namespace platform {

class Camera;

class TransformGesture : public Gesture {
 public:
  enum class ProjectionType { Layer, Object, Global };

  float screenTransformThreshold = 10;  // pixels
  bool applyTransform = true;

  ProjectionType projection() const { return projection_; }
  void SetProjection(ProjectionType p);
  Vector3 projectionPlaneNormal() const { return projectionPlaneNormal_; }
  void SetProjectionPlaneNormal(Vector3 n);
  const Plane& transformPlane() const { return transformPlane_; }

  // The change of the last frame: world movement, degrees about rotationAxis(), scale factor.
  Vector3 deltaPosition() const { return deltaPosition_; }
  float deltaRotation() const { return deltaRotation_; }
  float deltaScale() const { return deltaScale_; }
  Vector3 rotationAxis() const { return transformPlane_.normal; }
  // The world movement turned into the object's local space.
  Vector3 localDeltaPosition() const;

 protected:
  void OnEnable() override;
  void TouchesBegan(const std::vector<GestureTouch*>& touches) override;
  void TouchesMoved(const std::vector<GestureTouch*>& touches) override;
  void TouchesEnded(const std::vector<GestureTouch*>& touches) override;
  void OnReset() override;

  // Degrees between the old and new two-finger lines on the plane (signed by its normal).
  virtual float DoRotation(Vector2 oldScreen1, Vector2 oldScreen2, Vector2 newScreen1, Vector2 newScreen2);
  // Ratio of the new two-finger distance on the plane to the old one.
  virtual float DoScaling(Vector2 oldScreen1, Vector2 oldScreen2, Vector2 newScreen1, Vector2 newScreen2);
  // World movement of one finger; fills the threshold buffer until the transform is under way.
  virtual Vector3 DoOnePointTranslation(Vector2 oldScreen, Vector2 newScreen);
  // World movement of the first finger net of the frame's rotation and scaling about the object.
  virtual Vector3 DoTwoPointTranslation(Vector2 oldScreen1, Vector2 oldScreen2, Vector2 newScreen1,
                                        Vector2 newScreen2, float deltaRotation, float deltaScale);
  virtual void ApplyTransform(Transform& target);

  // For the hooks.
  void UpdateProjectionPlane();
  // The screen point on the transform plane (the plane's nearest point to the object when the
  // view runs along the plane).
  Vector3 ProjectScreenPoint(Vector2 screen) const;
  Camera* projectionCamera() const;
  float screenTransformPixelThresholdSquared() const {
    return screenTransformThreshold * screenTransformThreshold;
  }

  bool isTransforming = false;
  Vector2 screenPixelTranslationBuffer;
  Ref<Camera> projectionLayer;

 private:
  ProjectionType projection_ = ProjectionType::Layer;
  Vector3 projectionPlaneNormal_{0, 0, 1};
  Plane transformPlane_;
  Vector3 deltaPosition_;
  float deltaRotation_ = 0;
  float deltaScale_ = 1;
};

}  // namespace platform
