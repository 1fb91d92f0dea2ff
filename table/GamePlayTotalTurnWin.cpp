/*
 * Paints a bid bar and its marker from the live game's record. KolvisaSettings takes the bid
 * through SetBetNum, which places and colours the marker and renumbers the slots for the bidding
 * side; TeamAkoolCount then fills slots from both ends with the two teams' counts and recolours
 * the marker once the bid's slot is reached. Nothing is remembered here: the state is what the
 * scene objects show, and painting only adds, so ResetAkoolCount and ResetBetState have to run
 * before a new hand is painted. Two static helpers split a card code into suit sprite and rank.
 */
#include "table/GamePlayTotalTurnWin.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Ascii.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"

REGISTER_COMPONENT(GamePlayTotalTurnWin, CardPointHolderObject, CardHolderObject, CardsHandler);

namespace {

constexpr const char* kGray = "GrayBet@2x~ipad";
constexpr const char* kRed = "RedBet@2x";
constexpr const char* kBlue = "BlueBet@2x~ipad";
constexpr platform::Color kGrayText{179.0F / 255, 179.0F / 255, 179.0F / 255, 1};
constexpr platform::Color kBlackText{0, 0, 0, 1};
constexpr platform::Color kBlueText{28.0F / 255, 211.0F / 255, 232.0F / 255, 1};
constexpr platform::Color kRedText{234.0F / 255, 58.0F / 255, 23.0F / 255, 1};

// The suit letters in the order a code is searched, with their indicator sprites.
constexpr std::array<std::pair<char, const char*>, 4> kIndicators{{{'D', "DiamondIndicator@2x~ipad"},
                                                                   {'H', "HeartIndicator@2x~ipad"},
                                                                   {'S', "SpadeIndicator@2x~ipad"},
                                                                   {'C', "ClubIndicator@2x~ipad"}}};

const CurrentGameBO& Game() {
  return UserPrefs::LiveGameOrEmpty();
}

// Searches a child's whole subtree before its next sibling, so of several objects with one name
// the first in that order is found. The starting object itself is not tested.
platform::SceneObject* FindDeep(const platform::SceneObject& under, std::string_view name) {
  for (platform::SceneObject* child : under.children()) {
    if (child->name() == name) return child;
    if (platform::SceneObject* deeper = FindDeep(*child, name)) return deeper;
  }
  return nullptr;
}

// A null slot, a missing "BetLbl" and a missing component all come out as null, so callers can
// pass an unchecked search result.
platform::Label* SlotLabel(platform::SceneObject* slot) {
  platform::SceneObject* label = slot ? FindDeep(*slot, "BetLbl") : nullptr;
  return label ? label->GetComponent<platform::Label>() : nullptr;
}

// A slot's look: its sprite and its label's colour.
void Look(platform::SceneObject* slot, const char* sprite, platform::Color text) {
  if (!slot) return;
  if (platform::Sprite* s = slot->GetComponent<platform::Sprite>()) s->SetSpriteName(sprite);
  if (platform::Label* l = SlotLabel(slot)) l->SetColor(text);
}

template <typename T>
T* Part(platform::SceneObject* holder) {
  return holder ? holder->GetComponent<T>() : nullptr;
}

// Any other seat, an unset one included, counts as the red side in TeamAkoolCount.
bool BiddersOnSeat1Or3() {
  const int seat = Game().KolvisaDetails.SeatNo;
  return seat == 1 || seat == 3;
}

}  // namespace

platform::SceneObject* GamePlayTotalTurnWin::Child(std::string_view name) const {
  return FindDeep(object(), name);
}

// Position x = 0 is the place of a bid of 7, the middle of the bar, and the numbers go back to the
// blue side's order.
void GamePlayTotalTurnWin::ResetBetState() {
  if (platform::SceneObject* total = Child("BetTotal")) {
    Look(total, kGray, kGrayText);
    if (platform::Label* l = SlotLabel(total)) l->SetText("");
    total->transform().SetLocalPosition({0, kMarkerY, 0});
  }
  AdjustBetLblNum(true);
}

void GamePlayTotalTurnWin::AdjustBetLblNum(bool Blueteam) {
  for (int n = 1; n <= 13; ++n)
    if (platform::Label* l = SlotLabel(Child("Bet" + std::to_string(n))))
      l->SetText(std::to_string(Blueteam ? n : 14 - n));
}

void GamePlayTotalTurnWin::SetBetNum(int TotalBetted, int seatNo) {
  // -1 in either argument stands for no bid yet; marker and numbers stay untouched.
  if (TotalBetted == -1 || seatNo == -1) return;
  platform::SceneObject* total = Child("BetTotal");
  if (!total) return;
  platform::Label* label = SlotLabel(total);
  if (label) label->SetText(std::to_string(TotalBetted));
  const bool blue = seatNo == 1 || seatNo == 3;
  // A seat outside 0 to 3 gets the number written but no side, so sprite, place and colour stay as
  // they were.
  if (!blue && seatNo != 0 && seatNo != 2) return;
  if (platform::Sprite* s = total->GetComponent<platform::Sprite>())
    s->SetSpriteName(blue ? "BG_ipad_betbar_toggle" : "BG_ipad_betbar_toggle_v");
  // The offset counts slots from the middle one, 7. A blue bid of 9 stands 2 slots to the right; a
  // red bid of 9 stands 2 to the left, on slot 5, which reads 14 - 5 = 9 in red numbering.
  const float steps = static_cast<float>(blue ? TotalBetted - 7 : 7 - TotalBetted);
  total->transform().SetLocalPosition({steps * kSlotWidth, kMarkerY, 0});
  if (label) label->SetColor(blue ? kBlueText : kRedText);
  AdjustBetLblNum(blue);
}

void GamePlayTotalTurnWin::KolvisaSettings() {
  const KolvisaDetailsBO& details = Game().KolvisaDetails;
  SetBetNum(details.TurnsBetted, details.SeatNo);
  platform::SceneObject* detail = Child("BetDetail");
  // The marker is already set by now; only the detail line depends on its parts being found, and
  // it is shown after all three are filled.
  if (!detail) return;
  platform::SceneObject* deck = FindDeep(*detail, "Deck");
  platform::SceneObject* team = FindDeep(*detail, "BetTeam");
  platform::SceneObject* betted = FindDeep(*detail, "BettedLabel");
  if (!deck || !team || !betted) return;
  if (platform::Sprite* s = Part<platform::Sprite>(deck)) {
    // The choice must be exactly one letter. Any other text, such as "0" for no suit yet, leaves
    // the sprite alone.
    for (const auto& [letter, sprite] : kIndicators)
      if (details.DeckChoosen == std::string(1, letter)) s->SetSpriteName(sprite);
  }
  if (platform::Label* l = Part<platform::Label>(team)) {
    const bool red = details.SeatNo == 0 || details.SeatNo == 2;
    l->SetText(red ? "Red" : "Blue");
    l->SetColor(red ? kRedText : kBlueText);
  }
  if (platform::Label* l = Part<platform::Label>(betted))
    l->SetText("team bet " + std::to_string(details.TurnsBetted) + " with Kolvisa of");
  detail->SetActive(true);
}

std::string GamePlayTotalTurnWin::PlayedTurnDeck(std::string_view Card) {
  for (const auto& [letter, sprite] : kIndicators)
    if (Card.find(letter) != std::string_view::npos) return sprite;
  return {};
}

// Uses the same letter order as PlayedTurnDeck, so both agree on the suit of one code. "10H" gives
// "10"; a bare "H" gives an empty rank.
std::string GamePlayTotalTurnWin::PlayedTurnNo(std::string_view Card) {
  for (const auto& [letter, sprite] : kIndicators) {
    if (Card.find(letter) == std::string_view::npos) continue;
    std::string rank;
    for (char c : Card)
      if (c != letter) rank += c;
    return std::string(platform::TrimAsciiSpace(rank));
  }
  return {};
}

void GamePlayTotalTurnWin::TeamAkoolCount() {
  const CurrentGameBO& game = Game();
  const int bid = game.KolvisaDetails.TurnsBetted;
  const bool bidderBlue = BiddersOnSeat1Or3();
  platform::SceneObject* total = Child("BetTotal");
  // The bar has thirteen slots; a larger count from outside has nothing more to paint.
  for (int i = 1; i <= std::min(game.TurnsRecord.TeamOneCount, 13); ++i) {
    // Team one fills from the right: a count of 3 paints slots 13, 12 and 11. Team two fills from
    // slot 1 upwards.
    const int a = 14 - i;
    Look(Child("Bet" + std::to_string(a)), kRed, kBlackText);
    // Slot a reads a for a blue bidder and 14 - a, which is i, for a red one. With a red bid of 8
    // the marker turns red at i = 8, slot 6, just where SetBetNum put it.
    if ((bidderBlue ? a : i) == bid) Look(total, kRed, kBlackText);
  }
  for (int j = 1; j <= std::min(game.TurnsRecord.TeamTwoCount, 13); ++j) {
    Look(Child("Bet" + std::to_string(j)), kBlue, kBlackText);
    if ((bidderBlue ? j : 14 - j) == bid) Look(total, kBlue, kBlackText);
  }
}

// Greys the slots but leaves the marker, which is ResetBetState's part. The detail line is hidden
// under the same condition on its parts under which KolvisaSettings shows it.
void GamePlayTotalTurnWin::ResetAkoolCount() {
  for (int n = 1; n <= 13; ++n) Look(Child("Bet" + std::to_string(n)), kGray, kGrayText);
  platform::SceneObject* detail = Child("BetDetail");
  if (detail && FindDeep(*detail, "Deck") && FindDeep(*detail, "BetTeam") && FindDeep(*detail, "BettedLabel"))
    detail->SetActive(false);
}
