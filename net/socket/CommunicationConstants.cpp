/*
 * Only registers the CommunicationConstants component with the engine.
 */
#include "net/socket/CommunicationConstants.h"

#include "platform/engine/Registry.h"

REGISTER_COMPONENT(CommunicationConstants);
