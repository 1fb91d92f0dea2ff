/*
 * Answers the client's REST requests. One handler takes every path: it tries the unsigned
 * configuration and pictures first, then checks headers and signature, then picks a method by the
 * segments of the path. That method validates its input, asks the member store, the product or
 * arena tables or the PIN resets, and returns a Reply, which Handle turns into a log line and an
 * HTTP answer. A Reply with status 0 means that no route matched, and Route replaces it with an
 * empty state. Start begins serving, and Stop must end it before Impl goes away.
 */
#include "devserver/RestServer.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devserver/Arena.h"
#include "devserver/HttpThread.h"
#include "devserver/Log.h"
#include "devserver/Members.h"
#include "devserver/Options.h"
#include "devserver/PasswordResets.h"
#include "devserver/Presence.h"
#include "devserver/RestReplies.h"
#include "devserver/RestSignature.h"
#include "devserver/Store.h"
#include "devserver/Text.h"

namespace devserver {
namespace {

using nlohmann::json;

// One mebibyte, handed to the serving thread as the limit when it starts.
constexpr std::size_t kMaxPayload = std::size_t{1024} * 1024;
// In bytes: a guest token of 256 is taken and one of 257 is refused.
constexpr std::size_t kMaxTokenLength = 256;
constexpr int kMaxJsonDepth = 32;

// Splits at slashes: "members/7/closet" gives three pieces. The pieces are views into the path, so
// they must not outlive the request. A doubled slash inside the path gives an empty piece, which
// matches no fixed word of a route.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const std::size_t cut = path.find('/');
    out.push_back(path.substr(0, cut));
    // Without this break npos + 1 would wrap to 0, nothing would be removed from the path and the
    // loop would go on for ever.
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  // "notifications/" and "notifications" are the same request.
  if (!out.empty() && out.back().empty()) out.pop_back();
  // At most one empty piece is taken off the end.
  return out;
}

// A member id of a path or body: a positive 32-bit decimal number, nothing else.
std::optional<int> ReadId(std::string_view text) {
  const std::optional<int> id = ParseInt(text);
  if (!id || *id <= 0) return std::nullopt;
  return id;
}

// The parser copes with any depth, but a body nested thousands deep is no request of the client.
bool NestedTooDeep(std::string_view body) {
  // Brackets inside strings do not count, so {"a":"[[["} has depth 1. To know where a string ends
  // the scan also follows backslashes: in "\"" the middle quote is skipped as escaped and the last
  // one closes the string.
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : body) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (c == '[' || c == '{') {
      // Depth 32 still passes; the bracket that would make it 33 refuses the body.
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      // Closing brackets are not matched to their opening ones here. A body that closes more than
      // it opened is malformed, and the parser turns it down afterwards.
      --depth;
    }
  }
  return false;
}

// The depth is checked before parsing, so an overly nested body costs one pass over its bytes.
// Syntax errors, arrays and bare values all give none, which lets callers look up keys without
// testing the type again.
std::optional<json> ReadObject(std::string_view body) {
  if (NestedTooDeep(body)) return std::nullopt;
  // The false turns exceptions off: a syntax error comes back as a discarded value.
  json value = json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// A number the client may send as a JSON number or as its decimal text.
std::optional<std::int64_t> NumberField(const json& object, const char* key) {
  // 5 and "5" both give 5, while 5.0, true and null give none. The result has 64 bits, so a caller
  // that needs an int must check the range before it casts.
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) return ParseInt64(it->get_ref<const std::string&>());
  return std::nullopt;
}

// What a route method hands back to Handle. The default is status 200 with an empty body, which
// Check also uses to say that a request may go on. Status 0 is not an HTTP status: Get, Post and
// Put return it for a path they have no route for.
struct Reply {
  Reply() = default;
  Reply(int code, std::string text, std::string aside = {}, std::string ownLine = {})
      : status(code), body(std::move(text)), note(std::move(aside)), line(std::move(ownLine)) {}

  int status = 200;
  std::string body;
  // What the request's log line adds to "METHOD path status".
  std::string note;
  // A log line of its own instead (refusals, unanswered requests), followed by the status.
  std::string line;
};

Reply Json(std::string body) {
  return {200, std::move(body), {}};
}

// The same words go to the client and into the log line, so they must not quote anything private
// from the request.
Reply BadInput(std::string_view what) {
  return {400, ErrorObject("3", what), std::string(what)};
}

// The password reset's answers: "Status" 0 is success, any other number a refusal whose
// "Message" the player reads.
Reply ResetAnswer(int status, std::string_view message, std::string note) {
  // Refusals go out with HTTP status 200 too; the outcome is in the body's "Status", while the
  // note is for the log alone.
  return {200, json{{"Status", status}, {"Message", message}}.dump(), std::move(note)};
}

// A text member of a body, or none when missing, not a string or empty.
std::optional<std::string> TextField(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return std::nullopt;
  return it->get<std::string>();
}

// Used wherever the member store gives no member or turns down a change, so the client sees a
// server-side failure and not bad input.
Reply StoreFull() {
  return {503, ErrorObject("3", "Too many members."), "member store full"};
}

// A picture's name: letters, digits, "-" and "_" only, so no request reaches outside the folder.
bool IsArtName(std::string_view name) {
  // An empty name is also how ServeRemoteConfig passes on a file that does not end in ".png".
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

// Binary mode keeps the bytes of a picture unchanged. An empty file gives an empty text, which is
// different from none for a file that cannot be opened.
std::optional<std::string> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// The library's logger runs on the thread that handled the request, after the answer went out; it
// logs only what the library answered itself, since the handler logs before answering.
thread_local bool tLogged = false;

}  // namespace

// The state behind RestServer, shared by the request threads. The settings are copied from the
// options, but the member store, the presence table and the log are references, so their owner
// must keep them alive longer than the server.
struct RestServer::Impl {
  Impl(const Options& options, Members& memberStore, Presence& presenceTable, Log& logSink)
      : secret(options.signingKey),
        wantedPort(options.restPort),
        remoteConfigFile(options.remoteConfigFile),
        artDir(options.artDir.empty() ? std::string(KOLVISA_DEVSERVER_ART_DIR) : options.artDir),
        members(memberStore),
        presence(presenceTable),
        log(logSink),
        resets(options.mailFile) {}

  void Handle(const httplib::Request& req, httplib::Response& res);
  // GET /remote-config and GET /art/NAME.png, unsigned as the client's remote configuration asks;
  // false for any other request.
  bool ServeRemoteConfig(const httplib::Request& req, httplib::Response& res);
  // A status of 200 means the request may go on to Route; any other Reply is the refusal to send.
  Reply Check(const httplib::Request& req) const;
  Reply Route(const httplib::Request& req);
  Reply Get(const std::vector<std::string_view>& path, const httplib::Request& req);
  Reply Post(const std::vector<std::string_view>& path, const httplib::Request& req);
  Reply Put(const std::vector<std::string_view>& path);
  Reply BuyWithCrystals(std::string_view idText, const httplib::Request& req);
  Reply ConsumeItem(std::string_view idText, std::string_view entryText, std::string_view gameText);
  Reply Member(std::string_view idText);
  Reply Friends(int memberId);
  Reply Push(const httplib::Request& req);
  Reply GetArenaLives(const httplib::Request& req);
  Reply LifeRewardAllowed(int memberId, const httplib::Request& req);
  Reply AddArenaLife(std::string_view idText, const httplib::Request& req);
  Reply CreateGuest(const httplib::Request& req);
  Reply CreateMember(const httplib::Request& req);
  Reply Login(const httplib::Request& req);
  Reply UpdateMemberInfo(std::string_view idText, const httplib::Request& req);
  Reply RequestPin(const httplib::Request& req);
  Reply RedeemPin(const httplib::Request& req);

  const std::string secret;
  const int wantedPort;
  const std::string remoteConfigFile;
  const std::string artDir;
  Members& members;
  Presence& presence;
  Log& log;
  PasswordResets resets;
  httplib::Server server;
  // Declared after the server it runs, so it is destroyed before it.
  HttpThread serving;
  // Read by the request threads.
  std::atomic<int> port = 0;
};

bool RestServer::Impl::ServeRemoteConfig(const httplib::Request& req, httplib::Response& res) {
  constexpr std::string_view kArt = "/art/";
  constexpr std::string_view kPng = ".png";
  const std::string_view path = PathOf(req.target);
  // Without a remote configuration file the pictures are not offered either: both paths then go
  // through the signed route like other requests.
  if (remoteConfigFile.empty() || req.method != "GET") return false;
  std::string line = "GET " + LoggedPath(req.target) + " ";
  if (path == "/remote-config") {
    std::optional<std::string> text = ReadWhole(remoteConfigFile);
    if (!text) {
      res.status = 500;
      line += "500: cannot read " + remoteConfigFile;
    } else {
      // Uses the port the server really listens on, which matters when the system picked it.
      const std::string origin = "http://127.0.0.1:" + std::to_string(port.load());
      // Each "{origin}" is 8 characters long and is replaced by the server's own address. The
      // search goes on behind the inserted text, so what was just written is not scanned again.
      for (std::size_t at = text->find("{origin}"); at != std::string::npos; at = text->find("{origin}", at))
        text->replace(at, 8, origin), at += origin.size();
      res.status = 200;
      res.set_content(*text, "application/json; charset=utf-8");
      line += "200";
    }
  } else if (path.substr(0, kArt.size()) == kArt) {
    std::string_view file = path.substr(kArt.size());
    // The size must be greater than the suffix, so ".png" alone has no name and ends as 404.
    const bool png = file.size() > kPng.size() && file.substr(file.size() - kPng.size()) == kPng;
    const std::string_view name = png ? file.substr(0, file.size() - kPng.size()) : std::string_view();
    std::optional<std::string> picture;
    // A name that is not allowed and a picture that does not exist give the same 404.
    if (IsArtName(name)) picture = ReadWhole(artDir + "/" + std::string(name) + ".png");
    if (picture) {
      res.status = 200;
      res.set_content(*picture, "image/png");
      line += "200";
    } else {
      res.status = 404;
      line += "404: no such picture";
    }
  } else {
    return false;
  }
  log.Line("rest", line);
  // Tells the library's logger on this thread that the request already has its line.
  tLogged = true;
  return true;
}

// Checking comes before routing, so a refused request does not reach a method that changes the
// member store.
void RestServer::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
  if (ServeRemoteConfig(req, res)) return;
  Reply reply = Check(req);
  if (reply.status == 200) reply = Route(req);
  const std::string status = std::to_string(reply.status);
  std::string line;
  // A Reply's own line replaces the usual text completely and gets the status in brackets; a note
  // is put behind the usual text.
  if (!reply.line.empty()) {
    line = reply.line + " (" + status + ")";
  } else {
    line = req.method + " " + LoggedPath(req.target) + " " + status;
    if (!reply.note.empty()) line += ": " + reply.note;
  }
  // Before the answer, so whoever reads the answer finds the line.
  log.Line("rest", line);
  tLogged = true;
  res.status = reply.status;
  res.set_content(reply.body, "application/json; charset=utf-8");
}

// Headers are tested first and answered with 400, and the signature comes after them and is
// answered with 401. The methods GET, POST and PUT need a signature; others pass here because
// Route has no handler for them.
Reply RestServer::Impl::Check(const httplib::Request& req) const {
  for (const char* name : {"appName", "appVersion", "store"}) {
    if (!req.has_header(name))
      return {400, ErrorObject("3", "Missing header."), "missing header " + std::string(name)};
    // The name becomes a string_view so that the text is compared and not two pointers. Of the
    // three headers this is the one whose value matters; for the others it is enough to be
    // present.
    if (std::string_view(name) == "appName" && req.get_header_value(name) != "Pendramor")
      return {400, ErrorObject("3", "Bad header."), "bad header " + std::string(name)};
  }
  if (req.method != "GET" && req.method != "POST" && req.method != "PUT") return {};
  // GET signs its target as sent; POST and PUT sign the whole address.
  const std::string pathText =
      req.method == "GET" ? req.target : "http://" + req.get_header_value("Host") + req.target;
  // The HTTP library has undone the percent escapes of header values already and leaves a "+" as
  // it is, so the Base64 text arrives as the client made it.
  const SignatureVerdict verdict =
      CheckSignature(req.get_header_value("X-signature"), req.method, pathText, secret, req.body, NowMs());
  if (verdict == SignatureVerdict::kGood) return {};
  // The one line of a refusal; never the signature, the body or the secret.
  return {
      401, "Failed", {}, "refused " + req.method + " " + LoggedPath(req.target) + ": " + Describe(verdict)};
}

// Sends the request to the method for its verb and deals with paths that have no route. An unknown
// path under the base still gets 200, with "{}" for GET and an empty body otherwise, and its own
// log line shows what was asked.
Reply RestServer::Impl::Route(const httplib::Request& req) {
  constexpr std::string_view kBase = "/v0.1/";
  const std::string_view path = PathOf(req.target);
  // The base is compared exactly, while the segments behind it are compared without regard to
  // case.
  if (path.substr(0, kBase.size()) != kBase) return {404, "", "not under " + std::string(kBase)};
  const std::vector<std::string_view> segments = Segments(path.substr(kBase.size()));
  Reply reply;
  bool answered = true;
  if (req.method == "GET") {
    reply = Get(segments, req);
    // Status 0 is caught here, so it is not sent as an HTTP status.
    answered = reply.status != 0;
  } else if (req.method == "POST") {
    reply = Post(segments, req);
    answered = reply.status != 0;
  } else if (req.method == "PUT") {
    reply = Put(segments);
    answered = reply.status != 0;
  } else {
    answered = false;
  }
  if (answered) return reply;
  // The client stores an empty state for what it asks beyond the main road.
  return {
      200, req.method == "GET" ? "{}" : "", {}, "unanswered " + req.method + " " + LoggedPath(req.target)};
}

// Goes through the routes from top to bottom. Routes with fixed words stand before those that take
// a member id, and the order matters where both have the same number of segments.
Reply RestServer::Impl::Get(const std::vector<std::string_view>& path, const httplib::Request& req) {
  // Compares the whole path: {"members", "*", "closet"} matches members/7/Closet but not
  // members/7/closet/1. The length is tested first, so path[i] stays in range, and "*" takes
  // whatever stands there, leaving its check to the caller.
  auto is = [&path](std::initializer_list<std::string_view> words) {
    if (path.size() != words.size()) return false;
    std::size_t i = 0;
    for (std::string_view word : words) {
      if (word != "*" && !EqualsIgnoringCase(path[i], word)) return false;
      ++i;
    }
    return true;
  };
  if (is({"versions", "devicesVersion"}))
    return Json(VersionList(req.get_header_value("appVersion"), NowMs()));
  if (is({"sync", "time"})) {
    // The client's own t1 goes back unchanged beside the server's time, so a missing or unreadable
    // t1 cannot be answered.
    const auto t1 = ParseInt64(req.get_param_value("t1"));
    if (!t1) return BadInput("Bad t1.");
    return Json(TimeSync(*t1, NowMs()));
  }
  if (is({"gameTypes", "getKolvisaGames"})) return Json(RoomCatalogue(NowMs()));
  if (is({"gameTypes", "getRotatingGameLives"})) return GetArenaLives(req);
  if (is({"scores", "GetQuorinLevels"})) return Json(LevelTable());
  if (is({"scores", "quorinGameStats"})) return Json(OnlineCounts(presence.Rooms()));
  if (is({"scores", "lobbystatsIphone"})) return Json(R"({"rewardType":"Coins","amount":0})");
  if (is({"notifications"})) return Json(R"({"Total":0,"UnreadCount":0,"Items":[]})");
  if (is({"categories"})) return Json(CategoryList(NowMs()));
  if (is({"products"})) {
    const auto category = ParseInt(req.get_param_value("CategoryId"));
    if (!category) return BadInput("Bad CategoryId.");
    // A category without products is still a good answer with an empty list; the difference shows
    // up in the log note.
    const bool known = !ProductsOf(*category).empty();
    return {200, ProductList(*category, NowMs()),
            known ? std::string() : "no products in category " + std::to_string(*category)};
  }
  if (is({"settings", "vipSubscription"}))
    return Json(R"({"DailyCrystalsReward":0,"InitialCrystalsReward":0,"DailyFreeRetries":0})");
  if (is({"wallOfFame"})) return Json("{}");
  if (is({"pushnotifications", "push"})) return Push(req);
  // This and the next two must come before the two-segment member lookup below, which would take
  // "dailydeal" for a member id and refuse it.
  if (is({"members", "dailydeal"})) return Json(R"({"Status":0,"Message":"","Data":[]})");
  if (is({"members", "rewardedVideos"})) return Json(R"({"Data":[]})");
  if (is({"members", "PurchasesOptions"})) return Json("[]");
  if (path.size() < 2 || !EqualsIgnoringCase(path[0], "members")) return {0, {}, {}};
  if (path.size() == 2) return Member(path[1]);
  const auto id = ReadId(path[1]);
  // Every member-scoped answer below is empty, but a bad id is still bad input.
  if (!id) return BadInput("Bad member id.");
  if (is({"members", "*", "closet"})) {
    // The type needs its namespace because Impl has a method named Member, which hides it inside
    // the class.
    const std::optional<devserver::Member> member = members.Get(*id);
    if (!member) return StoreFull();
    return Json(ClosetRecord(*member, NowMs()));
  }
  if (is({"members", "*", "quorinfriends"})) return Friends(*id);
  if (is({"members", "*", "promodeal"})) return Json(R"({"Data":[]})");
  if (is({"members", "*", "DailyRewards"}))
    return Json(
        R"({"Data":{"currentReward":"Unavailable","nextReward":0,"timeLeftNextReward":"","dailyRewards":[]}})");
  if (is({"members", "*", "lifeRewardAllowed"})) return LifeRewardAllowed(*id, req);
  // Key-value reads are answered with an empty object, in keeping with Post, which accepts a "set"
  // without storing it.
  if (is({"members", "*", "kv", "get", "*"})) return Json("{}");
  return {0, {}, {}};
}

// Routes by the number of segments and then by the words. The methods called here check the ids in
// the path themselves, so an unreadable id ends as bad input and not as an unknown route.
Reply RestServer::Impl::Post(const std::vector<std::string_view>& path, const httplib::Request& req) {
  if (path.size() == 2 && EqualsIgnoringCase(path[0], "members") &&
      EqualsIgnoringCase(path[1], "createnewguest"))
    return CreateGuest(req);
  if (path.size() == 1 && EqualsIgnoringCase(path[0], "authentication")) return Login(req);
  if (path.size() == 1 && EqualsIgnoringCase(path[0], "members")) return CreateMember(req);
  // An unknown third word falls through to the routes below, where "ForgotPassword" would stand in
  // the place of the member id.
  if (path.size() == 3 && EqualsIgnoringCase(path[0], "members") &&
      EqualsIgnoringCase(path[1], "ForgotPassword")) {
    if (EqualsIgnoringCase(path[2], "RequestPin")) return RequestPin(req);
    if (EqualsIgnoringCase(path[2], "RedeemPin")) return RedeemPin(req);
  }
  if (path.size() == 3 && EqualsIgnoringCase(path[0], "members") &&
      EqualsIgnoringCase(path[2], "UpdateMemberInfo"))
    return UpdateMemberInfo(path[1], req);
  if (path.size() == 3 && EqualsIgnoringCase(path[0], "members") &&
      EqualsIgnoringCase(path[2], "rotatingLives"))
    return AddArenaLife(path[1], req);
  if (path.size() == 4 && EqualsIgnoringCase(path[0], "members") && EqualsIgnoringCase(path[2], "kv") &&
      EqualsIgnoringCase(path[3], "set")) {
    // The value is accepted but not kept; a bad id is still refused.
    if (!ReadId(path[1])) return BadInput("Bad member id.");
    return {200, "", {}};
  }
  if (path.size() == 5 && EqualsIgnoringCase(path[0], "members") && EqualsIgnoringCase(path[2], "cart") &&
      EqualsIgnoringCase(path[4], "items")) {
    // The cart is compared as text, so "01" is refused as well.
    if (path[3] != "1") return BadInput("Bad cart.");
    return BuyWithCrystals(path[1], req);
  }
  return {0, {}, {}};
}

Reply RestServer::Impl::Put(const std::vector<std::string_view>& path) {
  // Marking a notification read: the client counts an empty answer as done.
  if (path.size() == 2 && EqualsIgnoringCase(path[0], "notifications")) {
    if (!ReadId(path[1])) return BadInput("Bad notification id.");
    return {200, "", {}};
  }
  // The path is members/ID/closet/ENTRY/GAME/consumeItem: members/7/closet/12/301/consumeItem uses
  // one item of entry 12 of member 7 in game 301.
  if (path.size() == 6 && EqualsIgnoringCase(path[0], "members") && EqualsIgnoringCase(path[2], "closet") &&
      EqualsIgnoringCase(path[5], "consumeItem"))
    return ConsumeItem(path[1], path[3], path[4]);
  return {0, {}, {}};
}

// The cart's answer is what the client's purchase reader takes: the new inventory number (the
// closet entry that holds the pack), or 0 for a sale that did not happen.
Reply RestServer::Impl::BuyWithCrystals(std::string_view idText, const httplib::Request& req) {
  const auto id = ReadId(idText);
  if (!id) return BadInput("Bad member id.");
  // Both query values must be "True" in some spelling of case; a missing one reads as empty and is
  // refused before the body is parsed.
  if (!EqualsIgnoringCase(req.get_param_value("InstantBuy"), "True") ||
      !EqualsIgnoringCase(req.get_param_value("withCrystals"), "True"))
    return BadInput("Only instant purchases with crystals are offered.");
  const auto body = ReadObject(req.body);
  if (!body) return BadInput("The body is not a JSON object.");
  const auto productId = NumberField(*body, "ProductId");
  // The range is checked while the number still has 64 bits, because the cast to int below would
  // otherwise turn a large id into another one.
  if (!productId || *productId <= 0 || *productId > std::numeric_limits<int>::max())
    return BadInput("Bad ProductId.");
  const std::string who = "member " + std::to_string(*id);
  const Product* product = FindProduct(static_cast<int>(*productId));
  // Status 200 with "0" is the form of every failed sale, so the client reads it like an answer
  // from the cart; the reason is in the log.
  if (!product)
    return {200, "0",
            "no sale: " + who + " asked for product " + std::to_string(*productId) +
                ", which the store does not sell"};
  // Price and pack size come from the store's own product, so nothing in the request can change
  // what is paid or received.
  const Members::Purchase sale =
      members.BuyWithCrystals(*id, product->id, product->crystalPrice, product->quantity);
  const std::string what = "product " + std::to_string(product->id) + " (" + product->name + ")";
  // Refused leaves the switch and is answered below it, together with any outcome that has no case
  // of its own.
  switch (sale.outcome) {
    case Members::Sale::Sold:
      return {200, std::to_string(sale.entry.id),
              who + " bought " + what + " for " + std::to_string(product->crystalPrice) + " crystals, " +
                  std::to_string(sale.crystals) + " left; closet entry " + std::to_string(sale.entry.id) +
                  " holds " + std::to_string(sale.entry.quantity)};
    case Members::Sale::TooFewCrystals:
      return {200, "0",
              "no sale: " + who + " has " + std::to_string(sale.crystals) + " crystals, " + what + " costs " +
                  std::to_string(product->crystalPrice)};
    case Members::Sale::Refused:
      break;
  }
  return {200, "0", "no sale: " + who + " cannot hold more of " + what};
}

// Checks the three numbers of the path in turn and then takes one item from the entry. An entry
// that exists but is used up gives 409, and one the member does not have gives 404.
Reply RestServer::Impl::ConsumeItem(std::string_view idText, std::string_view entryText,
                                    std::string_view gameText) {
  const auto id = ReadId(idText);
  if (!id) return BadInput("Bad member id.");
  const auto entryId = ReadId(entryText);
  if (!entryId) return BadInput("Bad closet entry.");
  // The game must be a number of 0 or more, but it goes no further than the log line; the store is
  // not told about it.
  const auto game = ParseInt(gameText);
  if (!game || *game < 0) return BadInput("Bad game id.");
  const std::string where = "closet entry " + std::to_string(*entryId) + " of member " + std::to_string(*id);
  const Members::Consumed used = members.Consume(*id, *entryId);
  switch (used.outcome) {
    case Members::Use::Used:
      return {200, "",
              "used one item of " + where + " in game " + std::to_string(*game) + ", " +
                  std::to_string(used.entry.quantity) + " left"};
    case Members::Use::NothingLeft:
      return {409, ErrorObject("3", "Nothing left to use."), "nothing left to use in " + where};
    case Members::Use::NoSuchEntry:
      break;
  }
  return {404, ErrorObject("3", "No such closet entry."), "no " + where};
}

// An event the server does not run (the client asks with 0 when it knows none) has no lives.
Reply RestServer::Impl::GetArenaLives(const httplib::Request& req) {
  // Unlike a member id, 0 is allowed here and leads to the record with no lives below.
  const auto eventId = ParseInt(req.get_param_value("rotatingGameId"));
  if (!eventId || *eventId < 0) return BadInput("Bad rotatingGameId.");
  const auto memberId = ReadId(req.get_param_value("memberId"));
  if (!memberId) return BadInput("Bad member id.");
  const ArenaEvent* event = FindArenaEvent(*eventId);
  if (!event) return {200, ArenaLivesRecord(0, 0, 0), "no arena event " + std::to_string(*eventId)};
  // The event's free lives are passed along because the store keeps counts per member and event
  // and does not look the event up here.
  const auto lives = members.Lives(*memberId, event->id, event->freeLives);
  if (!lives) return StoreFull();
  return Json(ArenaLivesRecord(lives->lives, lives->purchased, event->maxExtra));
}

// Answers with the bare JSON word true or false. With a cap of 3 extra lives, 2 purchased gives
// true and 3 gives false; an event the server does not run gives false.
Reply RestServer::Impl::LifeRewardAllowed(int memberId, const httplib::Request& req) {
  const auto eventId = ParseInt(req.get_param_value("rotatingGameId"));
  if (!eventId || *eventId < 0) return BadInput("Bad rotatingGameId.");
  const ArenaEvent* event = FindArenaEvent(*eventId);
  if (!event) return {200, "false", "no arena event " + std::to_string(*eventId)};
  const auto lives = members.Lives(memberId, event->id, event->freeLives);
  if (!lives) return StoreFull();
  return Json(lives->purchased < event->maxExtra ? "true" : "false");
}

// How the life was paid for (a video or crystals) is the client's affair: the server only keeps
// the count within the event's cap.
Reply RestServer::Impl::AddArenaLife(std::string_view idText, const httplib::Request& req) {
  // Never logged: the key is a secret of the client's build.
  if (req.get_header_value("AuthorizationKey").empty())
    return {401, ErrorObject("3", "Not authorised."), "a life asked for without its AuthorizationKey"};
  const auto id = ReadId(idText);
  if (!id) return BadInput("Bad member id.");
  const auto body = ReadObject(req.body);
  if (!body) return BadInput("The body is not a JSON object.");
  // These iterators point into the body, which lives to the end of the method. Both are compared
  // with end() before they are read.
  const auto eventId = body->find("RotatingGameId");
  const auto count = body->find("Lives");
  // The type is tested before the value is taken, since get would throw on a string. The upper
  // bound keeps the later cast to int from changing the id.
  if (eventId == body->end() || !eventId->is_number_integer() || eventId->get<std::int64_t>() <= 0 ||
      eventId->get<std::int64_t>() > std::numeric_limits<int>::max())
    return BadInput("Bad RotatingGameId.");
  // One life for each request; 2 is refused, and so is the text "1", because NumberField is not
  // used here.
  if (count == body->end() || !count->is_number_integer() || count->get<std::int64_t>() != 1)
    return BadInput("Lives must be 1.");
  const std::string who = "member " + std::to_string(*id);
  const ArenaEvent* event = FindArenaEvent(static_cast<int>(eventId->get<std::int64_t>()));
  if (!event)
    return {404, ErrorObject("3", "No such event."),
            "no life: no arena event " + std::to_string(eventId->get<std::int64_t>())};
  const std::string what = "event " + std::to_string(event->id);
  // Lives are granted on the event's own day alone. The test stands before AddLife, so a refused
  // request leaves the counts as they were.
  if (!IsToday(*event))
    return {409, ErrorObject("3", "The event is not running."), "no life: " + what + " is not today's"};
  // The cap goes into the call, so the store compares and adds in one step; a check out here could
  // be overtaken by a second request.
  const Members::LifeResult added = members.AddLife(*id, event->id, event->freeLives, event->maxExtra);
  const std::string record = ArenaLivesRecord(added.lives.lives, added.lives.purchased, event->maxExtra);
  switch (added.outcome) {
    case Members::LifeGrant::Granted:
      return {200, record,
              who + " got a life in " + what + ": " + std::to_string(added.lives.lives) + " left, " +
                  std::to_string(added.lives.purchased) + " of " + std::to_string(event->maxExtra) +
                  " extra"};
    case Members::LifeGrant::NoMore:
      return {409, ErrorObject("3", "No more extra lives today."),
              "no life: " + who + " has had " + std::to_string(event->maxExtra) + " extra in " + what};
    // Shares the answer below the switch with the other cases of a store that takes no change.
    case Members::LifeGrant::Refused:
      break;
  }
  return StoreFull();
}

// The full record of one member. No member from the store is answered as a full store, not as an
// unknown id.
Reply RestServer::Impl::Member(std::string_view idText) {
  const auto id = ReadId(idText);
  if (!id) return BadInput("Bad member id.");
  const std::optional<devserver::Member> member = members.Get(*id);
  if (!member) return StoreFull();
  return Json(MemberRecord(*member));
}

// FriendsOf gives ids and Find turns them into members. An id that Find does not know is left out,
// so the list may be shorter than the ids, and an empty one is still a good answer.
Reply RestServer::Impl::Friends(int memberId) {
  std::vector<devserver::Member> friends;
  for (int id : Members::FriendsOf(memberId))
    if (std::optional<devserver::Member> buddy = members.Find(id)) friends.push_back(*buddy);
  return Json(FriendList(friends, NowMs()));
}

// A push notification is only noted: the numbers of the query, never its free text.
Reply RestServer::Impl::Push(const httplib::Request& req) {
  const auto from = ReadId(req.get_param_value("fromMemberId"));
  const auto to = ReadId(req.get_param_value("toMemberId"));
  const auto game = ParseInt(req.get_param_value("gameId"));
  // The game may be 0, while both member ids must be positive. Nothing is delivered to the other
  // member from here.
  if (!from || !to || !game || *game < 0) return BadInput("Bad push request.");
  return {200, R"({"Status":0,"Message":""})",
          "push from member " + std::to_string(*from) + " to member " + std::to_string(*to) + " for game " +
              std::to_string(*game)};
}

// Signs up a device under its token and answers with the new member's id as bare text. Refusals
// the client should act on, such as a missing or known token, go out with status 200 and an error
// object.
Reply RestServer::Impl::CreateGuest(const httplib::Request& req) {
  const auto body = ReadObject(req.body);
  if (!body) return BadInput("The body is not a JSON object.");
  const auto token = body->find("Token");
  // The order of the tests matters: get_ref throws unless the value is a string, so the type is
  // tested before the length.
  if (token == body->end() || !token->is_string() || token->get_ref<const std::string&>().empty() ||
      token->get_ref<const std::string&>().size() > kMaxTokenLength)
    return {200, ErrorObject("1", "Token is required."), "guest sign-up without a token"};
  // The language falls back instead of being refused: 2 or "2" gives 2, while a missing field or 7
  // gives 1.
  const int languageId = static_cast<int>(NumberField(*body, "LanguageId").value_or(1) == 2 ? 2 : 1);
  const std::string& deviceToken = token->get_ref<const std::string&>();
  // Catches the common case of a known device before anything is created. It cannot replace the
  // check after CreateGuest, since two requests may pass it at the same time.
  if (members.FindGuestByToken(deviceToken))
    return {200, ErrorObject("12", "Token already exists."), "guest sign-up for a known device"};
  const auto guest = members.CreateGuest(deviceToken, languageId);
  if (!guest) {
    // Another request may have taken the token in between; else the store is full.
    if (members.FindGuestByToken(deviceToken))
      return {200, ErrorObject("12", "Token already exists."), "guest sign-up for a known device"};
    return StoreFull();
  }
  return {200, std::to_string(guest->id), "new guest " + std::to_string(guest->id)};
}

// Missing text fields are passed on as empty strings, so CreateAccount decides what is incomplete
// and the rules stay in one place.
Reply RestServer::Impl::CreateMember(const httplib::Request& req) {
  const auto body = ReadObject(req.body);
  if (!body) return BadInput("The body is not a JSON object.");
  const int languageId = static_cast<int>(NumberField(*body, "LanguageId").value_or(1) == 2 ? 2 : 1);
  const Members::Registration made = members.CreateAccount(
      TextField(*body, "Email").value_or(""), TextField(*body, "ScreenName").value_or(""),
      TextField(*body, "Password").value_or(""), languageId);
  switch (made.refusal) {
    case Members::Refusal::None:
      // The member is read under Refusal::None alone; the other cases do not touch it.
      return {200, std::to_string(made.member->id), "new account " + std::to_string(made.member->id)};
    case Members::Refusal::Incomplete:
      return {200, ErrorObject("1", "Missing fields."), "registration refused: incomplete"};
    case Members::Refusal::BadScreenName:
      return {200, ErrorObject("3", "Invalid screen name."), "registration refused: screen name"};
    case Members::Refusal::EmailTaken:
      return {200, ErrorObject("8", "E-mail already registered."), "registration refused: e-mail taken"};
    case Members::Refusal::ScreenNameTaken:
      return {200, ErrorObject("9", "Screen name taken."), "registration refused: screen name taken"};
    // Handled below the switch with status 503, unlike the refusals above, which the client can do
    // something about.
    case Members::Refusal::Full:
      break;
  }
  return StoreFull();
}

// Accounts log in by name or e-mail with a password, guests by the token of their device. Both
// ways end in the same {"MemberId":..} answer, and neither creates a member.
Reply RestServer::Impl::Login(const httplib::Request& req) {
  const auto body = ReadObject(req.body);
  if (!body) return BadInput("The body is not a JSON object.");
  // A missing isGuest reads as empty, so the request counts as an account login.
  const bool guest = EqualsIgnoringCase(req.get_param_value("isGuest"), "True");
  if (!guest) {
    // This one flag picks both the field read from the body and the way the store looks it up, so
    // the two cannot disagree.
    const bool byEmail = EqualsIgnoringCase(req.get_param_value("IsEmailAuthentication"), "True");
    const auto account = members.FindAccount(TextField(*body, byEmail ? "Email" : "Username").value_or(""),
                                             byEmail, TextField(*body, "Password").value_or(""));
    // An unknown name and a wrong password share this answer and this log line.
    if (!account) return {200, ErrorObject("1", "No such account."), "login refused: no such account"};
    return Json(json{{"MemberId", account->id}}.dump());
  }
  const auto device = body->find("DeviceId");
  if (device == body->end() || !device->is_string())
    return {200, ErrorObject("1", "No such account."), "login refused: no device"};
  const auto member = members.FindGuestByToken(device->get<std::string>());
  if (!member) return {200, ErrorObject("1", "No such account."), "login refused: unknown device"};
  return Json(json{{"MemberId", member->id}}.dump());
}

// Changes the language and nothing else; other fields of the body are ignored. A language other
// than 1 or 2 is refused here, whereas the sign-up methods fall back to 1.
Reply RestServer::Impl::UpdateMemberInfo(std::string_view idText, const httplib::Request& req) {
  const auto id = ReadId(idText);
  if (!id) return BadInput("Bad member id.");
  const auto body = ReadObject(req.body);
  if (!body) return BadInput("The body is not a JSON object.");
  const auto languageId = NumberField(*body, "LanguageId");
  if (!languageId || (*languageId != 1 && *languageId != 2)) return BadInput("Bad LanguageId.");
  if (!members.Update(*id,
                      [&languageId](devserver::Member& m) { m.languageId = static_cast<int>(*languageId); }))
    return StoreFull();
  return {200, "", {}};
}

// Neither the address, the PIN nor the password goes into a log line: members are named by id.
Reply RestServer::Impl::RequestPin(const httplib::Request& req) {
  // An unreadable body is answered with "Status" and "Message" as well, not with BadInput's error
  // object, so the reset answers keep one shape.
  const auto body = ReadObject(req.body);
  if (!body)
    return {400, json{{"Status", 3}, {"Message", "The body is not a JSON object."}}.dump(), "bad body"};
  const std::optional<std::string> email = TextField(*body, "email");
  if (!email) return ResetAnswer(2, "Please enter your e-mail address.", "PIN request without an e-mail");
  const std::optional<devserver::Member> member = members.FindByEmail(*email);
  if (!member)
    return ResetAnswer(1, "No account uses this e-mail address.", "PIN request for an unknown e-mail");
  // The mail goes to the address stored with the member and not to the text of the request. When
  // Issue fails, no earlier PIN can be relied on either.
  if (!resets.Issue(member->id, member->email))
    return ResetAnswer(4, "The e-mail could not be sent. Please try again later.",
                       "PIN for member " + std::to_string(member->id) + " not mailed");
  return ResetAnswer(0, "A PIN was sent to your e-mail address.",
                     "PIN mailed to member " + std::to_string(member->id));
}

// Changes a password in exchange for a PIN. The steps go from the fields to the member, the PIN
// and the new password, and each failure has a number of its own.
Reply RestServer::Impl::RedeemPin(const httplib::Request& req) {
  const auto body = ReadObject(req.body);
  if (!body)
    return {400, json{{"Status", 3}, {"Message", "The body is not a JSON object."}}.dump(), "bad body"};
  const std::optional<std::string> email = TextField(*body, "email");
  const std::optional<std::string> pin = TextField(*body, "pinCode");
  const std::optional<std::string> password = TextField(*body, "newPassword");
  // Tested before Redeem, so a form with an empty field does not use up one of the PIN's tries.
  if (!email || !pin || !password)
    return ResetAnswer(2, "Please fill in every field.", "PIN redemption with a field missing");
  const std::optional<devserver::Member> member = members.FindByEmail(*email);
  if (!member)
    return ResetAnswer(1, "No account uses this e-mail address.", "PIN redemption for an unknown e-mail");
  const std::string who = "member " + std::to_string(member->id);
  // A right PIN is spent by this call. If the password then cannot be stored, the member has to
  // ask for a new PIN.
  switch (resets.Redeem(member->id, *pin)) {
    case PasswordResets::Verdict::kRedeemed:
      break;
    case PasswordResets::Verdict::kWrong:
      return ResetAnswer(5, "The PIN is not correct.", "wrong PIN for " + who);
    case PasswordResets::Verdict::kNoPin:
      return ResetAnswer(6, "The PIN has expired. Please ask for a new one.", "no live PIN for " + who);
  }
  if (!members.SetPassword(member->id, *password))
    return ResetAnswer(7, "The password could not be changed. Please try again later.",
                       "password of " + who + " not stored");
  return ResetAnswer(0, "Your password was changed.", "password of " + who + " reset");
}

// Sets up the state without listening; that begins with Start.
RestServer::RestServer(const Options& options, Members& members, Presence& presence, Log& log)
    : impl_(std::make_unique<Impl>(options, members, presence, log)) {}

// Serving has to end before impl_ is destroyed, because the handlers use Impl by reference.
RestServer::~RestServer() {
  Stop();
}

// Registers the handlers first and begins to listen afterwards, so the first request already finds
// them. Returns false when no port could be opened.
bool RestServer::Start() {
  Impl& impl = *impl_;
  httplib::Server& server = impl.server;
  // Captures Impl and not the RestServer; Impl sits on the heap behind impl_ and keeps its
  // address.
  const auto handler = [&impl](const httplib::Request& req, httplib::Response& res) {
    impl.Handle(req, res);
  };
  // One pattern takes every path, and the real routing happens in Route. DELETE has no route, but
  // registering it gives such requests the same checks and log line as the others.
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Delete(".*", handler);
  server.set_logger([&impl](const httplib::Request& req, const httplib::Response& res) {
    // Requests the library answered itself (too large, unreadable).
    if (!std::exchange(tLogged, false))
      impl.log.Line("rest", req.method + " " + LoggedPath(req.target) + " " + std::to_string(res.status));
  });
  // A wanted port of 0 comes back as the one the system picked, which is the number port()
  // reports. A result of 0 means failure.
  impl.port = impl.serving.Start(server, impl.wantedPort, kMaxPayload);
  if (impl.port == 0) return false;
  impl.log.Line("rest", "listening on 127.0.0.1:" + std::to_string(impl.port.load()));
  return true;
}

// The destructor calls this too, so after an explicit Stop it runs a second time, and
// HttpThread::Stop has to cope with that.
void RestServer::Stop() {
  impl_->serving.Stop(impl_->server);
}

// 0 until Start has succeeded; Stop does not reset it.
int RestServer::port() const {
  return impl_->port;
}

}  // namespace devserver
