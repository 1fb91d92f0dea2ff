// Adverts. The client shows no interstitial: the table asks for one to be loaded and the screens
// that would show one ask here, and both calls do nothing. Nothing loads rewarded videos yet, so
// none is ever available unless a test says one is; banners are not here.
#pragma once

#include <string_view>

#include "core/records/AdsPlacement.h"
#include "platform/engine/Event.h"
#include "platform/engine/StaticReset.h"

class AdsManager {
 public:
  static void LoadInterstitial() {}
  static void ShowInterstitial(std::string_view /*placement*/) {}

  // Whether a rewarded video is loaded and can be shown.
  static bool IsAdsAvailable() { return rewardedVideoLoaded; }
  // Stands for the video loader that is not built: false until a video would have loaded.
  static inline bool rewardedVideoLoaded = false;
  FRESH_PER_TEST(rewardedVideoLoaded);

  using Placement = AdsPlacement;
  // Shows a rewarded video for `placement` (`coins` the reward it stands for). With no video
  // player this starts nothing and raises nothing; a test raises AdsFinished itself.
  static void ShowRV(Placement placement, int coins) {
    lastShownPlacement = placement;
    lastShownCoins = coins;
  }
  static inline Placement lastShownPlacement = Placement::None;
  FRESH_PER_TEST(lastShownPlacement);
  static inline int lastShownCoins = 0;
  FRESH_PER_TEST(lastShownCoins);
  // A rewarded video watched to its end.
  static inline platform::Event<> AdsFinished;
  FRESH_PER_TEST(AdsFinished);

  // No video to show: the screens under the UI roots touchable again and "FAILED" /
  // "ADS_UNAVAILABLE" with OK.
  static void ShowNoFillMsg();
};
