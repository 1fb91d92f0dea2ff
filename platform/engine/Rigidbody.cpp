/*
 * Advances a body by one fixed step at a time. The setters and the Add methods change velocities
 * or collect pushes; Integrate then applies them with gravity, drag and the spin limit, and writes
 * the new pose to the Transform. Linear and angular pushes are kept apart by ForceMode, because
 * mass or inertia and step length apply to some modes and not to others. Velocity is updated
 * before position, so a push already shows in the pose of the step that consumes it. Gravity is a
 * single value shared by all bodies.
 */
#include "platform/engine/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Collider.h"

namespace platform {
namespace {

constexpr Vector3 kDefaultGravity{0, -9.81f, 0};
// Both floors protect divisors: a mass of 0 or a box with no extent still gives a finite
// acceleration.
constexpr float kMinMass = 1e-7f;
constexpr float kMinInertia = 1e-6f;
// How long a body stays under the sleep threshold before it sleeps.
constexpr double kRestBeforeSleep = 0.4;

Vector3 g_gravity = kDefaultGravity;
// The initializer exists for its side effect: it registers a callback that undoes SetGravity.
const bool kReset = StaticReset::Register("Rigidbody gravity", [] { g_gravity = kDefaultGravity; });

bool IsZero(Vector3 v) {
  return v.x == 0 && v.y == 0 && v.z == 0;
}

}  // namespace

Vector3 Rigidbody::gravity() {
  return g_gravity;
}

void Rigidbody::SetGravity(Vector3 g) {
  g_gravity = g;
}

void Rigidbody::SetKinematic(bool kinematic) {
  // Only the change to kinematic clears motion and pending pushes. Integrate leaves early for
  // kinematic bodies, so pushes left here would fire once the body became dynamic again.
  if (kinematic && !kinematic_) {
    velocity_ = angularVelocity_ = {};
    force_ = acceleration_ = impulse_ = velocityChange_ = {};
    torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = {};
  }
  if (!kinematic) sleeping_ = false;
  kinematic_ = kinematic;
}

void Rigidbody::SetVelocity(Vector3 v) {
  velocity_ = v;
  // Setting zero leaves a sleeping body asleep.
  if (!IsZero(v)) WakeUp();
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
  angularVelocity_ = w;
  if (!IsZero(w)) WakeUp();
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  // A zero force returns before `pushed_` is set, so adding nothing on each step does not keep the
  // body awake.
  if (kinematic_ || IsZero(force)) return;
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      acceleration_ += force;
      break;
    case ForceMode::Impulse:
      impulse_ += force;
      break;
    case ForceMode::VelocityChange:
      velocityChange_ += force;
      break;
  }
  pushed_ = true;
  WakeUp();
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (kinematic_ || IsZero(torque)) return;
  switch (mode) {
    case ForceMode::Force:
      torque_ += torque;
      break;
    case ForceMode::Acceleration:
      angularAcceleration_ += torque;
      break;
    case ForceMode::Impulse:
      angularImpulse_ += torque;
      break;
    case ForceMode::VelocityChange:
      angularVelocityChange_ += torque;
      break;
  }
  pushed_ = true;
  WakeUp();
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  const Vector3 at = transform().position();
  const float distance = Vector3::Distance(at, position);
  if (radius > 0 && distance > radius) return;
  // The shift changes the direction only; range and falloff use the real distance. For a body at
  // (3, 0, 0), a blast at the origin, modifier 4 and radius 6, `away` is (3, 4, 0) / 5 and the
  // falloff is 1 - 3/6, so force 100 pushes with (30, 40, 0).
  Vector3 away = at - (position - Vector3{0, upwardsModifier, 0});
  const float length = away.Length();
  // A body exactly at the shifted centre has no direction to normalize, so it is pushed straight
  // up.
  away = length > 1e-6f ? away / length : Vector3{0, 1, 0};
  const float falloff = radius > 0 ? 1 - distance / radius : 1;
  AddForce(away * (force * falloff), mode);
}

void Rigidbody::MovePosition(Vector3 position) {
  // Only the last target set before a step counts.
  moveTo_ = position;
  movePending_ = true;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  turnTo_ = rotation;
  turnPending_ = true;
}

void Rigidbody::Sleep() {
  sleeping_ = true;
  velocity_ = angularVelocity_ = {};
  restTime_ = 0;
}

Vector3 Rigidbody::inertiaTensor() const {
  Vector3 size = transform().lossyScale();
  if (const auto* box = GetComponent<BoxCollider>()) size = Vector3::Scale(size, box->size);
  // Solid box formula: mass 12 and size (1, 2, 3) give (13, 10, 5).
  const float m = std::max(mass, kMinMass) / 12.0f;
  const float x2 = size.x * size.x, y2 = size.y * size.y, z2 = size.z * size.z;
  return {std::max(m * (y2 + z2), kMinInertia), std::max(m * (x2 + z2), kMinInertia),
          std::max(m * (x2 + y2), kMinInertia)};
}

void Rigidbody::FixedUpdate() {
  Integrate(Time::fixedDeltaTime());
}

void Rigidbody::Integrate(double step) {
  const float dt = static_cast<float>(step);
  Transform& t = transform();
  // Pending poses come before the early return below, so they also move kinematic and sleeping
  // bodies.
  if (movePending_) t.SetPosition(moveTo_);
  if (turnPending_) t.SetRotation(turnTo_);
  movePending_ = turnPending_ = false;

  const bool pushed = pushed_;
  pushed_ = false;
  if (kinematic_ || sleeping_) return;

  const float m = std::max(mass, kMinMass);
  Vector3 a = force_ / m + acceleration_;
  if (useGravity) a += g_gravity;
  // With mass 2 and a step of 0.02, a force of 10 adds 0.1 to the velocity, while an impulse of 10
  // adds 5.
  velocity_ += a * dt + impulse_ / m + velocityChange_;
  // The clamp keeps strong drag from reversing the motion: drag 60 at a step of 0.02 would give a
  // factor of -0.2 and gives 0 instead.
  velocity_ = velocity_ * std::clamp(1 - drag * dt, 0.0f, 1.0f);

  // Torques turn into angular velocity through the inertia of the body's own axes.
  const Quaternion r = t.rotation();
  const Vector3 inertia = inertiaTensor();
  // Torque comes in world axes, so it is rotated into the body's axes, divided there and rotated
  // back.
  auto throughInertia = [&](Vector3 torque) {
    Vector3 local = r.Inverse() * torque;
    return r * Vector3{local.x / inertia.x, local.y / inertia.y, local.z / inertia.z};
  };
  angularVelocity_ += throughInertia(torque_) * dt + angularAcceleration_ * dt +
                      throughInertia(angularImpulse_) + angularVelocityChange_;
  angularVelocity_ = angularVelocity_ * std::clamp(1 - angularDrag * dt, 0.0f, 1.0f);
  if (float spin = angularVelocity_.Length(); spin > maxAngularVelocity && spin > 0)
    angularVelocity_ = angularVelocity_ * (maxAngularVelocity / spin);

  // Pushes act in one step only; a lasting force must be added again for each step.
  force_ = acceleration_ = impulse_ = velocityChange_ = {};
  torque_ = angularAcceleration_ = angularImpulse_ = angularVelocityChange_ = {};

  t.SetPosition(t.position() + velocity_ * dt);
  // Without spin there is no axis to turn about. The turn multiplies from the left because the
  // axis is in world space.
  if (float spin = angularVelocity_.Length(); spin > 0) {
    const float degrees = spin * dt * 180.0f / std::numbers::pi_v<float>;
    t.SetRotation(Quaternion::AngleAxis(degrees, angularVelocity_) * r);
  }

  // Only a body that nothing pulls comes to rest.
  const bool pulled = useGravity && !IsZero(g_gravity);
  const float energy =
      0.5f * (Vector3::Dot(velocity_, velocity_) + Vector3::Dot(angularVelocity_, angularVelocity_));
  // Any of these restarts the count, so the rest must be unbroken. At the default threshold, a
  // body that does not spin must be slower than 0.1 units per second.
  if (pulled || pushed || energy >= sleepThreshold) {
    restTime_ = 0;
  } else if ((restTime_ += step) >= kRestBeforeSleep) {
    Sleep();
  }
}

REGISTER_COMPONENT_CUSTOM(Rigidbody) {
  builder.Field("mass", &Rigidbody::mass);
  builder.Field("drag", &Rigidbody::drag);
  builder.Field("angularDrag", &Rigidbody::angularDrag);
  builder.Field("useGravity", &Rigidbody::useGravity);
  builder.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
  builder.Field("sleepThreshold", &Rigidbody::sleepThreshold);
  builder.Property("isKinematic", &Rigidbody::SetKinematic);
  builder.Property("velocity", &Rigidbody::SetVelocity);
  builder.Property("angularVelocity", &Rigidbody::SetAngularVelocity);
}

}  // namespace platform
