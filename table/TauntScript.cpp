/*
 * Plays taunts over the seat portraits as a small state machine driven by the clock. PlayTaunt
 * checks a request and records its kind, seats and state 0; the next Update sees state 0, places
 * and spawns the piece and stamps tauntTimer. Later frames compare the clock with that stamp until
 * DestroyAfter removes the piece and returns to idle. The chair leaves this scheme: ThrowChair
 * goes idle at once and hands the whole flight to tweens.
 */
#include "table/TauntScript.h"

#include <cmath>
#include <string>

#include "core/SoundManager.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/tween/Tween.h"

REGISTER_COMPONENT(TauntScript, currentTaunt, tauntState, startTauntIndex, endTauntIndex,
                   portraitHolderObject, goToVec);

namespace {

using platform::Quaternion;
using platform::SceneObject;
using platform::Tweens;
using platform::Vector3;
using Taunt = TauntScript::TauntEnum;

constexpr float kRad2Deg = 57.29577951308232f;
constexpr Vector3 kForward{0, 0, 1};
constexpr Vector3 kChairLift{0, 1, 0};
constexpr Vector3 kChairDrop{0, 3, 0};

// The rotation whose forward axis points from `from` to `to`, upright; none when they meet.
Quaternion LookRotation(Vector3 from, Vector3 to) {
  // Yaw comes from x and z, pitch from y: d = (2, 0, 0) gives f = (1, 0, 0), so pitch 0 and yaw
  // 90.
  const Vector3 d = to - from;
  const float length = d.Length();
  // Two portraits at one point have no direction, and dividing by a zero length would give NaN.
  if (length < 1e-6f) return Quaternion::Identity();
  const Vector3 f = d / length;
  // Rounding can leave f.y just past 1 or -1, where asin returns NaN, hence the clamp. The sign
  // flips because a positive pitch tips the forward axis down.
  const float pitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, f.y))) * kRad2Deg;
  const float yaw = std::atan2(f.x, f.z) * kRad2Deg;
  return Quaternion::Euler({pitch, yaw, 0});
}

void Play(SoundManager::SoundType sound) {
  if (SoundManager* manager = SoundManager::Instance()) manager->PlaySound(sound);
}

// A kind whose playing reads endTauntIndex has to be listed here, or SeatsUsable lets a bad
// receiver seat through.
bool UsesReceiver(Taunt kind) {
  return kind == Taunt::Punch || kind == Taunt::Slap || kind == Taunt::Chair_Throw ||
         kind == Taunt::High_Five;
}

// A kind cast from a plain int may match no enumerator. A new taunt needs a case here as well as
// in Update, or PlayTaunt drops it.
bool Known(Taunt kind) {
  switch (kind) {
    case Taunt::Punch:
    case Taunt::Slap:
    case Taunt::Chair_Throw:
    case Taunt::Thumbs_Up:
    case Taunt::Go_Faster:
    case Taunt::High_Five:
      return true;
    case Taunt::None:
      break;
  }
  return false;
}

}  // namespace

// The receiver counts just for kinds that use it: Thumbs_Up from seat 2 to seat -1 passes, Punch
// with the same seats does not.
bool TauntScript::SeatsUsable(TauntEnum kind, int sender, int receiver) const {
  const SceneObject* holder = portraitHolderObject.get();
  if (!holder || holder->transform().childCount() < 4) {
    platform::Console::Warning("[TauntScript] no four seat portraits; taunt dropped");
    return false;
  }
  const auto seat = [](int s) { return s >= 0 && s < 4; };
  if (!seat(sender) || (UsesReceiver(kind) && !seat(receiver))) {
    platform::Console::Warning("[TauntScript] taunt between seats " + std::to_string(sender) + " and " +
                               std::to_string(receiver) + " dropped: local seats are 0 to 3");
    return false;
  }
  return true;
}

// Both checks come before any field is written, so a dropped request leaves the running taunt
// untouched. An accepted one restarts at state 0; a piece still out stays until the next spawn
// destroys it.
void TauntScript::PlayTaunt(TauntEnum tauntType, int senderSeatNo, int receiverSeatNo) {
  if (!Known(tauntType)) {
    platform::Console::Warning("[TauntScript] unknown taunt " + std::to_string(static_cast<int>(tauntType)) +
                               " dropped");
    return;
  }
  if (!SeatsUsable(tauntType, senderSeatNo, receiverSeatNo)) return;
  currentTaunt = tauntType;
  tauntState = 0;
  startTauntIndex = senderSeatNo;
  endTauntIndex = receiverSeatNo;
}

// Falls back to the origin without a holder or portrait, since either may go between PlayTaunt's
// check and the spawn a frame later.
Vector3 TauntScript::PortraitPosition(int localSeat) const {
  const SceneObject* holder = portraitHolderObject.get();
  const platform::Transform* portrait = holder ? holder->transform().GetChild(localSeat) : nullptr;
  return portrait ? portrait->position() : Vector3::Zero();
}

void TauntScript::StandAtReceiverFacingSender() {
  const Vector3 at = PortraitPosition(endTauntIndex);
  transform().SetPosition(at);
  transform().SetRotation(LookRotation(at, PortraitPosition(startTauntIndex)));
}

// Copies this object's position and rotation, so the caller must place it first. If the layout
// yields nothing, tauntObject is empty and Update still runs the taunt to its end.
void TauntScript::SpawnHere(const char* layout) {
  if (SceneObject* earlier = tauntObject.get()) platform::Destroy(earlier);
  SceneObject* spawned = platform::Resources::Instantiate(layout);
  tauntObject = spawned;
  if (!spawned) return;
  spawned->transform().SetPosition(transform().position());
  spawned->transform().SetRotation(transform().rotation());
}

// Unlike SpawnHere, leaves this object's own place alone and spawns the piece unrotated.
void TauntScript::SpawnAt(const char* layout, Vector3 position) {
  if (SceneObject* earlier = tauntObject.get()) platform::Destroy(earlier);
  SceneObject* spawned = platform::Resources::Instantiate(layout);
  tauntObject = spawned;
  if (!spawned) return;
  spawned->transform().SetPosition(position);
  spawned->transform().SetRotation(Quaternion::Identity());
}

// Counts from the spawn, and the limit must be passed, not just reached: with a life of 2 and a
// stamp of 10, the piece survives a frame at 12.0 and goes on the next.
void TauntScript::DestroyAfter(double seconds) {
  if (platform::Time::time() - tauntTimer <= seconds) return;
  if (SceneObject* spawned = tauntObject.get()) platform::Destroy(spawned);
  tauntObject = nullptr;
  BackToIdle();
}

// Keeps the seat indices, which ThrowChair still reads after this call.
void TauntScript::BackToIdle() {
  currentTaunt = TauntEnum::None;
  tauntState = 0;
}

void TauntScript::Update() {
  const double now = platform::Time::time();
  switch (currentTaunt) {
    case TauntEnum::None:
      return;
    case TauntEnum::Punch:
      if (tauntState == 0) {
        StandAtReceiverFacingSender();
        // Half a unit from the receiver towards the sender: with the receiver at (0, 0, 0) and the
        // sender at (4, 0, 0), the glove spawns at (0.5, 0, 0).
        transform().SetPosition(transform().position() + transform().TransformDirection(kForward) * 0.5f);
        SpawnHere("BoxingGloveTaunt01");
        tauntState = 1;
        tauntTimer = now;
      } else if (tauntState == 1) {
        // The sound waits for this delay, but tauntTimer is not stamped again, so kPunchLife also
        // runs from the spawn.
        if (now - tauntTimer >= kPunchSoundDelay) {
          Play(SoundManager::SoundType::TAUNT_PUNCH);
          tauntState = 2;
        }
      } else {
        DestroyAfter(kPunchLife);
      }
      return;
    case TauntEnum::Slap:
      if (tauntState == 0) {
        StandAtReceiverFacingSender();
        transform().SetPosition(transform().position() + transform().TransformDirection(kForward) * 0.5f);
        SpawnHere("GloveSlapTaunt01");
        Play(SoundManager::SoundType::TAUNT_SLAP);
        tauntState = 1;
        tauntTimer = now;
      } else {
        DestroyAfter(kSlapLife);
      }
      return;
    case TauntEnum::Thumbs_Up:
      if (tauntState == 0) {
        SpawnAt("GloveThumbsUp01", PortraitPosition(startTauntIndex));
        tauntState = 1;
        tauntTimer = now;
      } else {
        DestroyAfter(kThumbsUpLife);
      }
      return;
    case TauntEnum::Go_Faster:
      if (tauntState == 0) {
        SpawnAt("AlarmClockTaunt01", PortraitPosition(startTauntIndex));
        if (SceneObject* clock = tauntObject.get()) {
          platform::Transform& t = clock->transform();
          // The clock was spawned unrotated, so its forward is plain +z and this adds 0.75 to z.
          t.SetPosition(t.position() + t.TransformDirection(kForward) * 0.75f);
        }
        Play(SoundManager::SoundType::TAUNT_CLOCK);
        tauntState = 1;
        tauntTimer = now;
      } else {
        DestroyAfter(kClockLife);
      }
      return;
    case TauntEnum::High_Five:
      if (tauntState == 0) {
        StandAtReceiverFacingSender();
        // The quarter turn has to precede SpawnHere, which copies the rotation.
        transform().Rotate({0, 90, 0});
        SpawnHere("GloveHighFiveTaunt01");
        tauntState = 1;
        Play(SoundManager::SoundType::TAUNT_HI_FIVE);
        tauntTimer = now;
      } else {
        DestroyAfter(kHighFiveLife);
      }
      return;
    case TauntEnum::Chair_Throw:
      ThrowChair();
      return;
  }
}

void TauntScript::ThrowChair() {
  BackToIdle();
  // The chair times itself; the next taunt may start while it flies.
  if (SceneObject* earlier = tauntObject.get()) platform::Destroy(earlier);
  // The chair is never stored here, so a later taunt's spawn cannot destroy it in flight.
  tauntObject = nullptr;
  SceneObject* chair = platform::Resources::Instantiate("ChairTaunt");
  if (!chair) return;
  platform::Transform& t = chair->transform();
  const Vector3 target = PortraitPosition(endTauntIndex);
  t.SetPosition(PortraitPosition(startTauntIndex) + kChairLift);
  t.SetRotation(Quaternion::Identity());
  t.SetLocalScale(Vector3::Zero());

  // The callbacks outlive this call, so they hold a Ref and look the chair up again instead of
  // keeping a raw pointer.
  const platform::Ref<SceneObject> held(chair);
  Tweens::Scale(t, Vector3::One(), 0.5).SetEase(platform::Ease::QuadOut);
  // Two full turns while the chair grows. It then faces the target raised by the same lift as
  // itself, so portraits of equal height give a level aim.
  Tweens::Rotate(t, {0, 720, 0}, 0.5, platform::RotateMode::Beyond360)
      .SetRelative()
      .SetEase(platform::Ease::QuadOut)
      .OnComplete([held, target] {
        if (SceneObject* c = held.get())
          c->transform().SetRotation(LookRotation(c->transform().position(), target + kChairLift));
      });

  platform::Transform* holder = t.GetChild(1);
  if (platform::Transform* arm = holder ? holder->GetChild(0) : nullptr) {
    Tweens::LocalRotate(*arm, {-230, 0, 0}, 0.35)
        .SetRelative()
        .SetDelay(0.5)
        .SetEase(platform::Ease::QuadOut);
    // Starts as the first swing ends, at 0.5 + 0.35 = 0.85 s. Being relative, the two leave the
    // arm at -230 + 120 = -110 degrees about x.
    Tweens::LocalRotate(*arm, {120, 0, 0}, 0.2).SetRelative().SetDelay(0.85);
    const auto a = static_cast<float>(platform::RandomInt(-30, 29));
    const auto b = static_cast<float>(platform::RandomInt(-30, 29));
    Tweens::LocalRotate(*arm, {0, a, b}, 0.5).SetRelative().SetDelay(1).SetEase(platform::Ease::QuadOut);
  } else {
    platform::Console::Warning("[TauntScript] the chair has no arm; it flies without swinging");
  }

  Tweens::Scale(t, Vector3{1.1f, 1.1f, 1.1f}, 0.1).SetDelay(1.1);
  Tweens::Scale(t, Vector3::One(), 0.1).SetDelay(1.2);
  // The flight runs from 1.0 to 1.3 s, with the scale pulse in its last 0.2 s. On landing the
  // chair is set upright, child 0 is hidden and two pieces under child 1 are shown in its place.
  Tweens::Move(t, target - kChairDrop, 0.3).SetDelay(1).OnComplete([held] {
    SceneObject* c = held.get();
    if (!c) return;
    platform::Transform& ct = c->transform();
    ct.SetRotation(Quaternion::Identity());
    if (platform::Transform* body = ct.GetChild(0)) body->object().SetActive(false);
    if (platform::Transform* armHolder = ct.GetChild(1)) {
      for (int i : {1, 2})
        if (platform::Transform* piece = armHolder->GetChild(i)) piece->object().SetActive(true);
    }
    // Removal comes about 2.3 s after the throw at normal time scale: 1.3 s to land plus the rest.
    Tweens::DelayedCall(kChairRestSeconds,
                        [held] {
                          if (SceneObject* gone = held.get()) platform::Destroy(gone);
                        })
        .SetIgnoreTimeScale()
        .SetTarget(*c);
  });
}
