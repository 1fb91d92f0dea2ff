/*
 * Counts and logs a leaderboard refresh when a member id and a login exist, and runs the caller's
 * callback in either case.
 */
#include "ranking/LeaderboardController.h"

#include "core/UserPrefs.h"
#include "net/services/ServicesManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"

REGISTER_COMPONENT(LeaderboardController);

void LeaderboardController::UpdateAll(const std::function<void()>& callback) {
  if (UserPrefs::MemberId() > 0 && ServicesManager::IsLoggedIn()) {
    ++refreshes;
    platform::Console::Log("leaderboards: refreshed");
  }
  if (callback) callback();
}
