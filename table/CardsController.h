// The player's hand at the card table, on the object "CardHandHolder", driven by the table
// controller's actions: thirteen cards made once and re-textured for each deal, fanned by the
// screen's aspect, lit for the legal set, followed under the finger; and the table side of a
// trick: other seats' thrown cards, the sweep to the winner, the bursts and the re-sync.
//
// Every call that takes an action over ends it on every path, bad seats and unknown cards included.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"

namespace platform {
class Camera;
class TouchBlocker;
}  // namespace platform

class Card;

class CardsController : public platform::Component {
 public:
  platform::ResourceRef<platform::Layout> cardPrefab{"Cards/Card"};
  platform::Ref<platform::Camera> cam;
  // One child per local seat, in local-seat order: a thrown card's turn and a won trick's target.
  platform::Ref<platform::SceneObject> playerPointHolder;
  // "00CardPoint".."03CardPoint" in local-seat order; a seat's card on the table lies under its point.
  platform::Ref<platform::SceneObject> cardsPointHolder;
  platform::ResourceRef<platform::Layout> winningCardParticlesPrefab;
  bool needsFanAnim = false;
  platform::Ref<Card> playedCardOnTable;
  bool cardIsUnderFinger = false;
  platform::Color activeColor{1, 1, 1, 1};
  platform::Color inactiveColor{180.F / 255.F, 180.F / 255.F, 180.F / 255.F, 1};
  // When the player's last request to act arrived; the played-card frame reports the time since.
  platform::Clock::TimePoint playRequestStartTime{};

  void GameBegin() { needsFanAnim = true; }
  void NewFattiyeh() { needsFanAnim = true; }
  void DisplayPlayerCards();
  void ActivatePlayerCards(const std::string& activeDeck, bool enableColider);
  void DeActivateAllCards();
  void DeactivateCardsForBurst();
  // The player's thirteen codes, "00" where a card has left the hand; none when not seated.
  std::optional<std::vector<std::string>> GetLocalPlayerCards() const;
  // The object name of firstEnabledCard ("Card" and its hand index); empty when none.
  std::string FirstEnabledCardName() const;
  void PlayerPlayedCard(int seat, const std::string& playedCard, bool sendNetworkMsgForSelf);
  void PlayCardForSeat(int seatNo, const std::string& playedCard);
  void CollectGameState(int roundXWinner);
  void PlayBurstCardAnim(int seat);
  void ValidateCardsOnTable();
  void PlayAgain();
  Card* cardSelected() const { return cardSelected_.get(); }
  Card* firstEnabledCard() const { return firstEnabledCard_.get(); }
  const std::vector<platform::Ref<Card>>& cardsInHand() const { return cardsInHand_; }
  // A card of the hand left it (played by touch, by the timer or by the controller).
  void CardFlicked(Card& card);
  // A hand card's drag became real: the other cards take no touch until it ends.
  void DragStartedForReal(Card& card);
  // Cancels the selected card's press and release (with `cancelAll` its drag and tap too).
  void CancelGesture(bool cancelAll);
  // A card's code: the name of its front picture.
  static std::string CodeOf(const Card& card);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Hooks {
    platform::Ref<platform::Component> gesture;
    platform::EventToken token = 0;
    int kind = 0;
  };

  void CreateHand();
  void LayoutCards();
  // Card i of a fan of n at its place in the hand, with the depth step of the screen's shape.
  static void PlaceInFan(platform::Transform& card, float i, float n, float depthStep);
  // The cards still in the hand slide together into a fan of their own number.
  void CloseUpHand();
  void CardIntroAnim();
  void ActivateAllCards(bool enableCollider);
  void ActivateCardOfDeck(const std::string& suit);
  void OnCardPressed(Card& card);
  void OnDragEnded();
  void Select(Card* card);
  void MarkLeftHand(const Card& card);
  Card* NewTableCard(int localSeat, const std::string& code);
  std::vector<platform::Vector3> PathOf(int localSeat) const;
  platform::Transform* CardPoint(int localSeat) const;
  platform::Transform* PlayerPoint(int localSeat) const;
  // The local seat of an absolute seat; none, logged, for a seat or mapping outside 0..3.
  std::optional<int> LocalSeatOf(int seat, std::string_view what) const;
  platform::Routine CollectCardsRoutine(platform::Ref<Card> winning,
                                        platform::Ref<platform::Transform> target,
                                        platform::Vector3 targetTurn);
  platform::Routine DoBurstCardRoutine(int seat);
  float BurstPause();

  std::vector<platform::Ref<Card>> cardsInHand_;
  std::vector<platform::Ref<platform::TouchBlocker>> cardUntouchables_;
  // Per card, the template's queue of each material, in renderer then material order.
  std::vector<std::vector<int>> baseQueues_;
  // Hand cards that left the hand since the deal: the store keeps their codes until the next deal.
  std::vector<bool> leftHand_;
  // The depth step between fanned cards that the last layout chose for the screen's shape.
  float fanStep_ = 0.75F;
  std::vector<Hooks> hooks_;
  platform::Ref<Card> cardSelected_;
  platform::Ref<Card> firstEnabledCard_;
  std::minstd_rand random_{20240611U};
};
