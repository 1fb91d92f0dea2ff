// One playing card of the card table: a hand card the player presses, drags onto the table or
// double taps, or a card of another seat, a burst or the table's re-sync, moved only by code.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace platform {
class Material;
class PressGesture;
class ReleaseGesture;
class FlickGesture;
class TapGesture;
}  // namespace platform

class CardsController;
class CardTransformGesture;

class Card : public platform::Component {
 public:
  enum class PlayType { Flick = 0, Drag = 1, Press = 2 };
  static constexpr float animTime = 0.1F;
  static constexpr float doubleTapAnimTime = 0.2F;

  // Flight nodes: 0 where it begins, 1 and 2 control nodes, 3 the card's place on the table.
  std::vector<platform::Vector3> path;
  platform::Quaternion initialRot;
  platform::Vector3 initialScale = platform::Vector3::One();
  platform::Vector3 targetScale = platform::Vector3::One();
  platform::Vector3 initialPos;
  platform::Vector3 upPos;
  platform::Quaternion targetRot;
  platform::Vector3 playedScale{1.85F, 1.85F, 1.85F};
  platform::Ref<CardsController> cardsController;
  platform::Vector3 centerOfTablePos;
  float node1YStart = 0;
  float node2YStart = 0;
  bool cardPlayed = false;
  bool isPressed = false;

  // Records the fan pose and the flight to `targetPosOnTable` along `cardFlickPath`.
  void InitCard(platform::Transform& targetPosOnTable, std::vector<platform::Vector3> cardFlickPath);
  // Plays the card out of the hand (or flies another seat's card) in `time` seconds.
  void AnimateCard(platform::Vector2 flickVelocity, bool isOtherPlayer, PlayType playType,
                   bool sendNetworkMessage, float time);
  void FlickAnimation(platform::Vector2 flickVelocity, float time);
  void FlickCardForBurst(float height);
  void PlaceOnTableInstantly();
  // The materials of the children "CardMesh_Front" and "CardMesh_Back"; null without them.
  std::shared_ptr<platform::Material> FrontMat() const;
  std::shared_ptr<platform::Material> BackMat() const;
  platform::PressGesture* PressGesture() const;
  // The drag gesture; null on a card without one (it cannot be dragged).
  CardTransformGesture* transformGesture() const { return transformGesture_.get(); }

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Wire();
  void OnPressed();
  void OnReleased();
  void OnDoubleTapped();
  void OnPressCancelled();
  void OnDragStartedForReal();
  void MoveUp();
  void MoveDown();
  void DragAnimation(float time);
  void KillTweens();
  // `targetRot` as positive Euler angles, with a fresh whole number from -5 to 4 added to y.
  platform::Vector3 LandingAngles() const;
  // The finger's world point at the card's screen depth, through the main camera.
  std::optional<platform::Vector3> FingerWorldPoint(platform::Vector2 screen) const;
  void SendCardPlayedMessage();

  platform::Ref<platform::PressGesture> pressGesture_;
  platform::Ref<platform::ReleaseGesture> releaseGesture_;
  platform::Ref<platform::FlickGesture> flickGesture_;
  platform::Ref<platform::TapGesture> tapGesture_;
  platform::Ref<CardTransformGesture> transformGesture_;
  platform::EventToken pressToken_{}, releaseToken_{}, tapToken_{}, dragToken_{}, cancelToken_{};
  platform::Ref<platform::PressGesture> cancelSource_;
  bool wired_ = false;
};
