// The three values that prove a request comes from the client: the "X-signature" over method,
// address, body and server time, the per-second "AuthorizationKey" and the request hash; and the
// clock drift the signature's time is corrected by.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "net/rest/NetworkUtils.h"
#include "net/rest/Signing.h"
#include "platform/crypto/Encoding.h"
#include "platform/crypto/Hash.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::ConsoleCapture;
using platform::Settings;
using testing_support::TestEngine;
using namespace std::chrono_literals;

// SetUp puts these three constants into the settings and the expected digests are built from them
// too, so a changed value needs no new expectations. The salt and prefix must stay non-empty and
// unlike ordinary log text, because the last test searches the console lines for them.
constexpr char kSecret[] = "0f1ea523e31d01c0254141b42fe3715125d047544f0ceb58c39d1500dff5a33a";
constexpr char kSalt[] = "Qx7Lm2Vp9Rt4Wz8Kd3";
constexpr char kPrefix[] = "Abcdefg42";
// 2026-03-07 05:04:09.250 UTC.
constexpr std::int64_t kNowMs = 1772859849250;

// Takes milliseconds since the Unix epoch, the unit the signature's time and the drift use as
// well.
std::chrono::system_clock::time_point At(std::int64_t ms) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(ms));
}

// An empty text passes, so callers have to check the length themselves.
bool IsLowerHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hex.
bool IsGuid(std::string_view text) {
  // The length comes first because the loop below indexes up to 23.
  if (text.size() != 36) return false;
  for (std::size_t i : {8u, 13u, 18u, 23u})
    if (text[i] != '-') return false;
  // With 36 characters and four dashes in place, 32 must remain. A fifth dash elsewhere would
  // leave 31 and fail.
  std::string digits(text);
  std::erase(digits, '-');
  return digits.size() == 32 && IsLowerHex(digits);
}

// Built on the platform hash alone, so the expectations do not depend on the RequestSigning code
// under test.
std::string Sha256Hex(const std::string& text) {
  return platform::ToHex(platform::Sha256(text));
}

class SigningTest : public testing::Test {
 protected:
  // The drift is static and outlives the fixture, so it is cleared here and again in TearDown;
  // otherwise a value from one test would shift the server time of the next.
  void SetUp() override {
    Settings::Override("RestSigningKey", kSecret);
    Settings::Override("RestRequestHashSecret", kSalt);
    Settings::Override("RestAuthorizationKeyPrefixSecret", kPrefix);
    platform::Clock::SetUtcNow(At(kNowMs));
    NetworkUtils::_drift.reset();
  }
  void TearDown() override { NetworkUtils::_drift.reset(); }

  // The digest built the long way: every part concatenated, then one SHA-1.
  static std::string Expected(std::int64_t serverTime, const std::string& method, const std::string& path,
                              const std::string& body) {
    // The order is part of the digest: lower-cased method and path, secret, body, then the time as
    // eight bytes with the lowest first. A time of 258 adds 02 01 and six zero bytes, whatever the
    // byte order of the machine.
    std::string data = method + path + kSecret + body;
    for (int i = 0; i < 8; ++i)
      data.push_back(static_cast<char>((static_cast<std::uint64_t>(serverTime) >> (8 * i)) & 0xFF));
    // The time also stands in front in plain decimal, ended by the first underscore.
    return std::to_string(serverTime) + "_" + platform::Base64Encode(platform::Sha1(data));
  }

  // As a member it is constructed before SetUp runs and destroyed after TearDown.
  TestEngine engine;
};

TEST_F(SigningTest, SignatureMatchesTheDigestOfMethodPathSecretBodyAndServerTime) {
  // Moves the signed time to 1772859853150, so a signature made from the uncorrected local clock
  // would fail in each row.
  NetworkUtils::_drift = 3900;
  // The body is signed byte for byte: its capitals stay, unlike those of method and path, and the
  // non-ASCII letter takes more than one byte.
  const std::string body = R"({"Name":"Ünal"})";
  const std::vector<std::uint8_t> bytes(body.begin(), body.end());
  struct Case {
    const char* method;
    const char* path;
    const std::vector<std::uint8_t>* content;
    const char* signedMethod;
    const char* signedPath;
    std::string signedBody;
  };
  const std::vector<std::uint8_t> empty;
  for (const Case& c : {
           Case{"POST", "http://Host/Members/7/KV/Set?X=Y", &bytes, "post",
                "http://host/members/7/kv/set?x=y", body},
           Case{"post", "http://Host/Members/7/KV/Set?X=Y", &bytes, "post",
                "http://host/members/7/kv/set?x=y", body},
           Case{"PUT", "http://h/notifications/5", &bytes, "put", "http://h/notifications/5", body},
           // A GET never signs a body, and a POST without body bytes signs none.
           Case{"GET", "/sync/time?t1=5", &bytes, "get", "/sync/time?t1=5", ""},
           Case{"POST", "http://h/members/7/Delete", &empty, "post", "http://h/members/7/delete", ""},
           Case{"POST", "http://h/members/7/Delete", nullptr, "post", "http://h/members/7/delete", ""},
       }) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    EXPECT_EQ(NetworkUtils::GetHash(c.method, c.path, c.content),
              Expected(kNowMs + 3900, c.signedMethod, c.signedPath, c.signedBody));
  }
}

TEST_F(SigningTest, SignatureIsStableWithinAMillisecondAndFollowsTheClock) {
  // No drift is set here, so the number before the underscore must be the local clock itself.
  const std::string first = NetworkUtils::GetHash("GET", "/scores/GetQuorinLevels", nullptr);
  EXPECT_EQ(NetworkUtils::GetHash("GET", "/scores/GetQuorinLevels", nullptr), first);
  EXPECT_EQ(first.substr(0, first.find('_')), std::to_string(kNowMs));
  platform::Clock::SetUtcNow(At(kNowMs + 1));
  EXPECT_NE(NetworkUtils::GetHash("GET", "/scores/GetQuorinLevels", nullptr), first);
}

TEST_F(SigningTest, ServerTimeIsTheLocalClockPlusTheAcceptedDrift) {
  // An unmeasured drift counts as zero. A negative one, as below, means that the server's clock is
  // behind.
  EXPECT_EQ(NetworkUtils::GetServerNowLong(), kNowMs);
  EXPECT_EQ(NetworkUtils::GetServerNow(), At(kNowMs));
  NetworkUtils::_drift = -1500;
  EXPECT_EQ(NetworkUtils::GetServerNowLong(), kNowMs - 1500);
  EXPECT_EQ(NetworkUtils::GetServerNow(), At(kNowMs - 1500));
}

// t1 is the local time of sending, t2 the server's time, and now the local time at which the reply
// is processed.
struct Ping {
  std::int64_t t1, t2, now;
};

TEST_F(SigningTest, DriftKeepsTheSmallestMeasuredDifference) {
  struct Case {
    const char* what;
    std::vector<Ping> pings;
    std::optional<std::int64_t> drift;
  };
  // First: half round trip 100, candidate 5100 - 1200.
  const Ping first{1000, 5000, 1200};
  // The candidate is t2 plus half the round trip minus now, and it replaces the drift only if its
  // magnitude is strictly smaller. In the truncation row half of 1 ms is 0, giving 5000 - 1001 =
  // 3999. The last row would yield 2000 - 3500 - 2000 = -3500 and win over 3900, so a reply
  // processed before its own sending time must be dropped ahead of the comparison.
  for (const Case& c : {
           Case{"first measurement", {first}, 3900},
           Case{"larger positive ignored", {first, {2000, 6000, 2000}}, 3900},
           Case{"larger negative ignored", {first, {2000, -2000, 2000}}, 3900},
           Case{"equal magnitude keeps the old", {first, {2000, -1900, 2000}}, 3900},
           Case{"smaller replaces", {first, {2000, 5899, 2000}}, 3899},
           Case{"smaller of the other sign replaces", {first, {2000, -1899, 2000}}, -3899},
           Case{"half round trip truncates", {{1000, 5000, 1001}}, 3999},
           Case{"reply from the local future ignored", {{1300, 5000, 1200}}, std::nullopt},
           Case{"local future ignored after a drift", {first, {9000, 2000, 2000}}, 3900},
       }) {
    SCOPED_TRACE(c.what);
    // Without this the smallest drift of earlier rows would survive: the 3999 of the truncation
    // row would lose to the -3899 before it.
    NetworkUtils::_drift.reset();
    for (const Ping& p : c.pings) {
      // ProcessPing gets no arrival time and reads the clock, so the clock must be set before the
      // call.
      platform::Clock::SetUtcNow(At(p.now));
      NetworkUtils::ProcessPing(p.t1, p.t2);
    }
    // Compares optionals, so "nothing accepted" stays distinct from a drift of zero.
    EXPECT_EQ(NetworkUtils::_drift, c.drift);
  }
}

TEST_F(SigningTest, AuthorizationKeyHashesThePrefixAndTheLocalSecond) {
  // This is one full day, so a key that used server time would carry 08 as its day.
  NetworkUtils::_drift = 86'400'000;  // the server's clock plays no part
  EXPECT_EQ(RequestSigning::AuthorizationKey(), Sha256Hex(std::string(kPrefix) + "-03-07-05-04-09"));
  // 250 + 700 gives 950 ms, still second 09, so the fraction is cut and not rounded. 50 ms more
  // reaches second 10 and a new key.
  platform::Clock::SetUtcNow(At(kNowMs + 700));
  EXPECT_EQ(RequestSigning::AuthorizationKey(), Sha256Hex(std::string(kPrefix) + "-03-07-05-04-09"));
  platform::Clock::SetUtcNow(At(kNowMs + 750));
  EXPECT_EQ(RequestSigning::AuthorizationKey(), Sha256Hex(std::string(kPrefix) + "-03-07-05-04-10"));
  platform::Clock::SetUtcNow(At(1798761599000));  // 2026-12-31 23:59:59
  EXPECT_EQ(RequestSigning::AuthorizationKey(), Sha256Hex(std::string(kPrefix) + "-12-31-23-59-59"));
}

TEST_F(SigningTest, RequestHashIsAFreshGuidAndTheDigestOfMemberSaltAndGuid) {
  UserPrefs::SetMemberId(4711);
  // Member and salt are the same for both calls, so only a new guid can make the two hashes
  // differ.
  const std::string first = RequestSigning::GetSecurityHash();
  const std::string second = RequestSigning::GetSecurityHash();
  for (const std::string& hash : {first, second}) {
    SCOPED_TRACE(hash);
    // Neither the guid nor the hex digest contains a point, so the first one is the separator.
    const auto point = hash.find('.');
    ASSERT_NE(point, std::string::npos);
    const std::string guid = hash.substr(0, point);
    const std::string digest = hash.substr(point + 1);
    EXPECT_TRUE(IsGuid(guid));
    // The three parts are joined without separators, the member id as plain decimal text.
    EXPECT_EQ(digest, Sha256Hex("4711" + std::string(kSalt) + guid));
  }
  EXPECT_NE(first, second);
}

TEST_F(SigningTest, Sha256HexIsLowerCaseTwoDigitsPerByte) {
  // The sixth byte of this digest is 01, so dropping leading zeros would shorten the text and fail
  // here.
  EXPECT_EQ(RequestSigning::GetSha256FromString("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(RequestSigning::GetSha256FromString(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(SigningTest, MissingMaterialIsNamedOnceAndNoMaterialIsEverPrinted) {
  Settings::Override("RestSigningKey", "");
  ConsoleCapture console;
  // Two signatures with the key missing must give one error line between them, so the report is
  // not repeated per request.
  NetworkUtils::GetHash("GET", "/a", nullptr);
  NetworkUtils::GetHash("GET", "/b", nullptr);
  // These two use the other settings, which are still configured, and so must add no line to the
  // total checked at the end.
  RequestSigning::AuthorizationKey();
  RequestSigning::GetSecurityHash();
  EXPECT_EQ(console.Count("\"RestSigningKey\" is not configured"), 1);
  EXPECT_TRUE(console.Contains(platform::LogLevel::Error, "RestSigningKey"));
  for (const auto& line : console.Lines()) {
    EXPECT_EQ(line.text.find(kSalt), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(kPrefix), std::string::npos) << line.text;
  }
  EXPECT_EQ(console.Lines().size(), 1u);
}

}  // namespace
