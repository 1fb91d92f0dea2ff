// The client of the game's main REST service. Each starter only builds the request routine; the
// caller starts it on its own component and waits for it, then reads UserPrefs. The routine adds
// the fixed headers and the signature, keeps the time-outs, tries a failed request up to four
// times in all and hands the outcome to ParseManager::ParseResponse once per request.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/SingletonBase.h"
#include "core/protocol/Constants.h"
#include "net/parse/ParseManager.h"
#include "platform/engine/Routine.h"
#include "platform/net/Http.h"

class NetworkManager : public SingletonBase<NetworkManager> {
 public:
  // The highest retry number that may still start a further attempt.
  static constexpr int MAX_RETRY = 3;
  // What a POST hands its parser while the device is offline, in the form of the service's own
  // XML error answers.
  static constexpr std::string_view OfflineDocument =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Error xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "  <Message>No internet connection</Message>\n"
      "  <ErrorCode>6</ErrorCode>\n"
      "</Error>";

  // One request by its endpoint: the method, the reply kind, "AuthorizationKey" and the time-out
  // come from the endpoint, the address from the base address and the endpoint's path filled with
  // the arguments. The starters below do the work.
  template <typename... Args>
  static platform::Routine Request(const Endpoint& endpoint, const Args&... args) {
    return Send(endpoint, Constants::Address(endpoint.path, args...), std::string());
  }
  // A POST or PUT with its body.
  template <typename... Args>
  static platform::Routine RequestWithBody(const Endpoint& endpoint, const std::string& body,
                                           const Args&... args) {
    return Send(endpoint, Constants::Address(endpoint.path, args...), body);
  }
  // The same to a whole address already made; a PUT endpoint without a body sends none.
  static platform::Routine Send(const Endpoint& endpoint, std::string url, std::string body);

  // No body; 10 s; "X-signature" over the path and query.
  static platform::Routine GETRequest(std::string url, ParseManager::ParserType ParseType, int retry);
  // `data` is sent when not empty; `timeoutTimer` seconds (30 for SIGN_UP, UPLOAD_PHOTO and
  // UPGRADE_USER, 20 on a retry); "AuthorizationKey" when `securityHeader`.
  static platform::Routine PostRequest(std::string data, std::string url, ParseManager::ParserType ParseType,
                                       bool securityHeader, int retry, float timeoutTimer);
  // `Data` is sent unless empty or the literal "PUT"; the time-out as a POST's (30 s for
  // UPLOAD_PHOTO, 20 on a retry).
  static platform::Routine PutRequest(std::string Data, std::string url, ParseManager::ParserType ParseType,
                                      int retry, float timeoutTimer = 20);
  // No body, no signature, the time-out as a POST's; the parser receives the empty text on a
  // success.
  static platform::Routine DELETERequest(std::string url, ParseManager::ParserType ParseType, int retry,
                                         float timeoutTimer = 20);

  // Sets one header with its value form-URL-encoded; a header the client refuses is logged and
  // left out.
  static void AddHeader(platform::HttpHeaders& headers, const std::string& name, std::string_view value);
  // Letters, digits and - _ . ! * ( ) as they are, a space as "+", every other UTF-8 byte as
  // "%" and two upper-case hex digits.
  static std::string FormUrlEncode(std::string_view value);
  static bool IsSuccessStatusCode(long status) { return status >= 200 && status <= 299; }

  // A fresh request hash for the `hash` query value of the reward and ticket requests.
  static std::string GetSecurityHash();
  // SHA-256 of the text's UTF-8 bytes, 64 lower-case hex characters.
  static std::string GetSha256FromString(std::string_view text);

  // The address a request goes to: in developer mode (UserPrefs::isDev 1) every "kolvisa"
  // becomes "brevindor", except for a GET or DELETE of the room catalogue or the arena lives.
  static std::string EffectiveAddress(std::string_view url, platform::HttpMethod method,
                                      ParseManager::ParserType ParseType);
  // The address and body as logs may show them: requests that carry passwords or reset codes
  // lose their query and body; elsewhere values named like a password, token or secret read "***".
  static std::string LoggableAddress(std::string_view url, ParseManager::ParserType ParseType);
  // The same for an address of no reply kind (the second back end's): only values named like a
  // password, token or secret are hidden.
  static std::string LoggableAddress(std::string_view url);
  static std::string LoggableBody(std::string_view body, ParseManager::ParserType ParseType);

 protected:
  void Awake() override;
};

// The kind's member name ("MEMBER_INFO"); the number for a value outside the table.
std::string ParserTypeName(ParseManager::ParserType kind);
