#include "services/RateAppManager.h"

#include "core/UserPrefs.h"
#include "platform/engine/Registry.h"

void RateAppManager::Start() {
  if (IsDuplicate()) return;
  InitRateString();
}

void RateAppManager::InitRateString() {
  // The client ships to the Android store only.
  _rateUrl = UserPrefs::AppVersion.androidAppLink;
}

REGISTER_COMPONENT(RateAppManager);

void RateAppManager::SendAppRateRequest(RateAppCondition /*condition*/, const std::function<void()>& next) {
  if (next) next();
}
