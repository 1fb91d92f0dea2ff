/*
 * Turns the movement of one or two fingers into a world-space move, turn and scale of the object,
 * measured where the view rays meet a plane through it. The first touch sets the camera and renews
 * the plane. Each move computes rotation and scaling before the two-finger translation, which
 * needs both, then stores the deltas, applies them and changes the state last, so the object has
 * already moved by then. Until isTransforming is set, movement only gathers in a pixel buffer,
 * which OnReset empties.
 */
#include "platform/widgets/gestures/TransformGesture.h"

#include <cmath>
#include <numbers>

#include "platform/widgets/Camera.h"
#include "platform/widgets/WidgetFields.h"

namespace platform {
namespace {

constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

float SquaredLength(Vector3 v) {
  return Vector3::Dot(v, v);
}

Vector3 Normalised(Vector3 v) {
  float len = v.Length();
  return len > 1e-5f ? v / len : Vector3::Zero();
}

}  // namespace

void TransformGesture::SetProjection(ProjectionType p) {
  projection_ = p;
  UpdateProjectionPlane();
}

void TransformGesture::SetProjectionPlaneNormal(Vector3 n) {
  // Giving a normal means using it: a layer projection turns into an object one.
  if (projection_ == ProjectionType::Layer) projection_ = ProjectionType::Object;
  n = Normalised(n);
  if (SquaredLength(n - projectionPlaneNormal_) < 1e-10f) return;
  projectionPlaneNormal_ = n;
  UpdateProjectionPlane();
}

Vector3 TransformGesture::localDeltaPosition() const {
  return transform().worldToLocalMatrix().MultiplyVector(deltaPosition_);
}

Camera* TransformGesture::projectionCamera() const {
  if (Camera* c = projectionLayer.get()) return c;
  return Camera::main();
}

void TransformGesture::UpdateProjectionPlane() {
  Vector3 n;
  switch (projection_) {
    case ProjectionType::Layer:
      n = projectionLayer ? projectionLayer->worldProjectionNormal()
                          : transform().rotation() * Vector3{0, 0, 1};
      break;
    case ProjectionType::Object:
      n = transform().TransformDirection(projectionPlaneNormal_);
      break;
    case ProjectionType::Global:
      n = projectionPlaneNormal_;
      break;
  }
  // Anchored at the object's position at this moment; if the object leaves the plane later, the
  // plane stays behind until the next call.
  transformPlane_ = Plane(n, transform().position());
}

Vector3 TransformGesture::ProjectScreenPoint(Vector2 screen) const {
  Camera* cam = projectionCamera();
  Ray ray = cam ? cam->ScreenPointToRay(screen) : Camera::UISpaceRay(screen);
  const Vector3 n = transformPlane_.normal;
  float facing = Vector3::Dot(ray.direction, n);
  // A ray almost parallel to the plane has no usable crossing and would divide by nearly zero, so
  // the object's own position stands in.
  if (std::fabs(facing) < 1e-9f) return transform().position();
  // Solves dot(origin + t * direction, n) + distance = 0 for t. With the origin at z = -10,
  // direction and normal both (0, 0, 1) and distance 0, t is -(-10 + 0) / 1 = 10.
  float t = -(Vector3::Dot(ray.origin, n) + transformPlane_.distance) / facing;
  return ray.GetPoint(t);
}

void TransformGesture::OnEnable() {
  UpdateProjectionPlane();
}

void TransformGesture::TouchesBegan(const std::vector<GestureTouch*>& touches) {
  if (state() == GestureState::Possible && touchCount() == static_cast<int>(touches.size())) {
    projectionLayer = touches.front()->layer;
    UpdateProjectionPlane();
  }
}

void TransformGesture::TouchesMoved(const std::vector<GestureTouch*>&) {
  if (!isActive()) return;
  const auto& all = activeTouches();
  Vector3 dP;
  float dR = 0, dS = 1;
  // With three or more fingers, only the first two in the list count.
  if (all.size() == 1) {
    dP = DoOnePointTranslation(all[0]->previousPosition, all[0]->position);
  } else {
    Vector2 o1 = all[0]->previousPosition, o2 = all[1]->previousPosition;
    Vector2 n1 = all[0]->position, n2 = all[1]->position;
    dR = DoRotation(o1, o2, n1, n2);
    dS = DoScaling(o1, o2, n1, n2);
    dP = DoTwoPointTranslation(o1, o2, n1, n2, dR, dS);
  }
  deltaPosition_ = dP;
  deltaRotation_ = dR;
  deltaScale_ = dS;
  // A frame without a measurable change leaves the state alone, but its deltas are already stored,
  // so the getters do not go on showing an older movement.
  if (SquaredLength(dP) < 1e-10f && std::fabs(dR) < 1e-6f && std::fabs(dS - 1) < 1e-6f) return;
  if (applyTransform) ApplyTransform(transform());
  SetState(state() == GestureState::Possible ? GestureState::Began : GestureState::Changed);
}

void TransformGesture::TouchesEnded(const std::vector<GestureTouch*>&) {
  if (touchCount() > 0) return;
  if (state() == GestureState::Began || state() == GestureState::Changed)
    SetState(GestureState::Ended);
  else if (state() == GestureState::Possible)
    SetState(GestureState::Failed);
}

void TransformGesture::OnReset() {
  isTransforming = false;
  screenPixelTranslationBuffer = {};
  deltaPosition_ = {};
  deltaRotation_ = 0;
  deltaScale_ = 1;
}

float TransformGesture::DoRotation(Vector2 oldScreen1, Vector2 oldScreen2, Vector2 newScreen1,
                                   Vector2 newScreen2) {
  if (!isTransforming) return 0;
  Vector3 before = ProjectScreenPoint(oldScreen2) - ProjectScreenPoint(oldScreen1);
  Vector3 after = ProjectScreenPoint(newScreen2) - ProjectScreenPoint(newScreen1);
  if (before.Length() * after.Length() < 1e-15f) return 0;
  float sine = Vector3::Dot(Vector3::Cross(before, after), transformPlane_.normal);
  // Sine and cosine both carry the product of the two lengths, so atan2 needs no normalising.
  // Before (1, 0, 0), after (0, 1, 0) and normal (0, 0, 1) give atan2(1, 0), which is 90 degrees.
  return std::atan2(sine, Vector3::Dot(before, after)) * kRad2Deg;
}

float TransformGesture::DoScaling(Vector2 oldScreen1, Vector2 oldScreen2, Vector2 newScreen1,
                                  Vector2 newScreen2) {
  if (!isTransforming) return 1;
  float before = (ProjectScreenPoint(oldScreen2) - ProjectScreenPoint(oldScreen1)).Length();
  float after = (ProjectScreenPoint(newScreen2) - ProjectScreenPoint(newScreen1)).Length();
  // Fingers 2 units apart that move to 3 give 1.5; a start distance near zero gives 1 rather than
  // a huge factor.
  return before < 1e-6f ? 1 : after / before;
}

Vector3 TransformGesture::DoOnePointTranslation(Vector2 oldScreen, Vector2 newScreen) {
  if (isTransforming) return ProjectScreenPoint(newScreen) - ProjectScreenPoint(oldScreen);
  screenPixelTranslationBuffer = screenPixelTranslationBuffer + (newScreen - oldScreen);
  Vector2 b = screenPixelTranslationBuffer;
  // Both sides are squared, which spares a root. At a threshold of 10, a buffer of (6, 8) sums to
  // 100 and still waits, while (6, 9) sums to 117 and starts the drag.
  if (b.x * b.x + b.y * b.y <= screenTransformPixelThresholdSquared()) return {};
  // Past the threshold the object catches up with the whole movement so far.
  isTransforming = true;
  return ProjectScreenPoint(newScreen) - ProjectScreenPoint(newScreen - b);
}

Vector3 TransformGesture::DoTwoPointTranslation(Vector2 oldScreen1, Vector2, Vector2 newScreen1, Vector2,
                                                float deltaRotation, float deltaScale) {
  if (!isTransforming) {
    screenPixelTranslationBuffer = screenPixelTranslationBuffer + (newScreen1 - oldScreen1);
    Vector2 b = screenPixelTranslationBuffer;
    // Unlike the one-finger hook, the frame that crosses the threshold still returns no movement;
    // turning and scaling also start with the next one.
    if (b.x * b.x + b.y * b.y > screenTransformPixelThresholdSquared()) isTransforming = true;
    return {};
  }
  Vector3 pivot = transform().position();
  Vector3 before = ProjectScreenPoint(oldScreen1) - pivot;
  // Where the finger's old point would land if the object only turned and scaled about its
  // position; the rest of the way to the new point is the move. With the pivot at zero, an old
  // point (1, 0, 0), no turn and scale 2, it lands on (2, 0, 0), so a finger now at (3, 0, 0)
  // moves the object by (1, 0, 0).
  Vector3 turned = Quaternion::AngleAxis(deltaRotation, transformPlane_.normal) * before * deltaScale;
  return ProjectScreenPoint(newScreen1) - (pivot + turned);
}

void TransformGesture::ApplyTransform(Transform& target) {
  if (std::fabs(deltaScale_ - 1) > 1e-6f * std::fmax(1.0f, std::fabs(deltaScale_)))
    target.SetLocalScale(target.localScale() * deltaScale_);
  // Multiplying from the left turns the object about the plane's normal in world space, not about
  // an axis of its own.
  if (std::fabs(deltaRotation_) > 1e-6f)
    target.SetRotation(Quaternion::AngleAxis(deltaRotation_, transformPlane_.normal) * target.rotation());
  if (SquaredLength(deltaPosition_) >= 1e-10f) target.SetPosition(target.position() + deltaPosition_);
}

KOLVISA_NAMED_ENUM_FIELD(TransformGesture::ProjectionType, "Layer", "Object", "Global");

REGISTER_COMPONENT_CUSTOM(TransformGesture) {
  builder.Field("screenTransformThreshold", &TransformGesture::screenTransformThreshold);
  builder.Field("applyTransform", &TransformGesture::applyTransform);
  // Registered through the setters because they also renew the plane; a plain write would leave it
  // on the old setting.
  builder.Property("projection", &TransformGesture::SetProjection);
  builder.Property("projectionPlaneNormal", &TransformGesture::SetProjectionPlaneNormal);
}

}  // namespace platform
