/*
 * Runs a thrown card from the hand to its place on the table, then sweeps the finished trick to
 * the winner. Once a UI message marks the game ready, Update runs one step of a state machine per
 * frame, and a step that changes the state hands over to the next frame. A scripted throw goes
 * from picking to free fall and ends in Finish, which reports the card; a physics throw settles
 * through DisplayCardStep instead. The steps share flickCard, cardsOnBoard, flickStageIndex and
 * freefallTimer, which is restarted at phase changes, so elapsed times count from the current
 * phase.
 */
#include "table/CardThrowScript.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Material.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Screen.h"
#include "table/GamePlayPlayerCards.h"
#include "table/KolvisaUILayer.h"
#include "table/MatchTransform.h"

REGISTER_COMPONENT(CardThrowScript, useFlickMovementMethod, useFlickType, cardHandObject,
                   cardPointHolderObject, playerPointHolderObject, PlayBtn, fallSpeed, fallAcceleration,
                   rotateSpeed, cardGlobalStartDelay, midPoint);

using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using State = CardThrowScript::GameStateEnum;

namespace {

// Effects live this long unless they remove themselves.
constexpr double kEffectLifeSeconds = 3;
// PositionCards lets one more hand card start moving after each such interval, which deals the
// hand in as a ripple.
constexpr float kSettleStepSeconds = 0.1F;

// One engine seeded on first use and shared by all draws, so successive calls continue a single
// sequence.
std::mt19937& Random() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}
// An integer from lo to hi - 1.
int RandomInt(int lo, int hi) {
  // The standard distribution includes both ends, hence hi - 1: RandomInt(1, 53) yields 1 to 52.
  // lo must be below hi.
  return std::uniform_int_distribution<int>(lo, hi - 1)(Random());
}
float RandomFloat(float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(Random());
}

float Dt() {
  return static_cast<float>(platform::Time::deltaTime());
}
// The share of the remaining gap to close this frame: k = 10 with a 0.02 s frame gives 0.2. The
// clamp makes a long frame land on the target instead of passing it.
float Step(float k) {
  return std::clamp(Dt() * k, 0.0F, 1.0F);
}

// The angle in degrees between two unit rotations. The absolute value is needed because q and -q
// are the same rotation, and the cap at 1 keeps rounding from pushing acos out of its domain. A
// dot of 0.7071 gives 2 * 45 = 90 degrees.
float AngleBetween(Quaternion a, Quaternion b) {
  const float dot = std::min(1.0F, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
  return 2 * std::acos(dot) * 57.29578F;
}

// Turns at a limited rate and returns the exact target once it is within reach, so the rotation
// ends without overshoot. With 90 degrees to go and a limit of 9, it slerps by 0.1. The zero test
// also keeps the division valid.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = AngleBetween(from, to);
  if (angle <= maxDegrees || angle <= 0) return to;
  return Quaternion::Slerp(from, to, maxDegrees / angle);
}

// Constant-speed counterpart of LerpPosition: 10 units away with a limit of 2 moves a fifth of the
// way, and within the limit it returns the target itself. Equal points return early, before the
// division by length.
Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDistance) {
  const Vector3 d = to - from;
  const float length = d.Length();
  if (length <= maxDistance || length <= 0) return to;
  return from + d * (maxDistance / length);
}

// Closes a share of the gap each frame, so the motion is fast at first and eases out near the
// target. Callers repeat it every frame and end the phase by time, not by arrival.
void LerpPosition(Transform& t, Vector3 target, float k) {
  t.SetPosition(Vector3::Lerp(t.position(), target, Step(k)));
}
void SlerpRotation(Transform& t, Quaternion target, float k) {
  t.SetRotation(Quaternion::Slerp(t.rotation(), target, Dt() * k));
}
void LerpScale(Transform& t, Vector3 target, float k) {
  t.SetLocalScale(Vector3::Lerp(t.localScale(), target, Step(k)));
}

// A card point's scale as the throws read it: its own x, the world's y and z.
Vector3 PointScale(const SceneObject& point) {
  const Vector3 world = point.transform().lossyScale();
  return {point.transform().localScale().x, world.y, world.z};
}

std::string Text(Vector3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Returns null when the effect cannot be instantiated. An effect that already carries a
// MatchTransform gets no timed destruction here; adding that component after this call does not
// cancel the timer.
SceneObject* Spawn(std::string_view effect, Vector3 position, Quaternion rotation = Quaternion::Identity()) {
  SceneObject* fx = platform::Resources::Instantiate(effect);
  if (!fx) return nullptr;
  fx->transform().SetPosition(position);
  fx->transform().SetRotation(rotation);
  if (!fx->GetComponent<MatchTransform>()) platform::Destroy(fx, kEffectLifeSeconds);
  return fx;
}

platform::BoxCollider* Box(const SceneObject& o) {
  return o.GetComponent<platform::BoxCollider>();
}

}  // namespace

namespace card_throw_effects {
constexpr std::string_view kSmoke = "GamePlay/CardThrowFX/SmokeParticleSmall01";
constexpr std::string_view kSparkle = "GamePlay/CardThrowFX/SparkleExplode";
constexpr std::string_view kAce = "GamePlay/CardThrowFX/AceCardParticle";
constexpr std::string_view kCharge = "GamePlay/CardThrowFX/CardChargeFX";
constexpr std::string_view kChargeImpact = "GamePlay/CardThrowFX/CardChargeImpactFX";
constexpr std::string_view kTableCard = "Card";
}  // namespace card_throw_effects

namespace fx = card_throw_effects;

bool CardThrowScript::IsAce(std::string_view code) {
  return !code.empty() && code.front() == 'A';
}

// True for a card of the trump suit when another suit was led and the round's recorded winner is
// not the player's own seat. With trump "S" and led "H", "10S" qualifies; if "S" was led as well,
// it does not.
bool CardThrowScript::IsTrumpCard(std::string_view code) {
  const CurrentGameBO& game = UserPrefs::LiveGameOrEmpty();
  const std::string& trump = game.KolvisaDetails.DeckChoosen;
  const std::string& led = game.Cards.ActiveDeck;
  return code.ends_with(trump) && !code.ends_with(led) && game.TurnsRecord.RoundXWinner != game.PlayerSeat;
}

// Child order under the holder is the slot numbering. A missing holder or an index out of range
// gives null, which callers have to handle.
SceneObject* CardThrowScript::CardPoint(int index) const {
  SceneObject* holder = cardPointHolderObject.get();
  if (!holder || index < 0 || index >= static_cast<int>(holder->children().size())) return nullptr;
  return holder->children()[static_cast<std::size_t>(index)];
}

SceneObject* CardThrowScript::PlayerPoint(int index) const {
  SceneObject* holder = playerPointHolderObject.get();
  if (!holder || index < 0 || index >= static_cast<int>(holder->children().size())) return nullptr;
  return holder->children()[static_cast<std::size_t>(index)];
}

// Cards in child order, which PositionCards pairs by index with cardInitPosList. Cards awaiting
// destruction are skipped, so later ones move up an index; hidden cards stay in the list and keep
// theirs.
std::vector<SceneObject*> CardThrowScript::HandCards() const {
  std::vector<SceneObject*> cards;
  if (SceneObject* hand = cardHandObject.get())
    for (SceneObject* child : hand->children())
      if (!child->IsMarkedForDestroy()) cards.push_back(child);
  return cards;
}

void CardThrowScript::OnEnable() {
  // A nonzero token means already subscribed, so enabling the component again does not add a
  // second handler. The subscription is dropped in OnDestroy.
  if (uiToken_ != 0) return;
  if (!platform::Scene::Find("KolvisaUIMessage") && !platform::Scene::FindWithTag("KolvisaUIMessage"))
    platform::Console::Warning(
        "CardThrowScript: no table frame decoder in the scene; waiting for its messages");
  // The handler holds a Ref instead of the raw pointer and checks it on each message, so a message
  // arriving after the script is gone does nothing.
  platform::Ref<CardThrowScript> self(this);
  uiToken_ = KolvisaUILayer::OnUIMessageChange.Add([self](int message) {
    if (CardThrowScript* script = self.get()) script->OnUIMessageChangeHandler(message);
  });
}

void CardThrowScript::OnDestroy() {
  if (uiToken_ != 0) KolvisaUILayer::OnUIMessageChange.Remove(uiToken_);
  uiToken_ = 0;
}

// Opens and closes the gate at the top of Update. When the game-over message closes it, a throw in
// progress stops where it is, with its state kept.
void CardThrowScript::OnUIMessageChangeHandler(int message) {
  using Msg = COMMConstants::UIMessages;
  if (message == static_cast<int>(Msg::GAME_CREATED_AND_READY)) gameIsReady = true;
  if (message == static_cast<int>(Msg::GAME_OVER_SHEET)) gameIsReady = false;
}

void CardThrowScript::LayOutHand() {
  SceneObject* hand = cardHandObject.get();
  if (!hand) return;
  const float r =
      static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
  // The x of the leftmost card, fitted to the screen's aspect ratio so that wider screens spread
  // the hand further. At 16:9, r = 1.778 gives d = -3.987.
  const float d = -2.535849F * r + 0.521132F;
  for (int i = 0; i <= 12; ++i) {
    SceneObject* card = hand->FindChild("Card" + std::to_string(i));
    if (!card) continue;
    Vector3 p = card->transform().localPosition();
    // Spreads thirteen cards evenly about the centre: card 0 sits at d, card 6 at 0 and card 12 at
    // -d. At 16:9 the spacing is about 0.66. A missing card leaves its gap open.
    p.x = d - d * static_cast<float>(i) / 6;
    card->transform().SetLocalPosition(p);
  }
}

void CardThrowScript::Start() {
  currentGameState = State::SetupGame;
  // Must come before the loop below, which records the laid-out positions as the places the cards
  // return to.
  LayOutHand();
  flickStageIndex = 1;
  // The camera's rest position. CameraShake offsets from it and restores it, so it has to be taken
  // before any shake.
  if (platform::Camera* cam = platform::Camera::main()) cameraStartVec = cam->transform().localPosition();
  cardStartTimer = cardGlobalStartTimer = platform::Time::time();
  cardInitPosList.clear();
  for (SceneObject* card : HandCards()) {
    cardInitPosList.push_back(card->transform().position());
    // One rotation serves the whole hand; the last card's value is the one that remains.
    cardInitRotation = card->transform().rotation();
  }
  if (platform::Button* button = PlayBtn.get()) {
    platform::Ref<CardThrowScript> self(this);
    button->onClick.Add([self] {
      if (CardThrowScript* script = self.get()) script->PlayBtnClicked();
    });
  }
}

// Hides the button on any click, but counts the click only while ActivateTimer is set, and clears
// that flag so a second click has no effect. WaitForPickStep reads ButtonClicked, which stays set
// until the trick is swept.
void CardThrowScript::PlayBtnClicked() {
  if (platform::Button* button = PlayBtn.get()) button->object().SetActive(false);
  if (UserPrefs::ActivateTimer) {
    UserPrefs::ActivateTimer = false;
    ButtonClicked = true;
  }
}

void CardThrowScript::Update() {
  if (!gameIsReady) return;
  if (platform::Input::GetKeyDown(platform::KeyCode::F4)) {
    cameraShakeExponent = 2.0F;
    cameraShakeDegrade = 5.0F;
  }
  CameraShake();
  // Runs before the switch, so it tests the state this frame began with, not one a step has just
  // set.
  GenerateCards(false);
  switch (currentGameState) {
    case State::SetupGame:
      SetupGameStep();
      break;
    case State::WaitForPlayerToPickCard:
      WaitForPickStep();
      break;
    case State::ClickDragState:
      ClickDragStep();
      break;
    case State::CardFreefall:
      FreefallStep();
      break;
    case State::DisplayCard:
      DisplayCardStep();
      break;
    case State::CollectCards:
      CollectCardsStep();
      break;
    case State::None:
      break;
  }
}

void CardThrowScript::CameraShake() {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) return;
  float e = cameraShakeExponent;
  // Below 0.1 the shake counts as finished, and the camera is put back at its exact rest position
  // on every such frame.
  if (e < 0.1F) {
    cameraShakeExponent = 0;
    cam->transform().SetLocalPosition(cameraStartVec);
    return;
  }
  // Decays the strength towards zero at cameraShakeDegrade per second. From 2.0 with a rate of 5
  // and 0.02 s frames it drops to 1.8, then 1.62, and passes below 0.1 after 29 frames, a little
  // over half a second.
  e = e + (0 - e) * std::clamp(Dt() * cameraShakeDegrade, 0.0F, 1.0F);
  cameraShakeExponent = e;
  const Vector3 offset{RandomFloat(-e, e), RandomFloat(-e, e), RandomFloat(-e, e)};
  // Offsets from the rest position rather than the current one, so the random shifts do not add up
  // and carry the camera away.
  cam->transform().SetLocalPosition(cameraStartVec + offset);
  platform::Console::Log("Start: " + Text(cameraStartVec) + " Offset: " + Text(offset));
}

void CardThrowScript::SetupGameStep() {
  int k = 0;
  for (SceneObject* card : HandCards()) {
    Transform& t = card->transform();
    // Shifts the card 5 units along its own negative x axis. Start has already stored the resting
    // places, so PositionCards then slides the cards back in from here.
    t.SetPosition(t.position() + t.rotation() * Vector3{-5, 0, 0});
    for (platform::Renderer* renderer : card->GetComponentsInChildren<platform::Renderer>(true))
      for (platform::Material* material : renderer->materials())
        material->SetRenderQueue(material->renderQueue() + k);
    ++k;
  }
  canCardsAnimate = false;
  cardGlobalStartTimer = platform::Time::time();
  currentGameState = State::WaitForPlayerToPickCard;
}

// Eases the hand towards its recorded places, leaving out excludeCard because the caller moves
// that one. Nothing happens until cardGlobalStartDelay has passed since setup.
void CardThrowScript::PositionCards(const SceneObject* excludeCard) {
  const double since = platform::Time::time() - cardGlobalStartTimer;
  if (since < cardGlobalStartDelay) return;
  const std::vector<SceneObject*> cards = HandCards();
  canCardsAnimate = true;
  // A small allowance keeps a card from slipping a frame on the clock's rounding.
  const int joined = 1 + static_cast<int>((since - cardGlobalStartDelay) / kSettleStepSeconds + 1e-4);
  cardStateIteratorIndex = std::min(joined, static_cast<int>(cards.size()));
  for (int i = 0; i < cardStateIteratorIndex; ++i) {
    SceneObject* card = cards[static_cast<std::size_t>(i)];
    // A card beyond the positions recorded in Start has no place to return to and is left alone.
    if (card == excludeCard || i >= static_cast<int>(cardInitPosList.size())) continue;
    Transform& t = card->transform();
    LerpPosition(t, cardInitPosList[static_cast<std::size_t>(i)], 10);
    SlerpRotation(t, cardInitRotation, 15);
    LerpScale(t, Vector3::One(), 7);
  }
}

// Switches off emission on the effect's children and leaves the effect object itself in place. A
// particle system on the root object is not touched.
void CardThrowScript::StopChargeEmission() {
  SceneObject* charge = chargeFX.get();
  if (!charge) return;
  for (platform::ParticleSystem* ps : charge->GetComponentsInChildren<platform::ParticleSystem>(true))
    if (&ps->object() != charge) ps->emissionEnabled = false;
}

void CardThrowScript::WaitForPickStep() {
  bool hitThisFrame = false;
  platform::Camera* cam = platform::Camera::main();
  if (cam && platform::Input::pointerHeld()) {
    const auto hit = platform::Physics::Raycast(cam->ScreenPointToRay(platform::Input::pointerPosition()),
                                                platform::Physics::kInfinity, kHandCardMask);
    // The card already picked is excluded, so a held pointer counts as a hit only in the frame the
    // pick changes. The previous pick is then no longer excluded from PositionCards and settles
    // back into the hand.
    if (hit && hit->object && hit->object->parent() && hit->object->parent()->name() == "CardHandHolder" &&
        hit->object != flickCard.get()) {
      if (platform::Button* button = PlayBtn.get()) button->object().SetActive(true);
      flickCard = hit->object;
      // The position before lifting. The lift target below is computed from it, so the card does
      // not creep further out with each frame.
      initialCardPosLocal = hit->object->transform().localPosition();
      hitThisFrame = true;
    }
  }
  SceneObject* card = flickCard.get();
  if (card) {
    Transform& t = card->transform();
    const Vector3 target = initialCardPosLocal + t.rotation() * Vector3{1, 0, 0};
    Vector3 p = Vector3::Lerp(t.localPosition(), target, Step(10));
    // Added every frame against the pull of the lerp, so the card rests slightly above its target.
    // At 60 frames a second the lerp closes a sixth of the gap, which balances 0.02 at a height of
    // 0.12.
    p.y += 0.02F;
    t.SetLocalPosition(p);
  }
  PositionCards(card);
  // Re-arms MakeImpact, which acts once per throw.
  smokeFlag = false;
  if (useFlickType == FlickTypeEnum::BasicThrowCharged) useFlickType = FlickTypeEnum::BasicThrow;
  StopChargeEmission();

  // Slot 0 plays through the Play button and needs a picked card. Other slots throw on a fresh
  // press that picks a card in the same frame, so card is set on both routes and can be
  // dereferenced below.
  const bool byButton = ButtonClicked && startCardSlotIndex == 0 && card;
  const bool bySeat = startCardSlotIndex != 0 && hitThisFrame && platform::Input::pointerWentDown();
  if (!byButton && !bySeat) return;
  Transform& t = card->transform();
  // Entering the card on the board lets the trump impact push it and the sweep collect it later.
  if (finalCardSlotIndex >= 0 && finalCardSlotIndex < 4)
    cardsOnBoard[static_cast<std::size_t>(finalCardSlotIndex)] = card;
  SceneObject* from = startCardSlotIndex != 0 ? PlayerPoint(startCardSlotIndex) : nullptr;
  // A card from another seat starts small, one unit above that seat's point, and grows in flight.
  // The own card rises one unit from where it lies in the hand.
  if (from) {
    const Vector3 p = from->transform().position();
    startFlickPos = cam ? cam->ScreenToWorldPoint(p) : p;
    t.SetPosition(p + Vector3{0, 1, 0});
    t.SetLocalScale(Vector3::One() * 0.1F);
  } else {
    startFlickPos = t.position();
    t.SetPosition(t.position() + Vector3{0, 1, 0});
  }
  lastFramePos = t.position();
  freefallTimer = platform::Time::time();
  cardChargeCounter = 0;
  deltaForce = 20;
  cardCharged = false;
  aceParticleSpawned_ = false;
  currentGameState = State::CardFreefall;
}

void CardThrowScript::FlickStyle() {
  const SceneObject* card = flickCard.get();
  std::string code;
  if (card)
    if (const SceneObject* face = card->FindChild("CardMesh_Front"))
      if (const auto* renderer = face->GetComponent<platform::Renderer>())
        if (const platform::Material* m = renderer->sharedMaterial()) code = m->mainTextureName();
  // The ace test comes first, so an ace of trumps gets the ace throw. The code is read from the
  // front face's texture name and stays empty if the face, renderer or material is missing.
  if (IsAce(code))
    useFlickType = FlickTypeEnum::AceThrow;
  else if (IsTrumpCard(code))
    useFlickType = FlickTypeEnum::TrumpThrow1;
  else
    useFlickType = FlickTypeEnum::BasicThrow;
}

void CardThrowScript::ClickDragStep() {
  SceneObject* card = flickCard.get();
  if (!card) return;  // nothing to drag or flick
  Transform& t = card->transform();
  // The position before this frame's move. Compared with lastFramePos it gives the previous held
  // frame's movement, which drives the tilt, the charge and the flick test.
  const Vector3 p = t.position();
  const Vector3 l = lastFramePos;
  const float dz = p.z - l.z;
  platform::Camera* cam = platform::Camera::main();
  if (platform::Input::pointerHeld()) {
    Vector3 target = startFlickPos;
    if (cam) {
      const auto hit = platform::Physics::Raycast(cam->ScreenPointToRay(platform::Input::pointerPosition()),
                                                  platform::Physics::kInfinity, kDragPlaneMask);
      if (hit) target = hit->point;
    }
    LerpPosition(t, target + Vector3{0, 1, 0}, 20);
    lastFramePos = p;
    // Tilts the card against its direction of travel; the slerp that follows pulls it back towards
    // the hand rotation, so the tilt fades when the drag slows.
    t.Rotate({-20 * (p.x - l.x), -20 * (p.y - l.y), -20 * dz});
    SlerpRotation(t, cardInitRotation, 3);
    const float dx = p.x - l.x;
    // Only fast moves towards positive x build charge, against a drain of 0.5 per second. At 60
    // frames a second, twelve frames of 0.36 in a row reach about 4.23 and pass the threshold of
    // 4.
    if (dx > 0.35F) cardChargeCounter += dx;
    if (cardChargeCounter > 4 && !cardCharged) {
      cardCharged = true;
      if (SceneObject* charge = Spawn(fx::kCharge, t.position())) {
        MatchTransform* follow = charge->GetComponent<MatchTransform>();
        if (!follow) follow = &charge->AddComponent<MatchTransform>();
        follow->matchThisObject = card;
        chargeFX = charge;
      }
      if (useFlickType == FlickTypeEnum::BasicThrow) useFlickType = FlickTypeEnum::BasicThrowCharged;
    }
    const float drain = 0.5F * Dt();
    cardChargeCounter = cardChargeCounter > 0 ? std::max(0.0F, cardChargeCounter - drain)
                                              : std::min(0.0F, cardChargeCounter + drain);
    PositionCards(card);
    return;
  }
  // Reached with the pointer up. A flick needs more than 0.175 units of forward z in the last held
  // frame, or more than 0.15 in the release frame itself: 0.16 throws on release but not a frame
  // later. Otherwise the card stays in the drag state and can be held again.
  if (!(dz > 0.175F || (dz > 0.15F && platform::Input::pointerWentUp()))) return;
  deltaForce = cardCharged ? 20 : 25;
  if (useFlickMovementMethod == FlickMovementMethodEnum::PhysicsBased) {
    if (auto* body = card->GetComponent<platform::Rigidbody>()) {
      // A kinematic body ignores forces, so this has to precede the push and the spin.
      body->SetKinematic(false);
      body->AddForce({0, -100, 250});
      body->AddTorque(
          {static_cast<float>(RandomInt(-300, 300)), 0, static_cast<float>(RandomInt(-300, 300))});
    }
  }
  currentGameState = State::CardFreefall;
  freefallTimer = platform::Time::time();
  platform::Console::Log("UserPlayed = true.... ");
  UserPlayed = true;
  UserPrefs::ActivateTimer = false;
  aceParticleSpawned_ = false;
  FlickStyle();
}

void CardThrowScript::MakeImpact(int kind) {
  SceneObject* card = flickCard.get();
  // Called every frame of a fall, this waits until the card is below kLandingHeight and then acts
  // once; smokeFlag blocks repeats until the next pick.
  if (smokeFlag || !card || card->transform().position().y >= kLandingHeight) return;
  smokeFlag = true;
  const Vector3 at = card->transform().position();
  switch (kind) {
    case 0:
      Spawn(fx::kSmoke, at);
      break;
    case 1:
      cameraShakeExponent = 2.0F;
      cameraShakeDegrade = 5.0F;
      Spawn(fx::kSmoke, at);
      Spawn(fx::kSparkle, at);
      for (const auto& other : cardsOnBoard) {
        SceneObject* o = other.get();
        if (!o || o == card) continue;
        if (auto* body = o->GetComponent<platform::Rigidbody>()) {
          // The other cards must be freed from kinematic mode to feel the blast. CollectCardsStep
          // makes them kinematic again before sweeping them.
          body->SetKinematic(false);
          body->AddExplosionForce(150, at, 75, 100, platform::ForceMode::Force);
        }
      }
      break;
    default:
      cameraShakeExponent = 0.5F;
      cameraShakeDegrade = 8.0F;
      Spawn(fx::kChargeImpact, at);
      break;
  }
}

void CardThrowScript::FreefallStep() {
  SceneObject* card = flickCard.get();
  SceneObject* point = CardPoint(finalCardSlotIndex);
  // Without a card or a target the throw is abandoned: UserPlayed is cleared, nothing is reported,
  // and the stage returns to 1 for the next throw.
  if (!card || !point) {
    platform::Console::Warning(card ? "CardThrowScript: no card point " + std::to_string(finalCardSlotIndex)
                                    : std::string("CardThrowScript: the thrown card is gone"));
    UserPlayed = false;
    currentGameState = State::None;
    flickStageIndex = 1;
    return;
  }
  if (useFlickMovementMethod == FlickMovementMethodEnum::PhysicsBased) {
    PhysicsFreefallStep(*card, *point);
    return;
  }
  // Finish reports the card only while this is set, so scripted throws set it here whichever way
  // they were started.
  UserPlayed = true;
  switch (useFlickType) {
    case FlickTypeEnum::AceThrow:
      AceStep(*card, *point);
      break;
    case FlickTypeEnum::TrumpThrow1:
      TrumpStep(*card, *point);
      break;
    case FlickTypeEnum::BasicThrow:
    case FlickTypeEnum::BasicThrowCharged:
      BasicStep(*card, *point);
      break;
  }
}

void CardThrowScript::PhysicsFreefallStep(SceneObject& card, SceneObject& point) {
  LerpScale(card.transform(), PointScale(point), 2);
  MakeImpact(0);
  if (platform::Time::time() - freefallTimer <= 2) return;
  // After two seconds of simulation the body is frozen so that DisplayCardStep can glide the card
  // into place. The collider stays off during the glide and is enabled again at its end.
  if (auto* body = card.GetComponent<platform::Rigidbody>()) body->SetKinematic(true);
  if (auto* box = Box(card)) box->SetEnabled(false);
  freefallTimer = platform::Time::time();
  currentGameState = State::DisplayCard;
}

void CardThrowScript::AceStep(SceneObject& card, SceneObject& point) {
  Transform& t = card.transform();
  const double elapsed = platform::Time::time() - freefallTimer;
  platform::Camera* cam = platform::Camera::main();
  // First stage: the card hovers before the camera for 1.5 s. Stage 2 then restarts the timer and
  // runs for 2 s, so the whole throw takes about 3.5 s.
  if (flickStageIndex != 2) {
    StopChargeEmission();
    if (cam) {
      const Transform& c = cam->transform();
      // The script's own object serves as the hover target, 15 units in front of the camera. It is
      // moved every frame, so it follows a shaking camera; without a camera it stays where it is.
      transform().SetPosition(c.position() + c.rotation() * Vector3{0, 0, 15});
      transform().SetRotation(c.rotation());
      // Fires once, 0.3 s into the hover, at 10 units from the camera and so in front of the
      // card's target at 15.
      if (elapsed > 0.3 && !aceParticleSpawned_) {
        aceParticleSpawned_ = true;
        Spawn(fx::kAce, c.position() + c.rotation() * Vector3{0, 0, 10},
              c.rotation() * Quaternion::Euler({-90, 0, 0}));
      }
    }
    LerpPosition(t, transform().position(), 9);
    SlerpRotation(t, cardInitRotation, 6);
    LerpScale(t, point.transform().lossyScale() * 1.5F, 6);
    if (elapsed > 1.5) {
      freefallTimer = platform::Time::time();
      flickStageIndex = 2;
      deltaForce = 20;
    }
    return;
  }
  MakeImpact(0);
  const Transform& pt = point.transform();
  if (elapsed < 0.45) {
    const Vector3 own = t.eulerAngles();
    const Vector3 goal = pt.eulerAngles();
    // Keeps the card's own x angle in the goal, so the slerp corrects y and z without working
    // against the x spin on the next line.
    SlerpRotation(t, Quaternion::Euler({own.x, goal.y, goal.z}), 2);
    t.Rotate({-20, 0, 0});
  } else {
    SlerpRotation(t, pt.rotation(), 18);
    LerpPosition(t, pt.position(), 18);
    LerpScale(t, PointScale(point), 10);
  }
  if (elapsed > 2) Finish();
}

void CardThrowScript::BasicStep(SceneObject& card, SceneObject& point) {
  Transform& t = card.transform();
  const Transform& pt = point.transform();
  const double elapsed = platform::Time::time() - freefallTimer;
  const Vector3 goalScale = PointScale(point);
  MakeImpact(0);
  // First phase: the card is drawn to a point offset from its place by midPoint while it spins.
  // The values stored here each frame, as last written, become the starting point of the fall.
  if (elapsed < 0.4) {
    // Saved before the fall accelerates fallSpeed; the end of the throw restores it so the next
    // one starts at the same speed.
    originalFallSpeed = fallSpeed;
    LerpPosition(t, pt.position() + midPoint, 16);
    const Vector3 own = t.eulerAngles();
    SlerpRotation(t, Quaternion::Euler({own.x, pt.eulerAngles().y, own.z}), 2);
    // The spin in degrees per frame fades by 1.5 per second: from 20 it is down to roughly 11 when
    // this phase ends at 0.4 s.
    deltaForce -= deltaForce * std::clamp(1.5F * Dt(), 0.0F, 1.0F);
    t.Rotate({0, 0, -deltaForce});
    LerpScale(t, goalScale * 0.95F, 5);
    endOfSegmentAScale = t.localScale().x;
    initialCardPos = t.position();
    initialCardPosLocal = t.localPosition();
    return;
  }
  fallSpeed += fallAcceleration * Dt();
  t.SetPosition(MoveTowards(t.position(), pt.position(), fallSpeed * Dt()));
  t.SetRotation(RotateTowards(t.rotation(), pt.rotation(), rotateSpeed * Dt()));
  const float whole = Vector3::Distance(initialCardPos, pt.position());
  // The share of the fall already covered, used to grow the scale in step with the distance. If
  // the fall has no length it counts as complete, which avoids dividing by zero.
  const float f = whole > 0 ? Vector3::Distance(initialCardPos, t.position()) / whole : 1;
  const float k = std::clamp(f + Dt(), 0.0F, 1.0F);
  const float a = endOfSegmentAScale;
  // Blends each axis from the scale at the end of the first phase to the goal. With a = 0.6, a
  // goal of 0.8 and k = 0.42, the result is 0.684.
  t.SetLocalScale({a + (goalScale.x - a) * k, a + (goalScale.y - a) * k, a + (goalScale.z - a) * k});
  if (elapsed > 1.5) {
    fallSpeed = originalFallSpeed;
    // Picks the next throw's midpoint: x and z are whole numbers from -2 to 1, and the height is
    // fixed at 8.
    midPoint = {static_cast<float>(RandomInt(-2, 2)), 8, static_cast<float>(RandomInt(-2, 2))};
    Finish();
  }
}

void CardThrowScript::TrumpStep(SceneObject& card, SceneObject& point) {
  Transform& t = card.transform();
  const double elapsed = platform::Time::time() - freefallTimer;
  // Hovers 5 units before the camera for one second, then stage 3 slams the card down with the
  // shaking impact. The stage number differs from the ace throw's 2, as both share
  // flickStageIndex.
  if (flickStageIndex != 3) {
    if (platform::Camera* cam = platform::Camera::main()) {
      const Transform& c = cam->transform();
      transform().SetPosition(c.position() + c.rotation() * Vector3{0, 0, 5});
      transform().SetRotation(c.rotation());
    }
    LerpPosition(t, transform().position(), 6);
    SlerpRotation(t, cardInitRotation, 6);
    LerpScale(t, PointScale(point) * 1.5F, 5);
    if (elapsed > 1.0) {
      freefallTimer = platform::Time::time();
      flickStageIndex = 3;
      deltaForce = 20;
    }
    return;
  }
  MakeImpact(1);
  LerpPosition(t, point.transform().position(), 25);
  SlerpRotation(t, point.transform().rotation(), 25);
  LerpScale(t, PointScale(point), 5);
  if (elapsed > 3) Finish();
}

void CardThrowScript::Finish() {
  freefallTimer = platform::Time::time();
  // Set before the report below, so a state that CardClicked may choose is not overwritten on
  // return.
  currentGameState = State::None;
  flickStageIndex = 1;
  if (!UserPlayed) return;
  UserPlayed = false;
  // The card is reported by object name to the hand component on this same object; if the card no
  // longer exists, the name is empty.
  const SceneObject* card = flickCard.get();
  GamePlayPlayerCards* flat = GetComponent<GamePlayPlayerCards>();
  if (!flat) {
    platform::Console::Warning(
        "CardThrowScript: no flat hand beside the controller; the played card is not reported");
    return;
  }
  flat->CardClicked(card ? card->name() : std::string());
}

void CardThrowScript::DisplayCardStep() {
  SceneObject* card = flickCard.get();
  SceneObject* point = CardPoint(finalCardSlotIndex);
  if (card && point) {
    LerpPosition(card->transform(), point->transform().position(), 7);
    SlerpRotation(card->transform(), point->transform().rotation(), 7);
  }
  if (platform::Time::time() - freefallTimer <= 2) return;
  if (card)
    if (auto* box = Box(*card)) box->SetEnabled(true);
  currentGameState = State::None;
}

// Draws the trick to the winner's point for two seconds while shrinking it to nothing, then clears
// the board and reopens picking. If the winner has no point, the cards stay put but are still
// cleared on time.
void CardThrowScript::CollectCardsStep() {
  ButtonClicked = false;
  flickCard.Reset();
  // Runs once per sweep: bodies loosened by a throw or blast become kinematic, so physics does not
  // fight the lerps below.
  if (!flickFlag) {
    flickFlag = true;
    for (const auto& slot : cardsOnBoard)
      if (SceneObject* o = slot.get())
        if (auto* body = o->GetComponent<platform::Rigidbody>()) body->SetKinematic(true);
  }
  if (SceneObject* winner = PlayerPoint(winnerCardSlotIndex)) {
    for (const auto& slot : cardsOnBoard) {
      SceneObject* o = slot.get();
      if (!o) continue;
      LerpPosition(o->transform(), winner->transform().position(), 7);
      SlerpRotation(o->transform(), winner->transform().rotation(), 7);
      LerpScale(o->transform(), Vector3::Zero(), 4);
    }
  }
  if (platform::Time::time() - freefallTimer <= 2) return;
  flickFlag = false;
  deployFakeCards = false;
  currentGameState = State::WaitForPlayerToPickCard;
  flickStageIndex = 1;
  for (auto& slot : cardsOnBoard) {
    if (SceneObject* o = slot.get()) {
      // Instantiated copies are destroyed, while other cards are only hidden. A hidden hand card
      // remains a child of the hand, so the remaining cards keep their indexes and places.
      if (o->name() == "Card(Clone)")
        platform::Destroy(o);
      else
        o->SetActive(false);
    }
    slot.Reset();
  }
  // The report of the own card switched the hand off for the trick; the next trick's pick needs
  // it again. The swept card is hidden, so it cannot be picked a second time.
  if (GamePlayPlayerCards* flat = GetComponent<GamePlayPlayerCards>()) flat->ActivateAllCards();
}

// Fills the other table slots with random test cards, on the G key or when forced, and only while
// waiting for a pick. deployFakeCards limits this to once per trick; the sweep clears it.
void CardThrowScript::GenerateCards(bool forceGen) {
  if (currentGameState != State::WaitForPlayerToPickCard) return;
  if (!forceGen && !platform::Input::GetKeyDown(platform::KeyCode::G)) return;
  if (deployFakeCards) return;
  deployFakeCards = true;
  SceneObject* holder = cardPointHolderObject.get();
  if (!holder) return;
  static bool facesLogged = false;
  const std::vector<SceneObject*> points = holder->children();
  for (std::size_t k = 0; k < points.size() && k < cardsOnBoard.size(); ++k) {
    // This slot is kept free for the card about to be thrown.
    if (static_cast<int>(k) == finalCardSlotIndex) continue;
    SceneObject* card = platform::Resources::Instantiate(fx::kTableCard);
    if (!card) continue;
    card->transform().SetPosition(points[k]->transform().position());
    card->transform().SetRotation(points[k]->transform().rotation());
    card->transform().SetLocalScale(Vector3::One() * 0.65F);
    cardsOnBoard[k] = card;
    const std::string face = "Card_" + std::to_string(RandomInt(1, 53));
    if (SceneObject* front = card->FindChild("CardMesh_Front"))
      if (auto* renderer = front->GetComponent<platform::Renderer>())
        renderer->material().SetMainTexture(nullptr, face);  // no such art: the face stays blank
    if (!facesLogged) {
      facesLogged = true;
      platform::Console::Log(
          "CardThrowScript: test cards' faces (\"Card_\" + n) have no pictures; drawn blank");
    }
  }
}

// Changes the state alone. Timers and per-throw fields keep their values, so a caller that starts
// a timed state has to prepare them, as CollectGameState does with freefallTimer.
void CardThrowScript::ChangeCurrentGameState(GameStateEnum state) {
  currentGameState = state;
}

void CardThrowScript::CollectGameState(int RoundXWinner) {
  // Converts the seat to the index used with PlayerPoint, which decides where the sweep goes.
  winnerCardSlotIndex = GameManager::seatSetting(RoundXWinner);
  currentGameState = State::CollectCards;
  // The sweep's two seconds count from here, not from the last throw.
  freefallTimer = platform::Time::time();
}

// Sets both ends of the next throw: the start slot, converted by seatSetting, selects the own hand
// (0) or a seat's point, and the final slot is used unconverted as the card point.
void CardThrowScript::AssignSlot(int cardSlot) {
  startCardSlotIndex = GameManager::seatSetting(cardSlot);
  finalCardSlotIndex = cardSlot;
}

// Prepares a given card to fly from a seat's point, small and one unit above it, but leaves the
// state unchanged; the flight begins once the state becomes CardFreefall. The timer starts here,
// so a delay before that counts towards the flight.
void CardThrowScript::AssignCardAndHolder(SceneObject* FlickCard, int CardOnBoard, int finalcardSlot) {
  if (!FlickCard) return;
  startCardSlotIndex = finalCardSlotIndex = finalcardSlot;
  if (CardOnBoard >= 0 && CardOnBoard < 4) cardsOnBoard[static_cast<std::size_t>(CardOnBoard)] = FlickCard;
  flickCard = FlickCard;
  Transform& t = FlickCard->transform();
  if (SceneObject* from = PlayerPoint(finalcardSlot))
    t.SetPosition(from->transform().position() + Vector3{0, 1, 0});
  t.SetLocalScale(Vector3::One() * 0.1F);
  lastFramePos = t.position();
  freefallTimer = platform::Time::time();
  cardChargeCounter = 0;
  cardCharged = false;
  deltaForce = 20;
}

// Goes by tag across the scene rather than by cardsOnBoard, so cards outside the current trick are
// destroyed too if they carry the tag.
void CardThrowScript::DeleteCards() {
  for (SceneObject* card : platform::Scene::FindAllWithTag("Card")) platform::Destroy(card);
}
