// The table's tests open the friendly room's layout, whose screen is built above the table. This
// stand-in takes its place in the table's test binary: the layout builds, with none of the room's
// fields and none of its behaviour.
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace {

class FriendlyRoomStandIn : public platform::Component {};

}  // namespace

REGISTER_COMPONENT_AS("FriendlyScreen", FriendlyRoomStandIn);
