// A purchase without a platform store: the failure dialog through the dialogs' link, and a
// console line naming the product.
#include "services/store/IAPStore.h"
#include "services/store/IAPStoreFactory.h"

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

// The dialog gets two text keys, while the product's name goes to an error line on the console.
// Exactly one dialog is allowed for a purchase.
TEST(IAPStoreTest, APurchaseShowsTheStoreNotReadyDialogAndLogsTheProduct) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  std::vector<std::pair<std::string, std::string>> dialogs;
  // The views are copied into owned strings, because the texts they point to need not outlive the
  // call.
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

// No fake dialog is set here. The purchase still has to log the product, and a further line names
// ShowInfoDialog, the link that was not there.
TEST(IAPStoreTest, WithoutTheDialogsLinkThePurchaseIsStillLogged) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  IAPStore store;
  store.BuyStoreItem("kolvisa.vip");
  EXPECT_TRUE(console.Contains("\"kolvisa.vip\" was not bought"));
  EXPECT_TRUE(console.Contains("ShowInfoDialog"));
}

// The store is made on first use: the pointer starts null, and later calls return the same object.
// After Create, the earlier reference is no longer used, since the factory now answers with the
// new store.
TEST(IAPStoreFactoryTest, GetStoreMakesThePlatformStoreOnceAndFollowsALaterCreate) {
  testing_support::TestEngine engine;
  ASSERT_FALSE(IAPStoreFactory::currentStore);
  IStore& first = IAPStoreFactory::GetStore();
  EXPECT_EQ(first.StoreName(), "PlayStore");
  EXPECT_EQ(&IAPStoreFactory::GetStore(), &first);
  EXPECT_EQ(IAPStoreFactory::currentStore.get(), &first);

  IStore& replaced = IAPStoreFactory::Create();
  EXPECT_EQ(&IAPStoreFactory::GetStore(), &replaced);
}

// The counter rises on each call even though the check itself does not run, so two calls give 2
// from a start of 0.
TEST(IAPStoreTest, ASubscriptionCheckIsCountedAndNamedWithoutADialog) {
  testing_support::TestEngine engine;
  platform::ConsoleCapture console;
  int dialogs = 0;
  Fake<FakeDialogs>().showInfoDialog = [&](std::string_view, std::string_view) { ++dialogs; };
  EXPECT_EQ(IAPStore::verifySubscriptionsCalls, 0);

  IAPStoreFactory::GetStore().VerifySubscriptions();
  IAPStoreFactory::GetStore().VerifySubscriptions();

  EXPECT_EQ(IAPStore::verifySubscriptionsCalls, 2);
  EXPECT_TRUE(
      console.Contains("[IAPStore] the platform store is not ready; the subscription check did not run"));
  EXPECT_EQ(dialogs, 0);
}

}  // namespace
