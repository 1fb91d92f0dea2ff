// The switches of the shop's A/B test, set from the remote configuration and read by the shop's
// lists.
#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/StaticReset.h"

namespace platform {
class RemoteConfig;
}

class ABTest : public platform::Component {
 public:
  // The coin list sorted, and the crystal shop in its descending arrangement.
  static inline bool SHOP_LIST = false;
  FRESH_PER_TEST(SHOP_LIST);

  // The remote key of SHOP_LIST.
  static constexpr std::string_view kShopListKey = "shop_ab_test";

  // Sets SHOP_LIST from the active values of the configuration, after every fetch. Only "true"
  // or "false" (any case, blanks around) count; any other text turns the test off.
  static void ApplyRemoteValues(platform::RemoteConfig& config);
  // The configuration text as a boolean: true only for "true"; false for anything else.
  static bool ReadBoolean(std::string_view text);
};
