#include "table/KolvisaSelect_PopIn.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

REGISTER_COMPONENT(KolvisaSelect_PopIn, startDelay);

namespace {

// The engine's math has no spherical blend; t is clamped to 0..1 and the short way round is taken.
platform::Quaternion Slerp(platform::Quaternion a, platform::Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t;
  float wb = t;
  if (dot < 0.9995f) {
    const float angle = std::acos(std::min(dot, 1.0f));
    const float sine = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  platform::Quaternion out{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
                           wa * a.w + wb * b.w};
  const float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w);
  if (length > 0) out = {out.x / length, out.y / length, out.z / length, out.w / length};
  return out;
}

}  // namespace

void KolvisaSelect_PopIn::Init() {
  timer = platform::Time::time();
}

void KolvisaSelect_PopIn::Awake() {
  myTransform = &transform();
  startScale = myTransform->localScale().x;
  myTransform->SetLocalScale({0, 0, 0});
  myTransform->SetLocalRotation(platform::Quaternion::Euler({0, 0, 90}));
}

void KolvisaSelect_PopIn::Update() {
  if (!(platform::Time::time() - timer > startDelay)) return;
  const auto dt = static_cast<float>(platform::Time::deltaTime());
  const float step = std::clamp(dt * kSpeed, 0.0f, 1.0f);
  float scale = myTransform->localScale().x;
  if (direction == Direction::Forward) {
    scale += (startScale - scale) * step;
    myTransform->SetLocalScale({scale, scale, scale});
    myTransform->SetLocalRotation(
        Slerp(myTransform->localRotation(), platform::Quaternion::Identity(), dt * kSpeed));
    return;
  }
  scale += (0 - scale) * step;
  myTransform->SetLocalScale({scale, scale, scale});
  myTransform->SetLocalRotation(
      Slerp(myTransform->localRotation(), platform::Quaternion::Euler({0, 0, -90}), dt * kSpeed));
  if (scale < kGoneScale) platform::Destroy(&object());
}
