// The shop test's switch as the remote configuration's value of "shop_ab_test" sets it.
#include "ui/dialogs/ABTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingRemoteConfig.h"

namespace {

using testing_support::RecordingRemoteConfig;
using testing_support::TestEngine;

// Feeds texts for "shop_ab_test" through a recording configuration into ABTest::ApplyRemoteValues
// and checks the static switch SHOP_LIST afterwards. A case presets the switch, applies the values
// and then compares the switch and the recorded reads. The word true turns it on in each casing
// tried, even with blanks around it; "1", "yes", an empty text and an absent key turn it off.
struct ShopListCase {
  const char* name;
  std::optional<std::string> remote;  // none: the key is not in the configuration
  bool before;
  bool expected;
};

struct ABTestShopList : ::testing::TestWithParam<ShopListCase> {
  TestEngine engine;
};

TEST_P(ABTestShopList, TheRemoteTextReadAsABooleanSetsTheSwitch) {
  const ShopListCase& c = GetParam();
  RecordingRemoteConfig config;
  if (c.remote) config.active["shop_ab_test"] = *c.remote;
  // Each case starts from the opposite of what it expects: "yes" begins at true and must end at
  // false, so a call that left the switch alone would fail.
  ABTest::SHOP_LIST = c.before;
  ABTest::ApplyRemoteValues(config);
  EXPECT_EQ(ABTest::SHOP_LIST, c.expected);
  const auto reads = config.Calls("GetValue");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].args, std::vector<std::string>{"shop_ab_test"});
}

INSTANTIATE_TEST_SUITE_P(
    Values, ABTestShopList,
    ::testing::Values(ShopListCase{"True", "true", false, true},
                      ShopListCase{"CapitalTrue", "True", false, true},
                      ShopListCase{"BlanksAround", "  TRUE \n", false, true},
                      ShopListCase{"False", "false", true, false}, ShopListCase{"One", "1", true, false},
                      ShopListCase{"Yes", "yes", true, false}, ShopListCase{"Word", "sorted", true, false},
                      ShopListCase{"Empty", "", true, false},
                      ShopListCase{"Absent", std::nullopt, true, false}),
    [](const testing::TestParamInfo<ShopListCase>& param) { return std::string(param.param.name); });

TEST(ABTestDefaults, TheShopTestIsOffUntilTheConfigurationSaysOtherwise) {
  TestEngine engine;
  EXPECT_FALSE(ABTest::SHOP_LIST);
}

}  // namespace
