/*
 * Turns the first touch on a suit card into a trump frame, then lets the cards shrink and destroys
 * the pick. Update waits out the opening pause and casts a ray from the pointer to find the card;
 * Take answers, while Close ends the pick without an answer. The flag `clicked` is shared by both,
 * so whichever runs first shuts out the other. Start may move the cards out of this object's tree,
 * so PopOut and OnDestroy reach them through suitCardHolder.
 */
#include "table/KolvisaSelect_MainLogic.h"

#include <string>

#include "core/UserPrefs.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Camera.h"
#include "table/GamePlayChooseDeck.h"
#include "table/KolvisaSelect_CardData.h"
#include "table/KolvisaSelect_PopIn.h"
#include "table/TableFrames.h"
#include "table/TableHelpers.h"

REGISTER_COMPONENT(KolvisaSelect_MainLogic, suitCardHolder, suitsBackground, midScreenPosition, endPosition);

void KolvisaSelect_MainLogic::Awake() {
  myState = KolvisaSelectStateEnum::Init;
  stateTimer = platform::Time::time();
}

void KolvisaSelect_MainLogic::Start() {
  // The chooser drops in and lifts away in 2D units; the cards keep their place on the table by
  // standing beside the chooser, under the object it was opened on.
  platform::SceneObject* holder = suitCardHolder.get();
  const GamePlayChooseDeck* chooser = object().GetComponentInParent<GamePlayChooseDeck>();
  // The cards are moved only while they are still inside the chooser and the chooser itself has a
  // parent to take them.
  if (holder && chooser && chooser->object().parent() && holder->IsChildOf(chooser->object()))
    holder->SetParent(chooser->object().parent(), false);
}

void KolvisaSelect_MainLogic::Update() {
  if (clicked) return;
  if (myState == KolvisaSelectStateEnum::Init) {
    if (platform::Time::time() - stateTimer > kIgnoreTapsSeconds)
      myState = KolvisaSelectStateEnum::WaitForPlayerInput;
    return;
  }
  if (myState != KolvisaSelectStateEnum::WaitForPlayerInput) return;
  if (!platform::Input::GetMouseButton(0)) return;
  const platform::Camera* camera = platform::Camera::main();
  if (!camera) return;
  const platform::Vector3 pointer = platform::Input::mousePosition();
  // The mask lets the ray meet the card layer alone, so a collider of another layer in front of a
  // card does not take the touch.
  const auto hit = platform::Physics::Raycast(camera->ScreenPointToRay({pointer.x, pointer.y}),
                                              platform::Physics::kInfinity, kSuitCardLayerMask);
  if (!hit || !hit->object) return;
  const auto* card = hit->object->GetComponent<KolvisaSelect_CardData>();
  if (!card) return;
  Take(card->mySuit);
}

void KolvisaSelect_MainLogic::Take(int suit) {
  // Set before anything else, so that a Close arriving while the answer is being sent returns at
  // once.
  clicked = true;
  selectedSuit = suit;
  UserPrefs::ActivateTimer = false;
  const std::string letter = KolvisaSelect_CardData::SuitLetter(suit);
  if (!letter.empty()) {
    const int seat = UserPrefs::CurrentGame ? UserPrefs::CurrentGame->PlayerSeat : 0;
    table_helpers::SendFrame("KolvisaSelect_MainLogic",
                             TableFrames::Trump(UserPrefs::GameSettings.GameId, seat, letter));
  }
  if (auto* chooser = object().GetComponentInParent<GamePlayChooseDeck>()) chooser->AnsweredElsewhere();
  PopOut();
  // The delay leaves the cards time to shrink after PopOut has turned them round.
  platform::Destroy(&object(), kCloseSeconds);
}

void KolvisaSelect_MainLogic::Close() {
  if (clicked) return;
  clicked = true;
  PopOut();
  platform::Destroy(&object(), kCloseSeconds);
}

void KolvisaSelect_MainLogic::PopOut() {
  platform::SceneObject* holder = suitCardHolder.get();
  if (!holder) return;
  // Looks at the holder's direct children only; each card with a KolvisaSelect_PopIn then destroys
  // itself when it is small enough.
  for (platform::SceneObject* child : holder->children())
    if (auto* pop = child->GetComponent<KolvisaSelect_PopIn>())
      pop->direction = KolvisaSelect_PopIn::Direction::Reverse;
}

void KolvisaSelect_MainLogic::OnDestroy() {
  // Cards moved out beside the chooser would otherwise outlive the pick.
  platform::SceneObject* holder = suitCardHolder.get();
  // A holder still under this object goes with it and needs no destroying here.
  if (holder && !holder->IsChildOf(object())) platform::Destroy(holder);
}
