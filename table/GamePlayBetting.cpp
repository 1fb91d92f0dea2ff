/*
 * Opens the player's own bid panel and shows the bids of all four seats in their bubbles. A bid
 * arrives with an absolute seat number, is mapped to a local seat through the current game, and
 * lands in the label of that local seat. PlayerXBetted runs as an action of the table's queue, so
 * it must end by opening the gate; UpdatePlayerBet changes the display alone and leaves the gate
 * as it is.
 */
#include "table/GamePlayBetting.h"

#include <array>
#include <string>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "table/GamePlay.h"
#include "table/GamePlayBetPanel.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(GamePlayBetting, Seat0Bet, Seat1Bet, Seat2Bet, Seat3Bet);

platform::SceneObject* GamePlayBetting::DisplayBetPanel(int minBet) {
  if (UserPrefs::Vibrate == 1) GameManager::Vibrate();
  platform::SceneObject* table = platform::Scene::Find("GamePanel");
  if (!table) {
    platform::Console::Error("GamePlayBetting: no \"GamePanel\" to open the bid panel on");
    return nullptr;
  }
  platform::SceneObject* panel = platform::Resources::Instantiate("GamePlay/BetPanel", table);
  if (!panel) {
    platform::Console::Error("GamePlayBetting: the bid panel \"GamePlay/BetPanel\" could not be made");
    return nullptr;
  }
  panel->transform().SetLocalPosition({0, 50, 0});
  if (auto* bids = panel->GetComponent<GamePlayBetPanel>())
    bids->ActivateBetButtons(minBet);
  else
    platform::Console::Error("GamePlayBetting: \"GamePlay/BetPanel\" has no GamePlayBetPanel");
  panel->SetName("BetPanel");
  if (GameManager::CurrentTutorialState() == GameManager::TutorialState::RoomSelection_FirstRoom)
    table_helpers::TutorialMoveNextStep("the bid panel's tutorial step");
  return panel;
}

void GamePlayBetting::PlayerXBetted(int seatNo, int betAmount) {
  UpdatePlayerBet(seatNo, betAmount);
  // Started whether or not a bubble could be shown, so a bid with an unknown seat does not hold up
  // the queue.
  StartRoutine(GamePlay::ConsumeMessageAfterTime(1.5F));
}

void GamePlayBetting::UpdatePlayerBet(int seatNo, int betAmnt) {
  const std::array<platform::Label*, 4> labels{Seat0Bet.get(), Seat1Bet.get(), Seat2Bet.get(),
                                               Seat3Bet.get()};
  // Stays -1 when the seat is outside 0 to 3 or no game is set, and then no bubble changes. If
  // localSeats[2] is 0, a bid from absolute seat 2 appears in Seat0Bet.
  int local = -1;
  if (seatNo >= 0 && seatNo < 4 && UserPrefs::CurrentGame)
    local = UserPrefs::CurrentGame->CurrentMembersDetail.localSeats[static_cast<std::size_t>(seatNo)];
  if (local >= 0 && local < 4) {
    if (platform::Label* label = labels[static_cast<std::size_t>(local)]) {
      if (platform::SceneObject* bubble = label->object().parent()) bubble->SetActive(true);
      // The value -1 is the pass, the same value the bid panel sends for it.
      label->SetText(betAmnt == -1 ? platform::Localization::Get("TXT_PASS") : std::to_string(betAmnt));
    } else {
      platform::Console::Warning("GamePlayBetting: no bid label for the local seat " + std::to_string(local));
    }
  }
  if (GameManager* manager = GameManager::Instance()) manager->UserBetted(betAmnt);
}

void GamePlayBetting::DisableLabels() {
  // Hides the bubbles but leaves their texts, which the next bid of each seat overwrites as it
  // shows the bubble again.
  for (platform::Label* label : {Seat0Bet.get(), Seat1Bet.get(), Seat2Bet.get(), Seat3Bet.get()})
    if (label)
      if (platform::SceneObject* bubble = label->object().parent()) bubble->SetActive(false);
}
