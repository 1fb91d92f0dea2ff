// What the development server is told: its ports, its secrets (from the environment only, never
// the command line, where every user of the machine can read them) and the knobs that tests and
// reconnection trials turn.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace devserver {

struct Options {
  int restPort = 0;  // 0: the system picks a free port
  int gamePort = 0;
  int servicesPort = 0;  // the auth and friends-status services
  int socketPort = 0;    // the services websocket
  // The REST signature secret, 64 lower-case hexadecimal characters, and the four-digit table
  // password of the join frames: the client's settings of the same environment names.
  std::string signingKey;
  std::string tablePassword;
  int winScore = 0;  // above 0: every game plays to this score, whatever the join asks
  std::uint64_t seed = 0;
  bool seeded = false;  // without a seed every run deals differently
  bool silent = false;  // accept game connections and read them, never answer
  double dropAfterSeconds =
      0;                    // above 0: close each member's first game connection this long after its welcome
  int dropAfterTricks = 0;  // above 0: close each member's first game connection once this many
                            // tricks of a hand at its table are done
  double awayTurnSeconds = 10;   // how long a seat that is away gets before the server plays for it
  double turnLimitSeconds = 45;  // how long a connected seat gets before the server plays for it
  int maxConnections = 64;
  bool quiet = false;  // keep log lines in memory only
  bool vip = false;    // every member is served as VIP, its record and its tables
  // The server's online friend hosts rooms of her own: she invites each member that leaves a room
  // it hosted, starts her game when a guest writes in her room's chat, and invites her guests back
  // after each game.
  bool friendHosts = false;

  // The services' secrets, the client's settings of the same environment names: the key of the
  // login digest, 24 letters and digits, and the one password every member logs in with.
  std::string loginSignKey;
  std::string servicesPassword;
  // How far the unsent time of a login digest may lie from the server's clock.
  double loginWindowSeconds = 30;
  double tokenSeconds = 3600;       // how long a services token lasts
  double servicesPingSeconds = 30;  // the websocket's control ping
  // Unix milliseconds of the services' clock (token expiry, the digest's window); the wall clock
  // when empty. Tests run it by hand.
  std::function<std::int64_t()> servicesClock;

  // Where password-reset mails go (appended, owner-only); empty: none can be sent.
  std::string mailFile;
  // The remote configuration served at GET /remote-config, read at each request; empty: none.
  std::string remoteConfigFile;
  // The popup pictures served at GET /art/NAME.png; empty: the source tree's devserver/art.
  std::string artDir;

  static constexpr const char* kSigningKeyVariable = "KOLVISA_REST_SIGNING_KEY";
  static constexpr const char* kTablePasswordVariable = "KOLVISA_TABLE_PASSWORD";
  static constexpr const char* kLoginSignKeyVariable = "KOLVISA_SERVICES_LOGIN_SIGN_KEY";
  static constexpr const char* kServicesPasswordVariable = "KOLVISA_SERVICES_PASSWORD";
};

// The options of a command line (argv[0] skipped) on top of the environment's secrets. Returns
// none with `error` filled for an unknown option or a bad value; "--help" fills `error` with the
// usage and sets `help`.
std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string* error, bool* help);

// Empty when the options can run, else why not.
std::string CheckOptions(const Options& options);

std::string Usage();

}  // namespace devserver
