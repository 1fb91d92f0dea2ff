#include <gtest/gtest.h>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/Rooms.h"
#include "tests/devserver/SignedRest.h"

namespace {

using nlohmann::json;

// Given to the server as its signing key and used by Sign as the default, so both ends agree
// unless a test passes another key.
const std::string kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

using devserver_test::FormEncode;
using devserver_test::NowMs;

// Fills in the shared key, so a test names a key only when it wants a different one. The time t is
// in milliseconds, like NowMs.
std::string Sign(const std::string& method, const std::string& pathText, const std::string& body,
                 std::int64_t t, const std::string& key = kKey) {
  return devserver_test::Sign(method, pathText, body, t, key);
}

// Chooses how Headers signs: with the shared key, not at all, with another key, or with the shared
// key and a time in the past.
enum class Signature { kGood, kNone, kWrongKey, kStale };

// Holds one running server and one client per test. Google Test builds a new fixture object for
// each TEST_F, which is why tests can reuse member ids such as 100001 and still count on starting
// values.
class DevServerRestTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use server_ and
  // client_ without checking them. The port is read only after Start, once the server is up.
  void SetUp() override {
    devserver::Options options;
    options.signingKey = kKey;
    options.tablePassword = "4321";
    options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
    options.servicesPassword = "services-pass";
    options.quiet = true;
    server_ = std::make_unique<devserver::DevServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->restPort());
    // Bounds the wait for an answer, so a request the server never finishes ends as an empty
    // result that the ASSERT_TRUE checks catch.
    client_->set_read_timeout(std::chrono::seconds(10));
  }

  void TearDown() override {
    // The server's own account of a failed test.
    if (HasFailure() && server_)
      for (const std::string& line : server_->log().Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Builds the headers for one request. Target is the path with its query, and body must be
  // exactly what is sent, since both go into the signature.
  httplib::Headers Headers(const std::string& method, const std::string& target, const std::string& body,
                           Signature signature = Signature::kGood) const {
    httplib::Headers headers = {{"appName", "Pendramor"},
                                {"appVersion", "2.14.0"},
                                {"deviceName", FormEncode("Test phone")},
                                {"store", "PlayStore"}};
    // A GET is signed over "/v0.1/sync/time?t1=5" as it stands, while a POST or PUT is signed over
    // the address with scheme, host and port in front. The port comes from the running server, so
    // headers built before a Restart do not fit the new one.
    const std::string pathText =
        method == "GET" ? target : "http://127.0.0.1:" + std::to_string(server_->restPort()) + target;
    // A stale signature is correct in all but its time, which lies 301 seconds back, so its
    // refusal can only come from the age check.
    const std::int64_t t = signature == Signature::kStale ? NowMs() - 301'000 : NowMs();
    // The wrong key has the same length as the real one, 64 characters, so a refusal comes from
    // its value and not from its size.
    const std::string key = signature == Signature::kWrongKey ? std::string(64, 'f') : kKey;
    // With kNone the header is left out altogether instead of being sent empty, which is the case
    // the log calls a missing signature.
    if (signature != Signature::kNone)
      headers.emplace("X-signature", FormEncode(Sign(method, pathText, body, t, key)));
    return headers;
  }

  // Path is given without its leading slash and version, and may carry a query. The result is
  // false when no answer arrived, so callers test it before reading the status.
  httplib::Result Get(const std::string& path, Signature signature = Signature::kGood) {
    const std::string target = "/v0.1/" + path;
    return client_->Get(target.c_str(), Headers("GET", target, "", signature));
  }

  // The extra headers are added after signing and are not part of the signed text.
  // httplib::Headers is a multimap, so an extra with a name already present would be sent as a
  // second value and would not replace the first.
  httplib::Result Post(const std::string& path, const std::string& body,
                       Signature signature = Signature::kGood, const httplib::Headers& extra = {}) {
    const std::string target = "/v0.1/" + path;
    httplib::Headers headers = Headers("POST", target, body, signature);
    headers.insert(extra.begin(), extra.end());
    return client_->Post(target.c_str(), headers, body, "application/json");
  }

  // A life asked for as the client asks, with its security header.
  httplib::Result PostLife(const std::string& member, const std::string& body) {
    // The key is 64 nines, a text easy to find again: a later test searches the log for it to show
    // that it is not written there.
    return Post("members/" + member + "/rotatingLives", body, Signature::kGood,
                {{"AuthorizationKey", std::string(64, '9')}});
  }

  // Starts a second server within a test. The signing key, passwords and quiet flag are
  // overwritten, so a caller sets only what it wants changed, such as vip or artDir. Members
  // created before the call belong to the old server, and the port has to be read again.
  void Restart(devserver::Options options) {
    // The client goes first, so its connection is closed before the server it talks to is
    // destroyed; the old server is gone before the new one starts.
    client_.reset();
    server_.reset();
    options.signingKey = kKey;
    options.tablePassword = "4321";
    options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
    options.servicesPassword = "services-pass";
    options.quiet = true;
    server_ = std::make_unique<devserver::DevServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->restPort());
    client_->set_read_timeout(std::chrono::seconds(10));
  }

  // The body defaults to the word PUT, sent as plain text. It is signed like a POST body, so the
  // same string must go to Headers and to the client.
  httplib::Result Put(const std::string& path, const std::string& body = "PUT") {
    const std::string target = "/v0.1/" + path;
    return client_->Put(target.c_str(), Headers("PUT", target, body), body, "text/plain");
  }

  // Uses EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
  // returns a value. Without an answer it returns null. A body that is not JSON gives a discarded
  // value instead of an exception, so the caller's own comparisons fail with a readable message.
  json GetJson(const std::string& path) {
    auto res = Get(path);
    EXPECT_TRUE(res) << path;
    if (!res) return {};
    EXPECT_EQ(res->status, 200) << path;
    return json::parse(res->body, nullptr, false);
  }

  // Declared before client_ and so destroyed after it, since members are destroyed in reverse
  // order.
  std::unique_ptr<devserver::DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

// The query for a full private profile. It begins with the question mark, so it is appended
// directly to "members/<id>".
const std::string kMemberQuery =
    "?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=True&self=True";

TEST_F(DevServerRestTest, CreatesSignsInAndReadsBackAGuest) {
  auto created = Post("members/createnewguest",
                      R"({"LanguageId":"2","SourceAppId":"11","Gender":1,"Token":"device-aa11"})");
  ASSERT_TRUE(created);
  ASSERT_EQ(created->status, 200);
  // std::stoi stops at the first character that is not a digit, so it would accept "100001 x".
  // Turning the number back into text and comparing it with the body catches such extras, and
  // leading zeros too. The same pair of steps is used in later tests.
  const int id = std::stoi(created->body);
  EXPECT_EQ(created->body, std::to_string(id)) << "a plain decimal id";

  auto login = Post("authentication/?IsEmailAuthentication=False&IsKeepLoggedInToken=False&isGuest=True",
                    R"({"Username":"","Email":"","Password":"","FbId":0,"DeviceId":"device-aa11"})");
  ASSERT_TRUE(login);
  // Compares the whole object, so an additional field in the login answer would fail the test as
  // well.
  EXPECT_EQ(json::parse(login->body), (json{{"MemberId", id}}));

  const json member = GetJson("members/" + std::to_string(id) + kMemberQuery);
  EXPECT_EQ(member["Id"], id);
  // Takes the fee of the first room in the server's own list instead of a fixed number, so the
  // check follows a change of fees: a new guest must hold strictly more than that fee.
  const int cheapestFee = devserver::Rooms().front().entryCoins;
  ASSERT_TRUE(member["QuorinCoins"].is_number_integer());
  EXPECT_GT(member["QuorinCoins"].get<std::int64_t>(), cheapestFee);
  EXPECT_GT(member["Crystals"].get<int>(), 0);
  EXPECT_EQ(member["QuorinGamesStarted"], 0);
  EXPECT_EQ(member["IsPremium"], 0) << "a number, not a flag";
  // Flags of this kind travel as the texts "True" and "False", not as JSON booleans, while
  // IsPremium above is a number.
  EXPECT_EQ(member["IsBanned"], "False");
  EXPECT_EQ(member["IsSuspended"], "False");
  // The language was sent as the text "2" and must come back as the number 2.
  EXPECT_EQ(member["LanguageId"], 2);
  EXPECT_EQ(member["QuorinLevel"], 1);
  EXPECT_TRUE(member["SignUpDate"].get<std::string>().starts_with("/Date("));
}

// The device token identifies a guest, so a second creation with the same token must not make
// another member. The error code is a text, "12", not a number.
TEST_F(DevServerRestTest, ARepeatedDeviceTokenGetsTheTokenError) {
  const std::string body = R"({"LanguageId":"1","SourceAppId":"11","Gender":1,"Token":"device-bb22"})";
  ASSERT_EQ(Post("members/createnewguest", body)->status, 200);
  auto again = Post("members/createnewguest", body);
  ASSERT_TRUE(again);
  const json reply = json::parse(again->body);
  EXPECT_EQ(reply["Error"]["ErrorCode"], "12");
  EXPECT_EQ(reply["Error"]["Message"], "Token already exists.");
}

// Three ways to fail: a device that never registered, an email login nobody registered, and a
// guest login without a DeviceId field. All of them get the same code, "1".
TEST_F(DevServerRestTest, SignsInOnlyKnownGuestDevices) {
  struct Case {
    const char* query;
    const char* body;
  };
  const Case cases[] = {
      {"&isGuest=True", R"({"Username":"","Email":"","Password":"","FbId":0,"DeviceId":"never-seen"})"},
      {"&isGuest=False", R"({"Username":"","Email":"a@b.c","Password":"x","FbId":0,"DeviceId":""})"},
      {"&isGuest=True", R"({"Username":"","Email":"","Password":"","FbId":0})"},
  };
  for (const Case& c : cases) {
    auto res =
        Post(std::string("authentication/?IsEmailAuthentication=False&IsKeepLoggedInToken=False") + c.query,
             c.body);
    ASSERT_TRUE(res) << c.body;
    EXPECT_EQ(json::parse(res->body)["Error"]["ErrorCode"], "1") << c.body;
  }
}

TEST_F(DevServerRestTest, RegistersGameAccountsAndSignsThemInByEmailOrNameWithTheirPassword) {
  auto body = [](const char* email, const char* name, const char* password) {
    // Building the body with json and dump escapes the password. A quote and a backslash pasted
    // into a raw text would break the JSON, and the password used below contains both.
    return json{{"Email", email},     {"LanguageId", "2"}, {"SourceAppId", "11"}, {"Password", password},
                {"ScreenName", name}, {"FacebookId", -1},  {"Gender", 1},         {"ReceiveEmails", 1}}
        .dump();
  };
  constexpr char kRegister[] = "members/?Referred=false&IsAutoVerified=False";
  auto made = Post(kRegister, body("noor@example.com", "noor_7", R"(p"a\ss)"));
  ASSERT_TRUE(made);
  const int id = std::stoi(made->body);
  EXPECT_EQ(made->body, std::to_string(id));
  // Reads the member back to show that the name was stored with the account the answer named.
  EXPECT_EQ(GetJson("members/" + std::to_string(id) + kMemberQuery)["ScreenName"], "noor_7");

  // Each row breaks one rule and keeps the rest valid. The first two differ from the registered
  // account only in upper and lower case, so they show that emails and names are compared without
  // regard to case. The third has a space in its name and the fourth has no email.
  struct Refused {
    std::string body;
    const char* code;
  } refused[] = {{body("NOOR@example.com", "other", "x"), "8"},
                 {body("other@example.com", "Noor_7", "x"), "9"},
                 {body("third@example.com", "a b", "x"), "3"},
                 {body("", "fourth", "x"), "1"}};
  for (const Refused& r : refused) {
    auto res = Post(kRegister, r.body);
    ASSERT_TRUE(res) << r.body;
    EXPECT_EQ(json::parse(res->body)["Error"]["ErrorCode"], r.code) << r.body;
  }

  // The last row sends the right email and password in the Username field and must fail, so a
  // login by name does not fall back to the email.
  struct Login {
    bool byEmail;
    const char* who;
    const char* password;
    bool signedIn;
  } logins[] = {{true, "noor@example.com", R"(p"a\ss)", true},
                {false, "noor_7", R"(p"a\ss)", true},
                {true, "noor@example.com", "wrong", false},
                {false, "noor@example.com", R"(p"a\ss)", false}};
  for (const Login& l : logins) {
    // Only the field that matches byEmail is filled and the other stays empty; the query's
    // IsEmailAuthentication flag is set from the same value so that the two agree.
    const json request{{"Username", l.byEmail ? "" : l.who},
                       {"Email", l.byEmail ? l.who : ""},
                       {"Password", l.password},
                       {"FbId", 0},
                       {"DeviceId", ""}};
    auto res = Post(std::string("authentication/?IsEmailAuthentication=") + (l.byEmail ? "True" : "False") +
                        "&IsKeepLoggedInToken=False&isGuest=False",
                    request.dump());
    ASSERT_TRUE(res);
    if (l.signedIn)
      EXPECT_EQ(json::parse(res->body), (json{{"MemberId", id}})) << l.who;
    else
      EXPECT_EQ(json::parse(res->body)["Error"]["ErrorCode"], "1") << l.who << " / " << l.password;
  }
  for (const std::string& line : server_->log().Lines())
    EXPECT_EQ(line.find("p\"a"), std::string::npos) << line;
}

TEST_F(DevServerRestTest, RefusesBadMissingAndStaleSignatures) {
  const std::string body = R"({"Token":"device-cc33"})";
  // The same body is sent under all three bad signatures, and again with a good one at the end, so
  // a token stored by a refused request would show up there.
  for (Signature signature : {Signature::kWrongKey, Signature::kNone, Signature::kStale}) {
    auto post = Post("members/createnewguest", body, signature);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 401);
    EXPECT_EQ(post->body, "Failed");
    auto get = Get("gameTypes/getKolvisaGames?platform=quorin-new", signature);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 401);
  }
  // The log names the method, the path and the reason. The three POST lines differ only in the
  // reason, which tells a maintainer which check turned the request away; the client sees just 401
  // and "Failed".
  devserver::Log& log = server_->log();
  EXPECT_TRUE(log.Contains("refused POST /v0.1/members/createnewguest: bad signature"));
  EXPECT_TRUE(log.Contains("refused POST /v0.1/members/createnewguest: missing signature"));
  EXPECT_TRUE(log.Contains("refused POST /v0.1/members/createnewguest: stale signature"));
  EXPECT_TRUE(log.Contains("refused GET /v0.1/gameTypes/getKolvisaGames: bad signature"));
  // A refusal must not copy the key, the body or the query into the log. The path is logged
  // without its query, hence the search for the platform parameter.
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    EXPECT_EQ(line.find("device-cc33"), std::string::npos) << line;
    EXPECT_EQ(line.find("platform=quorin-new"), std::string::npos) << line;
  }
  // Nothing refused was acted on.
  auto created = Post("members/createnewguest", body);
  EXPECT_EQ(created->status, 200);
  EXPECT_FALSE(created->body.empty());
  // A new guest's answer consists of digits only. Had a refused request already stored the token,
  // the answer would be the error object, which fails this check.
  EXPECT_EQ(created->body.find_first_not_of("0123456789"), std::string::npos) << created->body;
}

TEST_F(DevServerRestTest, SignsTheWholeAddressOfAPostAndOnlyThePathOfAGet) {
  // A POST signed over its path alone, as a GET is, does not pass.
  const std::string target = "/v0.1/members/createnewguest";
  const std::string body = R"({"Token":"device-dd44"})";
  // Called as for a GET just to obtain the fixed headers; the signature that comes with them is
  // replaced below.
  httplib::Headers headers = Headers("GET", target, "");
  // The old signature has to be erased first: in a multimap, emplace would leave both values in
  // the request.
  headers.erase("X-signature");
  // Method, body, time and key are all right here and only the address lacks its scheme, host and
  // port, so the 401 below can come from nothing else.
  headers.emplace("X-signature", FormEncode(Sign("POST", target, body, NowMs())));
  auto res = client_->Post(target.c_str(), headers, body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  // The method and path are compared in lower case, as the client signs them.
  headers.erase("X-signature");
  // The scheme and path are signed in capitals while the request itself is sent to the ordinary
  // lower-case target.
  const std::string address =
      "HTTP://127.0.0.1:" + std::to_string(server_->restPort()) + "/V0.1/members/createnewguest";
  headers.emplace("X-signature", FormEncode(Sign("post", address, body, NowMs())));
  res = client_->Post(target.c_str(), headers, body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(DevServerRestTest, RefusesARequestWithoutTheFixedHeaders) {
  // The fixture also sends deviceName, but this test makes no claim about requests without it.
  for (const char* missing : {"appName", "appVersion", "store"}) {
    const std::string target = "/v0.1/sync/time?t1=5";
    httplib::Headers headers = Headers("GET", target, "");
    // The signature stays valid because the headers are not part of the signed text, so the 400 is
    // caused by the absent header alone.
    headers.erase(missing);
    auto res = client_->Get(target.c_str(), headers);
    ASSERT_TRUE(res) << missing;
    EXPECT_EQ(res->status, 400) << missing;
    EXPECT_TRUE(server_->log().Contains(std::string("missing header ") + missing)) << missing;
  }
  const std::string target = "/v0.1/sync/time?t1=5";
  httplib::Headers headers = Headers("GET", target, "");
  // A header that is present with a wrong value must be refused just like an absent one.
  headers.erase("appName");
  headers.emplace("appName", "Other");
  EXPECT_EQ(client_->Get(target.c_str(), headers)->status, 400);
}

// Unknown paths still get status 200, with "{}" for a GET and an empty body for a POST, so an
// unhandled request shows only in the log. Other tests rely on that by searching the log for
// "unanswered".
TEST_F(DevServerRestTest, AnswersAnUnknownGetWithAnEmptyObjectAndLogsIt) {
  auto res = Get("some/path?secret=hunter2");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "{}");
  auto post = Post("another/path", R"({"a":1})");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 200);
  EXPECT_EQ(post->body, "");
  EXPECT_TRUE(server_->log().Contains("unanswered GET /v0.1/some/path"));
  EXPECT_TRUE(server_->log().Contains("unanswered POST /v0.1/another/path"));
  EXPECT_FALSE(server_->log().Contains("hunter2"));
}

TEST_F(DevServerRestTest, TheCatalogueHoldsTheCasualAndVipRoomsWithTheKeysTheClientReads) {
  const json catalogue = GetJson("gameTypes/getKolvisaGames?platform=quorin-new");
  ASSERT_TRUE(catalogue.is_object());
  EXPECT_FALSE(catalogue.contains("League"));
  // Returns a copy of the room, or null when the mode has no such setting, which the is_object
  // checks then catch. The mode itself must exist in the catalogue, because [] on a const json
  // needs the key to be there.
  auto find = [&catalogue](const char* mode, int setting) -> json {
    for (const json& room : catalogue[mode])
      if (room["KolvisaGameTypeSettingsId"] == setting) return room;
    return {};
  };
  const char* const keys[] = {"AltCr",          "EntryCr",         "EntryQuorinCoins",
                              "LeavePenalty",   "LoseCr",          "LoseQuorinCoins",
                              "LoseQuorinXP",   "BugattiOnly",     "AllowChat",
                              "AllowTaunt",     "HasChatCooldown", "KolvisaGameTypeSettingsId",
                              "WinCr",          "WinQuorinCoins",  "WinQuorinXP",
                              "MinQuorinLevel", "Theme",           "Key"};
  // One casual and one VIP room stand for the rest; the key list is the same for both modes.
  for (const auto& [mode, setting] : {std::pair{"FFA", 3}, std::pair{"Premium", 12}}) {
    const json room = find(mode, setting);
    ASSERT_TRUE(room.is_object()) << mode << " " << setting;
    for (const char* key : keys) EXPECT_TRUE(room.contains(key)) << setting << " " << key;
    EXPECT_TRUE(room["EntryQuorinCoins"].is_number_integer());
    // A text and not a boolean, like the member flags.
    EXPECT_EQ(room["AllowChat"], "True");
    EXPECT_TRUE(room["Theme"]["ID"].is_number_integer());
  }
  const json lounge = find("Premium", 15);
  ASSERT_TRUE(lounge.is_object());
  EXPECT_EQ(lounge["Theme"]["URLHi"], "25") << "the sheesha lounge's picture";
  EXPECT_GT(lounge["MinQuorinLevel"], 1);
  EXPECT_GT(lounge["EntryQuorinCoins"], 0);
  EXPECT_GT(lounge["WinQuorinCoins"], lounge["EntryQuorinCoins"]);
  ASSERT_EQ(catalogue["Friendly"].size(), 1u);
  // FriendSlider is a text that holds JSON, so it is parsed a second time. It needs ordered_json
  // because the plain json type sorts its keys as text, which would give 0, 10000, 2500, 500,
  // 50000 and hide the order the server wrote.
  const auto slider =
      nlohmann::ordered_json::parse(catalogue["Friendly"][0]["FriendSlider"].get<std::string>())["slider"];
  ASSERT_TRUE(slider.is_object());
  std::vector<int> entries;
  for (const auto& [entry, prize] : slider.items()) entries.push_back(std::stoi(entry));
  EXPECT_EQ(entries, (std::vector<int>{0, 500, 2500, 10000, 50000}))
      << "the stakes come in the slider's order";
}

TEST_F(DevServerRestTest, AnswersTheStartUpAndSyncRequestsInTheirShapes) {
  const json versions = GetJson("versions/devicesVersion");
  ASSERT_TRUE(versions.is_array());
  EXPECT_EQ(versions[0]["DeviceType"], "quorinAndroid");
  EXPECT_EQ(versions[0]["Version"], "2.14.0");
  // A real JSON boolean here, unlike the "False" texts of the member answers.
  EXPECT_EQ(versions[0]["Mandatory"], false);

  const json time = GetJson("sync/time?t1=1234");
  EXPECT_EQ(time["t1"], 1234);
  // The server's clock in milliseconds, allowed to differ by one minute, which leaves room for a
  // slow run. The t1 value is the client's own number sent back.
  EXPECT_NEAR(static_cast<double>(time["t2"].get<std::int64_t>()), static_cast<double>(NowMs()), 60'000);

  const json levels = GetJson("scores/GetQuorinLevels");
  // Compared with the server's own table, so adding a level does not break the test. The first row
  // must still be level 1.
  ASSERT_EQ(levels["Data"].size(), devserver::Levels().size());
  EXPECT_EQ(levels["Data"][0]["QuorinLevel"], 1);
  EXPECT_TRUE(levels["Data"][0]["QuorinRank"].is_string());

  const json counts = GetJson("scores/quorinGameStats");
  // One row for each room and one more.
  ASSERT_EQ(counts["Data"].size(), devserver::Rooms().size() + 1);
  for (const json& row : counts["Data"]) {
    EXPECT_TRUE(row["type"].is_string());
    EXPECT_TRUE(row["countPlayers"].is_number_integer());
  }

  struct Case {
    std::string path;
    std::string body;
  };
  // Answers for a member with nothing to show. They are compared after parsing, so spacing and key
  // order do not matter, but an extra or absent field does.
  const std::vector<Case> empties = {
      {"notifications/?MemberId=100001&RecordCount=20&IsRead=false",
       R"({"Total":0,"UnreadCount":0,"Items":[]})"},
      {"members/100001/closet?forQuorin=true", R"({"Id":100001,"Items":[]})"},
      {"members/100001/promodeal", R"({"Data":[]})"},
      {"members/dailydeal", R"({"Data":[],"Message":"","Status":0})"},
      {"members/rewardedVideos", R"({"Data":[]})"},
      {"members/PurchasesOptions?platformType=quorin", "[]"},
      {"members/PurchasesOptions?platformType=quorin&Type=crystals", "[]"},
      {"members/100001/kv/get/freeGifts", "{}"},
      {"gameTypes/getRotatingGameLives?rotatingGameId=0&memberId=100001",
       R"({"Lives":0,"MaxExtra":0,"Purchased":0})"},
  };
  for (const Case& c : empties) EXPECT_EQ(GetJson(c.path), json::parse(c.body)) << c.path;
  const json rewards = GetJson("members/100001/DailyRewards");
  EXPECT_EQ(rewards["Data"]["currentReward"], "Unavailable");
  EXPECT_EQ(rewards["Data"]["dailyRewards"], json::array());
  // Needed because an unknown GET also gets 200 and "{}", the same answer expected for freeGifts
  // above. Only the log shows that a handler answered each of these paths.
  for (const std::string& line : server_->log().Lines())
    EXPECT_EQ(line.find("unanswered"), std::string::npos) << line;
}

TEST_F(DevServerRestTest, AnswersTheHomeScreensMemberRefreshesWithTheMember) {
  auto created = Post("members/createnewguest",
                      R"({"LanguageId":"1","SourceAppId":"11","Gender":1,"Token":"device-home1"})");
  ASSERT_TRUE(created);
  // The id is used as the text the server sent, which goes straight into the paths; it is turned
  // into a number only for comparisons.
  const std::string id = created->body;
  // The weekly-forced refresh, the ordinary one and the throttled one.
  for (const std::string query :
       {"?IncludeWardrobe=False&IncludeRank=False&InfoLevel=Private&fullAchievementsHistory=True&self=True"
        "&forceUpdate=True&includeAchievements=True",
        "?IncludeWardrobe=False&IncludeRank=False&InfoLevel=Private&fullAchievementsHistory=False&self=True"
        "&forceUpdate=True&includeAchievements=True",
        "?IncludeWardrobe=True&IncludeRank=True&InfoLevel=Private&fullAchievementsHistory=False&self=True"}) {
    // The server must send the member whichever wardrobe, rank and history flags the query
    // carries.
    const json member = GetJson("members/" + id + query);
    EXPECT_EQ(member["Id"], std::stoi(id)) << query;
    EXPECT_EQ(member["IsBanned"], "False") << query;
  }
  EXPECT_EQ(GetJson("members/" + id + "/promodeal"), json::parse(R"({"Data":[]})"));
  // The language arrives as a number here, whereas the creation request sent it as a text; both
  // forms must be understood. It goes from 1 to 2, so the read below proves a change.
  auto language = Post("members/" + id + "/UpdateMemberInfo", R"({"LanguageId":2})");
  ASSERT_TRUE(language);
  EXPECT_EQ(language->status, 200);
  EXPECT_EQ(GetJson("members/" + id + kMemberQuery)["LanguageId"], 2);
}

// Member 7001 is not created by this test, yet it can be updated and read. Success is an empty
// body with status 200, so the new value has to be checked with a second request.
TEST_F(DevServerRestTest, StoresTheReportedLanguage) {
  auto res = Post("members/7001/UpdateMemberInfo", R"({"LanguageId":2})");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "");
  EXPECT_EQ(GetJson("members/7001" + kMemberQuery)["LanguageId"], 2);
}

TEST_F(DevServerRestTest, ReadsMemberCoinsAfterAGameChangedThem) {
  const json before = GetJson("members/7002" + kMemberQuery);
  EXPECT_EQ(before["ScreenName"], "Lina");
  // Changes the member directly in the server's store, which works because the server runs in the
  // same process. The next HTTP read must show it, so profile answers may not come from an older
  // copy.
  server_->members().Update(7002, [](devserver::Member& m) {
    m.coins += 900;
    m.xp += 40;
    ++m.gamesStarted;
  });
  // Each value is compared with the one read before plus the change, so the test does not depend
  // on what the member starts with.
  const json after = GetJson("members/7002" + kMemberQuery);
  EXPECT_EQ(after["QuorinCoins"].get<std::int64_t>(), before["QuorinCoins"].get<std::int64_t>() + 900);
  EXPECT_EQ(after["QuorinXP"].get<std::int64_t>(), before["QuorinXP"].get<std::int64_t>() + 40);
  EXPECT_EQ(after["QuorinGamesStarted"], before["QuorinGamesStarted"].get<int>() + 1);
}

// Sends input that is malformed, too deep, too long or out of range, one request after another to
// the same server, so a crash on one would show in those that follow.
TEST_F(DevServerRestTest, AnswersBadInputWithAnErrorAndKeepsServing) {
  struct Case {
    const char* method;
    std::string path;
    std::string body;
  };
  // The 5000 open brackets test deep nesting. 99999999999999999999 is larger than an unsigned
  // 64-bit integer can hold, at most 18446744073709551615, so it has to be caught while reading.
  // The bytes ff fe are not valid UTF-8.
  const std::vector<Case> cases = {
      {"POST", "members/createnewguest", "not json"},
      {"POST", "members/createnewguest", std::string(5000, '[')},
      {"POST", "members/createnewguest", R"({"Token":17})"},
      {"POST", "members/createnewguest", R"({"Token":")" + std::string(1000, 'x') + "\"}"},
      {"POST", "members/createnewguest", R"({"LanguageId":"1"})"},
      {"POST", "authentication/?isGuest=True", "[1,2"},
      {"POST", "members/99999999999999999999/UpdateMemberInfo", R"({"LanguageId":1})"},
      {"POST", "members/7001/UpdateMemberInfo", R"({"LanguageId":99999999999999999999})"},
      {"POST", "members/7001/UpdateMemberInfo", "\xff\xfe"},
      {"GET", "members/99999999999999999999", ""},
      {"GET", "members/-5", ""},
      {"GET", "members/abc", ""},
      {"GET", "members/0", ""},
      {"GET", "members/abc/closet", ""},
      {"GET", "sync/time?t1=soon", ""},
  };
  for (const Case& c : cases) {
    auto res = std::string(c.method) == "GET" ? Get(c.path) : Post(c.path, c.body);
    ASSERT_TRUE(res) << c.path;
    // Two kinds of refusal are accepted, 200 with an Error object or 400 with one. Parsing does
    // not throw, and contains is false for a discarded value, so a body that is not JSON fails the
    // check.
    if (res->status == 200) {
      // An answer the client reads as a refusal.
      EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("Error")) << c.path << " " << res->body;
    } else {
      EXPECT_EQ(res->status, 400) << c.path;
      EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("Error")) << c.path;
    }
  }
  // A body beyond the limit is turned away by the server as a whole.
  auto huge = Post("members/createnewguest", std::string(std::size_t{2} * 1024 * 1024, ' '));
  // The library may also close the connection before reading it all, which is a refusal too.
  if (huge) {
    // Two MiB of spaces. A missing result is accepted, but an answer with status 200 is not.
    EXPECT_NE(huge->status, 200);
  }
  // After all the bad input an ordinary request must still work.
  EXPECT_EQ(GetJson("sync/time?t1=1")["t1"], 1);
}

// Follows directly after "members/<id>". Another cart number or withCrystals=False is refused, as
// RefusesPurchasesAndUsesItCannotRead shows.
const std::string kCart = "/cart/1/items?InstantBuy=True&withCrystals=True";

// The product id is written as a number without quotes, for example
// {"ProductId":207,"Attributes":""}. The same id as a text is refused.
std::string Pack(int productId) {
  return R"({"ProductId":)" + std::to_string(productId) + R"(,"Attributes":""})";
}

// The closet's item of a product, or null.
json ClosetItem(const json& closet, int productId) {
  for (const json& item : closet["Items"])
    if (item["ProductId"] == productId) return item;
  // The null lets a caller tell a product that was never bought from one whose quantity has
  // dropped to 0, because a used-up entry stays in the closet.
  return nullptr;
}

TEST_F(DevServerRestTest, ListsTheTauntCategoryWithItsSixPacks) {
  const json categories = GetJson("categories/?forMobile=True");
  ASSERT_TRUE(categories.is_array());
  // Looks the category up by name, so its id and its place in the list may change without breaking
  // the test.
  const auto taunts = std::find_if(categories.begin(), categories.end(),
                                   [](const json& c) { return c["Name"] == "quorinTaunts"; });
  ASSERT_NE(taunts, categories.end()) << categories.dump();
  for (const char* key : {"Id", "ParentId", "DisplayOrder", "ProductCount", "StatusVal"})
    EXPECT_TRUE((*taunts)[key].is_number_integer()) << key;
  for (const char* key : {"ForMobile", "IsActive", "IsDeleted"})
    EXPECT_TRUE((*taunts)[key].is_string()) << key;
  EXPECT_EQ((*taunts)["IsActive"], "True");

  // Uses the id the category answer just gave, which ties the two requests together as a client
  // would.
  const json packs = GetJson("products/?CategoryId=" + std::to_string((*taunts)["Id"].get<int>()));
  ASSERT_TRUE(packs.is_array());
  std::vector<int> ids;
  for (const json& pack : packs) {
    ids.push_back(pack["Id"].get<int>());
    EXPECT_EQ(pack["ProductId"], pack["Id"]);
    EXPECT_FALSE(pack["Name"].get<std::string>().empty());
    EXPECT_FALSE(pack["Name_Ar"].get<std::string>().empty());
    EXPECT_GT(pack["CrystalsPrice"].get<int>(), 0);
    EXPECT_GT(pack["Quantity"].get<int>(), 0);
    // SpecialAttributes must be a text while ShopType on the next line must be an object; the two
    // are easy to mix up when a product is written out.
    EXPECT_TRUE(pack["SpecialAttributes"].is_string()) << "a text holding an object";
    EXPECT_TRUE(pack["ShopType"].is_object());
    EXPECT_TRUE(pack["PurchaseDate"].get<std::string>().starts_with("/Date("));
  }
  // Both the ids and their order are fixed. The checks on packs[0] below depend on product 207
  // coming first.
  EXPECT_EQ(ids, (std::vector<int>{207, 208, 209, 210, 211, 212}));
  EXPECT_EQ(packs[0]["Name"], "Punch");
  EXPECT_EQ(packs[0]["Quantity"], 3);
  EXPECT_EQ(packs[0]["CrystalsPrice"], 20);

  EXPECT_EQ(GetJson("products/?CategoryId=999"), json::array()) << "a category without products";
}

TEST_F(DevServerRestTest, SellsAPackForCrystalsIntoTheClosetWhileTheCrystalsLast) {
  const std::string id = "100001";
  // The steps below count down from these 50 crystals, so a different starting amount would make
  // them fail for a misleading reason.
  ASSERT_EQ(GetJson("members/" + id + kMemberQuery)["Crystals"], 50);
  // What one purchase should leave behind. Two packs at 20 take the crystals from 50 to 30 and 10
  // and the punches to 3 and 6; the third is refused because 10 is less than 20, and the unknown
  // product 999 changes nothing either.
  struct Step {
    int product;
    bool sold;
    int crystalsAfter;
    int punchesAfter;
  };
  // Punch costs 20 crystals for 3; an unknown product and too few crystals sell nothing.
  const Step steps[] = {{207, true, 30, 3}, {207, true, 10, 6}, {207, false, 10, 6}, {999, false, 10, 6}};
  // Stays 0 until the first sale and then keeps that sale's closet entry id.
  int entry = 0;
  for (const Step& step : steps) {
    auto res = Post("members/" + id + kCart, Pack(step.product));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Sold or not, the status is 200, so the number carries the outcome: a positive closet entry
    // id for a sale, zero or less for none.
    const int answer = std::stoi(res->body);
    EXPECT_EQ(res->body, std::to_string(answer)) << "a plain whole number";
    EXPECT_EQ(answer > 0, step.sold) << step.product << " " << res->body;
    if (step.sold && entry == 0) entry = answer;
    if (step.sold) {
      EXPECT_EQ(answer, entry) << "a second pack adds to the same closet entry";
    }
    const json closet = GetJson("members/" + id + "/closet?forQuorin=true");
    EXPECT_EQ(closet["Id"], 100001);
    // Checked on every step: buying the same product twice raises the quantity of one entry and
    // adds no second one.
    ASSERT_EQ(closet["Items"].size(), 1u) << closet.dump();
    const json punch = ClosetItem(closet, 207);
    EXPECT_EQ(punch["Id"], entry);
    EXPECT_EQ(punch["Quantity"], step.punchesAfter);
    EXPECT_EQ(punch["Name"], "Punch");
    EXPECT_EQ(GetJson("members/" + id + kMemberQuery)["Crystals"], step.crystalsAfter);
  }
  // The log tells the reasons for a refused sale apart, too few crystals or an unknown product,
  // which the answer's number is not asked to do here.
  EXPECT_TRUE(server_->log().Contains("member 100001 bought product 207 (Punch) for 20 crystals, 30 left"));
  EXPECT_TRUE(
      server_->log().Contains("no sale: member 100001 has 10 crystals, product 207 (Punch) costs 20"));
  EXPECT_TRUE(server_->log().Contains("which the store does not sell"));
  EXPECT_EQ(GetJson("members/100002/closet?forQuorin=true")["Items"], json::array())
      << "another member's closet stays empty";
}

TEST_F(DevServerRestTest, UsingATauntLowersItsQuantityToZeroAndNoFurther) {
  auto bought = Post("members/100001" + kCart, Pack(210));  // Thumbs Up: 5 for 10 crystals
  ASSERT_TRUE(bought);
  // The answer to a purchase is the closet entry id, not the product id, and it is this id that
  // goes into the consume path.
  const std::string entry = bought->body;
  ASSERT_GT(std::stoi(entry), 0);
  const std::string consume = "members/100001/closet/" + entry + "/5001/consumeItem";
  // Five taunts were bought, so five uses leave 4, 3, 2, 1 and 0, and the sixth, after the loop,
  // is the first to be refused.
  for (int left = 4; left >= 0; --left) {
    auto res = Put(consume);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(ClosetItem(GetJson("members/100001/closet?forQuorin=true"), 210)["Quantity"], left);
  }
  auto empty = Put(consume);
  ASSERT_TRUE(empty);
  // Status 409 means the entry exists but is empty; an entry the member does not own gives 404, as
  // checked below.
  EXPECT_EQ(empty->status, 409);
  EXPECT_EQ(ClosetItem(GetJson("members/100001/closet?forQuorin=true"), 210)["Quantity"], 0)
      << "never below 0; the used-up entry stays listed";
  EXPECT_TRUE(server_->log().Contains("nothing left to use in closet entry " + entry + " of member 100001"));

  // Another member's entry and an entry nobody has are not found.
  for (const std::string& path : {"members/100002/closet/" + entry + "/5001/consumeItem",
                                  std::string("members/100001/closet/9999/5001/consumeItem")}) {
    auto res = Put(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << path;
  }
  EXPECT_TRUE(server_->log().Contains("no closet entry 9999 of member 100001"));
  // Fifty less the 10 paid for the pack: neither the uses nor the refused attempts cost crystals.
  EXPECT_EQ(GetJson("members/100001" + kMemberQuery)["Crystals"], 40);
}

TEST_F(DevServerRestTest, RefusesPurchasesAndUsesItCannotRead) {
  struct Case {
    const char* method;
    std::string path;
    std::string body;
  };
  // Each row spoils one part: the member, the means of payment, the cart, the body, the product
  // id, or a number in the path. These are unreadable requests and get 400, unlike the well-formed
  // but unknown product 999 in the sales test, which gets 200.
  const std::vector<Case> cases = {
      {"POST", "members/abc" + kCart, Pack(207)},
      {"POST", "members/100001/cart/1/items?InstantBuy=True&withCrystals=False", Pack(207)},
      {"POST", "members/100001/cart/2/items?InstantBuy=True&withCrystals=True", Pack(207)},
      {"POST", "members/100001" + kCart, "not json"},
      {"POST", "members/100001" + kCart, R"({"Attributes":""})"},
      {"POST", "members/100001" + kCart, R"({"ProductId":"Punch"})"},
      {"POST", "members/100001" + kCart, R"({"ProductId":99999999999999999999})"},
      {"POST", "members/100001" + kCart, R"({"ProductId":-207})"},
      {"PUT", "members/0/closet/1/5001/consumeItem", "PUT"},
      {"PUT", "members/100001/closet/x/5001/consumeItem", "PUT"},
      {"PUT", "members/100001/closet/1/-3/consumeItem", "PUT"},
      {"GET", "products/?CategoryId=taunts", ""},
  };
  for (const Case& c : cases) {
    const std::string method = c.method;
    // The body column is not used for a GET.
    auto res = method == "GET" ? Get(c.path) : method == "PUT" ? Put(c.path, c.body) : Post(c.path, c.body);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 400) << method << " " << c.path << " " << c.body;
    EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("Error")) << c.path;
  }
  // Most of the purchase rows name this member, so a sale that slipped through would show as fewer
  // than 50 crystals.
  EXPECT_EQ(GetJson("members/100001" + kMemberQuery)["Crystals"], 50) << "nothing was sold";
  EXPECT_TRUE(server_->log().Contains("Only instant purchases with crystals are offered."));
}

// ---- The arena

// A catalogue date, the server's local date and time "M/d/yyyy H:mm:ss", as Unix seconds.
std::int64_t LocalSeconds(const json& text) {
  // Starts at zero because strptime sets only the fields named in its format.
  std::tm local{};
  const std::string value = text.is_string() ? text.get<std::string>() : std::string();
  // strptime returns null when the text does not match and otherwise a pointer just past what it
  // read. Requiring that pointer to be at the end rejects a date with something after it.
  const char* end = strptime(value.c_str(), "%m/%d/%Y %H:%M:%S", &local);
  if (!end || *end != '\0') {
    // Records the failure without leaving the test; the 0 returned then makes the caller's range
    // checks fail too.
    ADD_FAILURE() << "not a date: " << text.dump();
    return 0;
  }
  // A negative value makes mktime work out whether summer time applies on that date. Leaving 0
  // would claim standard time and shift summer dates by an hour.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}

TEST_F(DevServerRestTest, TheArenaHasThreeDaysWhoseTiersTakeBothCurrencies) {
  // Taken before the request, so it can only be earlier than the server's own clock reading. The
  // five seconds allowed near the end cover rounding and small differences.
  const std::int64_t now = NowMs() / 1000;
  const json catalogue = GetJson("gameTypes/getKolvisaGames?platform=quorin-new");
  const json& days = catalogue["Rotating"];
  ASSERT_EQ(days.size(), 3u);
  std::vector<std::string> order;
  std::set<int> ids;
  std::vector<std::int64_t> ends;
  std::set<std::string> entryCurrencies;
  std::set<std::string> winCurrencies;
  for (const json& day : days) {
    order.push_back(day["GameFor"]);
    const int id = day["KolvisaGameTypeSettingsId"];
    ids.insert(id);
    for (const char* key : {"EntryQuorinCoins", "Theme", "Key", "AllowChat", "RotatingLives", "StartDate"})
      EXPECT_TRUE(day.contains(key)) << id << " " << key;
    EXPECT_EQ(day["RotatingLives"], 1);
    const std::int64_t end = LocalSeconds(day["EndDate"]);
    ends.push_back(end);
    // A local day is 23 or 25 hours long when the clocks change, hence the tolerance of one hour
    // around 86400 seconds.
    EXPECT_NEAR(static_cast<double>(end - LocalSeconds(day["StartDate"])), 86400, 3600) << id;
    EXPECT_TRUE(day["RotatingEventType"].is_string());

    ASSERT_TRUE(day["RotatingGameObject2"].is_string()) << "the event travels as a text of JSON";
    // The event is JSON inside a text, so it is parsed on its own, without exceptions, and the
    // next check reports a broken one by its day's id.
    const json event = json::parse(day["RotatingGameObject2"].get<std::string>(), nullptr, false);
    ASSERT_TRUE(event.is_object()) << id;
    EXPECT_TRUE(event["length"].is_number_integer());
    EXPECT_TRUE(event["allowExtraLife"].is_number_integer());
    EXPECT_TRUE(event["lifeCrystalCost"].is_number_integer());
    for (const char* part : {"title", "description"})
      for (const char* language : {"en", "ar"})
        EXPECT_FALSE(event["body"][part][language].get<std::string>().empty()) << id << part << language;
    EXPECT_NE(event["body"]["description"]["ar"].get<std::string>().find("{0}"), std::string::npos)
        << "the Arabic description is a format of the member's lives";
    ASSERT_FALSE(event["games"].empty()) << id;
    for (const json& tier : event["games"]) {
      // Each tier repeats its day's id, and the two must agree.
      EXPECT_EQ(tier["rotatingGameID"], id);
      for (const char* key :
           {"rotatingGameSubID", "winAmount", "winRelative", "entryAmount", "entryRelative"})
        EXPECT_TRUE(tier[key].is_number_integer()) << id << " " << key;
      EXPECT_TRUE(tier["tier"]["en"].is_string() && tier["tier"]["ar"].is_string());
      // Only today's tiers are collected, so today's event by itself must offer both currencies;
      // the other two days may differ.
      if (day["GameFor"] == "Current") {
        entryCurrencies.insert(tier["entryCurrency"].get<std::string>());
        winCurrencies.insert(tier["winCurrency"].get<std::string>());
      }
      ASSERT_TRUE(tier["rewards"].is_string()) << "the rewards travel as a text of JSON";
      // A third level: the rewards are a text of JSON inside the event, which is itself a text
      // inside the catalogue.
      const json rewards = json::parse(tier["rewards"].get<std::string>(), nullptr, false);
      ASSERT_TRUE(rewards.is_array());
      for (const json& reward : rewards) {
        for (const char* key : {"productID", "quantity", "purchaseOptionID", "rewardID", "bundleID"})
          EXPECT_TRUE(reward[key].is_number_integer()) << key;
        EXPECT_TRUE(reward.contains("description") && reward.contains("descriptionAr"));
        const std::string type = reward["rewardType"];
        // The type is compared letter by letter with these four spellings, so a changed spelling
        // on the server fails here.
        EXPECT_TRUE(type == "VIP" || type == "Sheesha" || type == "Taunts" || type == "Mutliple") << type;
      }
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Previous", "Current", "Next"}));
  // A set drops duplicates, so three entries mean that no two days share an id.
  EXPECT_EQ(ids.size(), 3u);
  // Entry fees and prizes name the coin currency differently, "quorinCoins" here and "coins" on
  // the next line.
  EXPECT_EQ(entryCurrencies, (std::set<std::string>{"crystals", "quorinCoins"}));
  EXPECT_EQ(winCurrencies, (std::set<std::string>{"coins", "crystals"}));
  // Today's event ends at a local midnight at least an hour away; its neighbours a day apart.
  std::tm local{};
  // Index 1 is today's event, by the order checked above: Previous, Current, Next.
  const std::time_t todayEnd = static_cast<std::time_t>(ends[1]);
  localtime_r(&todayEnd, &local);
  // Hours, minutes and seconds added up as seconds since local midnight, so 0 means exactly
  // midnight.
  EXPECT_EQ(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 0);
  // At 23:30 the coming midnight is only 1800 seconds away, which would fail here, so the event
  // must then run to a later midnight.
  EXPECT_GE(ends[1] - now, 3600 - 5);
  EXPECT_LE(ends[1] - now, 2 * 86400 + 3600);
  EXPECT_NEAR(static_cast<double>(ends[1] - ends[0]), 86400, 3600);
  EXPECT_NEAR(static_cast<double>(ends[2] - ends[1]), 86400, 3600);
}

// The home carousel shows casual and VIP rooms together in fee order, and the road scripts tap
// its third card for the Amateur room.
TEST_F(DevServerRestTest, TheAmateurRoomStaysTheHomeCarouselsThirdCard) {
  const json catalogue = GetJson("gameTypes/getKolvisaGames?platform=quorin-new");
  std::vector<json> cards(catalogue["FFA"].begin(), catalogue["FFA"].end());
  // A VIP room gets a card only when its picture number is above 0. URLHi is a text, so it is
  // converted before the comparison.
  for (const json& room : catalogue["Premium"])
    if (std::stoi(room["Theme"]["URLHi"].get<std::string>()) > 0) cards.push_back(room);
  // Orders by coin fee, then by EntryCr. The sort is stable, so rooms equal in both keep the order
  // they were added in, casual before VIP.
  std::stable_sort(cards.begin(), cards.end(), [](const json& a, const json& b) {
    if (a["EntryQuorinCoins"] != b["EntryQuorinCoins"]) return a["EntryQuorinCoins"] < b["EntryQuorinCoins"];
    return a["EntryCr"] < b["EntryCr"];
  });
  // Fatal on purpose, because the next lines read index 2, the third card.
  ASSERT_GE(cards.size(), 3u);
  EXPECT_EQ(cards[2]["Key"], "ROOM_AMATEUR");
  EXPECT_EQ(cards[2]["EntryQuorinCoins"], 2500);
}

TEST_F(DevServerRestTest, ALifeIsAddedPerRequestUpToTheEventsExtraLives) {
  const std::string lives = "gameTypes/getRotatingGameLives?rotatingGameId=301&memberId=100001";
  const std::string allowed = "members/100001/lifeRewardAllowed?rotatingGameId=301";
  // Lives counts the free life and the extras together, so the most a member can have in this
  // event is 1 + 3 = 4.
  EXPECT_EQ(GetJson(lives), json::parse(R"({"Lives":1,"Purchased":0,"MaxExtra":3})"))
      << "one free life to start the day";
  const std::string body = R"({"RotatingGameId":301,"Lives":1})";
  // Three grants raise Lives to 2, 3 and 4 while Purchased goes 1, 2, 3. Before each one
  // lifeRewardAllowed must say true, so the question and the grant follow the same limit.
  for (int extra = 1; extra <= 3; ++extra) {
    ASSERT_EQ(Get(allowed)->body, "true") << extra;
    auto res = PostLife("100001", body);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(json::parse(res->body), (json{{"Lives", 1 + extra}, {"Purchased", extra}, {"MaxExtra", 3}}));
  }
  EXPECT_EQ(Get(allowed)->body, "false");
  auto beyond = PostLife("100001", body);
  ASSERT_TRUE(beyond);
  // The refused fourth request must leave the counts as they were, which the read after it checks.
  EXPECT_EQ(beyond->status, 409);
  EXPECT_TRUE(json::parse(beyond->body).contains("Error"));
  EXPECT_EQ(GetJson(lives), json::parse(R"({"Lives":4,"Purchased":3,"MaxExtra":3})"));
  EXPECT_EQ(GetJson("gameTypes/getRotatingGameLives?rotatingGameId=301&memberId=100002"),
            json::parse(R"({"Lives":1,"Purchased":0,"MaxExtra":3})"))
      << "each member has lives of its own";
  // Event 302 allows 1 extra life where 301 allows 3, so the limit belongs to the event and is not
  // one number for all.
  EXPECT_EQ(GetJson("gameTypes/getRotatingGameLives?rotatingGameId=302&memberId=100001"),
            json::parse(R"({"Lives":1,"Purchased":0,"MaxExtra":1})"))
      << "and each event";
  EXPECT_TRUE(server_->log().Contains("member 100001 got a life in event 301: 4 left, 3 of 3 extra"));
}

TEST_F(DevServerRestTest, RefusesALifeItCannotReadOrGrantAndAddsNone) {
  struct Case {
    std::string member;
    std::string body;
    int status;
  };
  // The 400 rows cannot be read or are out of range: an id as a text or a fraction, Lives other
  // than 1, or 99999999999, which does not fit 32 bits. The last three are readable: event 999
  // does not exist, and 300 and 302 do exist but give out no life now.
  const std::vector<Case> cases = {
      {"100001", "not json", 400},
      {"100001", "[301,1]", 400},
      {"100001", std::string(5000, '{'), 400},
      {"100001", R"({"RotatingGameId":"301","Lives":1})", 400},
      {"100001", R"({"RotatingGameId":301.5,"Lives":1})", 400},
      {"100001", R"({"RotatingGameId":301})", 400},
      {"100001", R"({"RotatingGameId":301,"Lives":2})", 400},
      {"100001", R"({"RotatingGameId":301,"Lives":-1})", 400},
      {"100001", R"({"RotatingGameId":0,"Lives":1})", 400},
      {"100001", R"({"RotatingGameId":99999999999,"Lives":1})", 400},
      {"abc", R"({"RotatingGameId":301,"Lives":1})", 400},
      {"0", R"({"RotatingGameId":301,"Lives":1})", 400},
      {"100001", R"({"RotatingGameId":999,"Lives":1})", 404},
      {"100001", R"({"RotatingGameId":300,"Lives":1})", 409},
      {"100001", R"({"RotatingGameId":302,"Lives":1})", 409},
  };
  for (const Case& c : cases) {
    auto res = PostLife(c.member, c.body);
    ASSERT_TRUE(res) << c.body;
    // Only the first 60 characters are printed, since one of the bodies is 5000 braces long.
    EXPECT_EQ(res->status, c.status) << c.member << " " << c.body.substr(0, 60);
    EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("Error")) << c.body.substr(0, 60);
  }
  // Sent with Post and not PostLife, so the signature is good and only the AuthorizationKey header
  // is absent.
  auto unsecured = Post("members/100001/rotatingLives", R"({"RotatingGameId":301,"Lives":1})");
  ASSERT_TRUE(unsecured);
  EXPECT_EQ(unsecured->status, 401) << "the life needs the security header";
  for (const char* bad : {"rotatingGameId=abc&memberId=100001", "rotatingGameId=301&memberId=abc",
                          "rotatingGameId=-1&memberId=100001", "memberId=100001"})
    EXPECT_EQ(Get(std::string("gameTypes/getRotatingGameLives?") + bad)->status, 400) << bad;
  EXPECT_EQ(Get("members/100001/lifeRewardAllowed?rotatingGameId=x")->status, 400);
  // An event that does not exist is simply not allowed a life, while an id that is not a number is
  // a bad request.
  EXPECT_EQ(Get("members/100001/lifeRewardAllowed?rotatingGameId=999")->body, "false");
  // Event 302 had an unused extra life and still got none, so the 409 above really changed
  // nothing.
  for (int event : {300, 301, 302})
    EXPECT_EQ(GetJson("gameTypes/getRotatingGameLives?rotatingGameId=" + std::to_string(event) +
                      "&memberId=100001")["Purchased"],
              0)
        << event;
  for (const std::string& line : server_->log().Lines())
    EXPECT_EQ(line.find(std::string(64, '9')), std::string::npos) << "the key is never logged: " << line;
}

TEST_F(DevServerRestTest, TheVipOptionServesEveryPersonAsVip) {
  const std::string member = "members/42" + kMemberQuery;
  // Read with the default options first, so the 1 seen after the restart must come from the vip
  // option.
  EXPECT_EQ(GetJson(member)["IsPremium"], 0);
  devserver::Options options;
  options.vip = true;
  // The new server has its own members, so the guest has to be created here and member 42 is
  // looked up afresh.
  Restart(options);
  auto created = Post("members/createnewguest", R"({"Token":"vip-phone","LanguageId":1})");
  ASSERT_TRUE(created);
  EXPECT_EQ(GetJson("members/" + created->body + kMemberQuery)["IsPremium"], 1) << "a new guest";
  EXPECT_EQ(GetJson(member)["IsPremium"], 1) << "a stored login seen for the first time";
  // The option covers people only; the computer players keep 0.
  EXPECT_EQ(GetJson("members/7001" + kMemberQuery)["IsPremium"], 0) << "a computer player";
}

}  // namespace

TEST_F(DevServerRestTest, EveryMemberHasTheServersOnlineFriendAndAnOfflineOne) {
  const json friends = GetJson("members/100001/quorinfriends?localeId=");
  ASSERT_TRUE(friends["Items"].is_array());
  // Total has to match the length of the list that is sent with it.
  EXPECT_EQ(friends["Total"], friends["Items"].size());
  // Collected in the order sent, so the comparison below also fixes that the online friend comes
  // before the offline one.
  std::vector<std::pair<int, std::string>> listed;
  for (const json& item : friends["Items"]) {
    listed.emplace_back(item["FriendID"].get<int>(), item["MemberName"].get<std::string>());
    EXPECT_TRUE(item["QuorinLevel"].is_number_integer()) << item.dump();
    EXPECT_EQ(item["InGame"], "False");
    EXPECT_TRUE(item["Lastlogindate"].get<std::string>().starts_with("/Date(")) << item.dump();
  }
  EXPECT_EQ(listed,
            (std::vector<std::pair<int, std::string>>{{devserver::Members::kOnlineFriend, "Layla"},
                                                      {devserver::Members::kOfflineFriend, "Karim"}}));
  // Member 7005 is itself one of the two friends, which leaves one entry in its own list.
  EXPECT_EQ(GetJson("members/7005/quorinfriends?localeId=")["Total"], 1) << "no one is one's own friend";
  auto bad = Get("members/x/quorinfriends?localeId=");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
}

// The free text of a push may be private, so the log may hold the two member ids and the game id
// but not the words.
TEST_F(DevServerRestTest, APushRequestIsAnsweredAndLoggedByItsNumbersOnly) {
  const json answer = GetJson(
      "pushnotifications/"
      "push?fromMemberId=42&toMemberId=7006&gameId=5001&LocaleId=&CustomText=secret%20words");
  EXPECT_EQ(answer["Status"], 0);
  bool noted = false;
  for (const std::string& line : server_->log().Lines()) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    // Remembers a match from any line while the loop goes on checking the rest for the text.
    noted = noted || line.find("push from member 42 to member 7006 for game 5001") != std::string::npos;
  }
  EXPECT_TRUE(noted);
  // The first has a member id that is not a number, the second lacks the gameId.
  for (const char* bad :
       {"pushnotifications/push?fromMemberId=42&toMemberId=x&gameId=5001&LocaleId=&CustomText=",
        "pushnotifications/push?fromMemberId=42&toMemberId=7006&LocaleId=&CustomText="}) {
    auto res = Get(bad);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad;
  }
}

TEST_F(DevServerRestTest, ServesTheRemoteConfigurationAsTheFileStandsAndItsPictures) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "remote-config-test";
  // Clears what an earlier run left behind: a fatal assertion would leave the test before the
  // clean-up at its end.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "art");
  const std::filesystem::path file = dir / "remote-config.json";
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before the next request reads it. Binary mode keeps the picture's bytes unchanged.
  const auto write = [](const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  write(file, R"({"gdpr_popup":{"url_en":"{origin}/art/consent-en.png"},"b":"{origin}"})");
  // The length is given because the text contains a zero byte, at which it would otherwise end
  // after 8 bytes. The 14 bytes are those 8, the zero and the five after it; the size check below
  // expects the same number.
  write(dir / "art" / "consent-en.png", std::string("\x89PNG\r\n\x1a\n\0pixels", 14));
  // Lies beside the art folder and not in it, as the target for the paths with ".." below.
  write(dir / "secret.png", "not to be served");
  devserver::Options options;
  options.remoteConfigFile = file.string();
  options.artDir = (dir / "art").string();
  Restart(options);
  // Read after Restart, since the new server may listen on another port.
  const std::string origin = "http://127.0.0.1:" + std::to_string(server_->restPort());

  // Unsigned and without the client's headers, as the remote configuration asks.
  auto res = client_->Get("/remote-config");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Both {origin} marks are replaced, so "{origin}/art/consent-en.png" becomes a full address on
  // this server's port; the rest of the file must come back character for character.
  EXPECT_EQ(res->body,
            R"({"gdpr_popup":{"url_en":")" + origin + R"(/art/consent-en.png"},"b":")" + origin + "\"}");

  // The file is rewritten while the server runs, and the next answer must show the new text, so
  // the contents may not be kept from the first read.
  write(file, R"({"maintenance_mode":{"ACTIVATE":true}})");
  res = client_->Get("/remote-config");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, R"({"maintenance_mode":{"ACTIVATE":true}})");

  res = client_->Get("/art/consent-en.png");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(res->body.size(), 14u);

  // Names to be turned away: a missing file, a way up with an encoded and a plain slash, no
  // extension, nothing before the extension, a second dot, and a subfolder. The exact status is
  // left open; what counts is that it is not 200 and that the outside file's text does not appear.
  for (const char* bad : {"/art/missing.png", "/art/..%2Fsecret.png", "/art/../secret.png", "/art/consent-en",
                          "/art/.png", "/art/a.b.png", "/art/sub/consent-en.png"}) {
    res = client_->Get(bad);
    ASSERT_TRUE(res) << bad;
    EXPECT_NE(res->status, 200) << bad;
    EXPECT_EQ(res->body.find("not to be served"), std::string::npos) << bad;
  }

  // The option still names the file, so its absence is the server's own error, 500, and not an
  // unknown address.
  std::filesystem::remove(file);
  res = client_->Get("/remote-config");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  std::filesystem::remove_all(dir);
}

TEST_F(DevServerRestTest, WithoutARemoteConfigurationFileItsAddressIsRefusedAsAnyUnsignedRequest) {
  auto res = client_->Get("/remote-config");
  ASSERT_TRUE(res);
  // The request has neither the fixed headers nor a signature. The answer is the 400 of a missing
  // header and not the 401 of a missing signature, so the headers are checked first.
  EXPECT_EQ(res->status, 400);
}
