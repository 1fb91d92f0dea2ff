/*
 * Turns the environment and the command line into one Options value. ParseOptions reads the
 * secrets from the environment, then walks the arguments and stops at the first bad one. Help and
 * errors both come back as no options plus a text, and only the help flag tells them apart.
 * CheckOptions is a separate step that judges the environment's values; ParseOptions does not call
 * it, so a caller has to run it on the result before relying on them.
 */
#include "devserver/Options.h"

#include <cstdlib>
#include <string_view>

#include "devserver/Text.h"

namespace devserver {
namespace {

// The number type follows from the field passed in. Text that does not parse leaves the field as
// it was; ranges are left to the caller.
template <typename Number>
bool ReadNumber(std::string_view text, Number* out) {
  const std::optional<Number> value = ParseNumber<Number>(text);
  if (value) *out = *value;
  return value.has_value();
}

bool ReadSeconds(std::string_view text, double* out) {
  // from_chars for doubles is not in every standard library this builds with.
  std::string copy(text);
  // strtod needs a terminated string, which a string_view does not promise, hence the copy.
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole text must be used up, so "5s" is refused. Writing !(value >= 0) also refuses NaN,
  // which a plain value < 0 would let through. The upper bound is one day.
  if (copy.empty() || end != copy.c_str() + copy.size() || !(value >= 0) || value > 86400) return false;
  *out = value;
  return true;
}

// getenv gives null for an unset variable, which a std::string must not be built from. Unset and
// empty look the same afterwards, and CheckOptions refuses both.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// Serves as the help text and follows every parse error. Nothing here is derived from
// ParseOptions, so an option added or changed there needs its line edited by hand.
std::string Usage() {
  return "usage: kolvisa-devserver [options]\n"
         "  --rest-port N       REST port on 127.0.0.1 (default: a free one)\n"
         "  --game-port N       game socket port on 127.0.0.1 (default: a free one)\n"
         "  --services-port N   auth and friends-status services' port (default: a free one)\n"
         "  --socket-port N     services websocket port (default: a free one)\n"
         "  --login-window S    seconds a login digest's time may lie off the clock (default 30)\n"
         "  --token-lifetime S  seconds a services token lasts (default 3600)\n"
         "  --services-ping S   seconds between the services websocket's pings (default 30)\n"
         "  --win-score N       every game plays to N points (2: one hand), whatever the join asks\n"
         "  --seed N            deal from this seed, the same games every run\n"
         "  --silent            accept game connections, never answer them\n"
         "  --drop-after S      close each member's first game connection S seconds after its welcome\n"
         "  --drop-after-tricks N  close each member's first game connection once N tricks of a hand\n"
         "                      at its table are done, and refuse that member's next connection\n"
         "  --away-turn S       seconds an away seat gets before the server plays for it (default 10)\n"
         "  --turn-limit S      seconds a connected seat gets before the server plays for it (default 45)\n"
         "  --max-connections N game connections at once (default 64)\n"
         "  --quiet             no log lines on standard error\n"
         "  --vip               serve every member as VIP (the member record, the tables)\n"
         "  --friend-hosts      the online friend Layla hosts: she invites a member who left its own\n"
         "                      room to hers, starts when a guest writes in its chat, and invites her\n"
         "                      guests back after each game\n"
         "  --mail-file PATH    append the password-reset mails (their PINs) to this file\n"
         "  --remote-config FILE  serve FILE at GET /remote-config, read at each request, \"{origin}\"\n"
         "                      made this server's address, and the popup pictures at GET /art/NAME.png\n"
         "The REST signing secret comes from KOLVISA_REST_SIGNING_KEY (64 hexadecimal characters) and\n"
         "the table password from KOLVISA_TABLE_PASSWORD (four digits), the services' login digest\n"
         "key from KOLVISA_SERVICES_LOGIN_SIGN_KEY (24 letters and digits) and their password from\n"
         "KOLVISA_SERVICES_PASSWORD, as for the client.\n";
}

// `error` and `help` must both point to something; `error` is written only when no options are
// returned. An option given twice keeps its last value.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string* error, bool* help) {
  Options options;
  *help = false;
  // Copied without any check, so `--help` works with none of the variables set.
  options.signingKey = Environment(Options::kSigningKeyVariable);
  options.tablePassword = Environment(Options::kTablePasswordVariable);
  options.loginSignKey = Environment(Options::kLoginSignKeyVariable);
  options.servicesPassword = Environment(Options::kServicesPasswordVariable);
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    // Seen only where an option name is expected: in "--mail-file --help" the second word is taken
    // as the path.
    if (name == "--help" || name == "-h") {
      *help = true;
      *error = Usage();
      return std::nullopt;
    }
    // Options without a value must be handled above the value check below; further down they would
    // swallow the next argument.
    if (name == "--silent") {
      options.silent = true;
      continue;
    }
    if (name == "--quiet") {
      options.quiet = true;
      continue;
    }
    if (name == "--vip") {
      options.vip = true;
      continue;
    }
    if (name == "--friend-hosts") {
      options.friendHosts = true;
      continue;
    }
    // Whatever gets this far is taken to need a value, so an unknown name at the very end is also
    // reported as lacking one.
    if (i + 1 >= argc) {
      *error = "option " + std::string(name) + " needs a value\n" + Usage();
      return std::nullopt;
    }
    // Steps over the value, so in "--seed 7 --quiet" the loop goes on at "--quiet".
    const std::string_view value = argv[++i];
    bool ok = false;
    if (name == "--rest-port") {
      // The field is written before its range is tested. That does no harm, because a failed test
      // discards the whole Options below. Port 0 passes and asks for a free one.
      ok = ReadNumber(value, &options.restPort) && options.restPort >= 0 && options.restPort <= 65535;
    } else if (name == "--game-port") {
      ok = ReadNumber(value, &options.gamePort) && options.gamePort >= 0 && options.gamePort <= 65535;
    } else if (name == "--services-port") {
      ok = ReadNumber(value, &options.servicesPort) && options.servicesPort >= 0 &&
           options.servicesPort <= 65535;
    } else if (name == "--socket-port") {
      ok = ReadNumber(value, &options.socketPort) && options.socketPort >= 0 && options.socketPort <= 65535;
    } else if (name == "--login-window") {
      // Tightens the one-day limit of ReadSeconds to an hour.
      ok = ReadSeconds(value, &options.loginWindowSeconds) && options.loginWindowSeconds <= 3600;
    } else if (name == "--token-lifetime") {
      ok = ReadSeconds(value, &options.tokenSeconds) && options.tokenSeconds >= 1;
    } else if (name == "--services-ping") {
      // ReadSeconds alone would accept 0, so the lower bound keeps a minimum gap between pings.
      ok = ReadSeconds(value, &options.servicesPingSeconds) && options.servicesPingSeconds >= 0.1;
    } else if (name == "--win-score") {
      ok = ReadNumber(value, &options.winScore) && options.winScore >= 1 && options.winScore <= 500;
    } else if (name == "--seed") {
      ok = ReadNumber(value, &options.seed);
      // Recorded apart from the number, so that "--seed 0" still counts as a chosen seed.
      options.seeded = ok;
    } else if (name == "--drop-after") {
      // No further range here, so 0 is accepted, as it is for the two turn limits below.
      ok = ReadSeconds(value, &options.dropAfterSeconds);
    } else if (name == "--drop-after-tricks") {
      ok = ReadNumber(value, &options.dropAfterTricks) && options.dropAfterTricks >= 1 &&
           options.dropAfterTricks <= 13;
    } else if (name == "--away-turn") {
      ok = ReadSeconds(value, &options.awayTurnSeconds);
    } else if (name == "--turn-limit") {
      ok = ReadSeconds(value, &options.turnLimitSeconds);
    } else if (name == "--mail-file") {
      // Only an empty path is refused; the file is not opened here, so a wrong path goes unnoticed
      // at this point.
      options.mailFile = std::string(value);
      ok = !options.mailFile.empty();
    } else if (name == "--remote-config") {
      options.remoteConfigFile = std::string(value);
      ok = !options.remoteConfigFile.empty();
    } else if (name == "--max-connections") {
      ok = ReadNumber(value, &options.maxConnections) && options.maxConnections >= 1 &&
           options.maxConnections <= 10000;
    } else {
      *error = "unknown option " + std::string(name) + "\n" + Usage();
      return std::nullopt;
    }
    // Shared by all the branches above, for text that does not parse and for numbers out of range
    // alike.
    if (!ok) {
      *error = "bad value \"" + std::string(value) + "\" for " + std::string(name) + "\n" + Usage();
      return std::nullopt;
    }
  }
  return options;
}

// Returns the message for the first value that fails, or an empty string when all pass. Messages
// name the variable but never repeat its content, which keeps secrets out of the output.
std::string CheckOptions(const Options& options) {
  const std::string& key = options.signingKey;
  // The length test seeds the flag and each character can only clear it, so an empty key fails
  // without entering the loop. Capital A to F are refused too.
  bool hex = key.size() == 64;
  for (char c : key) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (!hex)
    return std::string(Options::kSigningKeyVariable) +
           " must hold the REST signing secret: 64 lower-case hexadecimal characters";
  bool digits = options.tablePassword.size() == 4;
  for (char c : options.tablePassword) digits = digits && c >= '0' && c <= '9';
  if (!digits)
    return std::string(Options::kTablePasswordVariable) + " must hold the table password: four digits";
  bool alphanumeric = options.loginSignKey.size() == 24;
  for (char c : options.loginSignKey)
    alphanumeric =
        alphanumeric && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  if (!alphanumeric)
    return std::string(Options::kLoginSignKeyVariable) +
           " must hold the services' login digest key: 24 letters and digits";
  // Only the length is limited; any characters are accepted.
  if (options.servicesPassword.empty() || options.servicesPassword.size() > 256)
    return std::string(Options::kServicesPasswordVariable) +
           " must hold the services password: 1 to 256 characters";
  return {};
}

}  // namespace devserver
