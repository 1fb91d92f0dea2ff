// The flat hand beside the thrown-card controller: shows the own seat's thirteen cards, tints the
// playable ones and reports a played card to the server.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class GamePlayPlayerCards : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> CardHandHolder;
  platform::Color activeColor{154.0F / 255, 154.0F / 255, 154.0F / 255, 1};
  platform::Color inactiveColor{100.0F / 255, 100.0F / 255, 100.0F / 255, 1};

  // Tints the played card and sends [game id, 41, own seat, code] (no response time).
  void CardClicked(const std::string& CardName);
  void DisplayCards();
  // Playable by the suit led: "A" for any card, a suit letter for that suit, else none.
  void ActivateCards();
  // Every card lit and touchable, as for "A".
  void ActivateAllCards();
  void DeActivateAllCards();
  void DisableAllCards();

  // The first absolute seat the signed-in member sits on, or -1.
  static int OwnSeat();
  // The card's code: its face's picture name, empty without one.
  static std::string CodeOf(const platform::SceneObject& card);

 protected:
  void Awake() override;

 private:
  void SetActiveCard(platform::SceneObject& card, bool active);
};
