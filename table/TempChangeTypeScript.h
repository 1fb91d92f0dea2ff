// The developer switch at the table: picks the thrown-card style and fills the table with test
// cards, by touches on its objects of layer 5.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "table/CardThrowScript.h"

class TempChangeTypeScript : public platform::Component {
 public:
  static constexpr unsigned kSwitchMask = 32;  // layer 5

  platform::Ref<platform::SceneObject> logicObject;
  platform::Ref<platform::SceneObject> generateCardsObject;
  platform::Ref<platform::SceneObject> throwCardObject;
  std::vector<FlickTypeEnum> setType;
  std::vector<platform::Ref<platform::SceneObject>> setObject;
  bool throwCard = false;

 protected:
  void Update() override;
};
