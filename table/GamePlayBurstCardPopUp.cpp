/*
 * Turns a press on the burst offer into one claim frame and removes the offer. Before the frame
 * goes out, the handler clears the shared timer flag and deactivates the cards in the hand. The
 * hand is optional: the claim is sent even when "CardHandHolder" or its controller is not found.
 */
#include "table/GamePlayBurstCardPopUp.h"

#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Label.h"
#include "services/GAManager.h"
#include "table/CardsController.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(GamePlayBurstCardPopUp, BurstCardBtn, CaptionLabel);

void GamePlayBurstCardPopUp::Start() {
  if (CaptionLabel) CaptionLabel->SetText(platform::Localization::Get("TXT_CLAIM_BURST"));
  if (BurstCardBtn) BurstCardBtn->onClick.Add([this] { OnClaimPressed(); });
}

void GamePlayBurstCardPopUp::OnClaimPressed() {
  // The popup goes at the end of the frame: a second tap before then claims nothing more.
  if (claimed_) return;
  // Set before any other step, so that a repeated press finds it and returns.
  claimed_ = true;
  GAManager::DesignEvent("GUI:GamePlay:BurstCard");
  UserPrefs::ActivateTimer = false;
  if (platform::SceneObject* hand = platform::Scene::Find("CardHandHolder"))
    if (auto* cards = hand->GetComponent<CardsController>()) cards->DeActivateAllCards();
  // Without a current game the claim goes out for seat 0.
  const int seat = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerSeat : 0;
  table_helpers::SendFrame("GamePlayBurstCardPopUp",
                           TableFrames::BurstClaim(UserPrefs::GameSettings.GameId, seat));
  platform::Destroy(&object());
}
