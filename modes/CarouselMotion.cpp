/*
 * Slides a row of cards along a five-point track and brings one to rest on the middle point.
 * Buttons and the opening walk move the row through the WalkBy routine, a drag moves it directly,
 * and a lifted finger leaves Advance to glide and then Snap to the nearest card. These paths meet
 * in UpdateLevelItems, which shifts the cards and has LayOutCard derive position and look from the
 * new x. While a walk runs, isSlidingByCoroutine keeps buttons and drags out. MeasureStep must
 * come before the first walk, and touches are ignored until the opening walk sets screenInited.
 */
#include "modes/CarouselMotion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/gestures/Gesture.h"

using platform::Vector3;

namespace {

constexpr int kKeyPointCount = 5;

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

platform::Color LerpColor(platform::Color a, platform::Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// The curve starts at k1 and ends at k3, while k2 only pulls it: at t = 0.5 the weights are 0.25,
// 0.5 and 0.25.
Vector3 Bezier(Vector3 k1, Vector3 k2, Vector3 k3, float t) {
  const float u = 1 - t;
  return k1 * (u * u) + k2 * (2 * t * u) + k3 * (t * t);
}

void ShowRing(CarouselCard& card, bool shown) {
  if (card.YellowRing) card.YellowRing->SetActive(shown);
}

void EnableGestures(CarouselCard& card) {
  if (card.BoosterGesture) card.BoosterGesture->SetEnabled(true);
  if (card.RoomGesture) card.RoomGesture->SetEnabled(true);
}

// Switching a collider off and on makes the hit test take its current place and size.
void RefreshColliders(platform::Gesture* gesture) {
  if (!gesture) return;
  for (auto* collider : gesture->object().GetComponents<platform::Collider>()) {
    if (!dynamic_cast<platform::BoxCollider2D*>(collider) && !dynamic_cast<platform::BoxCollider*>(collider))
      continue;
    collider->SetEnabled(false);
    collider->SetEnabled(true);
  }
}

}  // namespace

// Checked again on every use, but only the first failure is logged, so a broken track does not
// flood the console from Update.
bool CarouselMotion::TrackReady() const {
  auto fail = [this](const char* why) {
    if (!loggedUnready_)
      platform::Console::Error(std::string("[CarouselMotion] the track is not set up: ") + why);
    loggedUnready_ = true;
    return false;
  };
  if (KeyPoints.size() != kKeyPointCount) return fail("it needs five key points");
  for (const auto& point : KeyPoints)
    if (!point) return fail("a key point is missing");
  for (const auto* table :
       {&keyPointsScale, &keyPointsScaleFactor, &keyPointsRotate, &keyPointsAlpha, &keyPointsLblAlpha})
    if (table->size() != kKeyPointCount) return fail("a key point table does not hold five values");
  if (keyPointsColors.size() != kKeyPointCount) return fail("the key point colours are not five");
  // Written as "not greater" so that equal points fail too; LayOutCard divides by these x
  // distances.
  for (int j = 1; j < kKeyPointCount; ++j)
    if (!(KeyPosition(j).x > KeyPosition(j - 1).x)) return fail("the key points do not run left to right");
  return true;
}

Vector3 CarouselMotion::KeyPosition(int index) const {
  return KeyPoints[static_cast<std::size_t>(index)]->transform().localPosition();
}

// Walks depend on this value: a button travels one step and WalkBy cuts it into fifths. On failure
// the former step stays.
bool CarouselMotion::MeasureStep() {
  if (!TrackReady()) return false;
  // A walk moves along x alone: the step is the key points' x distance, or a curved track's walks
  // would overshoot by the height between the points at every room.
  levelItemStep = KeyPosition(3).x - KeyPosition(2).x;
  return true;
}

// The index is clamped, so a card far to the right of the track takes the look of the last key
// point.
void CarouselMotion::ApplyKeyPoint(CarouselCard& card, Vector3 pos, int index) {
  const auto j = static_cast<std::size_t>(std::clamp(index, 0, kKeyPointCount - 1));
  card.transform().SetLocalPosition(pos);
  card.UpdateParameters(pos, Vector3::One() * keyPointsScale[j], keyPointsColors[j], keyPointsScaleFactor[j],
                        keyPointsRotate[j], keyPointsAlpha[j], keyPointsLblAlpha[j], false);
}

// Card 0 sits on the centre and the others follow to its right at the spacing of points 2 and 3;
// cards 0, 1 and 2 take looks 2, 3 and 4, and later ones stay at 4. Card 0's world height is kept
// for Settle to compare with.
void CarouselMotion::PlaceNewCard(CarouselCard& card, int n) {
  if (!TrackReady()) return;
  ApplyKeyPoint(card, KeyPosition(2) + (KeyPosition(3) - KeyPosition(2)) * static_cast<float>(n), n + 2);
  if (n == 0) lastYPos = card.transform().position().y;
}

void CarouselMotion::LayOutCard(CarouselCard& card) {
  if (!TrackReady()) return;
  const Vector3 here = card.transform().localPosition();
  const float x = here.x;
  const Vector3 k0 = KeyPosition(0), k1 = KeyPosition(1), k2 = KeyPosition(2), k3 = KeyPosition(3),
                k4 = KeyPosition(4);
  // Beyond either end the card keeps its own position and takes the end point's look, with no
  // blending.
  if (x < k0.x) return ApplyKeyPoint(card, here, 0);
  if (x > k4.x) return ApplyKeyPoint(card, here, 4);

  // Finds the first key point right of x. The search stops at the last point, so x exactly on it
  // gives the last interval with b = 1.
  int k = 1;
  while (k < kKeyPointCount - 1 && !(KeyPosition(k).x > x)) ++k;
  const Vector3 from = KeyPosition(k - 1), to = KeyPosition(k);
  const float b = std::clamp((x - from.x) / (to.x - from.x), 0.0f, 1.0f);

  Vector3 pos;
  // The middle stretch follows the curve and the outer ones are straight. With points at x -400,
  // -200, 0, 200 and 400, a card at 50 gets b = 0.25 between points 2 and 3, and t = 250 / 400 =
  // 0.625 on the curve.
  if (x >= k1.x && x <= k3.x)
    pos = Bezier(k1, k2, k3, (x - k1.x) / (k3.x - k1.x));
  else
    pos = from + (to - from) * b;

  const auto lo = static_cast<std::size_t>(k - 1), hi = static_cast<std::size_t>(k);
  const float scale = Lerp(keyPointsScale[lo], keyPointsScale[hi], b);
  const float scaleFactor = Lerp(keyPointsScaleFactor[lo], keyPointsScaleFactor[hi], b);
  const float rotate = Lerp(keyPointsRotate[lo], keyPointsRotate[hi], b);
  // Alpha is not blended: the whole interval uses the value of its right-hand point.
  const float alpha = keyPointsAlpha[hi];

  // A zero half-width leaves only the centre itself highlighted.
  float w = 0;
  if (x == k2.x)
    w = 1;
  else if (HighlightFactor > 0)
    w = 1 - std::fabs(x) / HighlightFactor;
  const float c = std::clamp(w, 0.0f, 1.0f);
  const platform::Color color = LerpColor(keyPointsColors[1], keyPointsColors[2], c);
  const float labelAlpha = Lerp(keyPointsLblAlpha[1], keyPointsLblAlpha[2], c);

  ShowRing(card, false);
  // The entry is replaced but never cleared here, so when no card is in range the last highlighted
  // one stays.
  if (-HighlightFactor < x && x < HighlightFactor) _highlightEntry = &card;
  card.transform().SetLocalPosition(pos);
  card.UpdateParameters(pos, Vector3::One() * scale, color, scaleFactor, rotate, alpha, labelAlpha, false);
}

void CarouselMotion::UpdateLevelItems(Vector3 direction, bool /*isTouching*/) {
  if (gameEntries.empty() || !TrackReady()) return;
  CarouselCard* first = gameEntries.front().get();
  CarouselCard* last = gameEntries.back().get();
  if (!first || !last) {
    platform::Console::Warning("[CarouselMotion] a room card is gone; the track stays");
    return;
  }
  const float centre = KeyPosition(2).x;
  float dx = direction.x;
  // The first card may not pass the centre to the right, nor the last one to the left. With the
  // centre at 0 and the first card at -30, a move of 50 is cut to 30.
  if (first->transform().localPosition().x + dx > centre) dx = centre - first->transform().localPosition().x;
  if (last->transform().localPosition().x + dx < centre) dx = centre - last->transform().localPosition().x;
  if (dx == 0) return;

  for (const auto& entry : gameEntries) {
    CarouselCard* card = entry.get();
    if (!card) continue;
    card->transform().Translate({dx, 0, direction.z});
    LayOutCard(*card);
  }
  // LayOutCard has just hidden the rings of the cards it placed within the track, so the
  // highlighted card gets its ring back after the loop.
  if (CarouselCard* highlighted = _highlightEntry.get()) {
    FixGestureBug();
    ShowRing(*highlighted, true);
  }
}

platform::RoutineHandle CarouselMotion::UpdateLevelItemsAnimate(Vector3 direction) {
  walk_ = StartRoutine(WalkBy(direction));
  return walk_;
}

// With a step of 200, a walk of -200 makes four moves of -40 with a wait after each, then a last
// move of the remaining -40. A walk with no x distance returns before the sliding flag is set.
platform::Routine CarouselMotion::WalkBy(Vector3 direction) {
  if (direction.x == 0) co_return;
  isSlidingByCoroutine = true;
  const float size = direction.x < 0 ? -levelItemStep / 5 : levelItemStep / 5;
  const Vector3 step{size, 0, 0};
  Vector3 remaining = direction;
  // Past the centre (or with no step at all) the rest goes in one move: a card off the track's
  // height would otherwise never come within one step and the walk would never end.
  while (step.Length() < remaining.Length() && remaining.x * step.x > 0) {
    UpdateLevelItems(step);
    co_await platform::Seconds{0.01};
    remaining.x -= step.x;
  }
  UpdateLevelItems(remaining);
  FixGestureBug();
  isSlidingByCoroutine = false;
}

void CarouselMotion::SelectionChanged() {
  if (onSelectionChanged) onSelectionChanged();
}

// The next card comes in from the right, so the row moves left. The index changes and listeners
// are told before the walk begins; a press during a walk or on the last card is dropped.
void CarouselMotion::OnButtonRight() {
  if (isSlidingByCoroutine) return;
  if (selectedRoomIndex >= static_cast<int>(gameEntries.size()) - 1) return;
  selectedRoomIndex += 1;
  SelectionChanged();
  UpdateLevelItemsAnimate({-levelItemStep, 0, 0});
}

void CarouselMotion::OnButtonLeft() {
  if (isSlidingByCoroutine || selectedRoomIndex <= 0) return;
  selectedRoomIndex -= 1;
  SelectionChanged();
  UpdateLevelItemsAnimate({levelItemStep, 0, 0});
}

platform::RoutineHandle CarouselMotion::TweenToBestRoom(int indexOverride) {
  return StartRoutine(OpeningWalk(indexOverride));
}

// An override of -1 asks bestRoomIndex, or takes 0 when none is set. The walk only goes right, one
// room at a time, and an index at or below the selected one just opens the screen to touches.
platform::Routine CarouselMotion::OpeningWalk(int indexOverride) {
  int index = indexOverride;
  if (index == -1) index = bestRoomIndex ? bestRoomIndex() : 0;
  if (index == 0) {
    isStarting = true;
    co_await platform::Frames{1};
    screenInited = true;
    co_return;
  }
  auto sliding = [this] { return isSlidingByCoroutine; };
  while (selectedRoomIndex < index) {
    const int before = selectedRoomIndex;
    OnButtonRight();
    // An unchanged index means the press was dropped; without this exit the loop would never end.
    if (selectedRoomIndex == before) {
      platform::Console::Warning("[CarouselMotion] room " + std::to_string(index) +
                                 " is not on the track; the carousel opens where it stands");
      break;
    }
    co_await platform::While{sliding};
  }
  screenInited = true;
}

void CarouselMotion::FixGestureBug() {
  CarouselCard* card = _highlightEntry.get();
  if (!card) return;
  RefreshColliders(card->BoosterGesture.get());
  RefreshColliders(card->RoomGesture.get());
}

bool CarouselMotion::IsRewardPopupVisible() {
  return platform::Scene::Find("RewardPopup(Clone)") != nullptr;
}

bool CarouselMotion::IsScreenBlocked() const {
  if (!screenInited || blockCarrouselMovement) return true;
  if (isBlockedElsewhere && isBlockedElsewhere()) return true;
  return IsRewardPopupVisible();
}

void CarouselMotion::onTouchBegan(platform::Vector2 position) {
  if (IsScreenBlocked()) return;
  // The first touch is kept until Snap clears it, so the glide's direction and hold time span the
  // whole gesture.
  if (!firstTouchData) firstTouchData = TouchData{platform::Clock::LocalNow(), position};
  isStarting = false;
}

void CarouselMotion::onTouchMoved(platform::Vector2 position, platform::Vector2 previousPosition) {
  if (IsScreenBlocked()) return;
  isStarting = false;
  if (isSlidingByCoroutine) return;
  const platform::Vector2 delta = position - previousPosition;
  UpdateLevelItems({delta.x, delta.y, 0});
}

void CarouselMotion::onTouchEnded(platform::Vector2 position) {
  if (IsScreenBlocked() || isSlidingByCoroutine) return;
  if (firstTouchData && !lastTouchData) {
    lastTouchData = TouchData{platform::Clock::LocalNow(), position};
    const double held = std::chrono::duration<double>(lastTouchData->Time - firstTouchData->Time).count();
    // The shorter the hold, the faster the glide: with AcelMax 100 and MaxTimeAcel 0.5, a hold of
    // 0.2 seconds gives 30, and one of 0.5 or more gives 0, which goes straight to Snap.
    movAccel = AcelMax * std::max(0.0f, MaxTimeAcel - static_cast<float>(held));
  }
  isEnding = true;
}

// Runs on each Update while isStarting holds, placing the cards again until the first card's world
// height is the same as on the previous pass.
void CarouselMotion::Settle() {
  if (gameEntries.empty() || !TrackReady()) return;
  const Vector3 k1 = KeyPosition(1), k2 = KeyPosition(2), k3 = KeyPosition(3);
  for (std::size_t i = 0; i < gameEntries.size(); ++i) {
    CarouselCard* card = gameEntries[i].get();
    if (!card) continue;
    const float x = card->transform().localPosition().x;
    const Vector3 pos = x >= k1.x && x <= k3.x ? Bezier(k1, k2, k3, (x - k1.x) / (k3.x - k1.x))
                                               : k2 + (k3 - k2) * static_cast<float>(i);
    ApplyKeyPoint(*card, pos, card->CurrentPositionIndex);
  }
  CarouselCard* first = gameEntries.front().get();
  if (!first) return;
  ShowRing(*first, true);
  EnableGestures(*first);
  const float y = first->transform().position().y;
  if (y != lastYPos)
    lastYPos = y;
  else
    isStarting = false;
}

// The gesture's state is cleared before the track check, so a failed snap is not repeated every
// frame. Of equally near cards the earlier one wins, and listeners are told even when the
// selection is unchanged.
void CarouselMotion::Snap() {
  isEnding = false;
  firstTouchData.reset();
  lastTouchData.reset();
  movAccel = movFric = 0;
  if (!TrackReady()) return;
  const Vector3 centre = KeyPosition(2);
  int chosen = -1;
  float nearest = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < gameEntries.size(); ++i) {
    CarouselCard* card = gameEntries[i].get();
    if (!card) continue;
    const float distance = Vector3::Distance(card->transform().localPosition(), centre);
    if (distance < nearest) {
      nearest = distance;
      chosen = static_cast<int>(i);
    }
  }
  if (chosen < 0) return;
  for (const auto& entry : gameEntries)
    if (CarouselCard* card = entry.get()) ShowRing(*card, false);
  CarouselCard& card = *gameEntries[static_cast<std::size_t>(chosen)];
  ShowRing(card, true);
  EnableGestures(card);
  selectedRoomIndex = chosen;
  SelectionChanged();
  UpdateLevelItemsAnimate(centre - card.transform().localPosition());
  FixGestureBug();
}

void CarouselMotion::Advance(double deltaTime) {
  if (isStarting) Settle();
  if (movAccel > 0) {
    if (!firstTouchData || !lastTouchData) {
      movAccel = 0;
      return;
    }
    const platform::Vector2 d = lastTouchData->Position - firstTouchData->Position;
    // A tap or a purely vertical swipe has no glide; isEnding is still set, so the next Advance
    // snaps.
    if (d.x == 0) {
      movAccel = 0;
      return;
    }
    Vector3 n{d.x, d.y, 0};
    const float length = n.Length();
    n = length > 1e-5f ? n / length : Vector3::Zero();
    UpdateLevelItems(n * movAccel);
    // Friction builds up, so the glide brakes harder each frame. From a speed of 30, with FricCof
    // 100 and frames of 0.02 seconds, the moves are 30, 28, 24, 18 and 10, and then the speed is
    // 0.
    movFric += static_cast<float>(deltaTime) * FricCof;
    movAccel -= movFric;
  } else if (isEnding) {
    Snap();
  }
}

void CarouselMotion::Update() {
  Advance(platform::Time::deltaTime());
}

// A walk cut short never reaches the line that clears this flag, and buttons and drags would stay
// blocked.
void CarouselMotion::OnDisable() {
  isSlidingByCoroutine = false;
}

REGISTER_COMPONENT(CarouselMotion, KeyPoints, keyPointsScale, keyPointsScaleFactor, keyPointsRotate,
                   keyPointsAlpha, keyPointsLblAlpha, keyPointsColors, HighlightFactor, AcelMax, FricCof,
                   MaxTimeAcel);
