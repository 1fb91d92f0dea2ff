/*
 * Emits sprites that move, change colour and die by themselves. The emitter's Update turns frame
 * time into births, and AddParticle builds a child object with a sprite and the particle component
 * for the chosen mode. From then on the particle drives itself: Start draws its values through
 * Setup, then Update ages it, calls Activate for the motion and writes the result to the transform
 * and sprite, or has the emitter remove it when its life ends. Particles read the settings through
 * their reference to the emitter, and the Particles list caps the births.
 */
#include "ui/widgets/UIParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/crypto/Random.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetFields.h"

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;

bool Alive(const platform::Ref<UIParticle>& p) {
  // An object marked for destruction can still be reachable, so it has to count as dead here, or
  // it would hold a place under MaxParticles.
  return p && !p->IsMarkedForDestroy() && !p->object().IsMarkedForDestroy();
}

}  // namespace

// ---- Emitter ---------------------------------------------------------------------------------

bool UIParticleSystem::IsMinusOne(float x) {
  // Near -1 the tolerance is 1e-6, so -1.0000001 passes and -1.00001 does not.
  const float tolerance =
      std::max(1e-6f * std::max(std::fabs(x), 1.0f), 8 * std::numeric_limits<float>::denorm_min());
  return std::fabs(x - -1.0f) < tolerance;
}

float UIParticleSystem::DrawUnit() const {
  // Stretches the platform's draw to the range about zero: 0.75 becomes 0.5.
  if (!randomSource) return static_cast<float>(platform::RandomDouble() * 2 - 1);
  const float r = randomSource();
  // A value that is not finite becomes 0, so the setting falls back to its plain base.
  return std::isfinite(r) ? std::clamp(r, -1.0f, 1.0f) : 0.0f;
}

void UIParticleSystem::Start() {
  Widget::Start();
  ResetSystem();
}

void UIParticleSystem::ResetSystem() {
  for (const auto& p : Particles)
    if (p) platform::Destroy(&p->object());
  Particles.clear();
  EmitCounter = 0;
  Elapsed = 0;
  IsPlaying = true;
}

void UIParticleSystem::StopSystem() {
  // Only births stop. Living particles keep updating and run out their own lives.
  IsPlaying = false;
}

void UIParticleSystem::PruneParticles() {
  std::erase_if(Particles, [](const platform::Ref<UIParticle>& p) { return !Alive(p); });
}

int UIParticleSystem::ParticleCount() const {
  // Counts without erasing, so the method can stay const; dead entries wait for PruneParticles.
  return static_cast<int>(std::count_if(Particles.begin(), Particles.end(), Alive));
}

void UIParticleSystem::Update() {
  Widget::Update();
  // Written as a negated comparison so that a NaN rate is refused too, before the division below.
  // Elapsed does not advance on this path, so a zero rate uses up no Duration.
  if (!IsPlaying || !(EmissionRate > 0)) return;
  const auto frameTime = static_cast<float>(platform::Time::deltaTime());
  // A full emitter gathers no time, so freed places fill at the rate, not in a burst.
  if (ParticleCount() < MaxParticles) EmitCounter += frameTime;
  const float interval = 1 / EmissionRate;
  // At rate 10 the interval is 0.1 s: a frame of 0.25 s gives two births and carries about 0.05 s
  // over to the next frame.
  while (EmitCounter > interval) {
    const float before = EmitCounter;
    EmitCounter -= interval;
    // A rate so high that the interval vanishes against the counter would never end the loop.
    if (EmitCounter == before) EmitCounter = 0;
    // A refusal ends the loop, since further tries this frame would be refused as well.
    if (!AddParticle()) break;
  }
  // Counted after the births, so the frame that passes Duration still emits.
  Elapsed += frameTime;
  if (!IsMinusOne(Duration) && Elapsed > Duration) IsPlaying = false;
}

UIParticle* UIParticleSystem::AddParticle() {
  // Must come first: dead entries would count against the limit, and the front() calls below rely
  // on a live particle.
  PruneParticles();
  if (static_cast<int>(Particles.size()) >= MaxParticles) return nullptr;
  // Checked before the sprite exists, so a refused birth leaves nothing behind.
  if (EmitterType != UIParticleMode::Gravity && EmitterType != UIParticleMode::Radius) {
    platform::Console::Error("emitterType error");
    return nullptr;
  }

  const platform::Sprite* model = nullptr;
  if (!Particles.empty()) model = Particles.front()->Sprite.get();
  // The Sprite field is filled only in the particle's Start, so a particle that has not started
  // yet is asked for its component instead.
  if (!model && !Particles.empty()) model = Particles.front()->GetComponent<platform::Sprite>();

  platform::SceneObject& o = platform::SceneObject::Create("Particle", &object());
  o.SetLayer(object().layer());
  o.transform().SetLocalPosition({0, 0, 0});
  auto& sprite = o.AddComponent<platform::Sprite>();
  // Hidden until its first update has placed, scaled, turned and coloured it.
  sprite.SetEnabled(false);
  // A new particle copies the look of the oldest living one; with none alive it takes the
  // emitter's own atlas, sprite name, size and depth.
  if (model) {
    sprite.SetAtlas(model->atlasName());
    sprite.SetSpriteName(model->spriteName());
    sprite.SetType(model->type());
    sprite.SetPivot(model->pivot());
    sprite.SetDimensions(model->width(), model->height());
    sprite.SetDepth(model->depth());
  } else {
    sprite.SetAtlas(Atlas);
    sprite.SetSpriteName(SpriteName);
    sprite.SetDimensions(width(), height());
    sprite.SetDepth(depth());
  }

  UIParticle* particle = nullptr;
  if (EmitterType == UIParticleMode::Gravity)
    particle = &o.AddComponent<UIGravityParticle>();
  else
    particle = &o.AddComponent<UIRadiusParticle>();
  // Has to be set before the particle's Start runs, which destroys an object without an emitter.
  particle->ParticleSystem = this;
  Particles.emplace_back(particle);
  return particle;
}

void UIParticleSystem::RemoveParticle(UIParticle* particle) {
  if (!particle) return;
  // Dropped from the list before the object is destroyed; null entries go in the same pass.
  std::erase_if(Particles,
                [particle](const platform::Ref<UIParticle>& p) { return !p || p.get() == particle; });
  platform::Destroy(&particle->object());
}

// ---- Particles -------------------------------------------------------------------------------

float UIParticle::Random(float base, float variance) const {
  // Base 10 with variance 2 and a draw of -0.5 gives 9.
  return base + variance * settings().DrawUnit();
}

float UIParticle::PerSecond(float from, float to) const {
  // A life of 2 s turns a change from 1 to 0 into -0.5 per second.
  if (!(TimeToLive > 0)) return 0;
  const float rate = (to - from) / TimeToLive;
  // A tiny life can push the division to infinity; a rate of 0 then holds the start value.
  return std::isfinite(rate) ? rate : 0;
}

void UIParticle::Start() {
  Sprite = GetComponent<platform::Sprite>();
  if (Sprite) Sprite->SetEnabled(false);
  if (!ParticleSystem) {
    platform::Console::Warning("[UIParticle] \"" + object().Path() + "\" has no emitter; it is removed");
    platform::Destroy(&object());
    return;
  }
  // Virtual, so the kind's own Setup runs; it calls the base version first.
  Setup();
}

void UIParticle::Setup() {
  const UIParticleSystem& s = settings();
  // Drawn before the rest because PerSecond divides by it. A negative draw becomes 0, and the
  // particle dies on its first update without being shown.
  TimeToLive = std::max(Random(s.ParticleLifespan, s.ParticleLifespanVariance), 0.0f);
  Pos = {Random(s.SourcePosition.x, s.SourcePositionVariance.x),
         Random(s.SourcePosition.y, s.SourcePositionVariance.y)};

  Color = {Random(s.StartColor.r, s.StartColorVariance.r), Random(s.StartColor.g, s.StartColorVariance.g),
           Random(s.StartColor.b, s.StartColorVariance.b), Random(s.StartColor.a, s.StartColorVariance.a)};
  const platform::Color finish{
      Random(s.FinishColor.r, s.FinishColorVariance.r), Random(s.FinishColor.g, s.FinishColorVariance.g),
      Random(s.FinishColor.b, s.FinishColorVariance.b), Random(s.FinishColor.a, s.FinishColorVariance.a)};
  DeltaColor = {PerSecond(Color.r, finish.r), PerSecond(Color.g, finish.g), PerSecond(Color.b, finish.b),
                PerSecond(Color.a, finish.a)};

  Size = std::max(Random(s.StartParticleSize, s.StartParticleSizeVariance), 0.0f);
  DeltaSize =
      UIParticleSystem::IsMinusOne(s.FinishParticleSize)
          ? 0
          : PerSecond(Size, std::max(Random(s.FinishParticleSize, s.FinishParticleSizeVariance), 0.0f));

  Rotation = Random(s.RotationStart, s.RotationStartVariance);
  DeltaRotation = PerSecond(Rotation, Random(s.RotationEnd, s.RotationEndVariance));

  // Taken once at birth. In world space the particle therefore stays behind when the emitter
  // moves; in local space it travels along.
  StartPos = s.SimulationSpace == UIParticleSimulationSpace::World ? transform().position()
                                                                   : transform().localPosition();
}

void UIParticle::Activate(float frameTime) {
  Color.r += DeltaColor.r * frameTime;
  Color.g += DeltaColor.g * frameTime;
  Color.b += DeltaColor.b * frameTime;
  Color.a += DeltaColor.a * frameTime;
  Size = std::max(Size + DeltaSize * frameTime, 0.0f);
  Rotation += DeltaRotation * frameTime;
}

void UIParticle::Update() {
  if (!ParticleSystem) return;
  const auto frameTime = static_cast<float>(platform::Time::deltaTime());
  TimeToLive -= frameTime;
  if (TimeToLive <= 0) {
    // Return straight after this: the particle's object is being destroyed.
    ParticleSystem->RemoveParticle(this);
    return;
  }
  Activate(frameTime);

  platform::Transform& t = transform();
  if (settings().SimulationSpace == UIParticleSimulationSpace::World) {
    // Going back to the birth point each frame keeps Pos from adding up. Pos is then added in
    // local units, so the offset follows the parent's scale and turn.
    t.SetPosition(StartPos);
    t.SetLocalPosition(t.localPosition() + platform::Vector3{Pos.x, Pos.y, 0});
  } else {
    t.SetLocalPosition({StartPos.x + Pos.x, StartPos.y + Pos.y, StartPos.z});
  }
  // Size is a scale factor, not a length: 1 shows the sprite at its own dimensions.
  t.SetLocalScale({Size, Size, t.localScale().z});
  // Rotation is the particle's angle (it already moves with time), so it is set, never added:
  // the look then does not depend on the frame rate.
  t.SetLocalRotation(platform::Quaternion::Euler({0, 0, Rotation}));

  if (Sprite) {
    Sprite->SetColor(Color);
    if (!Sprite->enabled()) Sprite->SetEnabled(true);
  }
}

void UIGravityParticle::Setup() {
  UIParticle::Setup();
  const UIParticleSystem& s = settings();
  // Angle 90 and speed 100 give a direction of about (0, 100).
  const float a = Random(s.Angle, s.AngleVariance) * kDegToRad;
  const float v = Random(s.Speed, s.SpeedVariance);
  Dir = {std::cos(a) * v, std::sin(a) * v};
  RadialAccel = Random(s.RadialAcceleration, s.RadialAccelVariance);
  TangentialAccel = Random(s.TangentialAcceleration, s.TangentialAccelVariance);
  // Replaces the start angle drawn by the base; the sign is flipped, so a direction of (0, 100)
  // gives -90. DeltaRotation is still added over time.
  if (s.RotationIsDir) Rotation = std::atan2(Dir.y, Dir.x) * 180 / -std::numbers::pi_v<float>;
}

void UIGravityParticle::Activate(float frameTime) {
  UIParticle::Activate(frameTime);
  platform::Vector2 radial;
  const float length = Pos.Length();
  // At the centre there is no outward direction, and dividing by a length near zero would blow up.
  if (length > 1e-5f) radial = Pos * (1 / length);
  // The outward direction turned by a quarter: (1, 0) becomes (0, 1).
  const platform::Vector2 tangential{-radial.y, radial.x};
  // Velocity changes first and the new velocity moves the particle. A positive RadialAccel pushes
  // outward, a negative one pulls inward.
  Dir = Dir + (radial * RadialAccel + tangential * TangentialAccel + settings().Gravity) * frameTime;
  Pos = Pos + Dir * frameTime;
}

void UIRadiusParticle::Setup() {
  UIParticle::Setup();
  const UIParticleSystem& s = settings();
  Radius = Random(s.StartRadius, s.StartRadiusVariance);
  DeltaRadius = UIParticleSystem::IsMinusOne(s.FinishRadius)
                    ? 0
                    : PerSecond(Radius, Random(s.FinishRadius, s.FinishRadiusVariance));
  // Converted to radians once here, as Activate feeds the angle straight to cos and sin.
  Angle = Random(s.Angle, s.AngleVariance) * kDegToRad;
  DegreesPerSecond = Random(s.RotatePerSecond, s.RotatePerSecondVariance) * kDegToRad;
}

void UIRadiusParticle::Activate(float frameTime) {
  UIParticle::Activate(frameTime);
  Angle += DegreesPerSecond * frameTime;
  Radius += DeltaRadius * frameTime;
  // Worked out anew from angle and radius, replacing the Pos drawn in the base Setup. Angle 0 with
  // radius 50 gives (-50, 0); a radius that falls below zero carries on to the opposite side.
  Pos = {-std::cos(Angle) * Radius, -std::sin(Angle) * Radius};
}

REGISTER_COMPONENT_CUSTOM(UIParticleSystem) {
  platform::DescribeWidget(builder);
  using Self = UIParticleSystem;
  // Only settings are listed. Running state such as Particles, EmitCounter and IsPlaying stays
  // out, as does randomSource.
  PLATFORM_FOR_EACH(PLATFORM_REGISTER_FIELD, Atlas, SpriteName, SimulationSpace, MaxParticles, Angle,
                    AngleVariance, Duration, StartColor, StartColorVariance, FinishColor, FinishColorVariance,
                    StartParticleSize, StartParticleSizeVariance, FinishParticleSize,
                    FinishParticleSizeVariance, SourcePosition, SourcePositionVariance, RotationStart,
                    RotationStartVariance, RotationEnd, RotationEndVariance, ParticleLifespan,
                    ParticleLifespanVariance, EmissionRate, EmitterType, Gravity, Speed, SpeedVariance,
                    RadialAcceleration, RadialAccelVariance, TangentialAcceleration, TangentialAccelVariance,
                    RotationIsDir, StartRadius, StartRadiusVariance, FinishRadius, FinishRadiusVariance,
                    RotatePerSecond, RotatePerSecondVariance)
}
