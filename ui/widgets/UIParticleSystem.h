// A 2D particle emitter inside the UI: a widget whose particles are sprite widgets under it, so
// they sort and clip with the rest of the interface. Gravity emitters throw particles out at a
// speed and angle and pull them by gravity, radial and tangential acceleration; radius emitters
// circle them round the source while their radius grows or shrinks.
//
// Every setting has a base and a variance: a particle draws base + variance * r, r uniform in
// [-1, 1] and drawn afresh for each value. Emitters are configured by the screen layouts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/widgets/Widget.h"

namespace platform {
class Sprite;
}

enum class UIParticleSimulationSpace { Local = 0, World = 1 };
enum class UIParticleMode { Gravity = 0, Radius = 1 };

class UIParticle;

class UIParticleSystem : public platform::Widget {
 public:
  std::string Atlas;
  std::string SpriteName;
  UIParticleSimulationSpace SimulationSpace = UIParticleSimulationSpace::Local;
  int MaxParticles = 50;
  float Angle = 0;
  float AngleVariance = 0;
  // Seconds of emission; -1 emits for ever.
  float Duration = -1;
  platform::Color StartColor = platform::Color::White();
  platform::Color StartColorVariance = platform::Color::Clear();
  platform::Color FinishColor = platform::Color::White();
  platform::Color FinishColorVariance = platform::Color::Clear();
  float StartParticleSize = 1;
  float StartParticleSizeVariance = 0;
  // -1 keeps the start size.
  float FinishParticleSize = -1;
  float FinishParticleSizeVariance = 0;
  platform::Vector2 SourcePosition;
  platform::Vector2 SourcePositionVariance;
  float RotationStart = 0;
  float RotationStartVariance = 0;
  float RotationEnd = 0;
  float RotationEndVariance = 0;
  float ParticleLifespan = 1;
  float ParticleLifespanVariance = 0;
  // Births per second; 0 or less emits nothing.
  float EmissionRate = 10;
  UIParticleMode EmitterType = UIParticleMode::Gravity;
  platform::Vector2 Gravity;
  float Speed = 0;
  float SpeedVariance = 0;
  float RadialAcceleration = 0;
  float RadialAccelVariance = 0;
  float TangentialAcceleration = 0;
  float TangentialAccelVariance = 0;
  bool RotationIsDir = false;
  float StartRadius = 0;
  float StartRadiusVariance = 0;
  // -1 keeps the radius.
  float FinishRadius = -1;
  float FinishRadiusVariance = 0;
  float RotatePerSecond = 0;
  float RotatePerSecondVariance = 0;

  std::vector<platform::Ref<UIParticle>> Particles;
  // Seconds gathered toward the next birth.
  float EmitCounter = 0;
  float Elapsed = 0;
  bool IsPlaying = false;

  // Where every particle's r comes from: the platform's random source when empty. Tests (and
  // anything that wants a repeatable effect) put their own here; values are kept to [-1, 1].
  std::function<float()> randomSource;

  void ResetSystem();
  void StopSystem();
  // Null with MaxParticles alive, or when the emitter type is unknown.
  UIParticle* AddParticle();
  void RemoveParticle(UIParticle* particle);
  // The live particles (those not yet removed).
  int ParticleCount() const;

  // A fresh r in [-1, 1].
  float DrawUnit() const;

  // |x - (-1)| within the float tolerance the settings' "-1 means unset" test allows.
  static bool IsMinusOne(float x);

 protected:
  void Start() override;
  void Update() override;

 private:
  void PruneParticles();
};

// One particle: the component on a particle sprite that its emitter moves.
class UIParticle : public platform::Component {
 public:
  platform::Ref<platform::Sprite> Sprite;
  platform::Ref<UIParticleSystem> ParticleSystem;
  // Offset from the birth point.
  platform::Vector2 Pos;
  // Local or world birth point, by the emitter's simulation space.
  platform::Vector3 StartPos;
  platform::Color Color;
  // Per second.
  platform::Color DeltaColor = platform::Color::Clear();
  float Size = 1;
  float DeltaSize = 0;
  // Degrees about the sprite's forward axis.
  float Rotation = 0;
  float DeltaRotation = 0;
  float TimeToLive = 0;

  // Draws the start values; the kinds add their own after the base.
  virtual void Setup();
  // One frame's motion; the kinds add their own after the base.
  virtual void Activate(float frameTime);
  // base + variance * r.
  float Random(float base, float variance) const;

 protected:
  void Start() override;
  void Update() override;

  const UIParticleSystem& settings() const { return *ParticleSystem; }
  // How much a value changes per second to go from `from` to `to` over the particle's life;
  // nothing for a particle without a life (it dies on its first update).
  float PerSecond(float from, float to) const;
};

class UIGravityParticle : public UIParticle {
 public:
  platform::Vector2 Dir;
  float RadialAccel = 0;
  float TangentialAccel = 0;

  void Setup() override;
  void Activate(float frameTime) override;
};

class UIRadiusParticle : public UIParticle {
 public:
  // Radians.
  float Angle = 0;
  // Radians per second, whatever the name says.
  float DegreesPerSecond = 0;
  float Radius = 0;
  float DeltaRadius = 0;

  void Setup() override;
  void Activate(float frameTime) override;
};
