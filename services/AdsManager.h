// Interstitial adverts. The client shows none: the table asks for one to be loaded and the screens
// that would show one ask here, and both calls do nothing. Rewarded videos and banners are not here.
#pragma once

#include <string_view>

class AdsManager {
 public:
  static void LoadInterstitial() {}
  static void ShowInterstitial(std::string_view /*placement*/) {}
};
