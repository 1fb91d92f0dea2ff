#include "table/KolvisaSelect_3DSuitDisplay.h"

#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

REGISTER_COMPONENT(KolvisaSelect_3DSuitDisplay, suit);

void KolvisaSelect_3DSuitDisplay::Setup(const std::string& suitText, platform::SceneObject* center,
                                        platform::SceneObject* end) {
  suit = suitText;
  centerPoint = center;
  endPoint = end;
}

void KolvisaSelect_3DSuitDisplay::Start() {
  platform::Destroy(&object(), kShownSeconds);
}
