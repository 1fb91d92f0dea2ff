/*
 * Registers the otherwise empty CrashReportInit component with the engine's registry.
 */
#include "services/CrashReportInit.h"

#include "platform/engine/Registry.h"

REGISTER_COMPONENT(CrashReportInit);
