#include "modes/MemberTopBar.h"

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/records/MemberRecords.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/ProgressBar.h"
#include "ui/widgets/PlayerProfile.h"

namespace member_top_bar {

std::string VipText(const MemberBO& member) {
  if (member.PremiumSubscriptionActive) return "\u221e";
  if (member.PremiumRemainingDays <= 0) return platform::Localization::Get("get_vip");
  return platform::Format(platform::Localization::Get("vip_days"), member.PremiumRemainingDays);
}

std::string LevelText(int level) {
  return GameManager::ArabicFix(platform::Format(platform::Localization::Get("TXT_LEVEL"), level));
}

void ShowExperience(platform::ProgressBar* bar, const MemberBO& member) {
  if (!bar) return;
  bar->SetValue(member.ExperienceFraction());
  if (platform::SceneObject* name = bar->object().FindChild("Name"))
    if (auto* label = name->GetComponent<platform::Label>()) label->SetText(member.ScreenName);
}

void BindSignedInMember(PlayerProfile* profile, platform::SceneObject& owner) {
  if (!profile) return;
  const std::optional<MemberBO>& shown = profile->Member();
  if (!shown || shown->Id != UserPrefs::MemberId()) profile->Setup(UserPrefs::MemberInfo, &owner, false);
}

}  // namespace member_top_bar
