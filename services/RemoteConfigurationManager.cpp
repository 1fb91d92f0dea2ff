#include "services/RemoteConfigurationManager.h"

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/storage/Prefs.h"

bool GDPRConfig::CanShowDialog() const {
  return (enabled || GameManager::isDevMode()) &&
         platform::Prefs::GetInt("ACCEPTED_GDPR_VERSION_" + std::to_string(version)) == 0;
}

void GDPRConfig::CheckIfCanShowDialog() const {
  if (!CanShowDialog()) return;
  platform::Console::Log("GDPRConfig: consent popup of version " + std::to_string(version) +
                         " is due; it is not shown yet");
}

REGISTER_COMPONENT(RemoteConfigurationManager);
