#include "services/GAManager.h"

#include <string>

#include "core/GameManager.h"
#include "platform/engine/Registry.h"
#include "platform/vendor/Vendor.h"

void GAManager::DesignEvent(std::string_view name) {
  platform::Vendor<platform::Analytics>::Get()->AddDesignEvent(std::string(name));
  GameManager::addDataToString("Analytics log (Design Event): " + std::string(name), true);
}

void GAManager::ErrorEvent(platform::ErrorSeverity severity, std::string_view message) {
  DesignEvent(message);
  GameManager::addDataToString("Analytics log (Error EVENT): " + std::string(message) +
                                   " Severity: " + std::string(platform::Name(severity)),
                               false);
  platform::Vendor<platform::Analytics>::Get()->AddErrorEvent(severity, std::string(message));
}

void GAManager::SetVIP(bool isVIP) {
  platform::Vendor<platform::Analytics>::Get()->SetCustomDimension02(isVIP ? "True" : "False");
}

REGISTER_COMPONENT(GAManager);
