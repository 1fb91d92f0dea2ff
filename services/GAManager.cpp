#include "services/GAManager.h"

#include <string>

#include "core/GameManager.h"
#include "platform/engine/Registry.h"
#include "platform/vendor/Vendor.h"

namespace {

void SendDesignEvent(std::string_view name, bool toConsole) {
  platform::Vendor<platform::Analytics>::Get()->AddDesignEvent(std::string(name));
  GameManager::addDataToString("Analytics log (Design Event): " + std::string(name), toConsole);
}

void SendErrorEvent(platform::ErrorSeverity severity, std::string_view message, bool toConsole) {
  SendDesignEvent(message, toConsole);
  GameManager::addDataToString("Analytics log (Error EVENT): " + std::string(message) +
                                   " Severity: " + std::string(platform::Name(severity)),
                               false);
  platform::Vendor<platform::Analytics>::Get()->AddErrorEvent(severity, std::string(message));
}

}  // namespace

void GAManager::DesignEvent(std::string_view name) {
  SendDesignEvent(name, true);
}

void GAManager::ErrorEvent(platform::ErrorSeverity severity, std::string_view message) {
  SendErrorEvent(severity, message, true);
}

void GAManager::ErrorEventOffConsole(platform::ErrorSeverity severity, std::string_view message) {
  SendErrorEvent(severity, message, false);
}

void GAManager::SetVIP(bool isVIP) {
  platform::Vendor<platform::Analytics>::Get()->SetCustomDimension02(isVIP ? "True" : "False");
}

REGISTER_COMPONENT(GAManager);
