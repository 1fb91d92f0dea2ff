// A launch-scene component with nothing of its own to do: the crash-report service needs no
// set-up step here (it is made on first use).
#pragma once

#include "platform/engine/Component.h"

class CrashReportInit : public platform::Component {};
