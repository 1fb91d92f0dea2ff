// The room carousel's track: five key points that give each card its place, size, tilt, colour and
// transparency from its horizontal position; a finger drags the cards, a quick flick keeps them
// sliding under growing friction, then the card nearest the centre is walked there in short steps.
//
// The carousel drives it: it adds this component to its own object after itself (so the fling and
// snap run after the carousel's own frame work), fills `KeyPoints` and `gameEntries`, forwards the
// touch surface's and the cards' gestures to the touch handlers, and hears every change of the
// selected room through `onSelectionChanged`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace platform {
class Gesture;
}  // namespace platform

// What the track needs of a room card. The room card derives from it.
class CarouselCard : public platform::Component {
 public:
  int CurrentPositionIndex = 0;
  platform::Ref<platform::SceneObject> YellowRing;
  // Each sits on an object with a box collider.
  platform::Ref<platform::Gesture> BoosterGesture;
  platform::Ref<platform::Gesture> RoomGesture;

  // Applies a place on the track: local position, uniform scale, the background's colour, width
  // factor, tilt (degrees about z) and alpha, and the labels' alpha.
  virtual void UpdateParameters(platform::Vector3 pos, platform::Vector3 scale, platform::Color color,
                                float scaleFactor, float rotate, float alpha, float alphaLbls,
                                bool isTouching) = 0;
};

class CarouselMotion : public platform::Component {
 public:
  struct TouchData {
    platform::Clock::TimePoint Time;
    platform::Vector2 Position;
  };

  // Layout: index 0 leftmost to 4 rightmost, siblings of the cards; index 2 stands at local x 0.
  std::vector<platform::Ref<platform::SceneObject>> KeyPoints;
  std::vector<float> keyPointsScale{0.6f, 0.8f, 1, 0.8f, 0.6f};
  std::vector<float> keyPointsScaleFactor{1.07f, 1.07f, 1, 1.07f, 1.07f};
  std::vector<float> keyPointsRotate{7, 5.5f, 1, -5.5f, -7};
  std::vector<float> keyPointsAlpha{0, 0.9f, 1, 0.9f, 0.9f};
  std::vector<float> keyPointsLblAlpha{0, 0, 1, 0, 0};
  std::vector<platform::Color> keyPointsColors{5, platform::Color::White()};
  float HighlightFactor = 150;
  float AcelMax = 150;
  float FricCof = 20;
  float MaxTimeAcel = 0.35f;
  float levelItemStep = 0;

  // The cards in room order; the carousel fills it.
  std::vector<platform::Ref<CarouselCard>> gameEntries;
  int selectedRoomIndex = 0;

  std::optional<TouchData> firstTouchData, lastTouchData;
  float movAccel = 0;
  float movFric = 0;
  bool isEnding = false;
  bool isSlidingByCoroutine = false;
  bool isStarting = false;
  float lastYPos = 0;
  platform::Ref<CarouselCard> _highlightEntry;
  bool screenInited = false;
  bool blockCarrouselMovement = false;

  // Inputs from the carousel: each change of `selectedRoomIndex`; the best room's index in the
  // room list; whether something the carousel shows (a profile panel, a popup) takes the touches.
  std::function<void()> onSelectionChanged;
  std::function<int()> bestRoomIndex;
  std::function<bool()> isBlockedElsewhere;

  // `levelItemStep` from the key points; false (logged) when the track is not set up.
  bool MeasureStep();
  // The creation place of the card built n-th; `lastYPos` follows the first card.
  void PlaceNewCard(CarouselCard& card, int n);
  // Lays a card out from its local x, as after a move.
  void LayOutCard(CarouselCard& card);

  void onTouchBegan(platform::Vector2 position);
  void onTouchMoved(platform::Vector2 position, platform::Vector2 previousPosition);
  void onTouchEnded(platform::Vector2 position);

  void UpdateLevelItems(platform::Vector3 direction, bool isTouching = false);
  platform::RoutineHandle UpdateLevelItemsAnimate(platform::Vector3 direction);
  void OnButtonRight();
  void OnButtonLeft();
  platform::RoutineHandle TweenToBestRoom(int indexOverride);
  void FixGestureBug();
  bool IsScreenBlocked() const;
  static bool IsRewardPopupVisible();

  // The per-frame work: settling, then fling and snap. Runs in Update.
  void Advance(double deltaTime);

 protected:
  void Update() override;
  // Routines end with the object's deactivation; a cut-off walk must not keep the track blocked.
  void OnDisable() override;

 private:
  bool TrackReady() const;
  platform::Vector3 KeyPosition(int index) const;
  void ApplyKeyPoint(CarouselCard& card, platform::Vector3 pos, int index);
  void Settle();
  void Snap();
  void SelectionChanged();
  platform::Routine WalkBy(platform::Vector3 direction);
  platform::Routine OpeningWalk(int indexOverride);

  platform::RoutineHandle walk_;
  mutable bool loggedUnready_ = false;
};
