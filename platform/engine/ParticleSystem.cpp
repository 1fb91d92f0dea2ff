/*
 * Advances a particle system step by step and gives each emitted particle a birth time inside the
 * step, not just at its end. LateUpdate picks the clock and calls Simulate, which settles a
 * pending automatic start, moves `clock_`, emits, and then removes what has expired. EmitOver
 * splits the step into start delay and cycles; EmitCycleSpan places bursts and rate particles
 * within one cycle. Births and expiries are all measured on `clock_`, which is never reset.
 */
#include "platform/engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace platform {
namespace {

// Moments this close count as one: frame times are sums of doubles.
constexpr double kEps = 1e-6;
// Keeps a cycle longer than zero, so the loop in EmitOver moves forward even when `duration` is 0.
constexpr double kMinDuration = 0.05;
// The interval is a divisor in EmitCycleSpan, so it must not reach 0.
constexpr double kMinInterval = 0.001;
// A very long frame (a device asleep on the unscaled clock) still ends.
constexpr int kMaxCyclesPerStep = 10000;

}  // namespace

template <>
struct FieldCodec<ParticleBurst> {
  static void Read(const nlohmann::json& v, ParticleBurst& out, LayoutContext&) {
    if (!v.is_object()) detail::ThrowFieldType(v, "a burst {\"time\", \"count\", \"cycles\", \"interval\"}");
    for (const auto& [key, value] : v.items()) {
      try {
        if (key == "time")
          out.time = static_cast<float>(detail::ReadNumber(value, 1e9));
        else if (key == "count")
          out.count = static_cast<int>(detail::ReadInteger(value, 0, 1000000));
        else if (key == "cycles")
          out.cycles = static_cast<int>(detail::ReadInteger(value, 0, 1000000));
        else if (key == "interval")
          out.interval = static_cast<float>(detail::ReadNumber(value, 1e9));
        else
          throw LayoutError("a burst has no key \"" + key + "\"");
      } catch (const LayoutError& e) {
        // The unknown-key error is caught here as well, so it gets the same prefix as a bad value.
        throw LayoutError("burst \"" + key + "\": " + e.what());
      }
    }
  }
};

// This system comes first. The search starts at the children, so another ParticleSystem on the
// same object is left out.
std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  std::vector<ParticleSystem*> out{this};
  if (!withChildren) return out;
  for (SceneObject* child : object().children()) {
    auto more = child->GetComponentsInChildren<ParticleSystem>(true);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

// Resuming from a pause keeps the delay, cycle position and carry. Only a stopped system starts
// over, and even then its live particles stay.
void ParticleSystem::PlayOne() {
  autoPlayPending_ = false;
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing) return;
  state_ = State::Playing;
  emitting_ = true;
  delayLeft_ = std::max(0.0f, startDelay);
  cycleTime_ = 0;
  rateCarry_ = 0;
  cycleFresh_ = true;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) s->PlayOne();
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  for (ParticleSystem* s : Family(withChildren)) {
    s->autoPlayPending_ = false;
    // Live particles go on ageing, since Simulate returns early only for Paused; isStopped() turns
    // true once they are gone.
    s->state_ = State::Stopped;
    s->emitting_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) s->particles_.clear();
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) {
    s->autoPlayPending_ = false;
    if (s->state_ == State::Playing) s->state_ = State::Paused;
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* s : Family(withChildren)) s->particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Birth(clock_);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (!particles_.empty() || isEmitting()) return true;
  if (withChildren)
    for (SceneObject* child : object().children())
      for (const ParticleSystem* s : child->GetComponentsInChildren<ParticleSystem>(true))
        if (s->IsAlive(false)) return true;
  return false;
}

std::vector<Particle> ParticleSystem::particles() const {
  std::vector<Particle> out;
  out.reserve(particles_.size());
  // A particle born at 2 with lifetime 5 has 3 seconds left when the clock reads 4.
  for (const Live& p : particles_)
    out.push_back({static_cast<float>(p.lifetime), static_cast<float>(p.birth + p.lifetime - clock_)});
  return out;
}

void ParticleSystem::SetRemainingLifetime(float seconds) {
  // Solves birth + lifetime - clock for the lifetime: born at 2, clock at 4 and 1 second wanted
  // gives 3. The start lifetime that particles() reports changes with it.
  for (Live& p : particles_) p.lifetime = clock_ - p.birth + static_cast<double>(seconds);
}

void ParticleSystem::OnEnable() {
  autoPlayPending_ = true;
}

void ParticleSystem::OnDisable() {
  autoPlayPending_ = false;
  state_ = State::Stopped;
  emitting_ = false;
  particles_.clear();
}

void ParticleSystem::LateUpdate() {
  Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::Simulate(double dt) {
  // Acted on at the first step, so code that adds the system can still switch it off.
  if (autoPlayPending_) {
    autoPlayPending_ = false;
    if (playOnAwake && state_ == State::Stopped) PlayOne();
  }
  if (state_ == State::Paused) return;
  dt *= simulationSpeed;
  // A zero step ends here, so nothing ages or emits while time is frozen, though a pending start
  // has already taken effect. The negated test also stops a NaN.
  if (!(dt > 0)) return;
  const double from = clock_;
  clock_ += dt;
  if (state_ == State::Playing && emitting_) EmitOver(from, clock_);
  // Runs after emission, so a particle born at 0.1 with lifetime 0.2 is already gone at the end of
  // a step from 0 to 1.
  std::erase_if(particles_, [&](const Live& p) { return p.birth + p.lifetime <= clock_ + kEps; });
  if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

// Uses up the delay first and emits over what is left of the step: with 0.3 of delay, a step from
// 0 to 0.5 covers the first 0.2 seconds of the cycle.
void ParticleSystem::EmitOver(double from, double to) {
  double at = from;
  if (delayLeft_ > 0) {
    double wait = std::min(delayLeft_, to - at);
    delayLeft_ -= wait;
    at += wait;
    if (delayLeft_ > kEps) return;
    delayLeft_ = 0;
  }
  const double cycle = std::max<double>(duration, kMinDuration);
  for (int guard = 0; at < to && emitting_ && guard < kMaxCyclesPerStep; ++guard) {
    double span = std::min(to - at, cycle - cycleTime_);
    EmitCycleSpan(at, cycleTime_, cycleTime_ + span);
    cycleTime_ += span;
    at += span;
    // The tolerance closes a cycle that rounding left a hair short, which would otherwise need one
    // more tiny span.
    if (cycleTime_ >= cycle - kEps) {
      if (looping) {
        cycleTime_ = 0;
        cycleFresh_ = true;
      } else {
        cycleTime_ = cycle;
        // Ends the loop but leaves the state at Playing; Simulate stops the system after its last
        // particle dies.
        emitting_ = false;
      }
    }
  }
}

// Emits the part [from, to] of the current cycle, which began at `clockStart` - from.
void ParticleSystem::EmitCycleSpan(double clockStart, double from, double to) {
  // Cleared even while emission is disabled, so enabling it in mid-cycle does not fire the bursts
  // of moment 0 late.
  const bool fresh = cycleFresh_;
  cycleFresh_ = false;
  if (!emissionEnabled) return;
  auto clockAt = [&](double t) { return clockStart + std::max(0.0, t - from); };
  for (const ParticleBurst& b : bursts) {
    const double step = std::max<double>(b.interval, kMinInterval);
    const long long cycles = b.cycles <= 0 ? std::numeric_limits<long long>::max() : b.cycles;
    // Jumps close to `from` instead of walking all repeats, and one further back in case of
    // rounding. For time 1, step 0.5 and from 3 it starts at k = 3, which is moment 2.5.
    long long k = std::max(0LL, static_cast<long long>(std::floor((from - b.time) / step)) - 1);
    for (; k < cycles; ++k) {
      double t = b.time + static_cast<double>(k) * step;
      if (t > to + kEps) break;
      // A span includes its end but not its start, so a burst on the border of two spans fires
      // once, in the earlier one. Only a fresh cycle includes its start; without that a burst at 0
      // would never fire.
      if (fresh ? t < from - kEps : t <= from + kEps) continue;
      for (int i = 0; i < b.count; ++i) Birth(clockAt(t));
    }
  }
  if (emissionRate > 0) {
    // At 10 a second, a span from 0 to 0.25 gives 2.5: births at 0.1 and 0.2, and 0.5 carried
    // over. The next span then has its first birth at 0.25 + 0.5 / 10 = 0.3.
    const double total = rateCarry_ + emissionRate * (to - from);
    const auto due = static_cast<long long>(std::floor(total + 1e-9));
    const long long room = std::max(0, maxParticles - particleCount());
    for (long long i = 0; i < std::min(due, room); ++i)
      Birth(clockAt(from + (static_cast<double>(i + 1) - rateCarry_) / emissionRate));
    // Subtracts what was due, not what was born, so particles refused for lack of room are not
    // made up later.
    rateCarry_ = std::max(0.0, total - static_cast<double>(due));
  }
}

// Bursts, rate and Emit all add particles through here, which is what holds them to
// `maxParticles`.
void ParticleSystem::Birth(double when) {
  if (particleCount() >= maxParticles || !(startLifetime > 0)) return;
  particles_.push_back({when, startLifetime});
}

// `bursts` reads through the ParticleBurst codec, which has to be declared before this use.
REGISTER_COMPONENT(ParticleSystem, duration, looping, startDelay, startLifetime, emissionRate,
                   emissionEnabled, bursts, maxParticles, playOnAwake, useUnscaledTime, simulationSpeed,
                   startColor, startSize, startSpeed);

}  // namespace platform
