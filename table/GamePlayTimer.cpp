#include "table/GamePlayTimer.h"

#include "platform/engine/Registry.h"

REGISTER_COMPONENT(GamePlayTimer);
