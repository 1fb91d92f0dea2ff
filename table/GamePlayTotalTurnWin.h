// A bid bar with thirteen slots ("Bet1" to "Bet13", each a sprite with a label "BetLbl"), a marker
// of the winning bid ("BetTotal") and a line on the bid ("BetDetail" with "Deck", "BetTeam" and
// "BettedLabel"), all found by name among the children. Nothing at the table drives it; a layout
// that carries it drives it from its scene. An operation whose children are missing does nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace platform {
class SceneObject;
}

class GamePlayTotalTurnWin : public platform::Component {
 public:
  // The distance between two slots of the bar.
  static constexpr float kSlotWidth = 31.6667F;
  static constexpr float kMarkerY = 235;

  platform::Ref<platform::SceneObject> CardPointHolderObject;
  platform::Ref<platform::SceneObject> CardHolderObject;
  platform::Ref<platform::SceneObject> CardsHandler;

  void ResetBetState();
  // Slot n reads n for the blue side, 14 - n for the red one.
  void AdjustBetLblNum(bool Blueteam);
  void SetBetNum(int TotalBetted, int seatNo);
  void KolvisaSettings();
  void TeamAkoolCount();
  void ResetAkoolCount();
  // The indicator sprite of the card's suit ("D", "H", "S", "C" tried in that order); empty for
  // none.
  static std::string PlayedTurnDeck(std::string_view Card);
  // The card's rank: the code without its suit letter, trimmed; empty for none.
  static std::string PlayedTurnNo(std::string_view Card);

 private:
  platform::SceneObject* Child(std::string_view name) const;
};
