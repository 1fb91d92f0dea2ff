/*
 * Carries REST requests from the public request methods to the reply parser. Each call becomes one
 * attempt routine that resolves the address, logs a redacted form, builds the headers, sends, and
 * polls the transfer once a frame until it ends or times out. A failed attempt starts the next one
 * on the manager instance and waits for it, so the caller resumes when the whole chain has ended
 * and the parser hears only the final outcome. The developer switch, member data and store link
 * are shared state, read afresh by each attempt. The remaining helpers keep passwords, tokens and
 * signatures out of the logs.
 */
#include "net/rest/NetworkManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "core/protocol/Constants.h"
#include "core/records/RoomRecords.h"
#include "net/parse/ReplyReading.h"
#include "net/rest/NetworkUtils.h"
#include "net/rest/Signing.h"
#include "net/services/NetworkConnectivity.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/StaticReset.h"
#include "platform/engine/Time.h"
#include "platform/settings/SystemInfo.h"
#include "platform/text/Format.h"
#include "services/GAManager.h"
#include "services/LogglyLogging.h"
#include "services/store/IAPStoreFactory.h"

namespace {

using Kind = ParseManager::ParserType;
using platform::HttpMethod;

// Seconds, applied to each GET attempt, first or repeated; a GET ignores the timer in its
// arguments.
constexpr double kGetTimeout = 10;
// Replaces the endpoint's own timer from the second attempt on, for POST, PUT and DELETE.
constexpr float kRetryTimeout = 20;
// Overrides both the caller's timer and the retry timer for the sign-up, photo upload and account
// upgrade kinds.
constexpr float kLongPostTimeout = 30;
// The transfer itself never gives up on its own: the attempt keeps its time-out.
constexpr double kNoTransferLimit = 1e9;

// The console line about a missing store, written once a run.
bool& WarnedNoStore() {
  static bool warned = false;
  return warned;
}

// The value itself is not read: initialising it registers the reset, so a warning raised in one
// test does not silence the same warning in the next.
const bool kResetsForEachTest =
    platform::StaticReset::Register("NetworkManager store warning", [] { WarnedNoStore() = false; });

void WarnOnce(bool& warned, std::string_view text) {
  if (warned) return;
  warned = true;
  platform::Console::Error(text);
}

// The text is more than a log label: it is hashed into the request signature, so changing its
// spelling changes the signature.
std::string_view MethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return "GET";
    case HttpMethod::Post:
      return "POST";
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Delete:
      return "DELETE";
  }
  return "GET";
}

// For these kinds the logs get no body, no query string and no excerpt of the reply, because
// redaction by field name could miss a password under another name. A new kind that sends a
// password belongs in this list.
bool CarriesPasswords(Kind kind) {
  return kind == Kind::LOGIN_DATA || kind == Kind::SIGN_UP || kind == Kind::UPGRADE_USER ||
         kind == Kind::FORGOT_PASSWORD || kind == Kind::CHANGE_PASSWORD;
}

// Matches a fragment anywhere in the name, ignoring case, so "AccessToken" and "newPwd" both
// count. It errs towards hiding: "compass" contains "pass" and is hidden too.
bool IsSecretName(std::string_view name) {
  std::string lower(name);
  // The unsigned parameter matters: tolower is undefined for a negative char, which a non-ASCII
  // byte can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view word : {"pass", "pwd", "token", "secret"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// Returns whether anything was hidden.
bool RedactJson(nlohmann::ordered_json& node) {
  bool hidden = false;
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      // The whole value goes, even when it is an object or a list, so nothing nested under a
      // secret name is visited or shown.
      if (IsSecretName(it.key())) {
        it.value() = "***";
        hidden = true;
      } else {
        // The recursive call stands first on purpose. With the operands swapped, the short circuit
        // would skip the remaining values once one had been hidden, and later secrets would reach
        // the log.
        hidden = RedactJson(it.value()) || hidden;
      }
    }
  } else if (node.is_array()) {
    for (auto& item : node) hidden = RedactJson(item) || hidden;
  }
  return hidden;
}

// The path and query of an address, beginning with "/", as a URI parser gives them.
std::string PathAndQuery(std::string_view url) {
  std::size_t start = 0;
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) {
    start = url.find_first_of("/?#", scheme + 3);
    if (start == std::string_view::npos) return "/";
  }
  std::string_view rest = url.substr(start);
  if (const auto fragment = rest.find('#'); fragment != std::string_view::npos)
    rest = rest.substr(0, fragment);
  std::string out(rest);
  if (out.empty() || out.front() != '/') out.insert(0, "/");
  return out;
}

// The characters HTTP allows in a header name; a space, a colon or a non-ASCII byte makes the name
// invalid.
bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// The link is looked up again for each attempt, so a store installed later fills the header of the
// next request.
std::string StoreHeader() {
  if (!IAPStoreFactory::currentStore) {
    WarnOnce(WarnedNoStore(),
             "[NetworkManager] no store link is installed; the \"store\" header goes out empty");
    return {};
  }
  return IAPStoreFactory::currentStore->StoreName();
}

void ReportFailure(std::string_view message) {
  // Every attempt is reported; the console line is written once, at the end of the request.
  GAManager::ErrorEventOffConsole(platform::ErrorSeverity::Error, message);
}

// The member id is read when the report is written, after the reply, not when the purchase was
// sent.
void ReportPurchaseCall(const std::string& body, const std::string& reply) {
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow());
  const std::string line = platform::Format(
      Constants::CLIENT_PAYMENT_LOG_FORMAT, platform::FormatDate(now, Constants::DATE_LOG_FORMAT),
      "IAPStore.CallPurchaseAPI.Response", "API: members/{0}/quorinTransactions", UserPrefs::MemberInfo.Id,
      "SENT: " + body + " \n RECEIVED: " + reply);
  LogglyLogging::Log(line, "");
}

// Everything an attempt needs, and enough to build the next one. The url stays as the caller gave
// it, before any developer rewriting, and timeoutTimer has no effect on a GET.
struct AttemptArgs {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  Kind kind = Kind::None;
  int retry = 0;
  std::string body;
  bool securityHeader = false;
  float timeoutTimer = 0;
};

// The next attempt of a failed request, run by the manager so that it outlives the caller's screen.
platform::Routine NextAttempt(const AttemptArgs& a) {
  // Passes the original url on, so the next attempt works out its effective address, signature and
  // headers again. Only the retry count and the timer change; a POST also keeps its security
  // header choice.
  switch (a.method) {
    case HttpMethod::Get:
      return NetworkManager::GETRequest(a.url, a.kind, a.retry + 1);
    case HttpMethod::Post:
      return NetworkManager::PostRequest(a.body, a.url, a.kind, a.securityHeader, a.retry + 1, kRetryTimeout);
    case HttpMethod::Put:
      return NetworkManager::PutRequest(a.body, a.url, a.kind, a.retry + 1, kRetryTimeout);
    case HttpMethod::Delete:
      break;
  }
  return NetworkManager::DELETERequest(a.url, a.kind, a.retry + 1, kRetryTimeout);
}

// Ends an unfinished transfer with the routine, so a stopped attempt leaves nothing running.
struct TransferGuard {
  platform::HttpRequest request;
  TransferGuard() = default;
  // Copying is barred because the destructor of a copy would abort a transfer the original is
  // still waiting for.
  TransferGuard(const TransferGuard&) = delete;
  TransferGuard& operator=(const TransferGuard&) = delete;
  ~TransferGuard() {
    if (!request.done()) request.Abort();
  }
};

// Takes its arguments by value so that the strings live in the routine's own frame across every
// wait; references to the caller's strings could dangle after the first one.
platform::Routine RunAttempt(AttemptArgs a) {
  const HttpMethod method = a.method;
  const std::string_view name = MethodName(method);

  // Offline, nothing is sent and nothing is retried. A POST still gives its parser the offline
  // document, while GET, PUT and DELETE end without calling the parser at all.
  if (NetworkConnectivity::CheckStatus() == NetworkConnectivity::Status::NoConnection) {
    if (method == HttpMethod::Post) {
      GameManager::addDataToString("[NetworkManager] No Internet Connection " +
                                       NetworkManager::LoggableAddress(a.url, a.kind) + " / " +
                                       ParserTypeName(a.kind) + " / " + std::to_string(a.retry),
                                   false);
      ParseManager::ParseResponse(std::string(NetworkManager::OfflineDocument), a.kind);
    }
    co_return;
  }

  // The rewritten address is the one that is signed and sent. The two shown forms are for logs
  // only and must not be passed to the transfer.
  const std::string address = NetworkManager::EffectiveAddress(a.url, method, a.kind);
  const std::string shownAddress = NetworkManager::LoggableAddress(address, a.kind);
  const std::string shownBody = NetworkManager::LoggableBody(a.body, a.kind);
  // A PUT whose body is exactly "PUT" is the marker Send uses for an endpoint without a body: it
  // goes out empty and is signed as having none.
  const bool sendsBody = (method == HttpMethod::Post && !a.body.empty()) ||
                         (method == HttpMethod::Put && !a.body.empty() && a.body != "PUT");
  switch (method) {
    case HttpMethod::Get:
      GameManager::addDataToString("[ServerApi]: GET" + NetworkManager::LoggableAddress(a.url, a.kind),
                                   false);
      GameManager::addDataToString("URL : " + shownAddress, false);
      break;
    case HttpMethod::Post:
      platform::Console::Log("POST: " + shownAddress + (CarriesPasswords(a.kind) ? "" : "\t" + shownBody));
      GameManager::addDataToString(
          "URL : " + shownAddress + (CarriesPasswords(a.kind) ? "" : ", data : " + shownBody), false);
      break;
    case HttpMethod::Put:
      platform::Console::Log("PUT " + shownAddress + (CarriesPasswords(a.kind) ? "" : "\t" + shownBody));
      GameManager::addDataToString(
          "URL : " + shownAddress + (sendsBody && !CarriesPasswords(a.kind) ? ", data : " + shownBody : ""),
          false);
      break;
    case HttpMethod::Delete:
      platform::Console::Log("DELETE: url : " + shownAddress);
      GameManager::addDataToString("URL : " + shownAddress, false);
      break;
  }

  platform::HttpOptions options;
  options.timeoutSeconds = kNoTransferLimit;
  platform::HttpHeaders& headers = options.headers;
  if (method == HttpMethod::Delete) {
    NetworkManager::AddHeader(headers, "Content-Type", "application/json");
  } else {
    // Assigned directly because AddHeader form-encodes values and would turn the slash into "%2F".
    headers["Content-Type"] = "application/json";
    const std::vector<std::uint8_t> bytes(a.body.begin(), a.body.end());
    // A GET is signed over its path and query only, a POST or PUT over the full address. Both
    // start from the effective address, so the signature covers the host actually called when the
    // developer switch is on.
    const std::string signedPath = method == HttpMethod::Get ? PathAndQuery(address) : address;
    NetworkManager::AddHeader(headers, "X-signature",
                              NetworkUtils::GetHash(name, signedPath, sendsBody ? &bytes : nullptr));
  }
  // The values below pass through form encoding, which keeps spaces and non-ASCII device names
  // within plain header characters: "My Phone" is sent as "My+Phone".
  NetworkManager::AddHeader(headers, "appName", "Pendramor");
  NetworkManager::AddHeader(headers, "appVersion", AppVersionBO::CURRENT_VERSION);
  NetworkManager::AddHeader(headers, "deviceName", platform::SystemInfo::deviceName());
  NetworkManager::AddHeader(headers, "deviceIdentifier", platform::SystemInfo::deviceUniqueIdentifier());
  NetworkManager::AddHeader(headers, "deviceSystemName", platform::SystemInfo::deviceType());
  NetworkManager::AddHeader(headers, "deviceModel", platform::SystemInfo::deviceModel());
  NetworkManager::AddHeader(headers, "systemVersion", platform::SystemInfo::operatingSystemVersion());
  NetworkManager::AddHeader(headers, "store", StoreHeader());
  if (method == HttpMethod::Get) {
    NetworkManager::AddHeader(headers, "Cache-Control", "max-age=0, no-cache, no-store");
    NetworkManager::AddHeader(headers, "Pragma", "no-cache");
  }
  if (method == HttpMethod::Post && a.securityHeader) {
    NetworkManager::AddHeader(headers, "AuthorizationKey", RequestSigning::AuthorizationKey());
  }

  // Declared before the wait loop so that destroying the routine in the middle of a wait also
  // aborts the transfer.
  TransferGuard transfer;
  transfer.request =
      platform::Http::Send(method, address, sendsBody ? a.body : std::string(), std::move(options));
  const platform::HttpRequest& request = transfer.request;

  // A PUT or DELETE waits as long as a POST: a service that never answers must not hold its
  // caller for ever.
  double timeout = a.timeoutTimer;
  // A GET has its fixed limit, the three slow kinds have theirs, and other requests use the timer
  // passed in. That timer must be above zero, since the first pass of the loop already compares
  // against it.
  if (method == HttpMethod::Get) {
    timeout = kGetTimeout;
  } else if (a.kind == Kind::SIGN_UP || a.kind == Kind::UPLOAD_PHOTO || a.kind == Kind::UPGRADE_USER) {
    timeout = kLongPostTimeout;
  }
  double elapsed = 0;
  bool timedOut = false;
  // Time is added up from frame durations. With half-second frames a GET reaches 10 on the
  // twentieth pass and is aborted there, after nineteen waits.
  while (!request.done()) {
    elapsed += platform::Time::deltaTime();
    if (elapsed >= timeout) {
      transfer.request.Abort();
      timedOut = true;
      break;
    }
    co_await platform::Frames{1};
  }

  // Read after a time-out as well, since the failure report and the choice of the final text both
  // use the status.
  const int status = request.status();
  const std::string reply = request.body();
  bool success = false;
  if (!timedOut) {
    // A GET needs a non-empty body, because an empty text is what its parser receives for a
    // failure. The other methods may succeed with an empty body but need a success status.
    success = method == HttpMethod::Get
                  ? !reply.empty() && status < 400 && request.error().empty()
                  : NetworkManager::IsSuccessStatusCode(status) && request.error().empty();
  }

  std::exception_ptr parserFailure;
  // Holds back a parser's exception so that the purchase report below still runs. A reply that
  // arrived but could not be parsed is not retried: the request itself succeeded.
  const auto deliver = [&](const std::string& text) {
    try {
      ParseManager::ParseResponse(text, a.kind);
    } catch (...) {
      parserFailure = std::current_exception();
    }
  };

  if (success) {
    // Success reaches a DELETE parser as an empty text whatever the service sent back.
    deliver(method == HttpMethod::Delete ? std::string() : reply);
  } else {
    const std::string message = "ErrorAPI: Status: " + std::to_string(status) + " URL: " + shownAddress +
                                " Error: " + request.error() + (timedOut ? " TIMEOUT" : "");
    ReportFailure(message);
    // The console hears of a request once, when its last attempt failed: a service that is down
    // would otherwise fill it four lines a request.
    const auto finalFailure = [&](std::string_view why) {
      std::string line = message + " Retry: " + std::to_string(a.retry) + std::string(why);
      if (method == HttpMethod::Post && !reply.empty() && !CarriesPasswords(a.kind))
        line += " Reply: " + reply_reading::LineExcerpt(reply);
      platform::Console::Warning(line);
      if (method == HttpMethod::Get) {
        deliver(std::string());
      } else if (method == HttpMethod::Delete) {
        // A DELETE reads no body: only the marker tells its parser from a success's empty text.
        deliver(std::string("Failed"));
      } else {
        // A refused retry's error body would read as a grant.
        deliver(status <= 0 || a.kind == Kind::SUBSCRIBER_GAMEOVER_RETRY ? std::string("Failed") : reply);
      }
    };

    // Counting starts at 0 for a request made through Send, so a limit of 2 would mean three
    // attempts in all: 0, 1 and 2.
    if (a.retry < NetworkManager::MAX_RETRY) {
      // The instance may be null and the started handle may be invalid. Both cases fall through to
      // the final failure, so the parser still gets its one answer.
      NetworkManager* manager = NetworkManager::Instance();
      platform::RoutineHandle next;
      if (manager) next = manager->StartRoutine(NextAttempt(a));
      if (next.valid()) {
        // Waiting here keeps the caller suspended until the last attempt ends. This attempt does
        // not call the parser, because the later one does.
        co_await next;
      } else {
        // Nothing can run the retry (the application is quitting): the outcome so far is final.
        finalFailure(" (no retry possible)");
      }
    } else {
      finalFailure("");
    }
  }

  // Reported even when the parser could not read the reply, so the purchase call leaves its trace.
  if (method == HttpMethod::Post && a.url.find("quorinTransactions") != std::string::npos) {
    // In a chain each attempt reports its own reply once the retry it waited for has ended, so the
    // last attempt's report is written first.
    ReportPurchaseCall(a.body, reply);
  }
  // Rethrown last, so a parser failure reaches whoever awaits the routine only after the reporting
  // is done.
  if (parserFailure) std::rethrow_exception(parserFailure);
}

}  // namespace

platform::Routine NetworkManager::GETRequest(std::string url, ParseManager::ParserType ParseType, int retry) {
  return RunAttempt({HttpMethod::Get, std::move(url), ParseType, retry, {}, false, 0});
}

platform::Routine NetworkManager::PostRequest(std::string data, std::string url,
                                              ParseManager::ParserType ParseType, bool securityHeader,
                                              int retry, float timeoutTimer) {
  return RunAttempt(
      {HttpMethod::Post, std::move(url), ParseType, retry, std::move(data), securityHeader, timeoutTimer});
}

platform::Routine NetworkManager::PutRequest(std::string Data, std::string url,
                                             ParseManager::ParserType ParseType, int retry,
                                             float timeoutTimer) {
  return RunAttempt(
      {HttpMethod::Put, std::move(url), ParseType, retry, std::move(Data), false, timeoutTimer});
}

// Starts a request from its endpoint description, which supplies the method, parser kind, timer
// and security choice. The count starts at 0, and a body given for GET or DELETE is dropped.
platform::Routine NetworkManager::Send(const Endpoint& endpoint, std::string url, std::string body) {
  switch (endpoint.method) {
    case HttpMethod::Post:
      return PostRequest(std::move(body), std::move(url), endpoint.kind, endpoint.securityHeader, 0,
                         endpoint.timeoutTimer);
    case HttpMethod::Put:
      // The marker stands in for the body here and is recognised by the attempt, which then sends
      // nothing; a body passed by the caller is ignored.
      return PutRequest(endpoint.noBody ? std::string("PUT") : std::move(body), std::move(url), endpoint.kind,
                        0, endpoint.timeoutTimer);
    case HttpMethod::Delete:
      return DELETERequest(std::move(url), endpoint.kind, 0, endpoint.timeoutTimer);
    case HttpMethod::Get:
      break;
  }
  return GETRequest(std::move(url), endpoint.kind, 0);
}

platform::Routine NetworkManager::DELETERequest(std::string url, ParseManager::ParserType ParseType,
                                                int retry, float timeoutTimer) {
  return RunAttempt({HttpMethod::Delete, std::move(url), ParseType, retry, {}, false, timeoutTimer});
}

std::string NetworkManager::GetSecurityHash() {
  return RequestSigning::GetSecurityHash();
}

std::string NetworkManager::GetSha256FromString(std::string_view text) {
  return RequestSigning::GetSha256FromString(text);
}

void NetworkManager::Awake() {
  SingletonBase<NetworkManager>::Awake();
  // The base class must run first, as it settles which instance is kept. Set-up added below this
  // line runs only for that one.
  if (IsDuplicate()) return;
  // Server certificates: the platform's HTTP client verifies peer and host name on every request.
}

// Works byte by byte: letters, digits and a few marks stay, a space becomes a plus, and the rest
// become a percent sign with two upper-case hex digits. "a b/c" gives "a+b%2Fc", and a two-byte
// UTF-8 letter gives two such groups.
std::string NetworkManager::FormUrlEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    // A negative char would be undefined for isalnum and would index the hex table below its
    // start.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '*' || c == '(' || c == ')') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

void NetworkManager::AddHeader(platform::HttpHeaders& headers, const std::string& name,
                               std::string_view value) {
  const std::string encoded = FormUrlEncode(value);
  const bool validName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return IsTokenChar(static_cast<unsigned char>(c));
  });
  // The encoded value holds only plain ASCII, so the name alone decides whether the header can be
  // set. An invalid name is logged and left out, and the request continues without it.
  if (validName) {
    headers[name] = encoded;
    return;
  }
  // Signatures and keys stay out of every log.
  const bool secret = name == "X-signature" || name == "AuthorizationKey";
  const std::string shownEncoded = secret ? "***" : encoded;
  platform::Console::Error("Header Failed: " + name + " : " + shownEncoded + "\n" +
                           "not a valid header name\n");
  if (!secret) {
    std::string codes;
    // Writes the raw bytes as decimal numbers, which makes invisible characters show up: "A"
    // followed by a line feed gives "65 10 ".
    for (const char c : value) codes += std::to_string(static_cast<unsigned char>(c)) + " ";
    platform::Console::Log(codes);
  }
  GameManager::addDataToString("Header Failed: " + name + " : " + (secret ? "***" : std::string(value)),
                               false);
}

std::string NetworkManager::EffectiveAddress(std::string_view url, platform::HttpMethod method,
                                             ParseManager::ParserType ParseType) {
  std::string address(url);
  // Any value of the switch other than 1 leaves the address untouched.
  if (UserPrefs::isDev != 1) return address;
  // These two kinds keep the production address when read or deleted; a POST or PUT of the same
  // kinds is still rewritten.
  const bool keepsProduction = (method == HttpMethod::Get || method == HttpMethod::Delete) &&
                               (ParseType == Kind::GAMEDATA_URL || ParseType == Kind::ROTATING_LIVES);
  if (keepsProduction) return address;
  static constexpr std::string_view kGameWord = "kolvisa";
  static constexpr std::string_view kDeveloper = "brevindor";
  // Replaces each occurrence, in the host or the path. The search resumes behind the inserted
  // word, so the loop would end even if the replacement contained the word being sought.
  for (std::size_t at = address.find(kGameWord); at != std::string::npos;
       at = address.find(kGameWord, at + kDeveloper.size())) {
    address.replace(at, kGameWord.size(), kDeveloper);
  }
  return address;
}

std::string NetworkManager::LoggableAddress(std::string_view url, ParseManager::ParserType ParseType) {
  // For password kinds the query is cut off whole, question mark included; for other kinds only
  // the values with secret names are masked.
  const auto query = url.find('?');
  if (query != std::string_view::npos && CarriesPasswords(ParseType))
    return LoggableAddress(url.substr(0, query));
  return LoggableAddress(url);
}

std::string NetworkManager::LoggableAddress(std::string_view url) {
  // A user name and password before the host are hidden whole.
  const auto scheme = url.find("://");
  if (scheme != std::string_view::npos) {
    const auto hostStart = scheme + 3;
    const auto authorityEnd = url.find_first_of("/?#", hostStart);
    const auto at = url.substr(0, authorityEnd).rfind('@');
    if (at != std::string_view::npos && at >= hostStart)
      return std::string(url.substr(0, hostStart)) + "***" + LoggableAddress(url.substr(at));
  }
  const auto query = url.find('?');
  if (query == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, query + 1));
  std::string_view rest = url.substr(query + 1);
  // Handles one pair a pass and copies the separators, so order and empty pairs survive. The last
  // pair has no "&" after it, and substr with npos then takes all that is left.
  while (true) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && IsSecretName(pair.substr(0, eq))) {
      out += std::string(pair.substr(0, eq + 1)) + "***";
    } else {
      out += pair;
    }
    if (amp == std::string_view::npos) break;
    out += '&';
    rest = rest.substr(amp + 1);
  }
  return out;
}

std::string NetworkManager::LoggableBody(std::string_view body, ParseManager::ParserType ParseType) {
  if (CarriesPasswords(ParseType)) return {};
  // Parsing with exceptions off turns a text that is not JSON, or an empty one, into a discarded
  // node, which is returned as it came.
  auto node = nlohmann::ordered_json::parse(body, nullptr, false);
  if (node.is_discarded() || !RedactJson(node)) return std::string(body);
  // Reached only when something was hidden, so other bodies keep their original spacing. The
  // output is compact with its keys in their original order, and the replace handler stops dump
  // from throwing over invalid UTF-8.
  return node.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The table is indexed by the enum's numeric value, so its order must follow the enum's
// declaration. A kind inserted in the middle needs its name at the same position, or the later
// names shift and the logs mislabel requests.
std::string ParserTypeName(ParseManager::ParserType kind) {
  static constexpr std::array<std::string_view, 80> kNames = {
      "LANG_TYPE",
      "LOGIN_DATA",
      "SIGN_UP",
      "FORGOT_PASSWORD",
      "CHANGE_PASSWORD",
      "MEMBER_INFO",
      "SEAT_0_INF0",
      "SEAT_1_INFO",
      "SEAT_2_INFO",
      "SEAT_3_INFO",
      "FRIEND_LIST",
      "MEMBER_FULL_INFO",
      "GAMEDATA_URL",
      "TRANSFER_GL",
      "UPLOAD_PHOTO",
      "ADD_FRIEND_BY_NAME",
      "INVITE_USER_BY_API",
      "GENERAL_NOTIFICATIONS",
      "CATEGORIES",
      "CATEGORIES_ITEMS_SHISHA",
      "CATEGORIES_ITEMS_CRYSTAL",
      "CATEGORIES_ITEMS_TAUNT",
      "CATEGORIES_ITEMS_GRAPELEAVE",
      "CATEGORIES_ITEMS_VIP",
      "CLOSET",
      "GENERAL_NOTIFICATION_RESPONSE",
      "FRIEND_NOTIFICATION_RESPONSE",
      "BUY_LOCAL",
      "WEAR_ITEM",
      "RECEIPT_VERIFY",
      "LIST_ITEM",
      "FACEBOOK_VERIFY",
      "SUCCESS",
      "EMAIL_EXIST",
      "FB_FRIEND_LIST",
      "DAILY_BONUS",
      "VIDEO_BONUS",
      "RANDOM_REWARD",
      "WALL_OF_FAME",
      "ASSOCIATE_FBID_WITH_MEMBER",
      "SCORE",
      "ROTATING_LIVES",
      "UPGRADE_USER",
      "SPECTATORINFO",
      "QUORINLEVELSINFO",
      "DEVICE_VERSION",
      "CONSUME_ITEM",
      "LEADERBOARD_USER",
      "LEADERBOARD",
      "LEADERBOARD_COUNTRY",
      "LEADERBOARD_FRIENDS",
      "LIST_ITEM_CRYSTALS",
      "DAILY_DEALS",
      "REWARDS",
      "REWARD_REQUEST",
      "REWARD_APPLY",
      "PLAYERS_ONLINE",
      "CONSUME_CHEST",
      "CHEST_PLACEMENTS",
      "RATE_APP_INFO",
      "MEMBER_INFO_BY_ID",
      "MEMBER_INFO_BY_ID_WITH_HISTORY",
      "ONLINE_PLAYERS_COUNT",
      "REPORT_USER",
      "REWARD_INVITE",
      "UPDATE_ROTATING_LIVES",
      "UPDATE_LIFE_REWARD",
      "SEND_REFERRAL_INFO",
      "LEAGUE_BUY_TICKET",
      "DAILY_VIDEO_REWARD",
      "QUORIN_TRANSACTION_VERIFY",
      "SUBSCRIPTION_VALIDITY",
      "SUBSCRIPTION_INFO",
      "SUBSCRIBER_GAMEOVER_RETRY",
      "GOOD_GAME",
      "PROMO_DEAL",
      "KEY_VALUE_SET",
      "KEY_VALUE_GET",
      "TIME_SYNC",
      "None",
  };
  const int value = static_cast<int>(kind);
  // A value outside the table is shown as its number, so 80 gives "80" instead of reading past the
  // end.
  if (value < 0 || value >= static_cast<int>(kNames.size())) return std::to_string(value);
  return std::string(kNames[static_cast<std::size_t>(value)]);
}

REGISTER_COMPONENT(NetworkManager);
