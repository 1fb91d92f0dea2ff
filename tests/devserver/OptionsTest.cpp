/*
 * Tests how the development back end reads its command line, checks its secrets and limits its
 * member store. The option tests run argument lists through the real parser, once with many flags
 * at once and then with one bad list at a time. The secrets test starts from a valid set and
 * spoils a single field per case, so a complaint can be tied to that field. The store test fills
 * the store until it refuses and then checks what still works.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/Members.h"
#include "devserver/Options.h"

namespace {

// Takes the arguments by value, so putting the program name at index 0 leaves the caller's list
// alone. The help flag is dropped; callers see only the options or the error text.
std::optional<devserver::Options> Parse(std::vector<const char*> args, std::string* error) {
  args.insert(args.begin(), "kolvisa-devserver");
  bool help = false;
  return devserver::ParseOptions(static_cast<int>(args.size()), args.data(), error, &help);
}

TEST(DevServerOptionsTest, ReadsEveryKnob) {
  std::string error;
  // Switches without a value, such as --silent and --vip, stand between flags that take one, so a
  // switch that swallowed its neighbour would upset the values checked below.
  auto options = Parse({"--rest-port",
                        "18001",
                        "--game-port",
                        "18002",
                        "--win-score",
                        "2",
                        "--seed",
                        "77",
                        "--silent",
                        "--drop-after",
                        "1.5",
                        "--drop-after-tricks",
                        "4",
                        "--away-turn",
                        "0",
                        "--max-connections",
                        "3",
                        "--vip",
                        "--friend-hosts",
                        "--services-port",
                        "18003",
                        "--socket-port",
                        "18004",
                        "--login-window",
                        "5",
                        "--token-lifetime",
                        "60",
                        "--services-ping",
                        "0.5",
                        "--remote-config",
                        "config/remote-config.json"},
                       &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->restPort, 18001);
  EXPECT_EQ(options->remoteConfigFile, "config/remote-config.json");
  EXPECT_EQ(options->gamePort, 18002);
  EXPECT_EQ(options->servicesPort, 18003);
  EXPECT_EQ(options->socketPort, 18004);
  EXPECT_DOUBLE_EQ(options->loginWindowSeconds, 5);
  EXPECT_DOUBLE_EQ(options->tokenSeconds, 60);
  EXPECT_DOUBLE_EQ(options->servicesPingSeconds, 0.5);
  EXPECT_EQ(options->winScore, 2);
  EXPECT_TRUE(options->seeded);
  EXPECT_EQ(options->seed, 77u);
  EXPECT_TRUE(options->silent);
  EXPECT_DOUBLE_EQ(options->dropAfterSeconds, 1.5);
  EXPECT_EQ(options->dropAfterTricks, 4);
  EXPECT_DOUBLE_EQ(options->awayTurnSeconds, 0);
  EXPECT_EQ(options->maxConnections, 3);
  EXPECT_TRUE(options->vip);
  // An empty command line has to parse, since its result is used directly.
  EXPECT_FALSE(Parse({}, &error)->vip) << "members are served as they are unless asked";
  EXPECT_NE(devserver::Usage().find("--vip"), std::string::npos);
  EXPECT_TRUE(options->friendHosts);
  EXPECT_FALSE(Parse({}, &error)->friendHosts) << "the server's friend hosts nothing unless asked";
  EXPECT_NE(devserver::Usage().find("--friend-hosts"), std::string::npos);
}

TEST(DevServerOptionsTest, RefusesWhatItCannotRun) {
  // Each row breaks one thing: 70000 is above the highest port, 65535; 12ab starts as a number but
  // does not end as one; --turn-limit comes without its value. Zero is refused here for some
  // flags, though --away-turn accepts it above.
  const std::vector<std::vector<const char*>> bad = {{"--rest-port", "70000"},  {"--win-score", "0"},
                                                     {"--seed", "x"},           {"--drop-after", "-1"},
                                                     {"--turn-limit"},          {"--bogus"},
                                                     {"--game-port", "12ab"},   {"--drop-after-tricks", "14"},
                                                     {"--token-lifetime", "0"}, {"--services-ping", "0"}};
  for (const auto& args : bad) {
    // A new string for each row, so usage text left by an earlier row cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << args[0];
    EXPECT_NE(error.find("usage:"), std::string::npos) << args[0];
  }
}

TEST(DevServerOptionsTest, NeedsEverySecretAndNamesTheOneMissing) {
  const auto good = [] {
    devserver::Options options;
    options.signingKey = std::string(64, 'a');
    options.tablePassword = "1234";
    options.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs1";
    options.servicesPassword = "services-pass";
    return options;
  };
  // The unspoiled set must pass first; otherwise the cases below could fail for some other reason.
  EXPECT_EQ(devserver::CheckOptions(good()), "");
  struct Case {
    // Lambdas that capture nothing convert to a plain function pointer, which keeps the table a
    // simple array.
    void (*spoil)(devserver::Options&);
    const char* named;
  };
  // The valid login key has 24 characters. It is spoiled three ways: emptied, cut to 23, and 23
  // with a hyphen at the end.
  const Case cases[] = {
      {[](devserver::Options& o) { o.signingKey = std::string(64, 'A'); }, "KOLVISA_REST_SIGNING_KEY"},
      {[](devserver::Options& o) { o.tablePassword = "12a4"; }, "KOLVISA_TABLE_PASSWORD"},
      {[](devserver::Options& o) { o.loginSignKey.clear(); }, "KOLVISA_SERVICES_LOGIN_SIGN_KEY"},
      {[](devserver::Options& o) { o.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6Hs"; },
       "KOLVISA_SERVICES_LOGIN_SIGN_KEY"},
      {[](devserver::Options& o) { o.loginSignKey = "Kq7Zt2Lm9Xw4Rb8Nc3Vd6H-"; },
       "KOLVISA_SERVICES_LOGIN_SIGN_KEY"},
      {[](devserver::Options& o) { o.servicesPassword.clear(); }, "KOLVISA_SERVICES_PASSWORD"},
  };
  for (const Case& c : cases) {
    devserver::Options options = good();
    c.spoil(options);
    EXPECT_NE(devserver::CheckOptions(options).find(c.named), std::string::npos) << c.named;
  }
}

}  // namespace

namespace {

TEST(DevServerMembersTest, TheStoreStopsGrowingAtItsCapAndKeepsWhoItHas) {
  devserver::Members members;
  // Stops at the first id the store refuses. With a cap of 3, ids 1 to 3 succeed and id ends at 4,
  // hence the id - 1 below.
  int id = 1;
  while (members.Get(id)) ++id;
  // Ids 1 and up, the computer players among them.
  EXPECT_EQ(static_cast<std::size_t>(id - 1), devserver::Members::kMaxMembers);
  // Here id is one the store has no room for, so updating, adding a guest and charging must all
  // fail.
  EXPECT_FALSE(members.Update(id, [](devserver::Member&) {}));
  EXPECT_FALSE(members.CreateGuest("device-1", 1));
  EXPECT_FALSE(members.Charge(id, 0, 0));
  EXPECT_TRUE(members.Charge(1, 500, 0));
  EXPECT_EQ(members.Find(1)->coins, devserver::Members::kStartCoins - 500);
  // 500 coins are already gone, so this charge is 500 too high. It must fail as a whole and leave
  // the balance as it was.
  EXPECT_FALSE(members.Charge(1, devserver::Members::kStartCoins, 0)) << "more than is left";
  EXPECT_EQ(members.Find(1)->coins, devserver::Members::kStartCoins - 500);
}

}  // namespace
