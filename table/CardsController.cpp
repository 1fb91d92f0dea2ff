/*
 * Runs the local player's fan of cards and the cards that all four seats lay on the table. The
 * hand's cards are made once and then reused: each deal lays them out, paints them from the game
 * state and hides empty slots, while other seats' cards are made under their card points and
 * destroyed after the trick. Table messages enter through the play, collect and burst methods,
 * which consume the current message when they finish or give up, so that none is left pending.
 * Touch works alongside: gesture hooks and the per-frame raycast agree on one selected card, and
 * playing a card marks its slot as gone and closes the fan.
 */
#include "table/CardsController.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Input.h"
#include "platform/engine/Material.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Scene.h"
#include "platform/widgets/Camera.h"
#include "platform/widgets/Collider.h"
#include "platform/widgets/Screen.h"
#include "platform/widgets/gestures/GestureSystem.h"
#include "platform/widgets/gestures/PressGesture.h"
#include "platform/widgets/gestures/ReleaseGesture.h"
#include "platform/widgets/gestures/TapGesture.h"
#include "platform/widgets/gestures/TouchBlocker.h"
#include "platform/widgets/gestures/TransformGesture.h"
#include "platform/widgets/tween/Tween.h"
#include "platform/widgets/tween/TweenPath.h"
#include "services/LogglyLogging.h"
#include "table/Card.h"
#include "table/CardTransformGesture.h"
#include "table/GamePlay.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(CardsController, cardPrefab, cam, playerPointHolder, cardsPointHolder,
                   winningCardParticlesPrefab, needsFanAnim, activeColor, inactiveColor);

namespace {

using platform::Vector3;
using Sound = GameManager::SoundState;

constexpr int kHandSize = 13;
// Where hand cards wait, relative to the hand, until a layout puts them into the fan.
constexpr Vector3 kParked{100, 0, 0};
constexpr double kCloseUpTime = 0.25;
// Tells OnDestroy which event a stored token belongs to, since a token alone does not say where it
// was added.
enum HookKind { kPress = 0, kRelease = 1, kDragEnd = 2, kDragReal = 3 };

void Warn(const std::string& line) {
  platform::Console::Warning("CardsController: " + line);
}

// Marks an empty slot. An empty string is not covered here, so callers that can meet one test for
// it themselves.
bool IsNoCard(const std::string& code) {
  return code == "0" || code == "00";
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A card code is server text naming a picture: only letters and digits may reach a resource path.
bool IsPlainCode(const std::string& code) {
  if (code.empty() || code.size() > 4) return false;
  for (const char c : code)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Null when the child or its renderer is missing; callers then skip the painting instead of
// failing.
platform::Material* MeshMaterial(const Card& card, const char* child) {
  platform::SceneObject* mesh = card.object().FindChild(child);
  if (!mesh) return nullptr;
  auto* renderer = mesh->GetComponent<platform::Renderer>();
  return renderer ? &renderer->material() : nullptr;
}

// Painting the front also gives the card its identity, because CodeOf reads the code back from the
// texture. A code that is refused clears the old picture, so the card cannot go on showing the one
// before.
void SetPicture(const Card& card, const char* child, const std::string& code) {
  platform::Material* material = MeshMaterial(card, child);
  if (!material) return;
  if (!IsPlainCode(code)) {
    Warn("card code \"" + code + "\" names no picture");
    material->ClearMainTexture();
    return;
  }
  material->SetMainTexture("Cards/" + code);
}

void Tint(const Card& card, platform::Color color, bool backToo = true) {
  if (platform::Material* front = MeshMaterial(card, "CardMesh_Front")) front->SetColor(color);
  if (!backToo) return;
  if (platform::Material* back = MeshMaterial(card, "CardMesh_Back")) back->SetColor(color);
}

void SetCollider(const Card& card, bool on) {
  for (platform::Collider* collider : card.object().GetComponents<platform::Collider>())
    collider->SetEnabled(on);
}

// Inactive children are included, so the list does not depend on what is shown at the moment.
// CreateHand and LayoutCards match entries of this list by position.
std::vector<platform::Material*> MaterialsOf(const Card& card) {
  std::vector<platform::Material*> out;
  for (platform::MeshRenderer* renderer : card.object().GetComponentsInChildren<platform::MeshRenderer>(true))
    for (platform::Material* material : renderer->materials()) out.push_back(material);
  return out;
}

Vector3 Add(Vector3 a, Vector3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 Scaled(Vector3 v, float k) {
  return {v.x * k, v.y * k, v.z * k};
}

// The caller must pass a seat in 0..3; the index is not checked here. The member's id must match
// and the seat must also be marked as taken.
bool Seated(const CurrentGameBO& game, int seat) {
  const PlayerStateBO& s = game.PlayerState;
  const int ids[] = {s.Player0ID, s.Player1ID, s.Player2ID, s.Player3ID};
  const bool states[] = {s.Seat0State, s.Seat1State, s.Seat2State, s.Seat3State};
  return ids[seat] == UserPrefs::MemberId() && states[seat];
}

}  // namespace

void CardsController::Awake() {
  CreateHand();
}

// Does nothing once the hand holds a card, so LayoutCards can call it again to retry after a
// missing template. The card, its touch blocker and its base render queues are stored at the same
// index in three lists, and the other methods rely on that.
void CardsController::CreateHand() {
  if (!cardsInHand_.empty()) return;
  const auto layout = cardPrefab.Get();
  if (!layout) {
    Warn("no card template \"" + cardPrefab.path() + "\"; the hand stays empty");
    return;
  }
  for (int i = 0; i < kHandSize; ++i) {
    platform::SceneObject* made = platform::Resources::Instantiate(layout, &object());
    Card* card = made ? made->GetComponent<Card>() : nullptr;
    if (!card) {
      Warn("the card template carries no Card");
      if (made) platform::Destroy(made);
      return;
    }
    made->SetName("Card" + std::to_string(i));
    made->transform().SetLocalRotation(platform::Quaternion::Identity());
    made->transform().SetLocalPosition(kParked);
    // Recorded before any layout has shifted them; LayoutCards computes each queue from these
    // values.
    std::vector<int> queues;
    for (platform::Material* material : MaterialsOf(*card)) queues.push_back(material->renderQueue());
    baseQueues_.push_back(std::move(queues));
    if (auto* press = made->GetComponent<platform::PressGesture>()) {
      // The callback holds a Ref, not a bare pointer, so a press that arrives after the card is
      // gone finds nothing and is ignored.
      platform::Ref<Card> ref(card);
      hooks_.push_back({press, press->onBegan.Add([this, ref] {
                          if (Card* c = ref.get()) OnCardPressed(*c);
                        }),
                        kPress});
    }
    if (auto* release = made->GetComponent<platform::ReleaseGesture>())
      hooks_.push_back({release, release->onRecognized.Add([this] { OnDragEnded(); }), kRelease});
    if (auto* drag = made->GetComponent<platform::TransformGesture>())
      hooks_.push_back({drag, drag->onEnded.Add([this] { OnDragEnded(); }), kDragEnd});
    if (auto* drag = made->GetComponent<CardTransformGesture>()) {
      platform::Ref<Card> ref(card);
      hooks_.push_back({drag, drag->OnDragStartedForReal.Add([this, ref](CardTransformGesture&) {
                          if (Card* c = ref.get()) DragStartedForReal(*c);
                        }),
                        kDragReal});
    }
    made->SetActive(true);
    // Added even when the card has no blocker: a skipped entry would shift the blockers of all
    // later cards.
    cardUntouchables_.emplace_back(made->GetComponent<platform::TouchBlocker>());
    cardsInHand_.emplace_back(card);
  }
}

void CardsController::OnDestroy() {
  for (Hooks& hook : hooks_) {
    // A gesture that has already been destroyed gives null here and has nothing left to unhook.
    auto* gesture = dynamic_cast<platform::Gesture*>(hook.gesture.get());
    if (!gesture) continue;
    if (hook.kind == kPress) gesture->onBegan.Remove(hook.token);
    if (hook.kind == kRelease) gesture->onRecognized.Remove(hook.token);
    if (hook.kind == kDragEnd) gesture->onEnded.Remove(hook.token);
    if (hook.kind == kDragReal)
      if (auto* drag = dynamic_cast<CardTransformGesture*>(gesture))
        drag->OnDragStartedForReal.Remove(hook.token);
  }
  hooks_.clear();
}

// The card's code is not stored anywhere else: it is the name of the front texture. Without a
// front mesh the result is empty.
std::string CardsController::CodeOf(const Card& card) {
  const platform::Material* front = MeshMaterial(card, "CardMesh_Front");
  return front ? front->mainTextureName() : std::string();
}

// Looks the path up by name, such as "Player2Path" for local seat 2. A missing path gives an empty
// list, so callers test for that before taking the first node.
std::vector<Vector3> CardsController::PathOf(int localSeat) const {
  const std::string name = "Player" + std::to_string(localSeat) + "Path";
  const platform::TweenPath* path = platform::TweenPath::Find(name);
  if (!path) {
    Warn("no path \"" + name + "\"");
    return {};
  }
  return path->Points();
}

// Null when the holder is gone or has no child for this seat. The order of the holder's children
// is the order of the local seats.
platform::Transform* CardsController::CardPoint(int localSeat) const {
  platform::SceneObject* holder = cardsPointHolder.get();
  return holder && localSeat >= 0 && localSeat < holder->transform().childCount()
             ? holder->transform().GetChild(localSeat)
             : nullptr;
}

platform::Transform* CardsController::PlayerPoint(int localSeat) const {
  platform::SceneObject* holder = playerPointHolder.get();
  return holder && localSeat >= 0 && localSeat < holder->transform().childCount()
             ? holder->transform().GetChild(localSeat)
             : nullptr;
}

// Turns a seat of the table into the seat as this player sees it, where 0 is the player's own
// place. A value is returned only when a current game exists, and callers rely on that when they
// read the game afterwards without a test.
std::optional<int> CardsController::LocalSeatOf(int seat, std::string_view what) const {
  if (!UserPrefs::CurrentGame || seat < 0 || seat > 3) {
    Warn(std::string(what) + " for seat " + std::to_string(seat) + ", outside 0..3");
    return std::nullopt;
  }
  const int local = UserPrefs::CurrentGame->CurrentMembersDetail.localSeats[static_cast<std::size_t>(seat)];
  if (local < 0 || local > 3) {
    Warn(std::string(what) + ": seat " + std::to_string(seat) + " maps to local seat " +
         std::to_string(local));
    return std::nullopt;
  }
  return local;
}

// Puts the whole hand back into the fan and takes back the card played last. Pictures are left
// alone; DisplayPlayerCards paints them after this.
void CardsController::LayoutCards() {
  CreateHand();
  const CurrentGameBO* game = UserPrefs::CurrentGame ? &*UserPrefs::CurrentGame : nullptr;
  // Outside the player's turn, or without a game, every card is shown again but dimmed and
  // untouchable.
  if (!game || game->ActiveSeat != game->PlayerSeat) {
    for (const auto& ref : cardsInHand_)
      if (Card* card = ref.get()) card->object().SetActive(true);
    DeActivateAllCards();
  }
  // The played card is one of the hand's own, so it returns to the fan here. DeActivateAllCards
  // passes over its tint while it counts as played, which is why it is dimmed separately.
  if (Card* played = playedCardOnTable.get()) {
    Tint(*played, inactiveColor);
    SetCollider(*played, false);
    played->object().SetActive(true);
    playedCardOnTable.Reset();
  }
  const std::vector<Vector3> nodes = PathOf(0);
  const float aspect =
      static_cast<float>(platform::Screen::width()) / static_cast<float>(platform::Screen::height());
  char line[64];
  std::snprintf(line, sizeof line, "+++--- %.6f", static_cast<double>(aspect));
  platform::Console::Log(line);
  // Depth between neighbouring cards. A 16:9 screen (1.78) keeps this step and the scene's
  // position, a 3:2 screen (1.5) moves the hand, and a 4:3 screen (1.33) shifts it along x and
  // packs the cards closer at 0.5.
  float b = 0.75F;
  platform::Transform& hand = transform();
  if (aspect > 1.4F && aspect < 1.6F) {
    hand.SetLocalPosition({-4.82F, 5.89F, -1.89F});
  } else if (aspect < 1.4F) {
    Vector3 p = hand.localPosition();
    p.x = -3.33F;
    hand.SetLocalPosition(p);
    b = 0.5F;
  }
  platform::Transform* target = CardPoint(0);
  const auto n = static_cast<float>(cardsInHand_.size());
  for (std::size_t i = 0; i < cardsInHand_.size(); ++i) {
    Card* card = cardsInHand_[i].get();
    if (!card) continue;
    const auto fi = static_cast<float>(i);
    platform::Transform& t = card->transform();
    // A tween still running from the intro or from closing up would pull the card away from the
    // place set below.
    platform::Tweens::Kill(t);
    // Set, never added up: every layout gives the same drawing order.
    const std::vector<platform::Material*> materials = MaterialsOf(*card);
    // Card i is raised by i over its own base, so later cards draw after earlier ones. Both sizes
    // are checked because the material list is gathered afresh and may differ from the recorded
    // one.
    for (std::size_t m = 0; m < materials.size() && m < baseQueues_[i].size(); ++m)
      materials[m]->SetRenderQueue(baseQueues_[i][m] + static_cast<int>(i));
    t.SetLocalScale(Vector3::One());
    PlaceInFan(t, fi, n, b);
    // Must follow PlaceInFan: the card takes its present pose as its resting place.
    if (target) card->InitCard(*target, nodes);
  }
  // Kept so that CloseUpHand spaces the remaining cards by the same depth as this layout.
  fanStep_ = b;
}

// Builds the pose from zero, so the same arguments give the same result wherever the card was.
// With n = 13 the yaw runs from -6.5 degrees at i = 0 to 5.5 at i = 12; with fewer cards the steps
// widen (13 / 12 = 1.08 for twelve). n must not be 0.
void CardsController::PlaceInFan(platform::Transform& t, float i, float n, float depthStep) {
  t.SetLocalRotation(platform::Quaternion::Identity());
  t.SetLocalPosition({0, 0, -depthStep * i});
  // Each card sits 0.05 higher than the one before, 0.6 for card 12. This runs before the yaw is
  // applied.
  t.SetLocalPosition(Add(t.localPosition(), Scaled(t.localRotation() * Vector3{0, 1, 0}, 0.05F * i)));
  const float yaw = 13.F / n * i - 6.5F;
  t.Rotate({0, yaw, 0});
  // Pulls the card back along its own x axis, more the further it is turned: 0.045 * 6.5 = 0.29
  // units for the first card of the fan.
  t.SetLocalPosition(Add(t.localPosition(), t.localRotation() * Vector3{-0.045F * std::fabs(yaw), 0, 0}));
}

// Closes the gap after a card has left: the remaining cards are counted anew and glide to their
// places in a smaller fan. Cards hidden as empty slots, marked as gone or lying on the table take
// no part.
void CardsController::CloseUpHand() {
  std::vector<Card*> kept;
  for (std::size_t i = 0; i < cardsInHand_.size(); ++i) {
    Card* card = cardsInHand_[i].get();
    // The marks are sized only by a deal or a play, so a slot beyond their end counts as still in
    // the hand.
    const bool left = i < leftHand_.size() && leftHand_[i];
    if (card && !left && card != playedCardOnTable.get() && card->object().activeSelf()) kept.push_back(card);
  }
  if (kept.empty()) return;
  platform::Transform* target = CardPoint(0);
  const std::vector<Vector3> nodes = PathOf(0);
  const auto n = static_cast<float>(kept.size());
  for (std::size_t j = 0; j < kept.size(); ++j) {
    platform::Transform& t = kept[j]->transform();
    // The card is moved to its new place for a moment to read the pose there, then put back so
    // that the tween starts from where it is seen now.
    const Vector3 fromPosition = t.localPosition();
    const platform::Quaternion fromRotation = t.localRotation();
    PlaceInFan(t, static_cast<float>(j), n, fanStep_);
    // The card's resting place, where it sinks back to after a press, is its new one.
    if (target) kept[j]->InitCard(*target, nodes);
    const Vector3 toPosition = t.localPosition();
    const Vector3 toAngles = t.localRotation().EulerAngles();
    t.SetLocalPosition(fromPosition);
    t.SetLocalRotation(fromRotation);
    // Tweens can be registered on the card as well as on its transform; either kind would compete
    // with the glide.
    platform::Tweens::Kill(*kept[j]);
    platform::Tweens::Kill(t);
    platform::Tweens::LocalMove(t, toPosition, kCloseUpTime);
    platform::Tweens::LocalRotate(t, toAngles, kCloseUpTime);
  }
}

// Slides each card in from 2 units along its own negative x axis to the place LayoutCards has just
// given it, so the layout must come first. Starts are 0.1 s apart: card 12 sets off after 1.2 s
// and arrives at 1.7 s.
void CardsController::CardIntroAnim() {
  platform::Console::Log("Running card intro");
  for (std::size_t i = 0; i < cardsInHand_.size(); ++i) {
    Card* card = cardsInHand_[i].get();
    if (!card) continue;
    card->object().SetActive(true);
    DeActivateAllCards();
    platform::Transform& t = card->transform();
    platform::Tweens::Kill(t);
    const Vector3 p = t.position();
    t.SetPosition(Add(p, Scaled(t.rotation() * Vector3{1, 0, 0}, -2)));
    platform::Tweens::Move(t, p, 0.5).SetDelay(static_cast<double>(i) / 10.0);
  }
}

// Shows a hand from the game state. Card i always takes code i, so an empty slot hides its card
// and leaves a gap instead of moving the others up.
void CardsController::DisplayPlayerCards() {
  LayoutCards();
  if (needsFanAnim) {
    CardIntroAnim();
    needsFanAnim = false;
  }
  // Cleared before the hand is read: GetLocalPlayerCards blanks marked slots, and marks from the
  // previous hand would hide newly dealt cards.
  leftHand_.assign(cardsInHand_.size(), false);
  const auto hand = GetLocalPlayerCards();
  if (!hand || hand->empty()) return;
  for (std::size_t i = 0; i < cardsInHand_.size() && i < hand->size(); ++i) {
    Card* card = cardsInHand_[i].get();
    if (!card) continue;
    const std::string code = Trim((*hand)[i]);
    if (IsNoCard(code)) {
      card->object().SetActive(false);
      continue;
    }
    card->object().SetActive(true);
    SetPicture(*card, "CardMesh_Front", code);
    card->transform().SetLocalScale(Vector3::One());
  }
}

// Finds the local player's seat by member id and returns its codes, or nothing when the player is
// not seated or the first slot has no value. Slots whose card has been played come back as "00",
// even if the game state still lists them: with slot 2 marked, codes[2] is "00".
std::optional<std::vector<std::string>> CardsController::GetLocalPlayerCards() const {
  if (!UserPrefs::CurrentGame) return std::nullopt;
  const CurrentGameBO& game = *UserPrefs::CurrentGame;
  const HandCards* hands[] = {&game.Cards.Seat0Cards, &game.Cards.Seat1Cards, &game.Cards.Seat2Cards,
                              &game.Cards.Seat3Cards};
  for (int s = 0; s < 4; ++s) {
    if (!Seated(game, s)) continue;
    const HandCards& dealt = *hands[s];
    if (!dealt[0]) return std::nullopt;
    std::vector<std::string> codes;
    for (const auto& code : dealt) codes.push_back(code ? *code : "00");
    for (std::size_t i = 0; i < codes.size() && i < leftHand_.size(); ++i)
      if (leftHand_[i]) codes[i] = "00";
    return codes;
  }
  return std::nullopt;
}

std::string CardsController::FirstEnabledCardName() const {
  const Card* card = firstEnabledCard();
  return card ? card->object().name() : std::string();
}

// "A" opens the whole hand and a suit letter opens that suit only; any other text leaves the cards
// as they are. The request time restarts in every case. The collider flag matters only for "A", as
// the suit branch sets colliders itself.
void CardsController::ActivatePlayerCards(const std::string& activeDeck, bool enableColider) {
  playRequestStartTime = platform::Clock::LocalNow();
  if (activeDeck == "A")
    ActivateAllCards(enableColider);
  else if (activeDeck == "C" || activeDeck == "S" || activeDeck == "D" || activeDeck == "H")
    ActivateCardOfDeck(activeDeck);
}

void CardsController::ActivateAllCards(bool enableCollider) {
  firstEnabledCard_ = cardsInHand_.empty() ? nullptr : cardsInHand_.front().get();
  for (const auto& ref : cardsInHand_) {
    Card* card = ref.get();
    if (!card) continue;
    Tint(*card, activeColor);
    // Without the flag the cards only light up, and their colliders stay as they were.
    if (enableCollider) SetCollider(*card, true);
  }
}

// Lights the cards whose code contains the suit letter and dims the rest, so "H" picks "AH". The
// first match in fan order becomes the first enabled card; with no match there is none. The card
// on the table keeps its tint but cannot be touched.
void CardsController::ActivateCardOfDeck(const std::string& suit) {
  firstEnabledCard_.Reset();
  for (const auto& ref : cardsInHand_) {
    Card* card = ref.get();
    if (!card) continue;
    if (card == playedCardOnTable.get()) {
      SetCollider(*card, false);
      continue;
    }
    if (CodeOf(*card).find(suit) != std::string::npos) {
      Tint(*card, activeColor);
      SetCollider(*card, true);
      if (!firstEnabledCard_) firstEnabledCard_ = card;
    } else {
      Tint(*card, inactiveColor);
      SetCollider(*card, false);
    }
  }
}

// Makes the whole hand untouchable and dims it, except that the played card keeps its colour.
// Touch blockers left on by a drag are lifted too, so they do not carry over into the next turn.
void CardsController::DeActivateAllCards() {
  for (std::size_t i = 0; i < cardsInHand_.size(); ++i) {
    Card* card = cardsInHand_[i].get();
    if (!card) continue;
    SetCollider(*card, false);
    if (card == playedCardOnTable.get()) continue;
    Tint(*card, inactiveColor);
    if (platform::TouchBlocker* blocker = cardUntouchables_[i].get()) blocker->SetEnabled(false);
  }
}

void CardsController::DeactivateCardsForBurst() {
  for (const auto& ref : cardsInHand_)
    if (Card* card = ref.get()) {
      // Only the front is lit; the back keeps the tint it had.
      Tint(*card, activeColor, false);
      SetCollider(*card, false);
    }
}

// Takes note of a card the player has thrown. It must be recorded as played before
// DeActivateAllCards, which would otherwise dim it, and marked as gone before CloseUpHand, which
// would otherwise keep a place for it.
void CardsController::CardFlicked(Card& card) {
  MarkLeftHand(card);
  playedCardOnTable = &card;
  DeActivateAllCards();
  Tint(card, activeColor);
  UserPrefs::ActivateTimer = false;
  if (cardSelected_ && cardSelected_.get() != &card) CancelGesture(false);
  CloseUpHand();
}

// Plays a card named by a table message. Another seat's card is made new on the table, while the
// player's own is looked up in the hand. Every way out consumes the message, at once or through
// PlayCardForSeat's delay.
void CardsController::PlayerPlayedCard(int seat, const std::string& playedCard, bool sendNetworkMsgForSelf) {
  if (seat < 0 || seat > 3) {
    Warn("played card \"" + playedCard + "\" for seat " + std::to_string(seat) + ", outside 0..3");
    GamePlay::ConsumeMsg();
    return;
  }
  // Without a game no seat equals -1, so the call goes on to PlayCardForSeat, whose seat lookup
  // warns and consumes the message.
  const int ownSeat = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerSeat : -1;
  if (seat != ownSeat) {
    PlayCardForSeat(seat, playedCard);
    return;
  }
  CancelGesture(true);
  // The exact code: a part of one ("" or "H") would pick some other card of the hand.
  const std::string code = Trim(playedCard);
  Card* found = nullptr;
  // Hidden cards are passed over, because an empty slot can still carry the picture of an earlier
  // hand.
  if (!code.empty())
    for (const auto& ref : cardsInHand_)
      if (Card* card = ref.get(); card && card->object().activeSelf() && CodeOf(*card) == code) {
        found = card;
        break;
      }
  if (!found) {
    LogglyLogging::Log("Asked to play card we don't have", playedCard);
    GamePlay::ConsumeMsg();
    return;
  }
  MarkLeftHand(*found);
  // When the player has already thrown this card, the message only confirms it and the throw must
  // not run twice.
  if (playedCardOnTable.get() != found) {
    // The lone last card is played at its own request: its time counts from now, not the turn before.
    if (sendNetworkMsgForSelf) playRequestStartTime = platform::Clock::LocalNow();
    found->AnimateCard({0, 0}, false, Card::PlayType::Flick, sendNetworkMsgForSelf, Card::animTime);
  }
  UserPrefs::ActivateTimer = false;
  DeActivateAllCards();
  GamePlay::ConsumeMsg();
  const GameManager* manager = GameManager::Instance();
  if (manager && manager->GetTutorialState() == GameManager::TutorialState::GameRoom_Swipe) {
    table_helpers::TutorialHide("the tutorial's hiding");
    table_helpers::TutorialMoveNextStep("the tutorial's next step");
  }
}

// Makes an untouchable card as a child of the seat's card point, where the collecting and checking
// code looks for it. An empty code leaves the front unpainted for the caller to set. On failure
// the result is null and no half-made object stays behind.
Card* CardsController::NewTableCard(int localSeat, const std::string& code) {
  platform::Transform* point = CardPoint(localSeat);
  if (!point) {
    Warn("no card point for local seat " + std::to_string(localSeat));
    return nullptr;
  }
  platform::SceneObject* made = platform::Resources::Instantiate("Cards/Card", &point->object());
  Card* card = made ? made->GetComponent<Card>() : nullptr;
  if (!card) {
    Warn("no card from \"Cards/Card\"");
    if (made) platform::Destroy(made);
    return nullptr;
  }
  SetCollider(*card, false);
  made->SetTag("Card");
  SetPicture(*card, "CardMesh_Back", "00");
  if (!code.empty()) SetPicture(*card, "CardMesh_Front", code);
  return card;
}

void CardsController::PlayCardForSeat(int seatNo, const std::string& playedCard) {
  const auto local = LocalSeatOf(seatNo, "played card");
  if (!local) {
    GamePlay::ConsumeMsg();
    return;
  }
  // The sound follows the table seat, not the local one, so the four seat sounds must stay
  // consecutive in the enum.
  GameManager::ChangeSoundState(static_cast<Sound>(static_cast<int>(Sound::SEAT_0) + seatNo));
  if (Card* card = NewTableCard(*local, Trim(playedCard))) {
    if (platform::Transform* turn = PlayerPoint(*local)) card->transform().SetRotation(turn->rotation());
    const std::vector<Vector3> nodes = PathOf(*local);
    if (!nodes.empty()) card->transform().SetPosition(nodes.front());
    // CardPoint cannot be null here, as NewTableCard has just used the same point. Turn and start
    // position are set first, so that InitCard sees the card where its flight begins.
    card->InitCard(*CardPoint(*local), nodes);
    card->cardPlayed = true;
    card->FlickAnimation({0, 0}, Card::animTime);
  }
  UserPrefs::ActivateTimer = false;
  // The message is held for half a second after the throw starts, and also when no card could be
  // made.
  StartRoutine(GamePlay::ConsumeMessageAfterTime(0.5F));
}

// Finds the winning card and the place the trick is swept to, then leaves the movement to
// CollectCardsRoutine, which consumes the message.
void CardsController::CollectGameState(int roundXWinner) {
  const auto local = LocalSeatOf(roundXWinner, "trick winner");
  platform::Transform* target = local ? PlayerPoint(*local) : nullptr;
  if (!target) {
    if (local) Warn("no player point for local seat " + std::to_string(*local));
    GamePlay::ConsumeMsg();
    return;
  }
  const int ownSeat = UserPrefs::CurrentGame->PlayerSeat;
  Card* winning = nullptr;
  // The player's own card is reached through playedCardOnTable; the other seats' cards hang under
  // their card points.
  if (roundXWinner == ownSeat) {
    winning = playedCardOnTable.get();
  } else if (platform::Transform* point = CardPoint(*local)) {
    winning = point->object().GetComponentInChildren<Card>(true);
  }
  // The turn about y by local seat of the winner: 270 degrees for the player's own place, then 90
  // less for each seat.
  static constexpr float kTurns[] = {270, 180, 90, 0};
  StartRoutine(CollectCardsRoutine(winning, target, {0, kTurns[*local], 0}));
  // Partners sit two seats apart and share parity: with own seat 1, a trick won by seat 3 plays
  // the winning sound (3 % 2 == 1 % 2).
  if (ownSeat >= 0 && ownSeat <= 3)
    GameManager::ChangeSoundState(roundXWinner % 2 == ownSeat % 2 ? Sound::WIN_ROUND : Sound::LOSE_ROUND);
}

// Sweeps the trick to the winner. The arguments are Refs because cards and points may be destroyed
// during the waits, which is why they are tested again afterwards.
platform::Routine CardsController::CollectCardsRoutine(platform::Ref<Card> winning,
                                                       platform::Ref<platform::Transform> target,
                                                       Vector3 targetTurn) {
  platform::SceneObject* holder = cardsPointHolder.get();
  // With nothing to show, the cards are removed without animation so the next trick still finds an
  // empty table.
  if (!winning || !target) {
    if (holder)
      for (platform::SceneObject* point : holder->children())
        if (!point->children().empty()) platform::Destroy(point->children().front());
    GamePlay::ConsumeMsg();
    co_return;
  }
  if (!winningCardParticlesPrefab.empty())
    if (platform::SceneObject* effect = platform::Resources::Instantiate(winningCardParticlesPrefab.Get())) {
      effect->transform().SetPosition(winning->transform().position());
      effect->transform().SetRotation(winning->transform().rotation());
    }
  const platform::Ref<Card> played = playedCardOnTable;
  co_await platform::Seconds{0.7};
  // Counts only the cards found, so an empty point causes no pause. Three cards start at 0, 0.1
  // and 0.2 s, and the player's own follows at 0.3 s.
  int k = 0;
  if (holder && target)
    for (platform::SceneObject* point : holder->children()) {
      if (point->children().empty()) continue;
      platform::SceneObject& card = *point->children().front();
      const double delay = k / 10.0;
      platform::Tweens::Scale(card.transform(), Vector3{0, 0, 0}, 0.5).SetDelay(delay);
      platform::Tweens::Rotate(card.transform(), targetTurn, 0.35).SetDelay(delay);
      platform::Tweens::Move(card.transform(), target->position(), 0.35).SetDelay(delay);
      // Destroyed just as its longest tween, the 0.5 s shrinking, ends: the card delayed by 0.2 s
      // goes after 0.7 s.
      platform::Destroy(&card, delay + 0.5);
      ++k;
    }
  // The player's own card is shrunk but not destroyed, since it belongs to the hand. The next
  // layout sets its scale back to one.
  if (Card* own = played.get(); own && target) {
    const double delay = k / 10.0;
    platform::Tweens::Scale(own->transform(), Vector3{0, 0, 0}, 0.35).SetDelay(delay);
    platform::Tweens::Rotate(own->transform(), targetTurn, 0.35).SetDelay(delay);
    platform::Tweens::Move(own->transform(), target->position(), 0.35).SetDelay(delay);
    co_await platform::Seconds{0.35};
  }
  // Cleared before the message is consumed, so that whatever is handled next no longer sees a card
  // of this trick.
  playedCardOnTable.Reset();
  GamePlay::ConsumeMsg();
}

void CardsController::PlayBurstCardAnim(int seat) {
  UserPrefs::ActivateTimer = false;
  // Checked before the routine starts, because the routine reads the local seat without testing
  // it.
  if (!LocalSeatOf(seat, "burst")) {
    GamePlay::ConsumeMsg();
    return;
  }
  StartRoutine(DoBurstCardRoutine(seat));
}

float CardsController::BurstPause() {
  return std::uniform_real_distribution<float>(0.025F, 0.05F)(random_);
}

// Throws a seat's remaining cards one after another. Another seat's cards are made for this and
// destroyed a second after the last throw; the player's own come from the hand and stay in
// existence.
platform::Routine CardsController::DoBurstCardRoutine(int seat) {
  const int ownSeat = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerSeat : -1;
  // Grows by 0.02 per card, so each throw gets its own value: the third card gets 0.04.
  float h = 0;
  if (seat != ownSeat) {
    DeActivateAllCards();
    const int local = *LocalSeatOf(seat, "burst");
    // A copy, because the loop pauses between cards and the current game may change in the
    // meantime.
    const HandCards codes = UserPrefs::CurrentGame->BurstCard.BurstCards;
    std::vector<platform::Ref<Card>> flown;
    for (const auto& entry : codes) {
      const std::string code = Trim(entry.value_or(""));
      if (code.empty() || IsNoCard(code)) continue;
      if (Card* card = NewTableCard(local, code)) {
        if (platform::Transform* turn = PlayerPoint(local)) card->transform().SetRotation(turn->rotation());
        const std::vector<Vector3> nodes = PathOf(local);
        if (!nodes.empty()) card->transform().SetPosition(nodes.front());
        card->InitCard(*CardPoint(local), nodes);
        card->FlickCardForBurst(h);
        h += 0.02F;
        flown.emplace_back(card);
      }
      co_await platform::Seconds{BurstPause()};
    }
    co_await platform::Seconds{1.0};
    for (const auto& ref : flown)
      if (Card* card = ref.get()) platform::Destroy(&card->object());
  } else {
    DeactivateCardsForBurst();
    for (const auto& ref : cardsInHand_) {
      Card* card = ref.get();
      if (!card || !card->object().activeSelf()) continue;
      card->FlickCardForBurst(h);
      h += 0.02F;
      co_await platform::Seconds{BurstPause()};
    }
    co_await platform::Seconds{1.0};
  }
  GamePlay::ConsumeMsg();
}

// Brings the table in line with the game state without any flight: surplus cards go, missing ones
// are put straight in place and wrong pictures are repainted. For the player's own seat it only
// hides or repaints the played card and never makes one.
void CardsController::ValidateCardsOnTable() {
  if (!UserPrefs::CurrentGame) return;
  const CurrentGameBO& game = *UserPrefs::CurrentGame;
  for (int i = 0; i < 4; ++i) {
    const std::string code = Trim(game.CardsOnTable[static_cast<std::size_t>(i)]);
    if (i == game.PlayerSeat) {
      Card* played = playedCardOnTable.get();
      if (!played) continue;
      if (IsNoCard(code))
        played->object().SetActive(false);
      else
        SetPicture(*played, "CardMesh_Front", code);
      continue;
    }
    const auto local = LocalSeatOf(i, "cards on the table");
    platform::Transform* point = local ? CardPoint(*local) : nullptr;
    if (!point) continue;
    if (IsNoCard(code) || code.empty()) {
      if (point->childCount() > 0) platform::Destroy(&point->GetChild(0)->object());
      continue;
    }
    if (point->childCount() == 0) {
      // Made without a code; the comparison below paints the front.
      if (Card* card = NewTableCard(*local, "")) {
        card->transform().SetLocalRotation(platform::Quaternion::Identity());
        card->InitCard(*point, PathOf(*local));
        card->PlaceOnTableInstantly();
      }
    }
    // Still empty when the card could not be made, and GetChild(0) would then have nothing to
    // return.
    if (point->childCount() == 0) continue;
    if (Card* onTable = point->GetChild(0)->object().GetComponent<Card>();
        onTable && CodeOf(*onTable) != code)
      SetPicture(*onTable, "CardMesh_Front", code);
  }
}

// Resets the hand for a new game: every card is shown, parked and freed of tweens before the
// layout. The played card is released first, so LayoutCards has none to take back. The hand ends
// up dimmed even if it is the player's turn.
void CardsController::PlayAgain() {
  for (const auto& ref : cardsInHand_) {
    Card* card = ref.get();
    if (!card) continue;
    platform::Transform& t = card->transform();
    card->object().SetActive(true);
    t.SetLocalScale(Vector3::One());
    t.SetLocalRotation(platform::Quaternion::Identity());
    t.SetLocalPosition(kParked);
    platform::Tweens::Kill(t);
  }
  if (Card* played = playedCardOnTable.get()) {
    played->object().SetActive(true);
    platform::Tweens::Kill(played->transform());
    playedCardOnTable.Reset();
  }
  LayoutCards();
  DeActivateAllCards();
}

void CardsController::Select(Card* card) {
  cardSelected_ = card;
}

// Ends the press and release of the selected card, and with cancelAll its drag and tap as well.
// The selection is empty afterwards, so a caller that switches cards must select the new one after
// this call.
void CardsController::CancelGesture(bool cancelAll) {
  Card* selected = cardSelected_.get();
  if (!selected) return;
  platform::SceneObject& o = selected->object();
  if (auto* press = o.GetComponent<platform::PressGesture>()) press->Cancel(true, true);
  if (auto* release = o.GetComponent<platform::ReleaseGesture>()) release->Cancel(true, true);
  if (cancelAll) {
    if (auto* drag = o.GetComponent<platform::TransformGesture>()) drag->Cancel(true, true);
    if (auto* tap = o.GetComponent<platform::TapGesture>()) tap->Cancel(true, true);
  }
  platform::Console::Log("Setting card to null");
  cardSelected_.Reset();
}

// Only moves an existing selection to another card. The first selection of a touch is made by
// Update or by a real drag.
void CardsController::OnCardPressed(Card& card) {
  if (cardSelected_ && cardSelected_.get() != &card) {
    CancelGesture(false);
    Select(&card);
  }
}

void CardsController::MarkLeftHand(const Card& card) {
  // Growing the list keeps earlier marks and adds new slots as still in the hand.
  leftHand_.resize(cardsInHand_.size(), false);
  for (std::size_t i = 0; i < cardsInHand_.size(); ++i)
    if (cardsInHand_[i].get() == &card) leftHand_[i] = true;
}

// Fixes the selection on the dragged card and blocks touches on all others, so the finger cannot
// pick up a second card on its way. OnDragEnded lifts the blocks.
void CardsController::DragStartedForReal(Card& card) {
  Select(&card);
  cardIsUnderFinger = true;
  for (std::size_t i = 0; i < cardsInHand_.size(); ++i)
    if (cardsInHand_[i].get() != &card)
      if (platform::TouchBlocker* blocker = cardUntouchables_[i].get()) blocker->SetEnabled(true);
}

// Hooked to both the release and the end of the drag, so it may run twice for one touch; the
// second run changes nothing more.
void CardsController::OnDragEnded() {
  cardIsUnderFinger = false;
  for (std::size_t i = 0; i < cardsInHand_.size(); ++i)
    if (cardsInHand_[i].get() != cardSelected_.get())
      if (platform::TouchBlocker* blocker = cardUntouchables_[i].get()) blocker->SetEnabled(false);
}

// Follows the finger across the fan while no drag is real: the card under it becomes the selected
// one, and lifting the finger clears the selection. During a real drag it stands still, since the
// ray could hit other cards on the way.
void CardsController::Update() {
  if (cardIsUnderFinger) return;
  if (!platform::Input::pointerHeld()) {
    cardSelected_.Reset();
    return;
  }
  platform::Camera* camera = cam.get();
  if (!camera) return;
  const auto hit = platform::Physics::Raycast(camera->ScreenPointToRay(platform::Input::pointerPosition()),
                                              platform::Physics::kInfinity, platform::Physics::kAllLayers);
  if (!hit || !hit->object || hit->object->name().find("Card") == std::string::npos) return;
  // Only an object carrying a card is one: a drop zone or a card point may share the name.
  Card* card = hit->object->GetComponent<Card>();
  if (!card) return;
  if (Card* selected = cardSelected_.get()) {
    // Sliding on to a neighbour ends the old card's press and release, then selects the new card.
    // Staying on the same card changes nothing.
    if (selected != card) {
      CancelGesture(false);
      Select(card);
    }
    return;
  }
  Select(card);
  // Reached only for the first card of a touch, as a change between cards returns above.
  platform::GestureSystem::CancelAllTouches(true);
}
