/*
 * Turns member data into top-bar texts, a bar value and an avatar, and a store button's object
 * name into a store request. The functions keep no state between calls and need no set order.
 * StoreRequestOf sends its design event while it builds the request, so the event goes out whether
 * or not the store then opens.
 */
#include "modes/MemberTopBar.h"

#include <algorithm>
#include <array>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/links/ServicesLink.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "ui/widgets/PlayerProfile.h"

namespace member_top_bar {

namespace {

using StorePage = ModesLink::StorePage;

// The views point at string literals, so the table owns no text and they stay valid for the whole
// run.
struct StoreButton {
  std::string_view name;
  StorePage page;
  std::string_view designEvent;
};
constexpr std::array kStoreButtons{
    StoreButton{"Addleaves", StorePage::GRAPELEAVE, "GUI:GameSelectionScreen:buycoinsBtn"},
    StoreButton{"Addcrystals", StorePage::CRYSTAL, "GUI:GameSelectionScreen:buycrystalsBtn"},
    StoreButton{"VipBtn", StorePage::VIP, "GUI:GameSelectionScreen:goVIPBtn"},
    StoreButton{"AddVIP", StorePage::VIP, "GUI:GameSelectionScreen:goVIPBtn"},
    StoreButton{"VipPanel", StorePage::VIP, "GUI:GameSelectionScreen:goVIPBtn"},
};

}  // namespace

ModesLink::StoreRequest StoreRequestOf(std::string_view buttonName) {
  ModesLink::StoreRequest request;
  const auto* button =
      std::find_if(kStoreButtons.begin(), kStoreButtons.end(),
                   [&](const StoreButton& candidate) { return candidate.name == buttonName; });
  // An unlisted name keeps the request's default fields, page and isShop included.
  if (button == kStoreButtons.end()) {
    SendDesignEvent("GUI:GameSelectionScreen:shopBtn");
    return request;
  }
  request.page = button->page;
  request.isShop = false;
  SendDesignEvent(button->designEvent);
  return request;
}

std::string VipText(const MemberBO& member) {
  // The subscription is tested first, so a subscriber with 0 remaining days still gets the
  // infinity sign.
  if (member.PremiumSubscriptionActive) return "\u221e";
  if (member.PremiumRemainingDays <= 0) return platform::Localization::Get("get_vip");
  return platform::Format(platform::Localization::Get("vip_days"), member.PremiumRemainingDays);
}

std::string LevelText(int level) {
  return GameManager::ArabicFix(platform::Format(platform::Localization::Get("TXT_LEVEL"), level));
}

void ShowExperience(platform::ProgressBar* bar, const MemberBO& member) {
  if (!bar) return;
  // The value is set even when the child "Name" or its label is absent.
  bar->SetValue(member.ExperienceFraction());
  if (platform::SceneObject* name = bar->object().FindChild("Name"))
    if (auto* label = name->GetComponent<platform::Label>()) label->SetText(member.ScreenName);
}

void BindSignedInMember(PlayerProfile* profile, platform::SceneObject& owner) {
  if (!profile) return;
  const std::optional<MemberBO>& shown = profile->Member();
  // A profile that shows nobody yet is set up too; a matching id skips the setup.
  if (!shown || shown->Id != UserPrefs::MemberId()) profile->Setup(UserPrefs::MemberInfo, &owner, false);
}

}  // namespace member_top_bar
