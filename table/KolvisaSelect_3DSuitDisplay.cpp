/*
 * Runs a trump symbol through five states, one method call per frame from Update: start, fly to
 * the centre, spin there, fly to the end mark, clean up. The state methods decide when the next
 * state begins, and none goes back. Setup hands over the two marks, whose positions are read anew
 * in each frame of flight. The last state gives the table its colliders back and destroys the
 * chooser and this object, so the table depends on the sequence running to its end.
 */
#include "table/KolvisaSelect_3DSuitDisplay.h"

#include <algorithm>

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "table/MatchTransform.h"

REGISTER_COMPONENT(KolvisaSelect_3DSuitDisplay, midScreenPosition, endPosition, suitFX, finishFX, SuitName);

namespace {

// The share of the remaining way covered in one frame. The clamp keeps a long frame from
// overshooting: at speed 11 a frame of 0.1 s would give 1.1 and is held at 1.
float Step(float dt, float speed) {
  return std::clamp(dt * speed, 0.0f, 1.0f);
}

// Moves at constant speed and lands exactly on the target. The early return also keeps the
// division below away from a zero distance.
platform::Vector3 MoveTowards(platform::Vector3 from, platform::Vector3 to, float maxDistance) {
  const float distance = platform::Vector3::Distance(from, to);
  if (distance <= maxDistance || distance == 0) return to;
  return from + (to - from) * (maxDistance / distance);
}

}  // namespace

void KolvisaSelect_3DSuitDisplay::Setup(const std::string& suitText, platform::SceneObject* center,
                                        platform::SceneObject* end) {
  SuitName = suitText;
  midScreenPosition = center;
  endPosition = end;
}

void KolvisaSelect_3DSuitDisplay::Awake() {
  myState = MovementStateEnum::Init;
  // The symbol stays invisible until MoveToCenter lets it grow from 0.
  SetScale(0);
}

void KolvisaSelect_3DSuitDisplay::SetScale(float scale) {
  transform().SetLocalScale({scale, scale, scale});
}

void KolvisaSelect_3DSuitDisplay::Update() {
  const auto dt = static_cast<float>(platform::Time::deltaTime());
  switch (myState) {
    case MovementStateEnum::Init:
      myState = MovementStateEnum::MoveToCenter;
      break;
    case MovementStateEnum::MoveToCenter:
      MoveToCenter(dt);
      break;
    case MovementStateEnum::HoldAtCenter:
      HoldAtCenter(dt);
      break;
    case MovementStateEnum::MoveToEnd:
      MoveToEnd(dt);
      break;
    case MovementStateEnum::CleanUp:
      CleanUp();
      break;
  }
}

void KolvisaSelect_3DSuitDisplay::MoveToCenter(float dt) {
  const platform::Vector3 p = transform().position();
  // Without its centre mark the symbol spins where it stands.
  const platform::SceneObject* mark = midScreenPosition.get();
  const platform::Vector3 c = mark ? mark->transform().position() : p;
  const float step = Step(dt, kCenterSpeed);
  transform().SetPosition(p + (c - p) * step);
  const float s = transform().localScale().x;
  SetScale(s + (kCenterScale - s) * step);
  // The approach slows as it nears the mark, so arrival is a distance and not equality. It is
  // measured from the position before this frame's step; without a mark it is 0 and the hold
  // begins at once.
  if (platform::Vector3::Distance(p, c) < kCenterReach) {
    spinSpeed = 0;
    stateTimer = platform::Time::time();
    if (platform::SceneObject* sparkle = Spawn(suitFX, "sparkle")) {
      // A sparkle layout may bring its own follower; only one without it gets one added.
      auto* follow = sparkle->GetComponent<MatchTransform>();
      if (!follow) follow = &sparkle->AddComponent<MatchTransform>();
      follow->matchThisObject = &object();
    }
    myState = MovementStateEnum::HoldAtCenter;
  }
}

void KolvisaSelect_3DSuitDisplay::HoldAtCenter(float dt) {
  // The speed is degrees per frame and grows by 20 a second, so at the end of the two-second hold
  // it is about 40, still under the cap of 70.
  spinSpeed = std::clamp(spinSpeed + dt * kSpinGrowth, 0.0f, kSpinCap);
  transform().Rotate({0, spinSpeed, 0});
  if (platform::Time::time() - stateTimer > kHoldSeconds) {
    // The spin stops at an arbitrary angle; the symbol leaves in its unturned pose.
    transform().SetRotation(platform::Quaternion::Identity());
    myState = MovementStateEnum::MoveToEnd;
  }
}

void KolvisaSelect_3DSuitDisplay::MoveToEnd(float dt) {
  const platform::Vector3 p = transform().position();
  // Without the picker's seat point the symbol ends where it is.
  const platform::SceneObject* mark = endPosition.get();
  const platform::Vector3 e = mark ? mark->transform().position() : p;
  const platform::Vector3 next = MoveTowards(p, e, dt * kEndSpeed);
  transform().SetPosition(next);
  const float s = transform().localScale().x;
  SetScale(s + (kEndScale - s) * Step(dt, kEndSpeed));
  if (platform::Vector3::Distance(p, e) < kEndReach) {
    if (platform::SceneObject* burst = Spawn(finishFX, "burst")) {
      burst->transform().SetPosition(next);
      burst->transform().SetRotation(platform::Quaternion::Euler({kFinishTilt, 0, 0}));
    }
    myState = MovementStateEnum::CleanUp;
  }
}

// Looks for each object by tag first and by name second. The table is made touchable before
// anything is destroyed.
void KolvisaSelect_3DSuitDisplay::CleanUp() {
  platform::SceneObject* screen = platform::Scene::FindWithTag("GamePlayScreen");
  if (!screen) screen = platform::Scene::Find("GamePlay");
  if (screen) GameManager::EnableColliders(screen, true);
  platform::SceneObject* chooser = platform::Scene::FindWithTag("ChooseDeck");
  if (!chooser) chooser = platform::Scene::Find("ChooseDeck");
  if (chooser) platform::Destroy(chooser);
  platform::Destroy(&object());
}

// An effect that is not set is skipped silently, one that does not load is warned about; both give
// null, which callers check. The effect goes under this object's parent, so it neither inherits
// the symbol's scale and spin nor disappears with it.
platform::SceneObject* KolvisaSelect_3DSuitDisplay::Spawn(
    const platform::ResourceRef<platform::Layout>& effect, const char* what) {
  if (effect.empty()) return nullptr;
  const auto layout = effect.Get();
  if (!layout) {
    platform::Console::Warning(std::string("trump display: no ") + what + " \"" + effect.path() + "\"");
    return nullptr;
  }
  platform::SceneObject* spawned = platform::Resources::Instantiate(layout, object().parent());
  if (spawned) spawned->transform().SetPosition(transform().position());
  return spawned;
}
