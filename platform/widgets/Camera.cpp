/*
 * Converts between screen pixels and world space for perspective, orthographic and UI-space
 * cameras, and picks cameras from the live ones. HalfView gives half the view's extent at a
 * distance; ScreenToWorldPoint multiplies by it and WorldToScreenPoint divides by it, so both must
 * keep using it to stay inverse to each other. Constructor and destructor maintain a shared list
 * of raw pointers, which allCameras filters and sorts afresh on each call for main and ForLayer.
 */
#include "platform/widgets/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/widgets/Screen.h"

namespace platform {
namespace {

// UI-space cameras see this far to both sides of their plane.
constexpr float kUIDepth = 10000;

std::vector<Camera*>& Registry() {
  static std::vector<Camera*> all;
  return all;
}

float TanHalfFov(float degrees) {
  // Multiplying by pi / 360 halves the angle and turns it into radians: 60 degrees gives tan(30°),
  // about 0.577. The clamp keeps the result above zero and away from the tangent's pole at 180.
  return std::tan(std::clamp(degrees, 0.01f, 179.0f) * std::numbers::pi_v<float> / 360.0f);
}

}  // namespace

Camera::Camera() {
  Registry().push_back(this);
}

Camera::~Camera() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Vector2 Camera::screenSize() {
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

float Camera::aspect() const {
  Vector2 s = screenSize();
  return s.y > 0 ? s.x / s.y : 1;
}

Vector3 Camera::forward() const {
  return transform().rotation() * Vector3{0, 0, 1};
}

float Camera::NearDistance() const {
  return uiSpace ? -kUIDepth : nearClipPlane;
}

float Camera::FarDistance() const {
  return uiSpace ? kUIDepth : farClipPlane;
}

bool Camera::WithinClip(const Ray& ray, float distance) const {
  // Depth is measured along the camera's forward, not along the ray, because a slanted ray covers
  // less depth than its own length. The small tolerance keeps points lying exactly on a clip
  // plane.
  float depthThere = Vector3::Dot(ray.GetPoint(distance) - transform().position(), forward());
  return distance >= 0 && depthThere >= NearDistance() - 1e-4f && depthThere <= FarDistance() + 1e-4f;
}

// Half the view's width and height in world units at `distance` in front of the camera.
Vector2 Camera::HalfView(float distance) const {
  Vector2 s = screenSize();
  if (uiSpace) return {s.x / 2, s.y / 2};
  if (orthographic) return {orthographicSize * aspect(), orthographicSize};
  // A perspective view widens with distance: at 60 degrees and distance 10, halfH is about 5.77,
  // and a 16:9 screen makes the half width about 10.26. A negative distance gives negative halves.
  float halfH = TanHalfFov(fieldOfView) * distance;
  return {halfH * aspect(), halfH};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Vector2 s = screenSize();
  // Maps 0..width to -1..1, so pixel 480 of 1920 gives -0.5. A screen without size puts the point
  // on the view's axis instead of dividing by zero.
  float nx = s.x > 0 ? screen.x / s.x * 2 - 1 : 0;
  float ny = s.y > 0 ? screen.y / s.y * 2 - 1 : 0;
  Quaternion r = transform().rotation();
  Vector3 right = r * Vector3{1, 0, 0}, up = r * Vector3{0, 1, 0}, fwd = r * Vector3{0, 0, 1};
  auto [halfW, halfH] = HalfView(screen.z);
  return transform().position() + right * (nx * halfW) + up * (ny * halfH) + fwd * screen.z;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector2 s = screenSize();
  Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  // A point level with the camera has no screen position; it goes far off-screen.
  auto [halfW, halfH] = HalfView(std::fabs(local.z) < 1e-6f ? 1e-6f : local.z);
  // Behind a perspective camera the halves are negative, which mirrors x and y about the screen's
  // centre. Callers have to check the returned z to tell such a point from a visible one.
  float nx = halfW != 0 ? local.x / halfW : 0;
  float ny = halfH != 0 ? local.y / halfH : 0;
  return {(nx + 1) / 2 * s.x, (ny + 1) / 2 * s.y, local.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector2 s = screenSize();
  const Vector3 screen = WorldToScreenPoint(world);
  return {s.x > 0 ? screen.x / s.x : 0, s.y > 0 ? screen.y / s.y : 0, screen.z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  if (orthographic || uiSpace) {
    // Without perspective the rays are parallel: the pixel moves the start, and the direction
    // stays the camera's forward.
    Vector3 start = ScreenToWorldPoint({screen.x, screen.y, NearDistance()});
    return Ray(start, forward());
  }
  // Perspective rays fan out from the camera's position through the pixel's point on the near
  // plane, so nearClipPlane has to differ from 0 for the two points to give a direction.
  Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, NearDistance()});
  return Ray(onNear, onNear - transform().position());
}

Camera* Camera::main() {
  auto cameras = allCameras();
  // allCameras orders by depth, so this sorts again by instance id: among several tagged cameras,
  // or when none is tagged, the lowest id wins whatever its depth.
  std::sort(cameras.begin(), cameras.end(),
            [](const Camera* a, const Camera* b) { return a->InstanceId() < b->InstanceId(); });
  for (Camera* c : cameras)
    if (c->object().CompareTag("MainCamera")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (c->isActiveAndEnabled() && !c->IsMarkedForDestroy()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth > b->depth;
    return a->InstanceId() < b->InstanceId();
  });
  return out;
}

Camera* Camera::ForLayer(int layer) {
  for (Camera* c : allCameras())
    if (c->Sees(layer)) return c;
  return nullptr;
}

Vector3 Camera::UISpaceToScreen(Vector3 world) {
  Vector2 s = screenSize();
  // Acts as a UI camera at the world origin without rotation: on a 1920x1080 screen the origin
  // lands at (960, 540). Here z counts from the near plane, so the UI plane itself is at 10000,
  // matching distances along UISpaceRay.
  return {world.x + s.x / 2, world.y + s.y / 2, world.z + kUIDepth};
}

Ray Camera::UISpaceRay(Vector2 screen) {
  Vector2 s = screenSize();
  return Ray({screen.x - s.x / 2, screen.y - s.y / 2, -kUIDepth}, {0, 0, 1});
}

namespace {
unsigned MaskOf(const std::vector<std::string>& names) {
  unsigned mask = 0;
  for (const std::string& name : names) {
    const int layer = Layers::NameToLayer(name);
    if (layer < 0)
      Console::Warning("Camera: there is no layer named \"" + name + "\"");
    else
      mask |= Layers::Mask(layer);
  }
  return mask;
}
}  // namespace

void Camera::SetCullingLayers(const std::vector<std::string>& names) {
  cullingMask = MaskOf(names);
}

void Camera::SetHiddenLayers(const std::vector<std::string>& names) {
  // An unknown name adds no bit, so here it hides nothing, and an empty list shows every layer. In
  // SetCullingLayers an empty list shows none.
  cullingMask = ~MaskOf(names);
}

REGISTER_COMPONENT_CUSTOM(Camera) {
  builder.Field("depth", &Camera::depth);
  // cullingMask, cullingLayers and hiddenLayers all overwrite the same mask, so the one applied
  // last decides it.
  builder.Field("cullingMask", &Camera::cullingMask);
  builder.Property("cullingLayers", &Camera::SetCullingLayers);
  builder.Property("hiddenLayers", &Camera::SetHiddenLayers);
  builder.Field("orthographic", &Camera::orthographic);
  builder.Field("orthographicSize", &Camera::orthographicSize);
  builder.Field("fieldOfView", &Camera::fieldOfView);
  builder.Field("nearClipPlane", &Camera::nearClipPlane);
  builder.Field("farClipPlane", &Camera::farClipPlane);
  builder.Field("uiSpace", &Camera::uiSpace);
}

}  // namespace platform
