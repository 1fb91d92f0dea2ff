// The services' HTTP side over a real loopback socket: the auth login's digest, body and password
// checks, the token it hands out and its expiry, and the friends-status service behind the token.
#include <gtest/gtest.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/Log.h"
#include "devserver/Members.h"
#include "devserver/Options.h"
#include "devserver/Presence.h"
#include "devserver/ServiceTokens.h"
#include "devserver/ServicesServer.h"

namespace {

using nlohmann::json;

const std::string kSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
// The quotes and the backslash make the JSON escaping of the password part of what is tested.
const std::string kPassword = "services \"pass\"\\1";
// Holds the query as well, because the digest is computed over the full target.
const std::string kTarget = "/login/user-password/42?api-version=1.0";
constexpr std::int64_t kStartMs = 1'798'000'000'000;

// The login digest as the client makes it, written here from its definition.
std::string Digest(const std::string& target, std::int64_t seconds, const std::string& key = kSignKey) {
  // The parts are joined without separators and lower-cased: target "/A?b=1" at second 7 gives
  // "post/a?b=17".
  std::string text = "post" + target + std::to_string(seconds);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
  unsigned size = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac.data(), &size);
  // A SHA-1 code of 20 bytes becomes 28 base64 characters plus the terminating zero that
  // EVP_EncodeBlock writes, so 64 bytes are enough. The returned length leaves that zero out.
  std::array<unsigned char, 64> base64{};
  const int length = EVP_EncodeBlock(base64.data(), mac.data(), static_cast<int>(size));
  return std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(length));
}

// Key order and spacing matter here: the server refuses the same JSON with its keys swapped. The
// dump() calls add the quotes and escape the values.
std::string Body(const std::string& userId, const std::string& password) {
  return "{\"userId\": " + json(userId).dump() + ",\"password\": " + json(password).dump() + "}";
}

// Runs a real server on a loopback port with a clock that the test controls. Time stands still
// unless a test changes now_, so expiry times can be compared exactly and digests made for a
// chosen second. Tests also read the log, since the refused logins share status 401 and only the
// log line tells the reasons apart.
class ServicesServerTest : public ::testing::Test {
 protected:
  // The token store reads now_ through the callback at the time it needs it, so moving now_ ages
  // tokens already handed out. Their lifetime is 3,600,000 ms, one hour.
  ServicesServerTest() : log_(true), tokens_([this] { return now_.load(); }, 3'600'000) {
    options_.loginSignKey = kSignKey;
    options_.servicesPassword = kPassword;
    server_ = std::make_unique<devserver::ServicesServer>(options_, tokens_, presence_, log_);
    // An ASSERT can't be used in a constructor because it returns from the function, so a failed
    // start is only recorded here. The port is read after the start.
    EXPECT_TRUE(server_->Start());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }

  void TearDown() override {
    // The log is printed only for a failed test, to show what the server made of the requests.
    if (HasFailure())
      for (const std::string& line : log_.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Whole seconds, as the digest needs them: the starting 400 ms are cut off by the division.
  std::int64_t Seconds() const { return now_ / 1000; }

  // The text of the latest log line, after its source.
  std::string LastLine() const {
    // Needs at least one logged line, since back() on an empty list is undefined. Call it after a
    // request that logs.
    const std::string line = log_.Lines().back();
    const std::string source = "[services] ";
    const std::size_t at = line.find(source);
    // Cutting off everything up to the source lets tests compare the message from its first
    // character; a line from another source comes back whole.
    return at == std::string::npos ? line : line.substr(at + source.size());
  }

  httplib::Result Login(const std::string& body, const std::string& digest,
                        const std::string& target = kTarget) {
    httplib::Headers headers;
    // An empty digest sends no header at all, which is how the "no digest" case is made.
    if (!digest.empty()) headers.emplace("X-Request-Digest", digest);
    return client_->Post(target, headers, body, "application/json");
  }

  // Makes a full login as member 42 and returns its token, or an empty string when no answer came.
  // Each call creates a new token and adds to the log, so it changes what LastLine() returns.
  std::string LoggedIn() {
    auto res = Login(Body("42", kPassword), Digest(kTarget, Seconds()));
    EXPECT_TRUE(res && res->status == 200);
    return res ? json::parse(res->body, nullptr, false).value("token", "") : "";
  }

  httplib::Result Friends(const std::string& path, const std::string& token) {
    httplib::Headers headers;
    // The token is the whole header value, with no scheme word before it. An empty token leaves
    // the header out.
    if (!token.empty()) headers.emplace("Authorization", token);
    return client_->Get(path, headers);
  }

  // Looks only at lines logged so far, so it belongs at the end of a test.
  void ExpectNothingSecretLogged(const std::vector<std::string>& secrets) {
    for (const std::string& line : log_.Lines())
      for (const std::string& secret : secrets)
        if (!secret.empty()) {
          EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
  }

  // Atomic because the server answers on another thread while the test thread may change the time.
  std::atomic<std::int64_t> now_{kStartMs + 400};
  devserver::Options options_;
  devserver::Log log_;
  devserver::Presence presence_;
  devserver::ServiceTokens tokens_;
  // Built in the constructor body, once the options are filled in. Being declared after the log,
  // presence and token store that it was given, it is destroyed before them.
  std::unique_ptr<devserver::ServicesServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServicesServerTest, TheLoginHandsOutALongRandomTokenBoundToTheMemberForAnHour) {
  auto res = Login(Body("42", kPassword), Digest(kTarget, Seconds()));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const json answer = json::parse(res->body);
  const std::string token = answer["token"];
  EXPECT_EQ(token.size(), 64u) << "256 random bits in hexadecimal";
  // Expiry is in milliseconds, and the equality is exact because the clock has not moved since the
  // login.
  EXPECT_EQ(answer["expire"], now_ + 3'600'000);
  // Asks the token store directly, so the binding to the member is checked without going through
  // another service.
  const auto holder = tokens_.Check(token);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->memberId, 42);
  EXPECT_NE(LoggedIn(), token) << "every login a new token";
  EXPECT_TRUE(log_.Contains("login of member 42: a token until"));
  ExpectNothingSecretLogged({token, kPassword, Digest(kTarget, Seconds())});
}

TEST_F(ServicesServerTest, TheDigestIsTriedOverEverySecondOfTheWindowAndNoFurther) {
  // Each row signs with the clock shifted by offsetSeconds while the server's clock stays put. The
  // window includes both ends: 30 seconds off passes, 31 is refused.
  struct Case {
    const char* what;
    std::int64_t offsetSeconds;
    std::string key;
    bool sent;
    int status;
    const char* logged;
  };
  const Case cases[] = {
      {"this second", 0, kSignKey, true, 200, "a token until"},
      {"30 s behind", -30, kSignKey, true, 200, "a token until"},
      {"30 s ahead", 30, kSignKey, true, 200, "a token until"},
      {"31 s behind", -31, kSignKey, true, 401, "refused: the digest matches no second within 30 s"},
      {"31 s ahead", 31, kSignKey, true, 401, "refused: the digest matches no second within 30 s"},
      {"another key", 0, "Zq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1", true, 401, "refused: the digest matches no second"},
      {"none", 0, kSignKey, false, 401, "refused: no digest"},
  };
  for (const Case& c : cases) {
    // With `sent` false the digest is empty, so Login() leaves the header out.
    const std::string digest = c.sent ? Digest(kTarget, Seconds() + c.offsetSeconds, c.key) : "";
    auto res = Login(Body("42", kPassword), digest);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    // The member is named at the start of the line for refusals as well as for successful logins.
    EXPECT_EQ(LastLine().find("login of member 42"), 0u) << c.what;
    EXPECT_NE(LastLine().find(c.logged), std::string::npos) << c.what << ": " << LastLine();
  }
  // The digest covers the query too.
  auto res = Login(Body("42", kPassword), Digest("/login/user-password/42", Seconds()));
  // The digest was made for the path without its query but sent with the full target, so the
  // request must fail.
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
  ExpectNothingSecretLogged({kPassword, kSignKey});
}

TEST_F(ServicesServerTest, ABodyInAnotherFormAnotherMemberOrAWrongPasswordIsRefused) {
  struct Case {
    std::string body;
    const char* logged;
  };
  // The digest is right in each of these cases, so the refusal comes from the body alone. Valid
  // JSON is not enough: swapped keys, a numeric userId or an extra key are refused as another
  // form. The first wrong password differs from the real one only in its last character.
  const Case cases[] = {
      {R"({"userId":"42","password":")" + json(kPassword).dump().substr(1),
       "the body is not the login's form"},
      {R"({"password": )" + json(kPassword).dump() + R"(,"userId": "42"})",
       "the body is not the login's form"},
      {R"({"userId": 42,"password": )" + json(kPassword).dump() + "}", "the body is not the login's form"},
      {R"({"userId": "42","password": )" + json(kPassword).dump() + R"(,"x": "1"})",
       "the body is not the login's form"},
      {"userId=42&password=services", "the body is not the login's form"},
      {"", "the body is not the login's form"},
      {Body("43", kPassword), "the body names another member"},
      {Body("42", "services \"pass\"\\2"), "wrong password"},
      {Body("42", ""), "wrong password"},
  };
  for (const Case& c : cases) {
    auto res = Login(c.body, Digest(kTarget, Seconds()));
    ASSERT_TRUE(res) << c.body;
    EXPECT_EQ(res->status, 401) << c.body;
    // The answer to a refused login must not even contain the word "token".
    EXPECT_EQ(res->body.find("token"), std::string::npos) << c.body;
    // Compares the whole message, so nothing may follow the reason in the log line.
    EXPECT_EQ(LastLine(), std::string("login of member 42 refused: ") + c.logged) << c.body;
  }
  ExpectNothingSecretLogged({kPassword, Digest(kTarget, Seconds())});
}

TEST_F(ServicesServerTest, RequestsOutsideTheLoginsShapeAreRefusedWithoutATry) {
  struct Case {
    std::string target;
    int status;
  };
  // Each request is signed for its own target, so a bad digest can't be the cause of these
  // answers. A wrong or missing version and a member that is not a number or is 0 give 400, and an
  // unknown path gives 404.
  const Case cases[] = {{"/login/user-password/42?api-version=2.0", 400},
                        {"/login/user-password/42", 400},
                        {"/login/user-password/x?api-version=1.0", 400},
                        {"/login/user-password/0?api-version=1.0", 400},
                        {"/login/other/42?api-version=1.0", 404}};
  for (const Case& c : cases) {
    auto res = Login(Body("42", kPassword), Digest(c.target, Seconds()), c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
  }
  // The path exists but takes only a login by POST, hence 405 and not 404.
  auto get = client_->Get(kTarget);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
}

TEST_F(ServicesServerTest, TheFriendsServiceWantsALiveTokenAndAnswersTheFriendsRealStates) {
  // The same token serves the whole test; it stays valid until the clock is moved near the end.
  const std::string token = LoggedIn();
  const std::string path = "/Kolvisa/friends-status?api-version=1.0";
  auto res = Friends(path, token);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  json states = json::parse(res->body)["friends"];
  // The checks below rely on the order, with 7005 first and 7006 second. The size is asserted so
  // that the indexing stays in range.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0],
            json::parse(R"({"userId": "7005", "online": true, "playingStatus": {"status": "idle"}})"));
  EXPECT_EQ(states[1], json::parse(R"({"userId": "7006", "online": false})"));

  // While Layla sits at a table she is in a game of its room.
  presence_.Seated(devserver::Members::kOnlineFriend, {5001, 31, 41});
  states = json::parse(Friends(path, token)->body)["friends"];
  EXPECT_EQ(states[0]["playingStatus"],
            json::parse(R"({"status": "playing", "room": {"roomId": 31, "winScore": 41}})"));
  // A single friend is answered as a bare object, without the "friends" list around it.
  auto one = Friends("/Kolvisa/friends/7005?api-version=1.0", token);
  ASSERT_TRUE(one);
  EXPECT_EQ(json::parse(one->body)["playingStatus"]["status"], "playing");
  presence_.TableClosed(31, 5001);
  // Closing the table takes the friend back to idle while she stays online.
  EXPECT_EQ(json::parse(Friends(path, token)->body)["friends"][0]["playingStatus"]["status"], "idle");
  EXPECT_EQ(json::parse(Friends("/Kolvisa/friends?api-version=1.0", token)->body),
            json::parse(R"({"friends": ["7005", "7006"]})"));
  // 42 is the member who logged in, not one of the friends, so the lookup finds nothing.
  EXPECT_EQ(Friends("/Kolvisa/friends/42?api-version=1.0", token)->status, 404);

  struct Case {
    const char* what;
    std::string token;
    const char* logged;
  };
  // The wrong token has the length of a real one, so it can't be refused for its length.
  const Case refusals[] = {{"no token", "", "401: no token"},
                           {"a wrong token", std::string(64, 'a'), "401: an unknown or expired token"}};
  for (const Case& c : refusals) {
    auto refused = Friends(path, c.token);
    ASSERT_TRUE(refused) << c.what;
    EXPECT_EQ(refused->status, 401) << c.what;
    EXPECT_NE(LastLine().find(c.logged), std::string::npos) << c.what;
  }
  // Moves the clock exactly one lifetime on, to the very millisecond given as the expiry: a token
  // is already dead at that moment, not just after it.
  now_ += 3'600'000;
  auto expired = Friends(path, token);
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->status, 401) << "a token used after its expiry";
  ExpectNothingSecretLogged({token});
}

TEST(DevServerServicesTest, TheBackEndRefusesToStartWithoutTheServicesSecretsAndServesThemWithThem) {
  devserver::Options options;
  // The other settings are filled in first, so that the services' secrets are what the start fails
  // on.
  options.signingKey = std::string(64, 'c');
  options.tablePassword = "4321";
  options.quiet = true;
  {
    devserver::DevServer server(options);
    std::string error;
    EXPECT_FALSE(server.Start(&error));
    // The message must name the missing setting, so that whoever starts the server knows what to
    // supply.
    EXPECT_NE(error.find("KOLVISA_SERVICES_LOGIN_SIGN_KEY"), std::string::npos) << error;
  }
  options.loginSignKey = kSignKey;
  options.servicesPassword = kPassword;
  // A new server is made from the completed options; the refused one is already gone with its
  // block.
  devserver::DevServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  EXPECT_EQ(server.ServicesUrl(), "http://127.0.0.1:" + std::to_string(server.servicesPort()));
  httplib::Client client("127.0.0.1", server.servicesPort());
  auto res = client.Get("/Kolvisa/friends-status?api-version=1.0");
  ASSERT_TRUE(res);
  // A 401 for a request without a token shows that the services are listening and that the token
  // check is in force.
  EXPECT_EQ(res->status, 401);
}

}  // namespace
