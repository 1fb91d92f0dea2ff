/*
 * Obtains a service token over REST and uses it to open a websocket. Both a loaded member id and a
 * return from pause lead to TryLogin: without a valid token it starts Login, which ends in
 * InitSocket; with one it calls InitSocket directly when the socket is down. InitSocket adds a
 * SocketProxy to this object, and its text messages come back through OnSocketMessage, which picks
 * the receiver. The token and its expiry are static and shared by all instances, while the proxy
 * and its handler tokens belong to one.
 */
#include "net/services/ServicesManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/IntegerText.h"
#include "core/UserPrefs.h"
#include "core/links/Link.h"
#include "core/links/SocialLink.h"
#include "net/rest/NetworkManager.h"
#include "net/rest/ParseHelper.h"
#include "net/rest/WebRequest.h"
#include "net/services/SocketProxy.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/crypto/Random.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/net/Http.h"
#include "platform/net/WebSocket.h"
#include "platform/settings/Settings.h"
#include "platform/storage/Prefs.h"
#include "services/LogManager.h"

namespace {

// Tokens from earlier launches are stored under these names, so renaming either one costs a fresh
// login. The expiry is saved as Unix milliseconds in decimal text.
constexpr std::string_view kTokenKey = "ServiceToken";
constexpr std::string_view kExpiryKey = "ServiceTokenExpiry";

// Callers append paths that begin with a slash, so trailing ones are cut here: "host//" becomes
// "host", and joining gives "host/login" rather than "host///login".
std::string Origin(std::string address) {
  while (!address.empty() && address.back() == '/') address.pop_back();
  return address;
}

std::int64_t UnixMilliseconds(platform::Clock::TimePoint at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// A message text as the log may show it: values named like a password or token masked, by the
// REST client's one rule.
std::string Loggable(std::string_view text) {
  return NetworkManager::LoggableBody(text, ParserType::None);
}

}  // namespace

std::string ServicesManager::AuthApiUrl() {
  return Origin(platform::Settings::Text("ServicesAuthUrl"));
}

std::string ServicesManager::SocketApiUrl() {
  return Origin(platform::Settings::Text("WebSocketUrl"));
}

std::string ServicesManager::LoginSignKey() {
  return platform::Settings::Text("ServicesLoginSignKey");
}

std::string ServicesManager::ServicesPassword() {
  return platform::Settings::Text("ServicesPassword");
}

bool ServicesManager::IsLoggedIn() {
  // The comparison is strict: a token whose expiry equals the current time already counts as
  // expired.
  return !LoginToken.empty() && loginTokenExpireDateTime > platform::Clock::UtcNow();
}

SocketProxy* ServicesManager::Socket() const {
  return socket.get();
}

std::string ServicesManager::SerializeData(const std::vector<std::string>& names,
                                           const std::vector<std::string>& values) {
  if (names.empty() || values.empty() || names.size() != values.size())
    throw std::invalid_argument("Input serialize data are invalid!");
  std::string out = "{";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    // The name is not escaped, so it must hold no quotes or backslashes; the fixed names used by
    // Login meet this.
    out += '"' + names[i] + "\": ";
    // The dump adds the quotes and escapes the value. The replace handler swaps invalid UTF-8 for
    // a replacement character, where the default would throw.
    out += nlohmann::json(values[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  out += '}';
  return out;
}

std::string ServicesManager::CreateHMACSHA1String(std::string_view method, std::string_view path,
                                                  std::int64_t unixSeconds, std::string_view key) {
  // The parts are joined with no separator: "post", "/a?v=1.0" and 1700000000 give
  // "post/a?v=1.01700000000".
  std::string text = std::string(method) + std::string(path) + std::to_string(unixSeconds);
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char may hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return platform::Base64Encode(platform::HmacSha1(key, text));
}

std::string ServicesManager::PongMessage(std::string_view guid, std::int64_t timestamp) {
  // The guid goes in unescaped, so it must be plain text; the timestamp is written as a JSON
  // number, not as a string.
  return "{ \"guid\": \"" + std::string(guid) +
         "\",\"service\": \"socket\",\"timestamp\": " + std::to_string(timestamp) + ",\"data\": \"pong\"}";
}

void ServicesManager::Awake() {
  SingletonBase::Awake();
  // A duplicate must stop here, since the token, the expiry and the subscription below are static
  // and it would overwrite those of the live instance.
  if (IsDuplicate()) return;
  LoginToken = platform::Prefs::GetString(kTokenKey);
  // An expiry that does not read counts as passed: the next member-id load logs in again.
  loginTokenExpireDateTime = platform::Clock::UtcNow();
  if (const auto stored = IntegerText::Parse<std::int64_t>(platform::Prefs::GetString(kExpiryKey)))
    loginTokenExpireDateTime = platform::Clock::TimePoint(std::chrono::milliseconds(*stored));
  // The token is static, so this removes the handler an earlier instance may have left. Without
  // it, one loaded id could start a login attempt per handler.
  UserPrefs::MemberIdLoaded.Remove(memberIdToken_);
  memberIdToken_ = UserPrefs::MemberIdLoaded.Add([self = platform::Ref<ServicesManager>(this)] {
    if (ServicesManager* manager = self.get()) manager->OnMemberIdLoaded();
  });
}

void ServicesManager::OnMemberIdLoaded() {
  TryLogin(std::to_string(UserPrefs::MemberId()), ServicesPassword());
}

void ServicesManager::OnApplicationPause(bool paused) {
  // The very first call only clears the flag when it reports "not paused", because the login at
  // launch comes from OnMemberIdLoaded. A later true, false pair closes the socket and then calls
  // TryLogin.
  const bool first = firstBoot;
  firstBoot = false;
  if (paused) {
    // The token is kept, so a return before it expires only has to reopen the socket.
    ShutdownSocket(false);
  } else if (!first) {
    TryLogin(std::to_string(UserPrefs::MemberId()), ServicesPassword());
  }
}

void ServicesManager::OnApplicationQuit() {
  ShutdownSocket(false);
}

void ServicesManager::OnDestroy() {
  // A duplicate that is destroyed must leave the shared subscription alone, as it belongs to the
  // live instance.
  if (!IsDuplicate()) {
    UserPrefs::MemberIdLoaded.Remove(memberIdToken_);
    memberIdToken_ = 0;
    DetachSocketHandlers();
  }
  SingletonBase::OnDestroy();
}

void ServicesManager::TryLogin(std::string userId, std::string userPassword) {
  // A call made while a login runs is dropped, not queued; the running login opens the socket
  // itself when it succeeds.
  if (UserPrefs::MemberId() == 0 || LoginRunning()) return;
  if (!IsLoggedIn()) {
    loginRoutine = StartRoutine(Login(std::move(userId), std::move(userPassword)));
    return;
  }
  SocketProxy* proxy = socket.get();
  // A proxy waiting between reconnection attempts has no live socket, so it too is replaced by a
  // fresh one here.
  if (!proxy || !proxy->IsConnected()) InitSocket();
}

ServicesManager::LoginReply ServicesManager::ReadLoginReply(const std::string& body) {
  // With exceptions turned off, text that is not JSON gives a discarded value instead of throwing
  // from the parser.
  const nlohmann::json node = nlohmann::json::parse(body, nullptr, false);
  LoginReply reply;
  // A reply without a token or a readable expiry is a failed login: the token held stays.
  if (!ParseHelper::TryGetStringValue(&node, "token", reply.token))
    throw std::runtime_error("the auth service's reply has no token");
  if (!ParseHelper::TryGetLongValue(&node, "expire", reply.expire))
    throw std::runtime_error("the auth service's reply has no readable expiry");
  return reply;
}

platform::Routine ServicesManager::Login(std::string userId, std::string userPassword) {
  const std::string body = SerializeData({"userId", "password"}, {userId, userPassword});
  // The member id is a path segment: escaped, so no id can reach another path or the query.
  const std::string path = "/login/user-password/" + platform::Http::Escape(userId) +
                           "?api-version=" + std::string(_authApiVersion);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::UtcNow().time_since_epoch()).count();
  // The digest must be built from the very `path` that is sent, escaping and query included. A
  // change made to only one of the two would break the match.
  WebHeaders headers{{"X-Request-Digest", CreateHMACSHA1String("post", path, seconds, LoginSignKey())}};
  auto request =
      WebRequest<LoginReply>::Post(*this, AuthApiUrl() + path, body, {}, std::move(headers), &ReadLoginReply);
  co_await *request;
  // A failed login leaves the held token and expiry as they were and is not retried here; the next
  // TryLogin starts a new one.
  if (!request->IsCompletedSuccessfully()) co_return;
  // This refers into `request`, which must stay alive until the last use of `reply` below.
  const LoginReply& reply = request->Result();
  LoginToken = reply.token;
  loginTokenExpireDateTime = platform::Clock::TimePoint(std::chrono::milliseconds(reply.expire));
  // InitSocket reads LoginToken to build the address, so it must follow the assignment above.
  // Saving comes afterwards, and a failed save does not affect the socket just opened.
  InitSocket();
  platform::Prefs::SetString(kTokenKey, LoginToken);
  platform::Prefs::SetString(kExpiryKey, std::to_string(reply.expire));
  if (!platform::Prefs::Save())
    platform::Console::Error("[ServicesManager] the service token could not be stored");
}

void ServicesManager::InitSocket() {
  // At most one proxy, and so one ping thread, at a time.
  ShutdownSocket(false);
  SocketProxy& proxy = object().AddComponent<SocketProxy>();
  socket = platform::Ref<SocketProxy>(&proxy);
  // The token goes into the address as a query value, escaped.
  proxy.Initialize(
      SocketApiUrl() + "/" + std::string(AppName) + "/ws?token=" + platform::Http::Escape(LoginToken),
      kSocketPingSeconds);
  const platform::Ref<ServicesManager> self(this);
  // The handlers are added before Connect starts, so no early event is missed. Their tokens are
  // kept because DetachSocketHandlers needs them to remove the same handlers.
  messageToken_ = proxy.OnMessage.Add([self](SocketProxy&, const platform::WebSocketMessage& message) {
    if (ServicesManager* manager = self.get()) manager->OnSocketMessage(message);
  });
  errorToken_ = proxy.OnError.Add(
      [](SocketProxy&, const std::string& error) { platform::Console::Error("[WEBSOCKET] ERROR " + error); });
  openToken_ = proxy.OnOpen.Add([](SocketProxy&) {});
  // The connect routine runs on the proxy, so it ends with it rather than outliving it.
  proxy.StartRoutine(proxy.Connect());
}

void ServicesManager::DetachSocketHandlers() {
  if (SocketProxy* proxy = socket.get()) {
    proxy->OnMessage.Remove(messageToken_);
    proxy->OnError.Remove(errorToken_);
    proxy->OnOpen.Remove(openToken_);
  }
  // Zeroing makes a second call harmless for a proxy that has already been detached or has gone.
  messageToken_ = errorToken_ = openToken_ = 0;
}

void ServicesManager::ShutdownSocket(bool clearToken) {
  // Sign-out forgets the token even when no websocket is open.
  if (clearToken) {
    LoginToken.clear();
    loginTokenExpireDateTime = platform::Clock::UtcNow();
  }
  SocketProxy* proxy = socket.get();
  if (!proxy) return;
  // Handlers come off before the close, so nothing the closing proxy reports can call back into
  // this manager.
  DetachSocketHandlers();
  // False asks for a waiting close, which gives the peer up to one second to answer, and this
  // overload also turns off reconnection. Only then is the component destroyed.
  proxy->Close(false);
  platform::Scene::Destroy(proxy);
  socket.Reset();
}

void ServicesManager::ClearToken() {
  platform::Prefs::SetString(kTokenKey, LoginToken);
  if (!platform::Prefs::Save())
    platform::Console::Error("[ServicesManager] the service token could not be stored");
  LoginToken.clear();
}

void ServicesManager::OnSocketMessage(const platform::WebSocketMessage& message) {
  // Binary frames are ignored; every service message is expected as JSON text.
  if (!message.isText()) return;
  const nlohmann::json node = nlohmann::json::parse(message.data, nullptr, false);
  std::string service;
  // The object test comes first, so a discarded parse result or a bare array or number never
  // reaches the lookup and is logged as having no service.
  if (!node.is_object() || !ParseHelper::TryGetStringValue(&node, "service", service)) {
    LogManager::LogWebsocketStatus("ERROR: No service node in json");
    return;
  }
  if (service == "chat") {
    Link<SocialLink>::Call("ChatSocketMessageReceived", "a chat message of the services websocket",
                           [&](SocialLink& social) { social.ChatSocketMessageReceived(node); });
    LogManager::LogChatSocketStatus("Chat service message received: " + Loggable(message.data));
  } else if (service == "socket") {
    ProcessSocketServiceMessage(node);
    LogManager::LogWebsocketStatus("Socket service message received : " + Loggable(message.data));
  } else if (service == "friends") {
    Link<SocialLink>::Call("FriendsSocketMessageReceived", "a friends message of the services websocket",
                           [&](SocialLink& social) { social.FriendsSocketMessageReceived(node); });
    LogManager::LogFriendsSocketStatus("Friends service message received: " + Loggable(message.data));
  } else {
    // Names are matched exactly, including case, so "Chat" would end here, logged and otherwise
    // ignored.
    LogManager::LogWebsocketStatus("ERROR: Unhandled service type: " + service);
  }
}

void ServicesManager::ProcessSocketServiceMessage(const nlohmann::json& message) {
  std::string data;
  // Only "ping" gets an answer; other data, or none, is dropped here, though the caller still logs
  // the message.
  if (!ParseHelper::TryGetStringValue(&message, "data", data) || data != "ping") return;
  SocketProxy* proxy = socket.get();
  if (!proxy) return;
  // Local time as the device shows it, counted as if it were UTC.
  proxy->Send(PongMessage(platform::NewGuid(), UnixMilliseconds(platform::Clock::LocalNow())));
}

REGISTER_COMPONENT(ServicesManager);
