/*
 * Opens each VIP offer at most once at a time and decides whether the free one is due. Both popup
 * classes go through OpenOnce, which keeps the opened object in the class's static `popup`, so a
 * second call returns the offer already there. Opening the free offer also stores a flag for the
 * member, which ShouldOfferVIP reads after its checks on rooms and member.
 */
#include "shop/VipOffers.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/UserPrefs.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Prefs.h"
#include "shop/ShopPopup.h"

namespace {

// Stricter than the test in OpenOnce: an inactive offer is not visible, yet it still keeps a
// second one from opening.
bool Visible(const platform::Ref<platform::SceneObject>& popup) {
  return popup && !popup->IsMarkedForDestroy() && popup->activeInHierarchy();
}

// The shown offer, or the newly opened one.
ShopPopup* OpenOnce(platform::Ref<platform::SceneObject>& popup, std::string_view layout,
                    std::string_view owner, std::string_view titleKey, std::string_view lineKey) {
  if (popup && !popup->IsMarkedForDestroy()) return popup->GetComponent<ShopPopup>();
  ShopPopup* shown = ShopPopup::Open(layout, owner);
  if (!shown) return nullptr;
  shown->Show(ShopPopup::Term(titleKey), ShopPopup::Term(lineKey));
  // Stored only once the offer has opened, so after a failure the next call tries again.
  popup = platform::Ref<platform::SceneObject>(&shown->object());
  return shown;
}

// Per member, so another account on the same device is offered again.
std::string OfferedKey() {
  return std::to_string(UserPrefs::MemberId()) + "HasOfferedVIP";
}

}  // namespace

ShopPopup* SubscriptionPopup::CreatePopup() {
  return OpenOnce(popup, "MenusPrefab/SubscriptionPopup", "SubscriptionPopup", "SUBSCRIPTION_OFFER_TITLE",
                  "SUBSCRIPTION_OFFER_LINE");
}

bool SubscriptionPopup::IsPopupVisible() {
  return Visible(popup);
}

ShopPopup* FreeVIPPopup::CreatePopup() {
  ShopPopup* shown = OpenOnce(popup, "MenusPrefab/FreeVIPPopup", "FreeVIPPopup", "FREE_VIP_OFFER_TITLE",
                              "FREE_VIP_OFFER_LINE");
  // A failed opening leaves the flag alone, so the offer stays due.
  if (shown) FreeVIPTracker::SetHasOfferedBefore(true);
  return shown;
}

bool FreeVIPPopup::IsPopupVisible() {
  return Visible(popup);
}

bool FreeVIPTracker::ShouldOfferVIP() {
  const std::optional<std::vector<GameDataBO>>& rooms = UserPrefs::GameData.Premium;
  if (!rooms || rooms->empty()) return false;
  const MemberBO& member = UserPrefs::MemberInfo;
  // A member record not read yet has level 0, which a first VIP room may also ask for.
  if (member.Id <= 0 || member.isPremium) return false;
  // Equality, not a minimum: with a first room at level 5, a member at 5 is offered and one at 6
  // is not.
  if (member.Level != rooms->front().MinQuorinLevel) return false;
  return !HasOfferedBefore();
}

bool FreeVIPTracker::HasOfferedBefore() {
  return platform::Prefs::GetInt(OfferedKey(), 0) == 1;
}

void FreeVIPTracker::SetHasOfferedBefore(bool offered) {
  platform::Prefs::SetInt(OfferedKey(), offered ? 1 : 0);
  platform::Prefs::Save();
}
