#include "services/RemoteConfigurationManager.h"

#include "core/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/storage/Prefs.h"

namespace {

const bool kResetsForEachTest = platform::StaticReset::Register("RemoteConfigurationManager", [] {
  RemoteConfigurationManager::isInitialized = false;
  RemoteConfigurationManager::GDPR_POPUP_CONFIG.reset();
  RemoteConfigurationManager::LOADING_TIPS.reset();
  RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD = 0;
});

}  // namespace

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
