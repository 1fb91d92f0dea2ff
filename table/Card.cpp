/*
 * Moves one card between the hand and the table. A press raises it; a release over the drop zone
 * or a double tap plays it through AnimateCard, and any other release lets it sink back. InitCard
 * must run while the card rests in the fan, because it records the pose to return to and the
 * four-node flight path. The flag cardPlayed, set on every way to the table and cleared by a
 * press, makes the later gestures and the tilt in Update ignore a played card. Tweens are tagged
 * with the card, so KillTweens can stop them before another movement starts.
 */
#include "table/Card.h"

#include <chrono>
#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/gestures/FlickGesture.h"
#include "platform/widgets/gestures/PressGesture.h"
#include "platform/widgets/gestures/ReleaseGesture.h"
#include "platform/widgets/gestures/TapGesture.h"
#include "platform/widgets/tween/Tween.h"
#include "table/CardTransformGesture.h"
#include "table/CardsController.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(Card, playedScale);

namespace {

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

constexpr float kRaiseScaleTime = 0.5F;
constexpr float kRaiseMoveTime = 0.2F;
constexpr float kSinkTime = 0.5F;
constexpr float kBurstTime = 0.2F;
// Per second: a frame of 0.02 s gives a step of 0.12, so 12% of the remaining tilt goes in that
// frame.
constexpr float kTiltRelaxRate = 6.0F;
constexpr int kFlickPathResolution = 5;
constexpr int kBurstPathResolution = 10;

float SquaredLength(Vector3 v) {
  return Vector3::Dot(v, v);
}

// std::fmod keeps the sign of its input, hence the added turn: -30 becomes 330 and 370 becomes 10.
float Positive(float degrees) {
  float d = std::fmod(degrees, 360.0F);
  return d < 0 ? d + 360.0F : d;
}

// Draws points in the square from -1 to 1 until one falls inside the circle, which spreads them
// evenly over its area. About 79% of the draws pass, so the loop is short.
Vector2 RandomInsideUnitCircle() {
  for (;;) {
    const auto x = static_cast<float>(platform::RandomDouble() * 2 - 1);
    const auto y = static_cast<float>(platform::RandomDouble() * 2 - 1);
    if (x * x + y * y <= 1) return {x, y};
  }
}

std::optional<Vector3> CenterOfTable() {
  if (platform::SceneObject* center = platform::Scene::Find("CenterOfTable"))
    return center->transform().position();
  return std::nullopt;
}

// Null when the child, its renderer or its material is missing, so callers must test the result.
std::shared_ptr<platform::Material> ChildMaterial(const platform::Transform& card, std::string_view child) {
  platform::Transform* mesh = card.Find(child);
  if (!mesh) return nullptr;
  auto* renderer = mesh->object().GetComponent<platform::MeshRenderer>();
  if (!renderer) return nullptr;
  // The card's own copy, so a tint or face never reaches the other cards of the template.
  renderer->material();
  return renderer->sharedMaterials().empty() ? nullptr : renderer->sharedMaterials().front();
}

}  // namespace

// Runs from Start or from AnimateCard, whichever comes first, since a card can be played before
// its Start. The flag keeps the listeners from being added twice.
void Card::Wire() {
  if (wired_) return;
  wired_ = true;
  if (platform::Transform* parent = transform().parent())
    cardsController = parent->object().GetComponent<CardsController>();
  pressGesture_ = GetComponent<platform::PressGesture>();
  releaseGesture_ = GetComponent<platform::ReleaseGesture>();
  flickGesture_ = GetComponent<platform::FlickGesture>();
  tapGesture_ = GetComponent<platform::TapGesture>();
  transformGesture_ = GetComponent<CardTransformGesture>();
  // No play by flicking: a flung card would leave the hand without the drop-zone test.
  if (flickGesture_) platform::Scene::Destroy(flickGesture_.get());
  // One tap only raises the card; playing it takes two.
  if (tapGesture_) tapGesture_->numberOfTapsRequired = 2;
  // Without that object in the scene the position stays unset, and FlickCardForBurst looks for it
  // again.
  if (auto center = CenterOfTable()) centerOfTablePos = *center;

  if (pressGesture_) pressToken_ = pressGesture_->onRecognized.Add([this] { OnPressed(); });
  if (releaseGesture_) releaseToken_ = releaseGesture_->onRecognized.Add([this] { OnReleased(); });
  if (tapGesture_) tapToken_ = tapGesture_->onRecognized.Add([this] { OnDoubleTapped(); });
  if (transformGesture_)
    dragToken_ = transformGesture_->OnDragStartedForReal.Add(
        [this](CardTransformGesture&) { OnDragStartedForReal(); });
}

// The cancel listener follows enabling and disabling, apart from Wire, and finds the gesture
// itself because pressGesture_ may not be set yet. The source is remembered so that OnDisable
// returns the token to the gesture that issued it.
void Card::OnEnable() {
  if (auto* press = GetComponent<platform::PressGesture>()) {
    cancelSource_ = press;
    cancelToken_ = press->onCancelled.Add([this] { OnPressCancelled(); });
  }
}

void Card::OnDisable() {
  if (platform::PressGesture* press = cancelSource_.get()) press->onCancelled.Remove(cancelToken_);
  cancelSource_.Reset();
}

void Card::Start() {
  Wire();
}

// The handlers capture this card, so a gesture that outlives it must not keep them. Each reference
// is tested because its gesture may be gone already.
void Card::OnDestroy() {
  if (auto* g = pressGesture_.get()) g->onRecognized.Remove(pressToken_);
  if (auto* g = releaseGesture_.get()) g->onRecognized.Remove(releaseToken_);
  if (auto* g = tapGesture_.get()) g->onRecognized.Remove(tapToken_);
  if (auto* g = transformGesture_.get()) g->OnDragStartedForReal.Remove(dragToken_);
}

void Card::Update() {
  // Once the card is played, the landing tween owns the rotation, and this pull towards the fan's
  // tilt would work against it.
  if (cardPlayed) return;
  const float step = kTiltRelaxRate * static_cast<float>(platform::Time::deltaTime());
  transform().SetLocalRotation(Quaternion::Slerp(transform().localRotation(), initialRot, step));
}

void Card::InitCard(platform::Transform& targetPosOnTable, std::vector<platform::Vector3> cardFlickPath) {
  path = std::move(cardFlickPath);
  if (path.size() >= 3) {
    // The flight methods overwrite the heights in path, so the original ones are kept here.
    // Otherwise the velocity of one flight would add to the next.
    node1YStart = path[1].y;
    node2YStart = path[2].y;
  }
  if (path.size() >= 4)
    path[3] = targetPosOnTable.position();
  else
    platform::Console::Warning("Card " + name() + ": a flight path needs four nodes, got " +
                               std::to_string(path.size()) + "; the card cannot fly");
  platform::Transform& t = transform();
  initialPos = t.localPosition();
  upPos = t.localPosition() - t.TransformDirection({0, 0, 1});
  // The offset follows the direction the card faces, but its height stays that of the fan. MoveUp
  // later replaces this position with one under the finger.
  upPos.y = t.localPosition().y;
  targetRot = targetPosOnTable.rotation();
  initialScale = t.localScale();
  targetScale = t.localScale() + Vector3{0.1F, 0.1F, 0.1F};
  initialRot = t.localRotation();
}

std::optional<Vector3> Card::FingerWorldPoint(Vector2 screen) const {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) return std::nullopt;
  // A screen point has no depth of its own, so the card's is used: the result lies under the
  // finger at the card's distance from the camera.
  const float depth = cam->WorldToScreenPoint(transform().position()).z;
  return cam->ScreenToWorldPoint({screen.x, screen.y, depth});
}

void Card::OnPressed() {
  cardPlayed = false;
  isPressed = true;
  MoveUp();
}

void Card::MoveUp() {
  platform::Transform& t = transform();
  platform::Tweens::Scale(t, targetScale, kRaiseScaleTime).SetTarget(*this);
  Vector3 local = t.localPosition();
  if (pressGesture_) {
    if (auto finger = FingerWorldPoint(pressGesture_->screenPosition())) {
      // The card slides under the finger along the fan, in the space its fan position is in.
      const Vector3 p = t.parent() ? t.parent()->InverseTransformPoint(*finger) : *finger;
      // Only x follows the finger, with y and z kept: a finger at 1.0 puts the card at 1.2.
      local.x = p.x + 0.2F;
    }
  }
  // Remembered for OnDragStartedForReal, which uses it to tell whether the raise had finished.
  // Without a camera or gesture it is the current position, and the card only grows.
  upPos = local;
  platform::Tweens::LocalMove(t, upPos, kRaiseMoveTime).SetTarget(*this);
}

void Card::MoveDown() {
  platform::Tweens::Scale(transform(), initialScale, kSinkTime).SetTarget(*this);
  platform::Tweens::LocalMove(transform(), initialPos, kSinkTime).SetTarget(*this);
}

void Card::KillTweens() {
  platform::Tweens::Kill(*this);
  platform::Tweens::Kill(transform());
}

void Card::OnDragStartedForReal() {
  isPressed = false;
  // Stopped before the position is compared, as a running raise would go on pulling the card away
  // from the finger.
  KillTweens();
  // The limit is on the squared length, so it means a distance of 1e-5. A card that has reached
  // its raised place stays there; one caught halfway jumps to the finger.
  if (SquaredLength(transform().localPosition() - upPos) < 1e-10F) return;
  if (!transformGesture_) return;
  if (auto finger = FingerWorldPoint(transformGesture_->screenPosition())) transform().SetPosition(*finger);
}

void Card::OnReleased() {
  if (cardPlayed) return;
  isPressed = false;
  const int layer = platform::Layers::NameToLayer("CardDropZone");
  platform::Camera* cam = platform::Camera::main();
  if (layer < 0 || !cam || !releaseGesture_) {
    platform::Console::Warning("Card " + name() + ": no main camera or drop-zone layer; the card sinks back");
    MoveDown();
    return;
  }
  const platform::Ray ray = cam->ScreenPointToRay(releaseGesture_->screenPosition());
  // The mask lets the ray hit only the drop zone, so cards or other colliders in front of it do
  // not matter.
  if (platform::Physics::Raycast(ray, platform::Physics::kInfinity, platform::Layers::Mask(layer)))
    AnimateCard({}, false, PlayType::Drag, true, animTime);
  else
    MoveDown();
}

void Card::OnDoubleTapped() {
  if (cardPlayed) return;
  AnimateCard({}, false, PlayType::Press, true, doubleTapAnimTime);
}

void Card::OnPressCancelled() {
  if (!cardPlayed) MoveDown();
}

// Every play passes through here. Another player's card is only animated; the own card is also
// reported to the hand and, if asked, sent to the server. That happens even when a missing path
// keeps the card where it is, so the play itself does not depend on the animation.
void Card::AnimateCard(platform::Vector2 flickVelocity, bool isOtherPlayer, PlayType playType,
                       bool sendNetworkMessage, float time) {
  Wire();
  cardPlayed = true;
  switch (playType) {
    case PlayType::Press:
      // A double tap has no direction, so the card flies the path without sideways drift.
      FlickAnimation({}, time);
      break;
    case PlayType::Drag:
      DragAnimation(time);
      break;
    case PlayType::Flick:
      FlickAnimation(flickVelocity, time);
      break;
  }
  if (isOtherPlayer) return;
  if (CardsController* hand = cardsController.get()) hand->CardFlicked(*this);
  if (sendNetworkMessage) SendCardPlayedMessage();
}

Vector3 Card::LandingAngles() const {
  const Vector3 e = targetRot.EulerAngles();
  const auto jitter = static_cast<float>(platform::RandomInt(-5, 4));
  // The small random turn keeps the cards of a trick from lying perfectly aligned. It is added
  // after the wrap, so y may leave the range slightly: 2 with a turn of -3 gives -1.
  return {Positive(e.x), Positive(e.y) + jitter, Positive(e.z)};
}

void Card::FlickAnimation(platform::Vector2 flickVelocity, float time) {
  KillTweens();
  if (path.size() < 4) {
    platform::Console::Warning("Card " + name() + " has no flight path; it stays where it is");
    return;
  }
  platform::Transform& t = transform();
  const Vector3 at = t.position();
  path[0] = at;
  // Both middle nodes drift by three times the velocity. From x = 1 with velocity (0.5, 0.2) and a
  // start height of 2, this node becomes x = 2.5, y = 2.6.
  path[1] = {at.x + 3 * flickVelocity.x, node1YStart + 3 * flickVelocity.y, path[1].z};
  path[2] = {at.x + 3 * flickVelocity.x, node2YStart + 3 * flickVelocity.y, path[2].z};
  platform::Tweens::Scale(t, playedScale, time).SetTarget(*this);
  platform::Tweens::Rotate(t, LandingAngles(), time).SetTarget(*this);
  platform::PathOptions options;
  options.resolution = kFlickPathResolution;
  // The first node already holds the current position, so the tween need not add it.
  options.fromCurrent = false;
  platform::Tweens::Path(t, path, time, options).SetEase(platform::Ease::QuadOut).SetTarget(*this);
}

void Card::DragAnimation(float time) {
  KillTweens();
  if (path.size() < 4) {
    platform::Console::Warning("Card " + name() + " has no place on the table; it stays where it is");
    return;
  }
  platform::Transform& t = transform();
  platform::Tweens::Scale(t, playedScale, time).SetEase(platform::Ease::QuadInOut).SetTarget(*this);
  platform::Tweens::Rotate(t, LandingAngles(), time).SetTarget(*this);
  // A dragged card goes straight to its place; the middle nodes are not used, though the path must
  // still have all four.
  platform::Tweens::Move(t, path[3], time).SetEase(platform::Ease::QuadInOut).SetTarget(*this);
}

// Throws the card to a random spot near the table's centre instead of its own place. Neither the
// hand nor the server is told.
void Card::FlickCardForBurst(float height) {
  cardPlayed = true;
  // An exact zero is taken to mean that the centre has not been found yet.
  if (SquaredLength(centerOfTablePos) == 0)
    if (auto center = CenterOfTable()) centerOfTablePos = *center;
  KillTweens();
  if (path.size() < 4) {
    platform::Console::Warning("Card " + name() + " has no flight path for the burst");
    return;
  }
  platform::Transform& t = transform();
  const Vector3 at = t.position();
  path[0] = at;
  path[1] = {at.x, node1YStart, path[1].z};
  path[2] = {at.x, node2YStart, path[2].z};
  // A copy, so that path[3] still holds the card's own place after the burst.
  std::vector<Vector3> nodes = path;
  const Vector2 u = RandomInsideUnitCircle();
  // The random point is spread over x and z, up to 3 units from the centre. With the centre at (0,
  // 1, 0), height 0.5 and u = (0.5, -0.2), the card lands at (1.5, 1.5, -0.6).
  nodes[3] = {centerOfTablePos.x + 3 * u.x, centerOfTablePos.y + height, centerOfTablePos.z + 3 * u.y};
  platform::Tweens::Scale(t, playedScale, kBurstTime).SetTarget(*this);
  platform::Tweens::Rotate(t, LandingAngles(), kBurstTime).SetTarget(*this);
  platform::PathOptions options;
  options.resolution = kBurstPathResolution;
  options.fromCurrent = false;
  platform::Tweens::Path(t, std::move(nodes), kBurstTime, options)
      .SetEase(platform::Ease::QuadOut)
      .SetTarget(*this);
}

void Card::PlaceOnTableInstantly() {
  cardPlayed = true;
  // A tween left running would move the card away again after it is placed.
  KillTweens();
  if (path.size() >= 4) transform().SetPosition(path[3]);
  transform().SetEulerAngles(LandingAngles());
}

void Card::SendCardPlayedMessage() {
  const std::shared_ptr<platform::Material> front = FrontMat();
  // The name of the face texture serves as the card's code in the frame, so renaming those
  // textures changes what is sent.
  const std::string code = front ? front->mainTextureName() : std::string();
  if (code.empty()) {
    platform::Console::Error("Card " + name() + " has no face: no played-card frame is sent");
    return;
  }
  const std::optional<CurrentGameBO>& game = UserPrefs::CurrentGame;
  if (game) {
    const PlayerStateBO& state = game->PlayerState;
    const int ids[] = {state.Player0ID, state.Player1ID, state.Player2ID, state.Player3ID};
    const bool seated[] = {state.Seat0State, state.Seat1State, state.Seat2State, state.Seat3State};
    for (int s = 0; s < 4; ++s) {
      // The id alone is not enough: the seat must also be marked as taken.
      if (ids[s] != UserPrefs::MemberId() || !seated[s]) continue;
      if (GameManager* manager = GameManager::Instance())
        manager->ChangeState(
            static_cast<GameManager::SoundState>(static_cast<int>(GameManager::SoundState::SEAT_0) + s));
      break;
    }
  }
  double ms = 0;
  // Milliseconds since the hand's play request began, or 0 without a hand. The start time must
  // come from the local clock too, or the difference would include the time zone.
  if (const CardsController* hand = cardsController.get())
    ms = std::chrono::duration<double, std::milli>(platform::Clock::LocalNow() - hand->playRequestStartTime)
             .count();
  const int seat = game ? game->ActiveSeat : 0;
  table_helpers::SendFrame("Card", TableFrames::PlayedCard(UserPrefs::GameSettings.GameId, seat, code, ms));
}

std::shared_ptr<platform::Material> Card::FrontMat() const {
  return ChildMaterial(transform(), "CardMesh_Front");
}

std::shared_ptr<platform::Material> Card::BackMat() const {
  return ChildMaterial(transform(), "CardMesh_Back");
}

platform::PressGesture* Card::PressGesture() const {
  if (auto* press = pressGesture_.get()) return press;
  // Before Wire has run the reference is still empty, so the component is looked up directly.
  return GetComponent<platform::PressGesture>();
}
