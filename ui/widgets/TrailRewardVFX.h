// The trail that carries a reward to its wallet label. It has no behaviour of its own; its kinds
// of reward are shared by the reward screens.
#pragma once

#include "platform/engine/Component.h"

class TrailRewardVFX : public platform::Component {
 public:
  enum class RewardType { Coins = 0, Crystals = 1 };
};
