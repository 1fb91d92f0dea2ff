// Settings from the config file and the environment, and the device description built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SystemInfo.h"
#include "tests/support/TestEngine.h"

namespace {

using platform::Settings;

class SettingsFile : public ::testing::Test {
 protected:
  void Use(const std::string& json) {
    auto file = test_.dataDir().parent_path() / (test_.dataDir().filename().string() + "-client.json");
    std::ofstream(file) << json;
    files_.push_back(file);
    Settings::SetConfigFile(file);
  }
  void SetEnv(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    env_.push_back(name);
  }
  void TearDown() override {
    for (auto& name : env_) unsetenv(name.c_str());
    for (auto& f : files_) std::filesystem::remove(f);
  }

  testing_support::TestEngine test_;
  std::vector<std::string> env_;
  std::vector<std::filesystem::path> files_;
};

TEST(SettingsNames, EnvironmentNameIsUpperSnakeCase) {
  struct Case {
    const char* name;
    const char* env;
  } cases[] = {{"ServiceUrl", "KOLVISA_SERVICE_URL"},
               {"GameHost", "KOLVISA_GAME_HOST"},
               {"GamePort", "KOLVISA_GAME_PORT"},
               {"DataDir", "KOLVISA_DATA_DIR"},
               {"RestSigningKey", "KOLVISA_REST_SIGNING_KEY"},
               {"Http2Port", "KOLVISA_HTTP2_PORT"},
               {"HTTPServer", "KOLVISA_HTTP_SERVER"}};
  for (const auto& c : cases) EXPECT_EQ(Settings::EnvironmentName(c.name), c.env) << c.name;
}

TEST_F(SettingsFile, TheRepositoryConfigPointsAtLoopback) {
  platform::ConsoleCapture console;
  EXPECT_EQ(Settings::ConfigFile(),
            testing_support::TestEngine::FixtureResources().parent_path().parent_path().parent_path() /
                "config" / "client.json");
  for (const char* name : {"ServiceUrl", "GameHost", "GamePort", "DataDir"}) {
    auto names = Settings::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  EXPECT_EQ(Settings::Text("ServiceUrl").rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(Settings::Text("GameHost"), "127.0.0.1");
  EXPECT_GT(Settings::Int("GamePort", 0), 0);
  EXPECT_TRUE(console.Lines().empty());
}

TEST_F(SettingsFile, EnvironmentOverridesTheFile) {
  Use(R"({"ServiceUrl": "http://127.0.0.1:1", "GamePort": 9000})");
  SetEnv("KOLVISA_SERVICE_URL", "http://127.0.0.1:2");
  SetEnv("KOLVISA_GAME_PORT", "9100");
  EXPECT_EQ(Settings::Text("ServiceUrl"), "http://127.0.0.1:2");
  EXPECT_EQ(Settings::Int("GamePort", 0), 9100);
  EXPECT_FALSE(Settings::Find("Unknown").has_value());
  EXPECT_EQ(Settings::Text("Unknown", "fallback"), "fallback");
}

TEST_F(SettingsFile, AnOverrideWinsOverTheEnvironmentAndTheFile) {
  Use(R"({"ServiceUrl": "http://127.0.0.1:1"})");
  SetEnv("KOLVISA_SERVICE_URL", "http://127.0.0.1:2");
  Settings::Override("ServiceUrl", "http://127.0.0.1:3");
  EXPECT_EQ(Settings::Text("ServiceUrl"), "http://127.0.0.1:3");
}

TEST_F(SettingsFile, BadFileOrValueLogsAndFallsBack) {
  struct Case {
    const char* json;
    const char* line;
  } cases[] = {{"{not json", "is not a JSON object"}, {"[1, 2]", "is not a JSON object"}};
  for (const auto& c : cases) {
    Use(c.json);
    platform::ConsoleCapture console;
    EXPECT_EQ(Settings::Int("GamePort", 7), 7);
    EXPECT_TRUE(console.Contains(platform::LogLevel::Error, c.line)) << c.json;
  }
  Use(R"({"GamePort": "ninety"})");
  platform::ConsoleCapture console;
  EXPECT_EQ(Settings::Int("GamePort", 7), 7);
  EXPECT_TRUE(console.Contains("GamePort should be a whole number")) << "bad number";
  Settings::SetConfigFile(test_.dataDir() / "missing.json");
  EXPECT_EQ(Settings::Text("GameHost", "x"), "x");
  EXPECT_TRUE(console.Contains("cannot read"));
}

TEST_F(SettingsFile, SecretValuesAreNeverPrintable) {
  Use(R"({"RestSigningKey": "s3cr3t-key", "AdminPassword": "pw-123", "Salt": "salty", "GameHost": "h"})");
  Settings::MarkSecret("Salt");
  SetEnv("KOLVISA_SALT", "salty-env");
  for (const char* name : {"RestSigningKey", "AdminPassword", "Salt"}) {
    EXPECT_TRUE(Settings::IsSecret(name)) << name;
    EXPECT_EQ(Settings::Printable(name).find(Settings::Text(name)), std::string::npos) << name;
  }
  EXPECT_EQ(Settings::Printable("GameHost"), "h");
  SetEnv("KOLVISA_REST_SIGNING_KEY", "not-a-number");
  platform::ConsoleCapture console;
  Settings::Int("RestSigningKey", 0);
  for (const auto& line : console.Lines()) EXPECT_EQ(line.text.find("not-a-number"), std::string::npos);
  EXPECT_FALSE(console.Lines().empty());
}

TEST_F(SettingsFile, SystemInfoTakesSettingsElseTheHost) {
  Use(R"({"DeviceName": "Test Phone", "DeviceModel": ""})");
  SetEnv("KOLVISA_DEVICE_ID", "device-42");
  EXPECT_EQ(platform::SystemInfo::deviceName(), "Test Phone");
  EXPECT_EQ(platform::SystemInfo::deviceUniqueIdentifier(), "device-42");
  EXPECT_FALSE(platform::SystemInfo::deviceModel().empty());
  EXPECT_FALSE(platform::SystemInfo::operatingSystemName().empty());
  EXPECT_FALSE(platform::SystemInfo::operatingSystemVersion().empty());
  SetEnv("KOLVISA_SYSTEM_VERSION", "14.1");
  EXPECT_EQ(platform::SystemInfo::operatingSystemVersion(), "14.1");
}

}  // namespace
