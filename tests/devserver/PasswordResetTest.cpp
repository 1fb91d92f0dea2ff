// The forgotten-password road of the development back end: a PIN mailed to a known member's
// address, redeemed once for a new password, which is stored hashed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "devserver/DevServer.h"
#include "tests/devserver/SignedRest.h"

namespace {

using nlohmann::json;

// The server checks with the key the requests are signed with, so both sides take it from here.
const std::string kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr char kRequestPin[] = "members/ForgotPassword/RequestPin?LanguageId=0";
constexpr char kRedeemPin[] = "members/ForgotPassword/RedeemPin?LanguageId=0";
constexpr int kMemberId = 5150;
constexpr char kEmail[] = "noor@example.com";

// Gives each test its own running server, an HTTP client and one registered member with a known
// address and password. Mails land in a file inside a private directory, where the tests read the
// PINs back.
class DevServerPasswordResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's mail file.
    // The directory is emptied first, in case an earlier run left one under the same name.
    dir_ = std::filesystem::temp_directory_path() /
           ("kolvisa-reset-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    devserver::Options options;
    options.signingKey = kKey;
    options.tablePassword = "4321";
    options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
    options.servicesPassword = "services-pass";
    options.quiet = true;
    options.mailFile = (dir_ / "mail.txt").string();
    server_ = std::make_unique<devserver::DevServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    // Built after Start, because the port is asked of the running server.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->restPort());
    client_->set_read_timeout(std::chrono::seconds(10));
    ASSERT_TRUE(server_->members().Update(kMemberId, [](devserver::Member& m) {
      m.guest = false;
      m.email = kEmail;
    }));
    ASSERT_TRUE(server_->members().SetPassword(kMemberId, "old secret"));
  }

  // The server runs quietly, so its log is printed only when a test fails. server_ can still be
  // null here if setting up broke off early. The server is destroyed before its directory is
  // removed.
  void TearDown() override {
    if (HasFailure() && server_)
      for (const std::string& line : server_->log().Lines()) std::fprintf(stderr, "%s\n", line.c_str());
    server_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The answer's status and body, read as the client's reset reader reads it.
  json Post(const std::string& path, const std::string& body, int wantStatus = 200) {
    // Uses EXPECT and an early return because ASSERT macros do not work in a function that returns
    // a value. With no response the caller gets a null JSON value.
    auto res = devserver_test::SignedPost(*client_, server_->restPort(), kKey, path, body);
    EXPECT_TRUE(res) << path;
    if (!res) return {};
    EXPECT_EQ(res->status, wantStatus) << res->body;
    // With exceptions turned off, a malformed body gives a discarded value, which the is_object
    // check then reports as a failure.
    json answer = json::parse(res->body, nullptr, false);
    EXPECT_TRUE(answer.is_object()) << res->body;
    EXPECT_TRUE(answer.contains("Status") && answer["Status"].is_number_integer()) << res->body;
    EXPECT_TRUE(answer.contains("Message") && answer["Message"].is_string()) << res->body;
    return answer;
  }

  // A file that does not exist reads as an empty string, so a test can take empty to mean that
  // nothing was mailed.
  std::string Mail() const {
    std::ifstream in(dir_ / "mail.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The PIN of the last mail, or empty.
  std::string LastPin() const {
    // The regex iterators point into this string and into kPin, so both must outlive the loop.
    const std::string mail = Mail();
    static const std::regex kPin("Your PIN is ([A-Z0-9]+)\\.");
    std::string pin;
    // Each match overwrites the one before. With two mails in the file, the PIN of the second is
    // what remains.
    for (auto it = std::sregex_iterator(mail.begin(), mail.end(), kPin); it != std::sregex_iterator(); ++it)
      pin = (*it)[1];
    return pin;
  }

  static std::string RedeemBody(const std::string& email, const std::string& pin,
                                const std::string& password) {
    // Keeps the fields in the order they are added, where plain json would sort them by name. dump
    // also escapes quotes and backslashes in the password.
    nlohmann::ordered_json body;
    body["email"] = email;
    body["pinCode"] = pin;
    body["newPassword"] = password;
    return body.dump();
  }

  std::filesystem::path dir_;
  std::unique_ptr<devserver::DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(DevServerPasswordResetTest, MailsASixCharacterPinThatSetsTheNewPasswordOnce) {
  const json sent = Post(kRequestPin, R"({"email":"Noor@Example.com"})");
  EXPECT_EQ(sent["Status"], 0) << "the address matches whatever its letter case";
  const std::string mail = Mail();
  EXPECT_NE(mail.find(std::string("To: ") + kEmail), std::string::npos) << mail;
  const std::string pin = LastPin();
  ASSERT_EQ(pin.size(), 6U) << mail;
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "mail.txt").c_str(), &info), 0);
  // The mask strips the file type bits and leaves the permissions alone.
  EXPECT_EQ(info.st_mode & 0777U, 0600U) << "the mails hold PINs: readable by their owner only";

  // The quote and the backslash must survive JSON escaping, or the CheckPassword call below would
  // not match.
  const std::string newPassword = "n\"ew \\pass";
  const json changed = Post(kRedeemPin, RedeemBody(kEmail, pin, newPassword));
  EXPECT_EQ(changed["Status"], 0) << changed;
  EXPECT_TRUE(server_->members().CheckPassword(kMemberId, newPassword));
  EXPECT_FALSE(server_->members().CheckPassword(kMemberId, "old secret"));
  const devserver::Member member = *server_->members().Find(kMemberId);
  // Looks for a piece without the quote or backslash, so an escaped copy of the password would be
  // found too.
  EXPECT_EQ(member.passwordHash.find("ew"), std::string::npos);
  EXPECT_EQ(member.passwordHash.size(), 64U) << "a hash, never the password";
  EXPECT_EQ(member.passwordSalt.size(), 32U);

  const json again = Post(kRedeemPin, RedeemBody(kEmail, pin, "third"));
  EXPECT_NE(again["Status"], 0) << "a PIN is spent by its use";
  EXPECT_TRUE(server_->members().CheckPassword(kMemberId, newPassword));

  // Neither the PIN, the password nor the address may reach the log; the member is named there by
  // id.
  for (const std::string& line : server_->log().Lines()) {
    EXPECT_EQ(line.find(pin), std::string::npos) << line;
    EXPECT_EQ(line.find("ew \\pass"), std::string::npos) << line;
    EXPECT_EQ(line.find("noor@"), std::string::npos) << line;
  }
  EXPECT_TRUE(server_->log().Contains("PIN mailed to member 5150"));
}

TEST_F(DevServerPasswordResetTest, RefusesUnknownAddressesBadBodiesAndWrongPins) {
  // Two kinds of refusal: a body that is not a JSON object gets HTTP 400, while a well-formed
  // object with unusable content gets 200 and a non-zero Status.
  struct Case {
    const char* name;
    const char* path;
    std::string body;
    int httpStatus;
  } cases[] = {
      {"unknown address", kRequestPin, R"({"email":"nobody@example.com"})", 200},
      {"no address", kRequestPin, R"({"mail":"noor@example.com"})", 200},
      {"address not a text", kRequestPin, R"({"email":7})", 200},
      {"not JSON", kRequestPin, "email=noor@example.com", 400},
      {"a list", kRequestPin, R"(["noor@example.com"])", 400},
      {"redeem, unknown address", kRedeemPin, RedeemBody("nobody@example.com", "ABCDEF", "pw"), 200},
      {"redeem without a PIN asked for", kRedeemPin, RedeemBody(kEmail, "ABCDEF", "pw"), 200},
      {"redeem, empty password", kRedeemPin, RedeemBody(kEmail, "ABCDEF", ""), 200},
      {"redeem, not JSON", kRedeemPin, "{", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json answer = Post(c.path, c.body, c.httpStatus);
    // The default of 0 makes a missing Status fail as well.
    EXPECT_NE(answer.value("Status", 0), 0);
    EXPECT_FALSE(answer.value("Message", "").empty());
  }
  EXPECT_TRUE(Mail().empty()) << "no mail for a refused request";
  EXPECT_TRUE(server_->members().CheckPassword(kMemberId, "old secret"));

  ASSERT_EQ(Post(kRequestPin, R"({"email":"noor@example.com"})")["Status"], 0);
  const std::string pin = LastPin();
  ASSERT_EQ(pin.size(), 6U);
  // Picks a guess that is sure to differ from the PIN just mailed.
  const std::string wrong = pin == "AAAAAA" ? "BBBBBB" : "AAAAAA";
  const json refused = Post(kRedeemPin, RedeemBody(kEmail, wrong, "new pw"));
  EXPECT_NE(refused["Status"], 0);
  EXPECT_TRUE(server_->members().CheckPassword(kMemberId, "old secret"));
  std::string lower = pin;
  // tolower is undefined for negative values, hence the cast through unsigned char.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // A PIN of digits alone, such as 482913, has no lower-case form. Sending it would redeem the
  // real PIN, so the check is skipped.
  if (lower != pin) {
    EXPECT_NE(Post(kRedeemPin, RedeemBody(kEmail, lower, "new pw"))["Status"], 0) << "the PIN as mailed";
  }
  EXPECT_EQ(Post(kRedeemPin, RedeemBody(kEmail, pin, "new pw"))["Status"], 0) << "a wrong try keeps the PIN";
  EXPECT_TRUE(server_->members().CheckPassword(kMemberId, "new pw"));
}

TEST_F(DevServerPasswordResetTest, ANewPinReplacesTheLastAndRepeatedWrongTriesSpendIt) {
  ASSERT_EQ(Post(kRequestPin, R"({"email":"noor@example.com"})")["Status"], 0);
  const std::string first = LastPin();
  ASSERT_EQ(Post(kRequestPin, R"({"email":"noor@example.com"})")["Status"], 0);
  const std::string second = LastPin();
  // Two PINs could come out the same by chance, and then the first would rightly still work.
  if (first != second) {
    EXPECT_NE(Post(kRedeemPin, RedeemBody(kEmail, first, "x1"))["Status"], 0) << "the earlier PIN is void";
  }

  // A fresh PIN, so the wrong tries below run against one that nobody has tried yet.
  ASSERT_EQ(Post(kRequestPin, R"({"email":"noor@example.com"})")["Status"], 0);
  const std::string pin = LastPin();
  const std::string wrong = pin == "AAAAAA" ? "BBBBBB" : "AAAAAA";
  // After five wrong tries even the right PIN is refused, whereas the test above still redeems
  // after one or two.
  for (int i = 0; i < 5; ++i) Post(kRedeemPin, RedeemBody(kEmail, wrong, "x2"));
  EXPECT_NE(Post(kRedeemPin, RedeemBody(kEmail, pin, "x3"))["Status"], 0) << "guessing ends the PIN";
  EXPECT_TRUE(server_->members().CheckPassword(kMemberId, "old secret"));
}

// Sets up its own server instead of using the fixture, because the fixture sets a mail file and
// this case needs none.
TEST(DevServerPasswordResetWithoutMail, APinThatCannotBeMailedIsRefused) {
  devserver::Options options;
  options.signingKey = kKey;
  options.tablePassword = "4321";
  options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
  options.servicesPassword = "services-pass";
  options.quiet = true;
  devserver::DevServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  ASSERT_TRUE(server.members().Update(kMemberId, [](devserver::Member& m) { m.email = kEmail; }));
  httplib::Client client("127.0.0.1", server.restPort());
  // The member and address are known, so the refusal comes from the mail and not from the lookup;
  // the log line below confirms it.
  auto res = devserver_test::SignedPost(client, server.restPort(), kKey, kRequestPin,
                                        R"({"email":"noor@example.com"})");
  ASSERT_TRUE(res);
  const json answer = json::parse(res->body, nullptr, false);
  EXPECT_NE(answer.value("Status", 0), 0);
  EXPECT_TRUE(server.log().Contains("not mailed"));
}

}  // namespace
