// The player's hand at the card table, on the object "CardHandHolder", driven by the table
// controller's actions.
//
// This form keeps the hand as the codes the table decoder stored, lights nothing and draws no
// cards: dealing, lighting the legal cards, the finger's slide and the flight of a card are not
// here, nor are the other seats' thrown cards, the trick sweep and the burst animation. What the
// controller relies on holds: every call that ends an action ends it (another seat's card 0.5 s
// later, everything else at once), and the player's own automatic play sends the played card.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"

class CardsController : public platform::Component {
 public:
  bool needsFanAnim = false;
  // When the player's last request to act arrived; the played-card frame reports the time since.
  platform::Clock::TimePoint playRequestStartTime{};

  void GameBegin() { needsFanAnim = true; }
  void NewFattiyeh() { needsFanAnim = true; }
  void DisplayPlayerCards();
  void ActivatePlayerCards(const std::string& activeDeck, bool enableColider);
  void DeActivateAllCards();
  // The player's thirteen codes, "00" where a card has left the hand; none before a deal.
  std::optional<std::vector<std::string>> GetLocalPlayerCards() const;
  // The object name of the first card the last lighting made playable ("Card" and its index in the
  // hand); empty when none is.
  std::string FirstEnabledCardName() const;
  void PlayerPlayedCard(int seat, const std::string& playedCard, bool sendNetworkMsgForSelf);
  void CollectGameState(int roundXWinner);
  void PlayBurstCardAnim(int seat);
  void ValidateCardsOnTable() {}
  void PlayAgain();

 private:
  std::vector<std::string> hand_;
  std::string activeDeck_;
  bool cardsEnabled_ = false;
};
