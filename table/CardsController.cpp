#include "table/CardsController.h"

#include <chrono>

#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "table/GamePlay.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(CardsController, needsFanAnim);

namespace {

const HandCards* OwnHand() {
  if (!UserPrefs::CurrentGame) return nullptr;
  const CardsBO& cards = UserPrefs::CurrentGame->Cards;
  switch (UserPrefs::CurrentGame->PlayerSeat) {
    case 0:
      return &cards.Seat0Cards;
    case 1:
      return &cards.Seat1Cards;
    case 2:
      return &cards.Seat2Cards;
    case 3:
      return &cards.Seat3Cards;
    default:
      return nullptr;
  }
}

bool InSuit(const std::string& code, const std::string& deck) {
  return deck == "A" || (!deck.empty() && code.find(deck) != std::string::npos);
}

}  // namespace

void CardsController::DisplayPlayerCards() {
  hand_.clear();
  if (const HandCards* dealt = OwnHand())
    for (const auto& code : *dealt) hand_.push_back(code && !code->empty() ? *code : "00");
  needsFanAnim = false;
}

void CardsController::ActivatePlayerCards(const std::string& activeDeck, bool enableColider) {
  activeDeck_ = activeDeck;
  cardsEnabled_ = enableColider;
  playRequestStartTime = platform::Clock::LocalNow();
}

void CardsController::DeActivateAllCards() {
  cardsEnabled_ = false;
}

std::optional<std::vector<std::string>> CardsController::GetLocalPlayerCards() const {
  if (hand_.empty()) return std::nullopt;
  return hand_;
}

std::string CardsController::FirstEnabledCardName() const {
  for (std::size_t i = 0; i < hand_.size(); ++i)
    if (hand_[i] != "00" && InSuit(hand_[i], activeDeck_)) return "Card" + std::to_string(i);
  return "";
}

void CardsController::PlayerPlayedCard(int seat, const std::string& playedCard, bool sendNetworkMsgForSelf) {
  const int ownSeat = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerSeat : -1;
  if (seat != ownSeat) {
    StartRoutine(GamePlay::ConsumeMessageAfterTime(0.5F));
    return;
  }
  for (std::string& code : hand_)
    if (code == playedCard) {
      code = "00";
      break;
    }
  cardsEnabled_ = false;
  UserPrefs::ActivateTimer = false;
  if (sendNetworkMsgForSelf) {
    const double ms =
        std::chrono::duration<double, std::milli>(platform::Clock::LocalNow() - playRequestStartTime).count();
    // The seat of the request that asked for this card: later frames may have moved the turn on.
    table_helpers::SendFrame("CardsController",
                             TableFrames::PlayedCard(UserPrefs::GameSettings.GameId, seat, playedCard, ms));
  }
  GamePlay::ConsumeMsg();
}

void CardsController::CollectGameState(int /*roundXWinner*/) {
  GamePlay::ConsumeMsg();
}

void CardsController::PlayBurstCardAnim(int /*seat*/) {
  UserPrefs::ActivateTimer = false;
  GamePlay::ConsumeMsg();
}

void CardsController::PlayAgain() {
  hand_.clear();
  activeDeck_.clear();
  cardsEnabled_ = false;
}
