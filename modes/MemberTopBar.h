// What the home screen's and the room carousel's top bars show of the signed-in member.
#pragma once

#include <string>
#include <string_view>

#include "modes/links/ModesLink.h"

struct MemberBO;
class PlayerProfile;

namespace platform {
class ProgressBar;
class SceneObject;
}  // namespace platform

namespace member_top_bar {

// "∞" under a running subscription; else "get_vip" without days left; else "vip_days".
std::string VipText(const MemberBO& member);
// "TXT_LEVEL" with the level, fixed for right-to-left display.
std::string LevelText(int level);
// The bar's experience value and its child label "Name" with the screen name.
void ShowExperience(platform::ProgressBar* bar, const MemberBO& member);
// Binds the avatar to the signed-in member unless it already shows that member.
void BindSignedInMember(PlayerProfile* profile, platform::SceneObject& owner);
// The store a top bar's store button opens, by the button's object name: "Addleaves" the coins
// page, "Addcrystals" the crystals page, "VipBtn", "AddVIP" or "VipPanel" the VIP page, each alone;
// any other name the general store. Sends the button's design event.
ModesLink::StoreRequest StoreRequestOf(std::string_view buttonName);

}  // namespace member_top_bar
