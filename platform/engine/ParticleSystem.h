// Particle systems as state and timing: which particles live and for how long, when bursts
// fire, whether the system plays and emits. Particles carry no position; drawing them is the
// renderer's job.
//
// A play runs the start delay, then cycles of `duration` seconds: a looping system starts the
// next cycle at once, a one-shot one stops emitting after the first and stops playing when its
// last particle dies. Each cycle emits `emissionRate` particles a second and every burst at its
// time. The system runs on the game clock (frozen at time scale 0) unless `useUnscaledTime`.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace platform {

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 1;
  int cycles = 1;  // times it fires, `interval` apart; 0 fires until the cycle ends
  float interval = 0.01f;
};

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
  float startLifetime;
  float remainingLifetime;
};

class ParticleSystem : public Component {
 public:
  float duration = 5;
  bool looping = true;
  float startDelay = 0;
  float startLifetime = 5;
  float emissionRate = 10;  // particles a second
  bool emissionEnabled = true;
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  // Starts playing when the object becomes active (once the first frame of it runs).
  bool playOnAwake = true;
  bool useUnscaledTime = false;
  float simulationSpeed = 1;
  // Looks, kept for the renderer.
  Color startColor;
  float startSize = 1;
  float startSpeed = 5;

  // Each of these acts on the systems of the object's descendants too unless `withChildren` is
  // false. Play resumes a paused system and restarts a stopped one; playing ones go on.
  void Play(bool withChildren = true);
  // Stops emitting; the live particles finish their lives unless cleared.
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Particles now, whatever the state (up to maxParticles).
  void Emit(int count);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  // Playing and not yet past the end of a one-shot system's cycle (the start delay counts).
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
  // Has live particles or will emit more.
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  std::vector<Particle> particles() const;
  // Every live particle of this system (not its children) has `seconds` left to live.
  void SetRemainingLifetime(float seconds);
  // Seconds into the current cycle (0 during the start delay).
  float time() const { return static_cast<float>(cycleTime_); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  enum class State { Stopped, Playing, Paused };
  struct Live {
    double birth;  // on the system's clock
    double lifetime;
  };
  std::vector<ParticleSystem*> Family(bool withChildren);
  void PlayOne();
  void Simulate(double dt);
  void EmitOver(double from, double to);
  void EmitCycleSpan(double clockStart, double from, double to);
  void Birth(double when);

  State state_ = State::Stopped;
  bool emitting_ = false;
  bool autoPlayPending_ = false;
  bool cycleFresh_ = false;  // the current cycle's moment 0 has not been emitted yet
  double delayLeft_ = 0;
  double cycleTime_ = 0;
  double rateCarry_ = 0;
  double clock_ = 0;  // seconds simulated since the system was made
  std::vector<Live> particles_;
};

}  // namespace platform
