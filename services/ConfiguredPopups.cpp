// The offers of the remote-configured popups: the tracking opt-in's checks and its opening, and
// which record the how-to-play and game-features popups show.
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/GameManager.h"
#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/DialogsLink.h"
#include "core/links/Link.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/storage/Prefs.h"
#include "platform/vendor/Attribution.h"
#include "platform/vendor/Vendor.h"
#include "services/RemoteConfigurationManager.h"

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// 100 ns ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;
// Bit 62 marks the stored number as a UTC date. DeniedNowText sets it and DaysSinceDenial masks it
// off again.
constexpr std::int64_t kUtcKind = std::int64_t{1} << 62;
// The 62 bits below the mark. Present-day tick counts, around 6.4e17, fit far inside them, so
// masking loses nothing.
constexpr std::int64_t kTicksMask = kUtcKind - 1;
constexpr double kSecondsPerDay = 24 * 60 * 60;

// Fractional and signed: 36 hours ago gives 1.5, and a moment still ahead gives a negative number.
double DaysFrom(platform::Clock::TimePoint then) {
  return std::chrono::duration<double>(platform::Clock::UtcNow() - then).count() / kSecondsPerDay;
}

}  // namespace

// Builds the text that DaysSinceDenial reads back, so the two must change together. At the Unix
// epoch the ticks are 621355968000000000, and with the mark the text is "5233041986427387904".
std::string OptinConfig::DeniedNowText() {
  const std::int64_t ticks =
      std::chrono::duration_cast<Ticks>(platform::Clock::UtcNow().time_since_epoch()).count() +
      kTicksAtUnixEpoch;
  return std::to_string(kUtcKind | (ticks & kTicksMask));
}

// A missing or unreadable denial yields the largest double, so the deny_days comparison in
// CheckIfCanShowDialog passes as if nobody had refused.
double OptinConfig::DaysSinceDenial() {
  if (!platform::Prefs::HasKey("OPTIN_DENIED")) return std::numeric_limits<double>::max();
  const std::string text = platform::Prefs::GetString("OPTIN_DENIED");
  const std::optional<std::int64_t> form = IntegerText::Parse<std::int64_t>(text);
  // DeniedNowText leaves the sign bit clear, so a negative number cannot be one of its texts.
  if (!form || *form < 0) {
    platform::Console::Error("[OptinConfig] the stored opt-in denial \"" + text +
                             "\" is no date; it counts as no denial");
    return std::numeric_limits<double>::max();
  }
  // The mark has to go before the epoch is subtracted: "5233041986427387904" becomes 0, which is
  // 1970-01-01.
  const std::int64_t ticks = (*form & kTicksMask) - kTicksAtUnixEpoch;
  return DaysFrom(platform::Clock::TimePoint(
      std::chrono::duration_cast<platform::Clock::TimePoint::duration>(Ticks(ticks))));
}

bool OptinConfig::CanTrigger() const {
  // Without a member record nobody has signed up yet: the sign-up counts as now and no game counts.
  const bool member = UserPrefs::MemberInfo.Id != 0;
  // A member without a sign-up date also gets 0 days, and so passes only when trigger_days is 0 or
  // less.
  const double days = member && UserPrefs::MemberInfo.SignUpDate
                          ? DaysFrom(std::chrono::time_point_cast<platform::Clock::TimePoint::duration>(
                                *UserPrefs::MemberInfo.SignUpDate))
                          : 0.0;
  const int games = member ? UserPrefs::MemberInfo.GamesStarted : 0;
  // All three thresholds are inclusive: with trigger_games at 3, the third started game is enough.
  return games >= trigger_games && days >= trigger_days &&
         platform::Prefs::GetInt("VIDEOS_WATCHED") >= trigger_videos;
}

// Asking also acts: when every check passes, the popup is opened before true is returned. The
// checks read the manager's current config, not the object the call is made on.
bool OptinConfig::CheckIfCanShowDialog(std::string_view moment) const {
  const auto& config = RemoteConfigurationManager::OPTIN_POPUP_CONFIG;
  if (!config) return false;
  const int status =
      static_cast<int>(platform::Vendor<platform::Attribution>::Get()->GetTrackingAuthorizationStatus());
  // Developer mode stands in for the enabled switch only; the other checks still apply. The denial
  // comparison is strict, so with deny_days at 3 a denial exactly 3.0 days old still blocks.
  const bool allowed = status <= 0 && config->CanTrigger() && config->display == moment &&
                       (config->enabled || GameManager::isDevMode()) &&
                       platform::Prefs::GetInt("OPTIN_ACCEPTED") == 0 &&
                       DaysSinceDenial() > config->deny_days;
  if (allowed) config->DisplayDialog();
  return allowed;
}

void OptinConfig::DisplayDialog() const {
  PopupButton btn1 = Button1();
  btn1.enabled = btn1_enabled;
  PopupButton btn2 = Button2();
  btn2.enabled = btn2_enabled;
  // The lambda holds the local buttons by reference and moves them out, so it is good for a single
  // run while this method is still on the stack.
  Link<DialogsLink>::Call("OpenOptinPopup", "the opt-in popup", [&](DialogsLink& dialogs) {
    dialogs.OpenOptinPopup(Url(), std::move(btn1), std::move(btn2), display);
  });
}

// The pointer leads into the manager's own record, so the caller must not delete it, and it is
// null while no config is present.
const HowToPlayConfig* HowToPlayConfig::GetConfig() const {
  const auto& config = RemoteConfigurationManager::HOW_TO_PLAY_CONFIG;
  return config ? &*config : nullptr;
}

// Same contract with a different record; the shared return type lets a caller read both popups
// alike.
const HowToPlayConfig* GameFeaturesConfig::GetConfig() const {
  const auto& config = RemoteConfigurationManager::GAME_FEATURES_CONFIG;
  return config ? &*config : nullptr;
}
