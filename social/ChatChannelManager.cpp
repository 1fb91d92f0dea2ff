/*
 * Registers the chat channel singleton as a component with the engine.
 */
#include "social/ChatChannelManager.h"

#include "platform/engine/Registry.h"

REGISTER_COMPONENT(ChatChannelManager);
