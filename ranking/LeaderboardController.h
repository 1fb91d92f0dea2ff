// The leaderboards' owner, a manager of the launch scene.
//
// This form holds no leaderboards yet: UpdateAll checks that a member id and a services login
// exist, names the refresh on the console and runs the callback; it fetches nothing.
#pragma once

#include <functional>
#include <string>

#include "core/SingletonBase.h"
#include "platform/engine/StaticReset.h"

class LeaderboardController : public SingletonBase<LeaderboardController> {
 public:
  // When a ranking period ends: "weekday,hours:minutes", the weekday 0 for Sunday to 6 for
  // Saturday; remote configuration may replace it.
  static inline std::string RANK_END_TIME = "1,00:01";
  FRESH_PER_TEST(RANK_END_TIME);

  void UpdateAll(const std::function<void()>& callback = nullptr);
  // How often UpdateAll found a member and a login.
  int refreshes = 0;
};
