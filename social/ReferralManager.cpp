/*
 * Builds a referral link, hands it to the platform's share sheet and reports the outcome to
 * analytics and the console. SendInvite makes the link and SendNativeInvite shares whatever link
 * it is given. The sheet answers later through a callback, which moves its work to the main
 * thread.
 */
#include "social/ReferralManager.h"

#include <chrono>

#include "core/UserPrefs.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/Registry.h"
#include "platform/settings/Settings.h"
#include "platform/text/Format.h"
#include "platform/text/Localization.h"
#include "platform/vendor/ShareSheet.h"
#include "platform/vendor/Vendor.h"
#include "services/GAManager.h"

REGISTER_COMPONENT(ReferralManager);

namespace {

constexpr const char* kTag = "[ReferralManager] ";

}  // namespace

std::string ReferralManager::ReferralLink(int gameId) {
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow());
  // For member 42 and game 7 the setting is followed by
  // "?referrerId=42&invite-date=...&game-id=7". The setting must therefore not carry a query of
  // its own.
  return platform::Settings::Text("ReferralLinkUrl") +
         "?referrerId=" + std::to_string(UserPrefs::MemberId()) +
         "&invite-date=" + platform::FormatDate(now, "d_M_yy_hh_mm") + "&game-id=" + std::to_string(gameId);
}

void ReferralManager::SendInvite(int gameId) {
  SendNativeInvite(ReferralLink(gameId));
}

void ReferralManager::SendNativeInvite(const std::string& url) {
  // Read before the sheet opens, because the player may have left the room by the time it reports.
  // The callbacks carry this value and not the manager, so they do not depend on its lifetime.
  const bool fromRoom = UserPrefs::CurrentGame.has_value();
  platform::ShareRequest request{platform::Localization::Get("INVITE_SUBJECT"),
                                 platform::Localization::Get("INVITE_TEXT"), url};
  platform::Console::Log(std::string(kTag) + "sharing " + url);
  platform::Vendor<platform::ShareSheet>::Get()->Share(
      std::move(request), [fromRoom](const platform::ShareResult& result) {
        // The sheet may report from its own thread.
        platform::MainThread::Post([fromRoom, result] {
          if (result.shared) {
            // A sheet that does not name the chosen app still gives a complete event name, such as
            // "APP:GSInvite:Sent:NativeShare".
            const std::string target = result.target.empty() ? "NativeShare" : result.target;
            GAManager::DesignEvent(
                std::string(fromRoom ? "APP:GSInviteCustomRoom:Sent:" : "APP:GSInvite:Sent:") + target);
            platform::Console::Log(std::string(kTag) + "invite sent to " + target);
          } else {
            GAManager::ErrorEvent(platform::ErrorSeverity::Error,
                                  fromRoom ? "APP:GSInviteCustomRoom:Error" : "APP:GSInvite:Error");
            platform::Console::Log(std::string(kTag) + "SendInvite Error: nothing was shared");
          }
        });
      });
}
