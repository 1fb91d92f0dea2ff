// The leaderboards' owner, a manager of the launch scene.
//
// This form holds no leaderboards yet: UpdateAll checks that a member id and a services login
// exist, names the refresh on the console and runs the callback; it fetches nothing.
#pragma once

#include <functional>

#include "core/SingletonBase.h"

class LeaderboardController : public SingletonBase<LeaderboardController> {
 public:
  void UpdateAll(const std::function<void()>& callback = nullptr);
  // How often UpdateAll found a member and a login.
  int refreshes = 0;
};
