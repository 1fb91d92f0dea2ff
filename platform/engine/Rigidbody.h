// Rigid bodies as far as the table needs them: gravity, drag, forces and torques integrated at the
// engine's fixed step, kinematic bodies that only code moves, and sleep. Bodies do not collide.
//
// Forces added at any time act at the next fixed step (in the body's FixedUpdate, so a force
// added in the FixedUpdate of a later-created component waits one step more).
#pragma once

#include "platform/engine/Component.h"

namespace platform {

enum class ForceMode {
  Force,          // mass x acceleration, over the step
  Acceleration,   // over the step, whatever the mass
  Impulse,        // mass x velocity change, at once
  VelocityChange  // at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  float mass = 1;
  float drag = 0;  // of velocity, per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  float maxAngularVelocity = 7;  // radians per second
  // Kinetic energy per unit of mass under which a body without gravity falls asleep.
  float sleepThreshold = 0.005f;

  // A kinematic body ignores gravity and forces; code moves it. Becoming kinematic stops it.
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);

  // World units per second; setting wakes the body.
  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v);
  // Radians per second about world axes.
  Vector3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Torque about world axes.
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // A push away from `position` (moved down by `upwardsModifier`, which lifts what it throws),
  // fading to nothing at `radius`; a radius of 0 pushes at any distance.
  void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // Moves the body to a world pose at the next fixed step.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  // A sleeping body stays put (even under gravity) until woken by a force, a velocity or WakeUp.
  void Sleep();
  void WakeUp() { sleeping_ = false; }
  bool IsSleeping() const { return sleeping_; }

  // Diagonal, in the body's own axes: from its BoxCollider and scale (a unit box without one).
  Vector3 inertiaTensor() const;

  static Vector3 gravity();
  static void SetGravity(Vector3 g);

 protected:
  void FixedUpdate() override;

 private:
  void Integrate(double dt);

  bool kinematic_ = false;
  bool sleeping_ = false;
  Vector3 velocity_;
  Vector3 angularVelocity_;
  Vector3 force_, acceleration_, impulse_, velocityChange_;
  Vector3 torque_, angularAcceleration_, angularImpulse_, angularVelocityChange_;
  bool pushed_ = false;  // something acted on it since the last step
  bool movePending_ = false, turnPending_ = false;
  Vector3 moveTo_;
  Quaternion turnTo_;
  double restTime_ = 0;
};

}  // namespace platform
