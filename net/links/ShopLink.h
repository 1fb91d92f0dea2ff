// What the reply parser asks of the shop built above it: the popups that show a granted reward.
#pragma once

#include <string_view>

#include "core/records/RewardRecords.h"

struct GameDataBO;

class ShopLink {
 public:
  static constexpr std::string_view kName = "ShopLink";
  virtual ~ShopLink() = default;

  // RewardPopup::CreatePopup: the full-screen popup naming a granted reward and its amount; the
  // product, the level-up window, the unlocked room (null for none) and the offer to double it
  // are passed on for the shop's own popup.
  virtual void CreateRewardPopup(RewardBO::RewardType type, int amount, int productId, bool levelUpWindow,
                                 const GameDataBO* unlockedRoom, bool mayDouble) = 0;
};
