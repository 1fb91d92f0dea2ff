// The local remote configuration against real files and a loopback server: defaults, fetch,
// activation, the cache age, clean failures, and callbacks on the vendor thread.
#include "platform/vendor/RemoteConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/vendor/Vendor.h"
#include "platform/vendor/VendorThread.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/vendor/RecordingRemoteConfig.h"

namespace {

using platform::RemoteConfig;
using platform::RemoteConfigResult;
using platform::RemoteConfigSource;
using platform::RemoteConfigValue;
using platform::Settings;
using platform::Vendor;
using testing_support::LoopbackHttpServer;
using testing_support::ScriptedReply;
using testing_support::TestEngine;

constexpr double kLimit = 10;

struct Outcome {
  std::atomic<bool> done{false};
  std::atomic<bool> onVendorThread{false};
  RemoteConfigResult result;
};

RemoteConfig::Done Into(const std::shared_ptr<Outcome>& outcome) {
  return [outcome](const RemoteConfigResult& r) {
    outcome->result = r;
    outcome->onVendorThread = platform::VendorThread::IsCurrent();
    outcome->done = true;
  };
}

RemoteConfigResult Wait(TestEngine& engine, const std::shared_ptr<Outcome>& outcome) {
  EXPECT_TRUE(engine.RunUntil([&] { return outcome->done.load(); }, kLimit));
  return outcome->result;
}

RemoteConfigResult FetchNow(TestEngine& engine, double cacheAge = 0) {
  auto outcome = std::make_shared<Outcome>();
  Vendor<RemoteConfig>::Get()->Fetch(cacheAge, Into(outcome));
  return Wait(engine, outcome);
}

RemoteConfigResult ActivateNow(TestEngine& engine) {
  auto outcome = std::make_shared<Outcome>();
  Vendor<RemoteConfig>::Get()->Activate(Into(outcome));
  return Wait(engine, outcome);
}

std::filesystem::path Fixture() {
  return TestEngine::FixtureResources().parent_path() / "remote-config.json";
}

ScriptedReply Json(std::string body, int status = 200) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = "application/json";
  return reply;
}

TEST(RemoteConfig, AFetchedFileServesEveryValueTypeOnceActivated) {
  for (const std::string& address : {Fixture().string(), "file://" + Fixture().string()}) {
    TestEngine engine;
    Settings::Override("RemoteConfigUrl", address);
    auto config = Vendor<RemoteConfig>::Get();
    config->SetDefaults(
        {{"show_rating", true}, {"promo_close_time", std::int64_t{7}}, {"only_default", 0.25}});

    const auto fetched = FetchNow(engine);
    ASSERT_TRUE(fetched.succeeded()) << address << ": " << fetched.failure;
    EXPECT_TRUE(config->GetValue("show_rating").AsBool()) << "fetched values wait for activation";
    EXPECT_EQ(config->GetValue("promo_close_time").source(), RemoteConfigSource::Default);

    EXPECT_TRUE(ActivateNow(engine).activated);
    EXPECT_DOUBLE_EQ(config->GetValue("weak_connection").AsDouble(), 2.5);
    EXPECT_FALSE(config->GetValue("show_rating").AsBool());
    EXPECT_TRUE(config->GetValue("chat_enabled").AsBool());
    EXPECT_TRUE(config->GetValue("hide_matching_players").AsBool());
    EXPECT_EQ(config->GetValue("matching_fast_matching_level").AsInt64(), 9007199254740993LL);
    EXPECT_EQ(config->GetValue("promo_close_time").AsInt64(), 15);
    EXPECT_EQ(config->GetValue("promo_close_time").source(), RemoteConfigSource::Remote);
    EXPECT_EQ(config->GetValue("server_override").AsText(), "game.example.net");
    EXPECT_EQ(config->GetValue("how_to_play").AsText(), R"({"enabled":true,"version":3})");
    EXPECT_EQ(config->GetValue("loading_tips").AsText(), "");
    EXPECT_EQ(config->GetValue("loading_tips").source(), RemoteConfigSource::Remote);
    EXPECT_DOUBLE_EQ(config->GetValue("only_default").AsDouble(), 0.25);
    EXPECT_EQ(config->GetValue("undefined").source(), RemoteConfigSource::None);
    EXPECT_EQ(config->Keys().size(), 10u);

    EXPECT_FALSE(ActivateNow(engine).activated) << "nothing new since the last activation";
  }
}

TEST(RemoteConfig, TextReadsAsFlagsAndNumbersByTheDocumentedRules) {
  struct Case {
    const char* text;
    bool flag;
    double number;
    std::int64_t whole;
  };
  for (const Case& c :
       {Case{"true", true, 0, 0}, Case{" TRUE ", true, 0, 0}, Case{"1", true, 1, 1}, Case{"yes", true, 0, 0},
        Case{"On", true, 0, 0}, Case{"false", false, 0, 0}, Case{"0", false, 0, 0}, Case{"", false, 0, 0},
        Case{"maybe", false, 0, 0}, Case{"-12", false, -12, -12}, Case{"3.75", false, 3.75, 0},
        Case{"1e3", false, 1000, 0}, Case{"12abc", false, 0, 0}, Case{"99999999999999999999", false, 1e20, 0},
        Case{"3,5", false, 0, 0}}) {
    const RemoteConfigValue value(c.text, RemoteConfigSource::Remote);
    EXPECT_EQ(value.AsBool(), c.flag) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(value.AsDouble(), c.number) << '"' << c.text << '"';
    EXPECT_EQ(value.AsInt64(), c.whole) << '"' << c.text << '"';
  }
}

TEST(RemoteConfig, FetchesFromTheServerAndAnswersOnTheVendorThread) {
  TestEngine engine;
  LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  server.Reply("GET", "/config", Json(R"({"chat_enabled":"false","videos_amount":"4"})"));
  Settings::Override("RemoteConfigUrl", server.Url("/config?token=hunter2"));
  platform::ConsoleCapture console;

  auto outcome = std::make_shared<Outcome>();
  Vendor<RemoteConfig>::Get()->FetchAndActivate(Into(outcome));
  const auto result = Wait(engine, outcome);

  EXPECT_TRUE(result.succeeded()) << result.failure;
  EXPECT_TRUE(result.activated);
  EXPECT_TRUE(outcome->onVendorThread);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "GET");
  EXPECT_EQ(server.Requests()[0].path, "/config");
  EXPECT_FALSE(Vendor<RemoteConfig>::Get()->GetValue("chat_enabled").AsBool());
  EXPECT_EQ(Vendor<RemoteConfig>::Get()->GetValue("videos_amount").AsInt64(), 4);
  EXPECT_TRUE(console.Contains("[RemoteConfig] fetched 2 keys from " + server.Url("/config")));
  EXPECT_FALSE(console.Contains("hunter2"));
}

TEST(RemoteConfig, AFailedFetchSaysWhyAndLeavesTheValuesAsTheyWere) {
  struct Case {
    const char* name;
    std::string path;  // served by the loopback server; empty: use `address`
    ScriptedReply reply;
    std::string address;
    const char* failure;
  };
  LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  const Case cases[] = {
      {"no address", "", {}, "", "no RemoteConfigUrl is set"},
      {"broken body", "/broken", Json("{\"chat_enabled\": tru"), "", "the answer is not JSON"},
      {"not an object", "/array", Json("[1, 2]"), "", "the answer is not a JSON object"},
      {"server error", "/error", Json(R"({"chat_enabled":"false"})", 500), "", "the server answered 500"},
      {"missing file", "", {}, "/nonexistent/remote-config.json", "the file could not be read"},
      {"other scheme",
       "",
       {},
       "ftp://example.net/config.json",
       "must be http://, https://, file:// or a path"},
  };
  for (const Case& c : cases) {
    TestEngine engine;
    Settings::Override("RemoteConfigUrl", Fixture().string());
    ASSERT_TRUE(FetchNow(engine).succeeded());
    ASSERT_TRUE(ActivateNow(engine).activated);

    if (!c.path.empty()) server.Reply("GET", c.path, c.reply);
    Settings::Override("RemoteConfigUrl", c.path.empty() ? c.address : server.Url(c.path));
    platform::ConsoleCapture console;
    const auto result = FetchNow(engine);

    EXPECT_TRUE(result.faulted) << c.name;
    EXPECT_TRUE(result.completed) << c.name;
    EXPECT_NE(result.failure.find(c.failure), std::string::npos) << c.name << ": " << result.failure;
    EXPECT_TRUE(console.Contains("failed, values unchanged")) << c.name;
    EXPECT_FALSE(ActivateNow(engine).activated) << c.name;
    EXPECT_TRUE(Vendor<RemoteConfig>::Get()->GetValue("chat_enabled").AsBool()) << c.name;
  }
}

TEST(RemoteConfig, AFetchWithinTheCacheAgeServesTheLastValuesWithoutARequest) {
  TestEngine engine;
  LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  server.Reply("GET", "/config", Json(R"({"maintenance_mode":"{\"ACTIVATE\":false}"})"));
  Settings::Override("RemoteConfigUrl", server.Url("/config"));

  ASSERT_TRUE(FetchNow(engine, 10).succeeded());
  ASSERT_EQ(server.Requests().size(), 1u);

  server.Reply("GET", "/config", Json(R"({"maintenance_mode":"{\"ACTIVATE\":true}"})"));
  engine.Step(5);
  auto outcome = std::make_shared<Outcome>();
  Vendor<RemoteConfig>::Get()->FetchAndActivate(Into(outcome), 10);
  const auto cached = Wait(engine, outcome);
  EXPECT_TRUE(cached.succeeded());
  EXPECT_TRUE(cached.activated) << "the values fetched before were not active yet";
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(Vendor<RemoteConfig>::Get()->GetValue("maintenance_mode").AsText(), R"({"ACTIVATE":false})");

  engine.Step(6);
  ASSERT_TRUE(FetchNow(engine, 10).succeeded());
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_TRUE(ActivateNow(engine).activated);
  EXPECT_EQ(Vendor<RemoteConfig>::Get()->GetValue("maintenance_mode").AsText(), R"({"ACTIVATE":true})");
}

TEST(RemoteConfig, AFetchAskedForFromAVendorCallbackStillRuns) {
  TestEngine engine;
  LoopbackHttpServer server;
  ASSERT_TRUE(server.listening());
  server.Reply("GET", "/config", Json(R"({"show_ads":"{}"})"));
  Settings::Override("RemoteConfigUrl", server.Url("/config"));

  // The maintenance check asks for the next request from the completion of the previous one.
  auto outcome = std::make_shared<Outcome>();
  Vendor<RemoteConfig>::Get()->Fetch(0, [outcome](const RemoteConfigResult&) {
    Vendor<RemoteConfig>::Get()->FetchAndActivate(Into(outcome), 0);
  });
  const auto result = Wait(engine, outcome);
  EXPECT_TRUE(result.activated);
  EXPECT_TRUE(outcome->onVendorThread);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST(RemoteConfig, ADoubleStandsInForTheService) {
  TestEngine engine;
  auto recording = std::make_shared<testing_support::RecordingRemoteConfig>();
  recording->serverValues = {{"show_rating", "false"}};
  platform::ScopedVendor<RemoteConfig> swap(recording);

  auto outcome = std::make_shared<Outcome>();
  Vendor<RemoteConfig>::Get()->FetchAndActivate(Into(outcome));
  ASSERT_TRUE(platform::VendorThread::WaitIdle());
  ASSERT_TRUE(outcome->done);
  EXPECT_TRUE(outcome->result.activated);
  EXPECT_TRUE(outcome->onVendorThread);
  EXPECT_FALSE(Vendor<RemoteConfig>::Get()->GetValue("show_rating").AsBool());
  EXPECT_EQ(recording->Calls("FetchAndActivate").size(), 1u);
}

}  // namespace
