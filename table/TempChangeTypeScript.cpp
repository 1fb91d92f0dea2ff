/*
 * Turns a held pointer into test actions at the table. Each frame casts a ray from the main camera
 * and compares the object hit with the configured ones, then makes cards, sets throwCard or
 * changes the flick type.
 */
#include "table/TempChangeTypeScript.h"

#include <algorithm>

#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/widgets/Camera.h"

REGISTER_COMPONENT(TempChangeTypeScript, logicObject, generateCardsObject, throwCardObject, setType,
                   setObject);

void TempChangeTypeScript::Update() {
  // Cleared first, so it is true just for frames in which the pointer is on throwCardObject.
  throwCard = false;
  if (!platform::Input::pointerHeld()) return;
  platform::Camera* cam = platform::Camera::main();
  if (!cam) return;
  const auto hit = platform::Physics::Raycast(cam->ScreenPointToRay(platform::Input::pointerPosition()),
                                              platform::Physics::kInfinity, kSwitchMask);
  if (!hit || !hit->object) return;
  const platform::SceneObject* o = hit->object;
  CardThrowScript* logic = logicObject.get() ? logicObject->GetComponent<CardThrowScript>() : nullptr;
  if (o == generateCardsObject.get()) {
    if (logic) logic->GenerateCards(true);
  } else if (o == throwCardObject.get()) {
    throwCard = true;
  } else {
    // The lists pair by index; entries beyond the shorter one are ignored.
    const std::size_t n = std::min(setType.size(), setObject.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (setObject[i].get() != o) continue;
      if (logic) logic->useFlickType = setType[i];
      break;
    }
  }
}
