// Log posts against a loopback log service: the token in the path, never on the console.
#include "platform/vendor/LogCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingLogCollection.h"

namespace {

using platform::ConsoleCapture;
using platform::LogCollection;
using platform::LogPost;
using platform::Settings;
using platform::Vendor;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

const std::string kToken = "0c4e6a2b-9d1f-4c3a-8b7e-5f6a7b8c9d0e";

void Configure(const LoopbackHttpServer& server) {
  Settings::Override("LogCollectionUrl", server.Url("/"));
  Settings::Override("LogCollectionToken", kToken);
}

ScriptedReply Status(int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = R"({"response":"ok"})";
  return reply;
}

const LogCollection::Form kForm = {{"Device_Model", "Pixel 7"},
                                   {"MemberID", "42"},
                                   {"AppRuntime", "3"},
                                   {"Message", "Connection lost. Reason: a&b=c"},
                                   {"GUID", "5e0b2c1a-0f4d-4f6e-9a3b-2c1d0e9f8a7b"}};

struct PostCase {
  const char* label;
  bool bulk;
  const char* tag;
  std::string path;
};

class LogCollectionPostTest : public ::testing::TestWithParam<PostCase> {};

TEST_P(LogCollectionPostTest, PostsTheFormInOrderToTheTokenPath) {
  const PostCase c = GetParam();
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
  Configure(server);
  server.Reply("POST", c.path, Status(200));

  int calls = 0;
  auto done = [&](const LogPost& p) { calls += p.ok() ? 1 : 100; };
  auto service = Vendor<LogCollection>::Get();
  LogPost post = c.bulk ? service->PostBulk(c.tag, kForm, done) : service->PostEvent(c.tag, kForm, done);
  EXPECT_FALSE(post.done());
  ASSERT_TRUE(engine.RunUntil([&] { return post.done(); }, 10));

  EXPECT_TRUE(post.ok()) << post.error();
  EXPECT_EQ(calls, 1);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, c.path);
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(
      requests[0].body,
      "Device_Model=Pixel%207&MemberID=42&AppRuntime=3&Message=Connection%20lost.%20Reason%3A%20a%26b%3Dc"
      "&GUID=5e0b2c1a-0f4d-4f6e-9a3b-2c1d0e9f8a7b");
  EXPECT_EQ(console.Count("[LogCollection] "), 1);
  EXPECT_TRUE(console.Contains("5 fields to " + server.Url(c.bulk ? "/bulk/" : "/inputs/") +
                               "<LogCollectionToken>/tag/" + c.tag + "/: HTTP 200"));
  EXPECT_FALSE(console.Contains(kToken));
}

INSTANTIATE_TEST_SUITE_P(LogCollection, LogCollectionPostTest,
                         ::testing::Values(PostCase{"Event", false, "clienterror",
                                                    "/inputs/" + kToken + "/tag/clienterror/"},
                                           PostCase{"Bulk", true, "bulk", "/bulk/" + kToken + "/tag/bulk/"}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(LogCollection, APostThatCannotBeMadeIsRefusedAtOnceWithoutSending) {
  struct Case {
    const char* label;
    std::string url;  // "" keeps the server's
    std::string token;
    std::string tag;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no url", "-", kToken, "clienterror", "no LogCollectionUrl is set"},
      {"no token", "", "", "clienterror", "no LogCollectionToken is set"},
      {"scheme", "file:///tmp", kToken, "clienterror",
       "LogCollectionUrl must start with http:// or https://"},
      {"tag", "", kToken, "../inputs", "the tag must be 1 to 64 of A-Z, a-z, 0-9, '-', '_', '.'"},
  };
  for (const Case& c : cases) {
    TestEngine engine;
    ConsoleCapture console;
    LoopbackHttpServer server;
    Configure(server);
    if (c.url == "-")
      Settings::Override("LogCollectionUrl", "");
    else if (!c.url.empty())
      Settings::Override("LogCollectionUrl", c.url);
    Settings::Override("LogCollectionToken", c.token);
    int calls = 0;
    LogPost post = Vendor<LogCollection>::Get()->PostEvent(c.tag, kForm, [&](const LogPost&) { ++calls; });
    EXPECT_TRUE(post.done()) << c.label;
    EXPECT_EQ(post.error(), c.expected) << c.label;
    EXPECT_EQ(calls, 0) << c.label;
    engine.RunFrames(2);
    EXPECT_EQ(calls, 1) << c.label;
    EXPECT_TRUE(server.Requests().empty()) << c.label;
    EXPECT_TRUE(console.Contains("[LogCollection] inputs post refused: " + c.expected)) << c.label;
    EXPECT_FALSE(console.Contains(kToken)) << c.label;
  }
}

TEST(LogCollection, ARefusingServiceFailsThePostWithItsStatus) {
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
  Configure(server);
  server.Reply("POST", "/inputs/" + kToken + "/tag/clienterror/", Status(403));
  LogPost post = Vendor<LogCollection>::Get()->PostEvent("clienterror", kForm);
  ASSERT_TRUE(engine.RunUntil([&] { return post.done(); }, 10));
  EXPECT_FALSE(post.ok());
  EXPECT_EQ(post.status(), 403);
  EXPECT_EQ(post.error(), "HTTP 403");
  EXPECT_TRUE(console.Contains("/tag/clienterror/ failed: HTTP 403"));
  EXPECT_FALSE(console.Contains(kToken));
}

TEST(LogCollection, AServiceThatNeverAnswersTimesOutOnTheEngineClockWithoutNamingTheToken) {
  TestEngine engine;
  ConsoleCapture console;
  LoopbackHttpServer server;
  Configure(server);
  ScriptedReply hanging = Status(200);
  hanging.hang = true;
  server.Reply("POST", "/bulk/" + kToken + "/tag/bulk/", hanging);
  LogPost post = Vendor<LogCollection>::Get()->PostBulk("bulk", kForm);
  engine.Step(29);
  EXPECT_FALSE(post.done());
  engine.Step(2);
  EXPECT_TRUE(post.done());
  EXPECT_EQ(post.error(), "timed out");
  EXPECT_TRUE(console.Contains("[LogCollection] bulk post of 5 fields to "));
  EXPECT_TRUE(console.Contains("timed out"));
  EXPECT_FALSE(console.Contains(kToken));
  server.Release();
}

TEST(LogCollection, TheRecordingDoubleKeepsTheFieldsInOrder) {
  TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingLogCollection>();
  platform::ScopedVendor<LogCollection> swap(recording);
  bool ok = false;
  Vendor<LogCollection>::Get()->PostEvent("clienterror", {{"Message", "m"}, {"Extra", "x"}},
                                          [&](const LogPost& p) { ok = p.ok(); });
  engine.RunFrames(1);
  EXPECT_TRUE(ok);
  EXPECT_EQ(recording->Calls("PostEvent").at(0).args,
            (std::vector<std::string>{"clienterror", "Message=m", "Extra=x"}));
}

}  // namespace
