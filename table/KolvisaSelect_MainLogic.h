// The 3D trump pick: four suit cards on the table's card layer; the first card the player touches
// names the trump. A touch in the first half second after the pick opens is not taken, so a
// finger still down from the last play cannot choose.
//
// Inside the trump chooser "GamePlay/ChooseDeck" its cards stand in the table's 3D space (they
// are moved beside the chooser, out of the chooser's 2D drop and lift) and the pick and the 2D
// buttons answer once between them: whichever answers first turns the other off.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class KolvisaSelect_MainLogic : public platform::Component {
 public:
  enum class KolvisaSelectStateEnum { Init = 0, WaitForPlayerInput = 1, SuitAnimation = 2, FadeToEnd = 3 };

  static constexpr double kIgnoreTapsSeconds = 0.5;
  static constexpr double kCloseSeconds = 0.5;
  static constexpr unsigned kSuitCardLayerMask = 8192;  // layer 13

  double stateTimer = 0;
  KolvisaSelectStateEnum myState = KolvisaSelectStateEnum::Init;
  int selectedSuit = 0;
  platform::Ref<platform::SceneObject> suitCardHolder;
  platform::Ref<platform::SceneObject> suitsBackground;
  platform::Ref<platform::SceneObject> midScreenPosition;
  platform::Ref<platform::SceneObject> endPosition;
  bool clicked = false;

  // The pick answered elsewhere (the 2D buttons): the cards pop away and the pick closes without
  // sending anything.
  void Close();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Take(int suit);
  void PopOut();
};
