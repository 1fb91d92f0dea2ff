/*
 * Keeps the card objects under CardHandHolder in step with the current game. DisplayCards gives
 * each face its picture, the activation methods set tint and collider together, and CardClicked
 * turns a press into a frame. The face's texture name is the only record here of which card an
 * object holds: DisplayCards sets the texture, and CodeOf reads the name back for ActivateCards
 * and CardClicked. The hand must therefore be displayed before a suit can be matched.
 */
#include "table/GamePlayPlayerCards.h"

#include <array>

#include "core/UserPrefs.h"
#include "net/socket/FrameText.h"
#include "platform/engine/Console.h"
#include "platform/engine/Material.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Collider.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(GamePlayPlayerCards, CardHandHolder, activeColor, inactiveColor);

using platform::SceneObject;

namespace {

constexpr int kHandSize = 13;

platform::Renderer* Face(const SceneObject& card) {
  const SceneObject* front = card.FindChild("CardMesh_Front");
  return front ? front->GetComponent<platform::Renderer>() : nullptr;
}

// Calls f with each child named "Card0" to "Card12". A missing child is skipped without shifting
// the others, so the index f receives still matches the number in the name and the slot in the
// hand's codes.
template <typename F>
void EachCard(const platform::Ref<SceneObject>& holder, F&& f) {
  SceneObject* hand = holder.get();
  if (!hand) return;
  for (int i = 0; i < kHandSize; ++i)
    if (SceneObject* card = hand->FindChild("Card" + std::to_string(i))) f(*card, i);
}

}  // namespace

void GamePlayPlayerCards::Awake() {
  DeActivateAllCards();
}

std::string GamePlayPlayerCards::CodeOf(const SceneObject& card) {
  const platform::Renderer* face = Face(card);
  const platform::Material* m = face ? face->sharedMaterial() : nullptr;
  return m ? m->mainTextureName() : std::string();
}

// A seat counts only when its id is the member's and its seated flag is set. With ids {7, 5, 7,
// 9}, member 7 and only seat 2 flagged, the result is 2.
int GamePlayPlayerCards::OwnSeat() {
  if (!UserPrefs::CurrentGame) return -1;
  const PlayerStateBO& state = UserPrefs::CurrentGame->PlayerState;
  const std::array<int, 4> ids = state.GetPlayersIds();
  const std::array<bool, 4> seated = state.GetSeatStates();
  for (int s = 0; s < 4; ++s)
    if (ids[static_cast<std::size_t>(s)] == UserPrefs::MemberId() && seated[static_cast<std::size_t>(s)])
      return s;
  return -1;
}

void GamePlayPlayerCards::SetActiveCard(SceneObject& card, bool active) {
  if (platform::Renderer* face = Face(card)) face->material().SetColor(active ? activeColor : inactiveColor);
  if (auto* box = card.GetComponent<platform::BoxCollider>()) box->SetEnabled(active);
}

void GamePlayPlayerCards::DeActivateAllCards() {
  EachCard(CardHandHolder, [this](SceneObject& card, int) { SetActiveCard(card, false); });
}

void GamePlayPlayerCards::ActivateAllCards() {
  EachCard(CardHandHolder, [this](SceneObject& card, int) { SetActiveCard(card, true); });
}

// Without a game the suit is empty and falls to the last branch, which turns the whole hand off.
void GamePlayPlayerCards::ActivateCards() {
  const std::string deck = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->Cards.ActiveDeck : std::string();
  if (deck == "A") {
    ActivateAllCards();
  } else if (deck == "H" || deck == "C" || deck == "S" || deck == "D") {
    EachCard(CardHandHolder, [this, &deck](SceneObject& card, int) {
      // The suit letter may stand anywhere in the code. A card without a picture has an empty
      // code, so it goes dark.
      SetActiveCard(card, CodeOf(card).find(deck) != std::string::npos);
    });
  } else {
    DeActivateAllCards();
  }
}

void GamePlayPlayerCards::DisableAllCards() {
  EachCard(CardHandHolder, [](SceneObject& card, int) { card.SetActive(false); });
}

void GamePlayPlayerCards::DisplayCards() {
  const int seat = OwnSeat();
  // OwnSeat also gives -1 when there is no current game, so the dereference below depends on this
  // return.
  if (seat < 0) return;
  const CardsBO& cards = UserPrefs::CurrentGame->Cards;
  const std::array<const HandCards*, 4> seats{&cards.Seat0Cards, &cards.Seat1Cards, &cards.Seat2Cards,
                                              &cards.Seat3Cards};
  const HandCards& codes = *seats[static_cast<std::size_t>(seat)];
  EachCard(CardHandHolder, [&codes](SceneObject& card, int i) {
    const std::optional<std::string>& code = codes[static_cast<std::size_t>(i)];
    // An absent code leaves the card as it is, unlike "0" or "00", which hides it.
    if (!code) return;
    const std::string trimmed(FrameText::Trim(*code));
    if (trimmed == "0" || trimmed == "00") {
      card.SetActive(false);
      return;
    }
    card.SetActive(true);
    if (platform::Renderer* face = Face(card)) face->material().SetMainTexture("Cards/" + trimmed);
  });
}

void GamePlayPlayerCards::CardClicked(const std::string& CardName) {
  SceneObject* hand = CardHandHolder.get();
  SceneObject* card = hand ? hand->FindChild(CardName) : nullptr;
  const std::string code = card ? CodeOf(*card) : std::string();
  if (!card)
    platform::Console::Warning("GamePlayPlayerCards: no hand card named " + CardName +
                               "; sent without a code");
  const int seat = OwnSeat();
  // The whole hand loses its colliders before the frame goes out, so no second card can be
  // touched. The played card then gets back its tint only, not its collider.
  DeActivateAllCards();
  if (card)
    if (platform::Renderer* face = Face(*card)) face->material().SetColor(activeColor);
  table_helpers::SendFrame("GamePlayPlayerCards", TableFrames::ThrownCard(UserPrefs::GameSettings.GameId,
                                                                          seat < 0 ? 0 : seat, code));
}
