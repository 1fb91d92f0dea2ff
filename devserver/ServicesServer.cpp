/*
 * Answers a login that issues a token and a friends service that demands one. Start binds the port
 * and routes four HTTP methods to a single handler, which passes each request to Handle and logs
 * the line that comes back. Handle picks Login or Friends by the start of the path. The two meet
 * only in the shared ServiceTokens: what Login issues, Friends checks, and the member stored with
 * the token decides whose friends are listed.
 */
#include "devserver/ServicesServer.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devserver/Crypto.h"
#include "devserver/HttpThread.h"
#include "devserver/Log.h"
#include "devserver/Members.h"
#include "devserver/Options.h"
#include "devserver/Presence.h"
#include "devserver/ServiceTokens.h"
#include "devserver/Text.h"

namespace devserver {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxPayload = 64 * 1024;
constexpr std::string_view kLoginPrefix = "/login/user-password/";
constexpr std::string_view kFriendsPrefix = "/Kolvisa/";
constexpr std::string_view kApiVersion = "1.0";

struct Reply {
  int status = 200;
  std::string body;
  std::string line;  // the request's log line
};

// The client sees "unauthorized" for 401 and "bad request" for any other status, 404 and 405
// included. The exact reason goes only into the log line.
Reply Refuse(int status, std::string line) {
  return {status, json{{"error", status == 401 ? "unauthorized" : "bad request"}}.dump(), std::move(line)};
}

// The login body exactly as the client's serializer writes it: two members in this order, a
// blank after each colon, none after the comma.
std::string LoginBody(std::string_view userId, std::string_view password) {
  const auto text = [](std::string_view value) {
    // The library's default handler throws on text that is not valid UTF-8; this one puts in a
    // replacement character instead.
    return json(std::string(value)).dump(-1, ' ', false, json::error_handler_t::replace);
  };
  return "{\"userId\": " + text(userId) + ",\"password\": " + text(password) + "}";
}

std::string UtcTime(std::int64_t unixMs) {
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm tm{};
  // Fills the local tm, where gmtime would use storage shared between threads. The text takes 23
  // characters for a four-digit year, so 32 bytes leave room for the closing zero.
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

// A friend's state as the service writes it.
json FriendState(int friendId, const Presence& presence) {
  // Only kOnlineFriend can appear online; any other friend is reported offline and without a
  // playingStatus. The online one is "idle" until Presence has a seat for it, and then the room is
  // added.
  if (friendId != Members::kOnlineFriend) return {{"userId", std::to_string(friendId)}, {"online", false}};
  json playing = {{"status", "idle"}};
  if (const std::optional<Seat> seat = presence.SeatOf(friendId))
    playing = {{"status", "playing"}, {"room", {{"roomId", seat->settingId}, {"winScore", seat->winScore}}}};
  return {{"userId", std::to_string(friendId)}, {"online", true}, {"playingStatus", std::move(playing)}};
}

}  // namespace

// The key and password are copied from the options, but the token store, presence and log are held
// by reference and must outlive the server. The window is rounded to whole seconds because the
// digest counts in seconds. Since serving is declared after server, it is destroyed before it.
struct ServicesServer::Impl {
  Impl(const Options& options, ServiceTokens& tokenStore, const Presence& presenceTable, Log& logSink)
      : signKey(options.loginSignKey),
        password(options.servicesPassword),
        windowSeconds(static_cast<std::int64_t>(std::llround(options.loginWindowSeconds))),
        wantedPort(options.servicesPort),
        tokens(tokenStore),
        presence(presenceTable),
        log(logSink) {}

  Reply Handle(const httplib::Request& req);
  Reply Login(const httplib::Request& req, std::string_view idText);
  Reply Friends(const httplib::Request& req, std::string_view rest);
  bool DigestMatches(std::string_view given, const std::string& target) const;

  const std::string signKey;
  const std::string password;
  const std::int64_t windowSeconds;
  const int wantedPort;
  ServiceTokens& tokens;
  const Presence& presence;
  Log& log;
  httplib::Server server;
  HttpThread serving;
  // Stays 0 until Start has bound a port.
  int port = 0;
};

Reply ServicesServer::Impl::Handle(const httplib::Request& req) {
  const std::string_view path = PathOf(req.target);
  const std::string said = req.method + " " + LoggedPath(req.target);
  // The path is matched before the method, so a wrong method on a known service gives 405 and an
  // unknown path 404. On a path shorter than the prefix, substr returns what there is, and the
  // comparison simply fails.
  if (path.substr(0, kLoginPrefix.size()) == kLoginPrefix) {
    if (req.method != "POST") return Refuse(405, said + " 405: the login is a POST");
    return Login(req, path.substr(kLoginPrefix.size()));
  }
  if (path.substr(0, kFriendsPrefix.size()) == kFriendsPrefix) {
    if (req.method != "GET") return Refuse(405, said + " 405: the friends service answers GET only");
    return Friends(req, path.substr(kFriendsPrefix.size()));
  }
  return Refuse(404, said + " 404: no such service");
}

bool ServicesServer::Impl::DigestMatches(std::string_view given, const std::string& target) const {
  // The client signs its own clock's second without sending it: every second of the window is
  // tried, each compared in full so the time taken tells nothing.
  const std::int64_t now = tokens.NowMs() / 1000;
  bool match = false;
  // Both ends are included: a window of 30 s means 61 digests for each login. The target is the
  // request's own, query included, so the client must sign exactly the target it sends.
  for (std::int64_t t = now - windowSeconds; t <= now + windowSeconds; ++t)
    match |= SameSecret(Base64(HmacSha1(signKey, LowerAscii("post" + target + std::to_string(t)))), given);
  return match;
}

// The checks run in order: path, api-version, digest, form of the body, member, password. A token
// is issued only after all have passed, so a refused login takes no place in the token store.
Reply ServicesServer::Impl::Login(const httplib::Request& req, std::string_view idText) {
  const std::optional<int> id = ParseInt(idText);
  if (!id || *id <= 0) return Refuse(400, "login refused: the path names no member");
  const std::string who = "login of member " + std::to_string(*id);
  if (req.get_param_value("api-version") != kApiVersion)
    return Refuse(400, who + " refused: api-version is not " + std::string(kApiVersion));
  if (!req.has_header("X-Request-Digest")) return Refuse(401, who + " refused: no digest");
  if (!DigestMatches(req.get_header_value("X-Request-Digest"), req.target))
    return Refuse(401, who + " refused: the digest matches no second within " +
                           std::to_string(windowSeconds) + " s of the server's clock");
  // With exceptions turned off, malformed JSON gives a discarded value. That is not an object, so
  // both lookups below become end() and the login is refused.
  const json body = json::parse(req.body, nullptr, false);
  const auto userId = body.is_object() ? body.find("userId") : body.end();
  const auto given = body.is_object() ? body.find("password") : body.end();
  // The types are tested before get_ref, which throws on a value that is not a string. The body is
  // then rebuilt from the parsed values and compared with the raw text, so valid JSON in another
  // form is refused too: no blank after a colon, members in the other order, or a repeated member
  // that parsing would merge.
  if (userId == body.end() || given == body.end() || !userId->is_string() || !given->is_string() ||
      body.size() != 2 ||
      req.body != LoginBody(userId->get_ref<const std::string&>(), given->get_ref<const std::string&>()))
    return Refuse(401, who + " refused: the body is not the login's form");
  // Compared as text, so "07" does not pass for member 7. This ties the body to the member in the
  // signed path, for whom the token is issued.
  if (userId->get_ref<const std::string&>() != std::to_string(*id))
    return Refuse(401, who + " refused: the body names another member");
  // One password from the options serves for every member.
  if (!SameSecret(given->get_ref<const std::string&>(), password))
    return Refuse(401, who + " refused: wrong password");
  const ServiceTokens::Issued issued = tokens.Issue(*id);
  // An empty token is how Issue reports failure. The reply is built here because Refuse would call
  // it a bad request.
  if (issued.token.empty())
    return {503, json{{"error", "no token"}}.dump(), who + " failed: no random bytes"};
  return {200, json{{"token", issued.token}, {"expire", issued.expireMs}}.dump(),
          who + ": a token until " + UtcTime(issued.expireMs)};
}

Reply ServicesServer::Impl::Friends(const httplib::Request& req, std::string_view rest) {
  const std::string said = "GET " + LoggedPath(req.target);
  if (!req.has_header("Authorization") || req.get_header_value("Authorization").empty())
    return Refuse(401, said + " 401: no token");
  // The header's whole value is taken as the token, with no scheme word before it.
  const std::optional<ServiceTokens::Holder> holder = tokens.Check(req.get_header_value("Authorization"));
  if (!holder) return Refuse(401, said + " 401: an unknown or expired token");
  if (req.get_param_value("api-version") != kApiVersion)
    return Refuse(400, said + " 400: api-version is not " + std::string(kApiVersion));
  const std::string member = " for member " + std::to_string(holder->memberId);
  const std::vector<int> friends = Members::FriendsOf(holder->memberId);
  // This gives each friend's full state, while "friends" below gives only the ids, written as
  // strings.
  if (rest == "friends-status") {
    json states = json::array();
    for (int id : friends) states.push_back(FriendState(id, presence));
    return {200, json{{"friends", std::move(states)}}.dump(), said + " 200" + member};
  }
  if (rest == "friends") {
    json ids = json::array();
    for (int id : friends) ids.push_back(std::to_string(id));
    return {200, json{{"friends", std::move(ids)}}.dump(), said + " 200" + member};
  }
  if (rest.substr(0, 8) == "friends/") {
    // Text that is no number leaves id empty, matches no friend and ends in the same 404 as a
    // stranger's id.
    const std::optional<int> id = ParseInt(rest.substr(8));
    for (int buddy : friends)
      if (id && *id == buddy) return {200, FriendState(buddy, presence).dump(), said + " 200" + member};
    return Refuse(404, said + " 404: not a friend of member " + std::to_string(holder->memberId));
  }
  return Refuse(404, said + " 404: no such request");
}

ServicesServer::ServicesServer(const Options& options, ServiceTokens& tokens, const Presence& presence,
                               Log& log)
    : impl_(std::make_unique<Impl>(options, tokens, presence, log)) {}

ServicesServer::~ServicesServer() {
  // The handler refers to Impl, so serving must stop before impl_ is destroyed.
  Stop();
}

bool ServicesServer::Start() {
  Impl& impl = *impl_;
  const auto handler = [&impl](const httplib::Request& req, httplib::Response& res) {
    const Reply reply = impl.Handle(req);
    impl.log.Line("services", reply.line);
    res.status = reply.status;
    res.set_content(reply.body, "application/json; charset=utf-8");
  };
  // Routes for all four methods let Handle refuse and log a wrong one. They are registered before
  // serving starts.
  impl.server.Get(".*", handler);
  impl.server.Post(".*", handler);
  impl.server.Put(".*", handler);
  impl.server.Delete(".*", handler);
  // Gives the port actually bound, which differs from wantedPort when that is 0; a result of 0
  // means that binding failed.
  impl.port = impl.serving.Start(impl.server, impl.wantedPort, kMaxPayload);
  if (impl.port == 0) return false;
  impl.log.Line("services", "listening on 127.0.0.1:" + std::to_string(impl.port));
  return true;
}

void ServicesServer::Stop() {
  impl_->serving.Stop(impl_->server);
}

int ServicesServer::port() const {
  return impl_->port;
}

}  // namespace devserver
