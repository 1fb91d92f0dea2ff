// A purchase without a platform store: the failure dialog through the dialogs' link, and a
// console line naming the product.
#include "services/store/IAPStore.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Console.h"
#include "tests/support/TestEngine.h"
#include "tests/support/links/FakeLinks.h"

namespace {

using testing_support::Fake;
using testing_support::FakeDialogs;

TEST(IAPStoreTest, APurchaseShowsTheStoreNotReadyDialogAndLogsTheProduct) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  std::vector<std::pair<std::string, std::string>> dialogs;
  Fake<FakeDialogs>().showInfoDialog = [&](std::string_view title, std::string_view message) {
    dialogs.emplace_back(title, message);
  };

  IAPStore store;
  store.BuyStoreItem("kolvisa.crystals.100");

  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].first, "IAP_PROD_FAILED");
  EXPECT_EQ(dialogs[0].second, "IAP_SYS_NOT_INIT");
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "\"kolvisa.crystals.100\" was not bought"));
}

TEST(IAPStoreTest, WithoutTheDialogsLinkThePurchaseIsStillLogged) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  IAPStore store;
  store.BuyStoreItem("kolvisa.vip");
  EXPECT_TRUE(console.Contains("\"kolvisa.vip\" was not bought"));
  EXPECT_TRUE(console.Contains("ShowInfoDialog"));
}

}  // namespace
