// The rate-app flow's manager. This holds the store rating link it sends the player to; the
// question itself, its conditions and the store review are not here, so a request only runs its
// continuation.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/SingletonBase.h"
#include "core/records/RoomRecords.h"

class RateAppManager : public SingletonBase<RateAppManager> {
 public:
  // The launch scene has none: the versions reply asks for it.
  static constexpr bool kCreatedOnFirstUse = true;

  enum class RateAppCondition {
    None = 0,
    DeveloperMode = 1,
    WinThreeGamesSinceInstalled = 2,
    WinThreeGamesSinceRegistered = 3
  };

  // The store page link: the Android link of UserPrefs::AppVersion, absent when the versions
  // reply gave none.
  void InitRateString();
  const std::optional<std::string>& rateUrl() const { return _rateUrl; }

  // Asks for a rating when `condition` is met; this form never asks and runs `next` (may be empty)
  // at once.
  static void SendAppRateRequest(RateAppCondition condition, const std::function<void()>& next);

 protected:
  void Start() override;

 private:
  std::optional<std::string> _rateUrl;
};
