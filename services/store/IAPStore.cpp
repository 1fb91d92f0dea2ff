/*
 * BuyStoreItem reports a failed purchase twice: the console error carries the product id, while
 * the dialog gets two fixed strings.
 */
#include "services/store/IAPStore.h"

#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "platform/engine/Console.h"

std::string IAPStore::StoreName() const {
  return "PlayStore";
}

void IAPStore::BuyStoreItem(const std::string& productId) {
  platform::Console::Error("[IAPStore] the platform store is not ready; \"" + productId +
                           "\" was not bought");
  Link<DialogsLink>::Call("ShowInfoDialog", "the store's failure dialog", [](DialogsLink& dialogs) {
    dialogs.ShowInfoDialog("IAP_PROD_FAILED", "IAP_SYS_NOT_INIT");
  });
}

void IAPStore::VerifySubscriptions() {
  // The counter is static, so replacing the store object does not restart the count.
  ++verifySubscriptionsCalls;
  platform::Console::Log("[IAPStore] the platform store is not ready; the subscription check did not run");
}
