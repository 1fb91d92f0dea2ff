/*
 * Builds the keyed values for requests by joining setting texts with something that changes, the
 * UTC second or a new GUID, and hashing the result. All three secrets are fetched through Material
 * on each call. A missing one yields the empty text and the hash is still computed, so callers get
 * no failure to check, only the console error.
 */
#include "net/rest/Signing.h"

#include <chrono>
#include <cstdio>
#include <set>

#include "core/UserPrefs.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"
#include "platform/settings/Settings.h"

namespace {

// Names each missing setting once per run, so that a misconfigured build says why the back end
// refuses every signed request instead of failing silently.
std::set<std::string>& ReportedMissing() {
  static std::set<std::string> reported;
  // A static initialiser runs once, so the reset is registered a single time however often this is
  // called.
  static const bool reset =
      platform::StaticReset::Register("RequestSigning.missing", [] { reported.clear(); });
  (void)reset;
  return reported;
}

std::string Material(const std::string& name) {
  std::string value = platform::Settings::Text(name);
  // insert reports true only for a name not yet in the set, which limits the error to the first
  // call. The message holds the setting's name, never its value.
  if (value.empty() && ReportedMissing().insert(name).second) {
    platform::Console::Error("Request signing: the setting \"" + name +
                             "\" is not configured; the service will refuse signed requests");
  }
  return value;
}

}  // namespace

std::string RequestSigning::SignatureSecret() {
  return Material("RestSigningKey");
}

std::string RequestSigning::RequestHashSalt() {
  return Material("RestRequestHashSecret");
}

std::string RequestSigning::AuthorizationKeyPrefix() {
  return Material("RestAuthorizationKeyPrefixSecret");
}

std::string RequestSigning::GetSha256FromString(std::string_view text) {
  return platform::ToHex(platform::Sha256(text), platform::HexCase::Lower);
}

std::string RequestSigning::AuthorizationKey() {
  using namespace std::chrono;
  // One reading serves both the date and the time; two readings around midnight could pair the old
  // day with the new hour.
  const auto now = floor<seconds>(platform::Clock::UtcNow());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char stamp[48];
  // Month, day, hour, minute, second, each padded to two digits and without the year: 5 March,
  // 07:08:09 gives "03-05-07-08-09".
  std::snprintf(stamp, sizeof stamp, "%02u-%02u-%02d-%02d-%02d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return GetSha256FromString(AuthorizationKeyPrefix() + "-" + stamp);
}

std::string RequestSigning::GetSecurityHash(std::int64_t memberId) {
  const std::string guid = platform::NewGuid();
  // The GUID also stands in clear before the dot, since the digest cannot be recomputed without
  // it. The three parts are joined without separators, in this order.
  return guid + "." + GetSha256FromString(std::to_string(memberId) + RequestHashSalt() + guid);
}

std::string RequestSigning::GetSecurityHash() {
  return GetSecurityHash(UserPrefs::MemberId());
}
