// The two VIP offers the home screen and the room carousel open: the subscription offer and the
// one-time free VIP offer, each shown once at a time under the "DialogueUI" root. For now each
// only opens and closes: the subscription offer lists no plans and the free offer grants nothing.
#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"

class ShopPopup;
namespace platform {
class SceneObject;
}  // namespace platform

class SubscriptionPopup {
 public:
  // The one offer's object; a destroyed one counts as none.
  static inline platform::Ref<platform::SceneObject> popup;
  FRESH_PER_TEST(popup);

  // Opens the offer ("MenusPrefab/SubscriptionPopup") unless one is there already; the shown one,
  // or null when it could not open.
  static ShopPopup* CreatePopup();
  static bool IsPopupVisible();
};

class FreeVIPPopup {
 public:
  static inline platform::Ref<platform::SceneObject> popup;
  FRESH_PER_TEST(popup);

  // Opens the offer ("MenusPrefab/FreeVIPPopup") unless one is there already, and remembers that
  // the offer was made.
  static ShopPopup* CreatePopup();
  static bool IsPopupVisible();
};

class FreeVIPTracker {
 public:
  // True when VIP rooms are known, the member is not VIP, the member's level equals the first VIP
  // room's minimum level and the offer was not made before.
  static bool ShouldOfferVIP();
  // Whether the signed-in member was offered free VIP before, kept in the preference store.
  static bool HasOfferedBefore();
  static void SetHasOfferedBefore(bool offered);
};
