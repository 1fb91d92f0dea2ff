// The trump suit announced over the table, on the objects "3DSuit_C", "3DSuit_D", "3DSuit_H" and
// "3DSuit_S": the symbol flies to the table's centre mark, spins there for two seconds with its
// sparkle, flies to the picker's seat and bursts; then the table is touchable again and the trump
// chooser is gone.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"

class KolvisaSelect_3DSuitDisplay : public platform::Component {
 public:
  enum class MovementStateEnum { Init = 0, MoveToCenter = 1, HoldAtCenter = 2, MoveToEnd = 3, CleanUp = 4 };

  static constexpr float kCenterSpeed = 11;
  static constexpr float kCenterScale = 3;
  static constexpr float kCenterReach = 0.5f;
  static constexpr float kSpinGrowth = 20;  // degrees per frame, per second
  static constexpr float kSpinCap = 70;
  static constexpr double kHoldSeconds = 2;
  static constexpr float kEndSpeed = 20;  // units a second
  static constexpr float kEndScale = 0.5f;
  static constexpr float kEndReach = 0.1f;
  static constexpr float kFinishTilt = 58;

  platform::Ref<platform::SceneObject> midScreenPosition;
  platform::Ref<platform::SceneObject> endPosition;
  double stateTimer = 0;
  float spinSpeed = 0;  // degrees a frame
  platform::ResourceRef<platform::Layout> suitFX;
  platform::ResourceRef<platform::Layout> finishFX;
  MovementStateEnum myState = MovementStateEnum::Init;
  std::string SuitName;

  void Setup(const std::string& suitText, platform::SceneObject* center, platform::SceneObject* end);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void MoveToCenter(float dt);
  void HoldAtCenter(float dt);
  void MoveToEnd(float dt);
  void CleanUp();
  platform::SceneObject* Spawn(const platform::ResourceRef<platform::Layout>& effect, const char* what);
  void SetScale(float scale);
};
