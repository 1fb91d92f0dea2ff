/*
 * Looks a setting up by name in up to four places, in order: an override, an environment variable,
 * the JSON file, the built-in table. Find does the walk; Text and Int build on it, and Printable
 * puts Text behind the secrecy check. Overrides, marked secrets, the chosen file and its parsed
 * values share one State behind one mutex. The file is read at the first lookup that needs it and
 * kept until SetConfigFile or a static reset drops it. The mutex is not recursive, so code holding
 * it must not call Find or another method that locks.
 */
#include "platform/settings/Settings.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"

#ifndef KOLVISA_DEFAULT_RESOURCES
#define KOLVISA_DEFAULT_RESOURCES "resources"
#endif

namespace platform {
namespace {

// An unset `file` leaves the choice to DefaultFile(). Unset `values` means not read yet, unlike an
// empty map, which is also what a failed read leaves. std::less<> allows lookups by string_view
// without building a string.
struct State {
  std::mutex mutex;
  std::optional<std::filesystem::path> file;
  std::optional<std::map<std::string, std::string, std::less<>>> values;
  std::set<std::string, std::less<>> secrets;
  std::map<std::string, std::string, std::less<>> overrides;
};

// Built on first use, so static initialisers elsewhere find it ready whatever order they run in.
State& S() {
  static State state;
  return state;
}

// Marked secrets are not cleared: a name hidden once stays hidden after a reset.
[[maybe_unused]] const bool g_reset = StaticReset::Register("Settings", [] {
  std::lock_guard lock(S().mutex);
  S().file.reset();
  S().values.reset();
  S().overrides.clear();
});

// The config directory is a sibling of the resources: "/opt/app/resources" gives
// "/opt/app/config/client.json", and plain "resources" has an empty parent, so the path is
// relative to the working directory.
std::filesystem::path DefaultFile() {
  if (const char* env = std::getenv("KOLVISA_CONFIG"); env && *env) return env;
  return std::filesystem::path(KOLVISA_DEFAULT_RESOURCES).parent_path() / "config" / "client.json";
}

// Every setting the client reads, with its value when neither the file nor the environment sets
// it. Secret settings have no built-in value: a key or token never sits in the code.
constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
    {"ServiceUrl", "http://127.0.0.1:8080/v0.1/"},
    {"GameHost", "127.0.0.1"},
    {"GamePort", "9650"},
    {"Network", "wifi"},
    {"WebSocketUrl", "ws://127.0.0.1:8081"},
    {"ServicesAuthUrl", "http://127.0.0.1:8082"},
    {"FriendsServiceUrl", "http://127.0.0.1:8083"},
    {"ServicesLoginSignKey", ""},
    {"ServicesPassword", ""},
    {"ServicesRequestTimeout", "30"},
    {"DataDir", ""},
    {"RestSigningKey", ""},
    {"RestRequestHashSecret", ""},
    {"RestAuthorizationKeyPrefixSecret", ""},
    {"TablePassword", ""},
    {"AppIosHelpdeskLink", ""},
    {"SocialPageAppLink", "https://www.instagram.com/_u/kolvisa/"},
    {"SocialPageWebUrl", "https://www.instagram.com/kolvisa/"},
    {"ReferralLinkUrl", "https://kolvisa.app/referral"},
    {"DeviceName", ""},
    {"DeviceId", ""},
    {"DeviceType", "Handheld"},
    {"SystemName", ""},
    {"DeviceModel", ""},
    {"SystemVersion", ""},
    {"DeveloperMode", "0"},
    {"RemoteConfigUrl", ""},
    {"AnalyticsGameKey", ""},
    {"AnalyticsSecretKey", ""},
    {"AttributionReferralAcceptedToken", ""},
    {"AttributionOppenAppToken", ""},
    {"AttributionGameStartToken", ""},
    {"AttributionGameEndToken", ""},
    {"AttributionPurchaseToken", ""},
    {"AttributionPayingUserToken", ""},
    {"AttributionLevel2Token", ""},
    {"AttributionLevel3Token", ""},
    {"AttributionLevel4Token", ""},
    {"AttributionLevel5Token", ""},
    {"AttributionLevel10Token", ""},
    {"AttributionLevel20Token", ""},
    {"AttributionLevel50Token", ""},
    {"AttributionLevel100Token", ""},
    {"AttributionAmmanApartmentToken", ""},
    {"AttributionAlexandriaBeachToken", ""},
    {"AttributionVeniceStudioToken", ""},
    {"AttributionCaribbeanPirateToken", ""},
    {"AttributionCaribbeanPirateVipToken", ""},
    {"AttributionDubaiHeightsIToken", ""},
    {"AttributionUgandaJungleToken", ""},
    {"AttributionBeijingBattleToken", ""},
    {"AttributionBeijingBattleVipToken", ""},
    {"AttributionDubaiHeightsIVipToken", ""},
    {"AttributionReferralLinkToken", ""},
    {"AttributionAdsFinishedToken", ""},
    {"AttributionDubaiHeightsIiToken", ""},
    {"AttributionDubaiHeightsIiVipToken", ""},
    {"AttributionLeagueToken", ""},
    {"AttributionRotating1Token", ""},
    {"AttributionRotating2Token", ""},
    {"AttributionRotating3Token", ""},
    {"AttributionFriendsToken", ""},
    {"AppEventsStatus", "available"},
    {"TrackingAuthorizationStatus", "not_determined"},
    {"TrackingAuthorizationAnswer", "denied"},
    {"HelpDeskDomain", ""},
    {"HelpDeskAppId", ""},
    {"HelpDeskApiKey", ""},
    {"HelpDeskUnreadCount", "0"},
    {"BlobStorageUrl", ""},
    {"BlobStorageAccount", ""},
    {"BlobStorageAccountKey", ""},
    {"LogCollectionUrl", ""},
    {"LogCollectionToken", ""},
    {"LogSearchUrl", ""},
    {"DeveloperIssueEmail", ""},
    {"MessageBoxAnswer", ""},
    {"GalleryPermission", "ask"},
    {"GalleryPermissionAnswer", "granted"},
    {"GalleryFolder", ""},
    {"ScreenSize", "1920x1080"},
};

// Only the end of the name counts, and case matters: "AnalyticsGameKey" is secret,
// "BlobStorageAccount" is not.
constexpr bool NamedSecret(std::string_view name) {
  for (std::string_view end : {"Key", "Password", "Secret", "Token"})
    if (name.ends_with(end)) return true;
  return false;
}

// Evaluated at compile time, so giving a secret-named entry of the table a value stops the build.
// Names added by MarkSecret are outside its reach.
constexpr bool SecretsHaveNoDefault() {
  for (const auto& [name, value] : kDefaults)
    if (NamedSecret(name) && !value.empty()) return false;
  return true;
}
static_assert(SecretsHaveNoDefault(), "a secret setting's default must stay empty");

// An unknown name and an entry with an empty default both give an empty view, so callers treat
// them alike. The view points at literals and stays valid.
std::string_view Default(std::string_view name) {
  for (const auto& [known, value] : kDefaults)
    if (known == name) return value;
  return {};
}

// The whole text must be one int: "30" gives 30 and "-5" gives -5, while "30s" leaves a rest, "+5"
// and " 5" do not start a number, and 99999999999 overflows; those four give nullopt.
std::optional<int> WholeNumber(std::string_view text) {
  int out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

// Where the parser stopped, as a person counts: line and column from 1. Only the position is
// shown, never the text there, which may be part of a secret.
std::string Position(const std::string& text, std::size_t byte) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Each failure that concerns the whole file returns an empty map; a bad entry costs only itself.
std::map<std::string, std::string, std::less<>> ReadFile(const std::filesystem::path& file) {
  std::map<std::string, std::string, std::less<>> out;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Console::Warning("settings: cannot read " + file.string() + "; using the built-in defaults");
    return out;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& failure) {
    Console::Error("settings: " + file.string() + " is not a JSON object (it does not parse at " +
                   Position(text, failure.byte) + "); using the built-in defaults");
    return out;
  }
  if (!doc.is_object()) {
    Console::Error("settings: " + file.string() + " is not a JSON object (its top level is " +
                   std::string(doc.type_name()) + "); using the built-in defaults");
    return out;
  }
  for (auto& [key, value] : doc.items()) {
    // Strings are taken by value because dump() would add quotes. The number 9650 becomes "9650"
    // and true becomes "true", so Int refuses a flag although the file accepts it.
    if (value.is_string())
      out[key] = value.get<std::string>();
    else if (value.is_number() || value.is_boolean())
      out[key] = value.dump();
    else
      Console::Error("settings: \"" + key + "\" in " + file.string() +
                     " is not a text, number or flag; using its default");
  }
  return out;
}

// Callers hold the mutex.
const std::map<std::string, std::string, std::less<>>& Values() {
  // The reference holds only while the mutex is held, since SetConfigFile and a reset destroy the
  // map. A failed read is kept as an empty map, so it is neither retried nor reported at each
  // lookup.
  State& s = S();
  if (!s.values) s.values = ReadFile(s.file ? *s.file : DefaultFile());
  return *s.values;
}

}  // namespace

// An underscore goes before a capital that follows a small letter or digit, and before the last
// capital of a run when a small letter comes next. "Level2Token" gives LEVEL2_TOKEN and
// "HeightsIVip" gives HEIGHTS_I_VIP, each after the prefix.
std::string Settings::EnvironmentName(std::string_view name) {
  std::string out = "KOLVISA_";
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (i > 0 && std::isupper(c) &&
        (std::islower(static_cast<unsigned char>(name[i - 1])) ||
         std::isdigit(static_cast<unsigned char>(name[i - 1])) ||
         (i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1])) &&
          std::isupper(static_cast<unsigned char>(name[i - 1])))))
      out += '_';
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

// The lock is taken twice, around the overrides and around the file, and is free while the
// environment is read. A result is never an empty string: where nothing has a value it is nullopt.
std::optional<std::string> Settings::Find(std::string_view name) {
  {
    std::lock_guard lock(S().mutex);
    // An empty override clears what the environment and the file say: the default stands.
    if (auto it = S().overrides.find(name); it != S().overrides.end()) {
      if (!it->second.empty()) return it->second;
      if (const std::string_view value = Default(name); !value.empty()) return std::string(value);
      return std::nullopt;
    }
  }
  // An empty value leaves the next source its say: an empty variable or file entry is no setting.
  if (const char* env = std::getenv(EnvironmentName(name).c_str()); env && *env) return std::string(env);
  {
    std::lock_guard lock(S().mutex);
    const auto& values = Values();
    if (auto it = values.find(name); it != values.end() && !it->second.empty()) return it->second;
  }
  if (const std::string_view value = Default(name); !value.empty()) return std::string(value);
  return std::nullopt;
}

std::string Settings::Text(std::string_view name, std::string_view fallback) {
  auto v = Find(name);
  return v && !v->empty() ? *v : std::string(fallback);
}

// With GamePort unset, a fallback of 1 still gives 9650 from the table. The fallback counts only
// where the table has no whole number, as for DataDir or an unknown name.
int Settings::Int(std::string_view name, int fallback) {
  // A built-in whole number wins over the caller's fallback.
  const int defaultValue = WholeNumber(Default(name)).value_or(fallback);
  auto v = Find(name);
  if (!v || v->empty()) return defaultValue;
  const std::optional<int> out = WholeNumber(*v);
  if (!out) {
    // Printable keeps a secret's value out of this message.
    Console::Error("settings: " + std::string(name) + " should be a whole number, not \"" + Printable(name) +
                   "\"; using " + std::to_string(defaultValue));
    return defaultValue;
  }
  return *out;
}

// The set merges names found in both the table and the file. A name known only from an override or
// a variable is not listed.
std::vector<std::string> Settings::Names() {
  std::lock_guard lock(S().mutex);
  std::set<std::string, std::less<>> names;
  for (const auto& [name, value] : kDefaults) names.emplace(name);
  for (const auto& [key, value] : Values()) names.insert(key);
  return {names.begin(), names.end()};
}

void Settings::Override(std::string name, std::string value) {
  std::lock_guard lock(S().mutex);
  S().overrides[std::move(name)] = std::move(value);
}

void Settings::MarkSecret(std::string name) {
  std::lock_guard lock(S().mutex);
  S().secrets.insert(std::move(name));
}

// The name's ending is checked first, without the lock; only other names need the marked set.
bool Settings::IsSecret(std::string_view name) {
  if (NamedSecret(name)) return true;
  std::lock_guard lock(S().mutex);
  return S().secrets.count(name) > 0;
}

// IsSecret and Text each lock and let go in turn, so this must be called without the mutex.
std::string Settings::Printable(std::string_view name) {
  if (IsSecret(name)) return "(hidden)";
  return Text(name);
}

std::filesystem::path Settings::ConfigFile() {
  std::lock_guard lock(S().mutex);
  return S().file ? *S().file : DefaultFile();
}

// The new file is not opened here. Dropping the parsed values makes the next lookup that reaches
// the file read it, and a bad path is reported then. Overrides stay in force.
void Settings::SetConfigFile(std::filesystem::path file) {
  std::lock_guard lock(S().mutex);
  S().file = std::move(file);
  S().values.reset();
}

}  // namespace platform
