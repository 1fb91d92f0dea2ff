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

// Each test gets its own engine and data directory, and may add a config file and environment
// variables, which TearDown takes away again.
class SettingsFile : public ::testing::Test {
 protected:
  // The file sits beside the data directory and carries its name, so it does not add an entry
  // inside it. The temporary stream closes at the end of its statement, so the text is on disk
  // before SetConfigFile runs. A second call overwrites the same path, and the tests that loop
  // over cases rely on SetConfigFile making Settings read it again.
  void Use(const std::string& json) {
    auto file = test_.dataDir().parent_path() / (test_.dataDir().filename().string() + "-client.json");
    std::ofstream(file) << json;
    files_.push_back(file);
    Settings::SetConfigFile(file);
  }
  // Takes the full variable name, not the setting's name. The last argument of 1 replaces a value
  // that is already set.
  void SetEnv(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    env_.push_back(name);
  }
  // The environment belongs to the whole process, so a variable left behind would change the
  // settings of later tests. A path listed twice does no harm, since removing a file that is gone
  // is not an error.
  void TearDown() override {
    for (auto& name : env_) unsetenv(name.c_str());
    for (auto& f : files_) std::filesystem::remove(f);
  }

  testing_support::TestEngine test_;
  std::vector<std::string> env_;
  std::vector<std::filesystem::path> files_;
};

// An underscore goes in where a capital follows a small letter or a digit, and before the last
// capital of a run when a small letter follows it. So Http2Port becomes HTTP2_PORT and HTTPServer
// becomes HTTP_SERVER.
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

// Use is not called, so this reads the real config file, three levels above the fixture resources.
TEST_F(SettingsFile, TheRepositoryConfigPointsAtLoopback) {
  platform::ConsoleCapture console;
  EXPECT_EQ(Settings::ConfigFile(),
            testing_support::TestEngine::FixtureResources().parent_path().parent_path().parent_path() /
                "config" / "client.json");
  for (const char* name : {"ServiceUrl", "GameHost", "GamePort", "DataDir"}) {
    auto names = Settings::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  // rfind with start position 0 can only match at the beginning, so this tests a prefix and leaves
  // the port open.
  EXPECT_EQ(Settings::Text("ServiceUrl").rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(Settings::Text("GameHost"), "127.0.0.1");
  EXPECT_GT(Settings::Int("GamePort", 0), 0);
  EXPECT_TRUE(console.Lines().empty());
}

// Both settings are present in both places, so a result from the wrong layer would show up as port
// 1 or 9000.
TEST_F(SettingsFile, EnvironmentOverridesTheFile) {
  Use(R"({"ServiceUrl": "http://127.0.0.1:1", "GamePort": 9000})");
  SetEnv("KOLVISA_SERVICE_URL", "http://127.0.0.1:2");
  SetEnv("KOLVISA_GAME_PORT", "9100");
  EXPECT_EQ(Settings::Text("ServiceUrl"), "http://127.0.0.1:2");
  EXPECT_EQ(Settings::Int("GamePort", 0), 9100);
  // A name that is in no layer and has no built-in default gives an empty optional from Find, and
  // Text then returns the caller's fallback.
  EXPECT_FALSE(Settings::Find("Unknown").has_value());
  EXPECT_EQ(Settings::Text("Unknown", "fallback"), "fallback");
}

// With all three layers set to different ports, the order is override, then environment, then
// file.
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
  // The built-in default, not the caller's fallback, stands in for what the file lacks.
  for (const auto& c : cases) {
    Use(c.json);
    // The capture starts after Use and still sees the error, so the file is read at the first
    // lookup and not in SetConfigFile.
    platform::ConsoleCapture console;
    EXPECT_EQ(Settings::Int("GamePort", 7), 9650);
    EXPECT_TRUE(console.Contains(platform::LogLevel::Error, c.line)) << c.json;
  }
  // The file parses, but this one value is no number. It is treated as if it were absent, so the
  // default of 9650 is used rather than the 7.
  Use(R"({"GamePort": "ninety"})");
  platform::ConsoleCapture console;
  EXPECT_EQ(Settings::Int("GamePort", 7), 9650);
  // This name has no built-in default, which is the one case where the caller's 7 comes through.
  EXPECT_EQ(Settings::Int("UnknownPort", 7), 7);
  EXPECT_TRUE(console.Contains("GamePort should be a whole number")) << "bad number";
  Settings::SetConfigFile(test_.dataDir() / "missing.json");
  EXPECT_EQ(Settings::Text("GameHost", "x"), "127.0.0.1");
  EXPECT_EQ(Settings::Text("UnknownHost", "x"), "x");
  EXPECT_TRUE(console.Contains("cannot read"));
}

// What a player gets with no file at all: the loopback service and the documented behaviours.
struct DefaultCase {
  const char* name;
  const char* value;
};
// Values are written as Text returns them, so numbers are strings here. The port 9650 is also
// written as a number in the Int checks, and both must change together.
constexpr DefaultCase kDefaults[] = {
    {"ServiceUrl", "http://127.0.0.1:8080/v0.1/"},
    {"GameHost", "127.0.0.1"},
    {"GamePort", "9650"},
    {"WebSocketUrl", "ws://127.0.0.1:8081"},
    {"Network", "wifi"},
    {"DeviceType", "Handheld"},
    {"AppEventsStatus", "available"},
    {"TrackingAuthorizationStatus", "not_determined"},
    {"TrackingAuthorizationAnswer", "denied"},
    {"HelpDeskUnreadCount", "0"},
    {"GalleryPermission", "ask"},
    {"GalleryPermissionAnswer", "granted"},
    {"MessageBoxAnswer", ""},
    {"RemoteConfigUrl", ""},
};

TEST_F(SettingsFile, AFileWithOneSettingKeepsEveryOtherDefault) {
  Use(R"({"GamePort": 9700})");
  platform::ConsoleCapture console;
  EXPECT_EQ(Settings::Int("GamePort"), 9700);
  for (const auto& c : kDefaults) {
    // Comparing through string_view compares the characters, where two const char pointers would
    // compare addresses.
    if (std::string_view(c.name) != "GamePort") {
      EXPECT_EQ(Settings::Text(c.name), c.value) << c.name;
    }
  }
  for (const auto& c : kDefaults) {
    auto names = Settings::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end()) << c.name;
  }
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(console.Lines().empty()) << console.Lines().front().text;
}

// An empty value counts as not set, and the lookup goes on to the next layer: from the environment
// to the file for GameHost, and to the built-in default for the other two.
TEST_F(SettingsFile, EmptyValuesInTheFileOrTheEnvironmentLeaveTheDefault) {
  Use(R"({"ServiceUrl": "", "GameHost": "tables.example"})");
  SetEnv("KOLVISA_GAME_HOST", "");
  SetEnv("KOLVISA_NETWORK", "");
  EXPECT_EQ(Settings::Text("ServiceUrl"), "http://127.0.0.1:8080/v0.1/");
  EXPECT_EQ(Settings::Text("GameHost"), "tables.example");
  EXPECT_EQ(Settings::Text("Network"), "wifi");
  // An empty override clears the file and the environment, leaving the default.
  SetEnv("KOLVISA_GAME_HOST", "env.example");
  Settings::Override("GameHost", "");
  EXPECT_EQ(Settings::Text("GameHost"), "127.0.0.1");
}

// The fault must cost one log line, however many settings are looked up afterwards, and must not
// stop the environment from working.
TEST_F(SettingsFile, ABrokenFileIsOneErrorNamingItAndTheClientRunsOnDefaults) {
  struct Case {
    const char* label;
    const char* json;
    const char* where;  // what the line says of the fault
  } cases[] = {
      {"not json", "{not json", "line 1, column "},
      {"cut short", "{\n  \"GamePort\": 9700,\n  \"RestSigningKey\": \"s3cr3t-key", "line 3"},
      {"empty", "", "line 1"},
      {"array", "[1, 2]", "its top level is array"},
      {"number", "42", "its top level is number"},
  };
  for (const auto& c : cases) {
    Use(c.json);
    SetEnv("KOLVISA_GAME_HOST", "env.example");
    platform::ConsoleCapture console;
    for (const auto& d : kDefaults) {
      // GameHost is left out because the environment variable set above overrides its default. It
      // has its own check below.
      if (std::string_view(d.name) != "GameHost") {
        EXPECT_EQ(Settings::Text(d.name), d.value) << c.label;
      }
    }
    EXPECT_EQ(Settings::Int("GamePort"), 9650) << c.label;
    EXPECT_EQ(Settings::Text("GameHost"), "env.example") << c.label << ": the environment still overrides";
    // The cut-short file contains the start of this key. Nothing from a file that fails to parse
    // may be used, so the setting stays empty.
    EXPECT_EQ(Settings::Text("RestSigningKey"), "") << c.label;
    const auto lines = console.Lines();
    // The loop above has already made 13 lookups, so one line shows that the load is not repeated
    // or reported again. It is an ASSERT because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << c.label;
    EXPECT_EQ(lines[0].level, platform::LogLevel::Error) << c.label;
    EXPECT_NE(lines[0].text.find(Settings::ConfigFile().string()), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(c.where), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("using the built-in defaults"), std::string::npos) << lines[0].text;
    // In the cut-short case the fault lies inside the key's text, so a message that quoted the
    // file near the fault would put the key in the log.
    EXPECT_EQ(lines[0].text.find("s3cr3t"), std::string::npos) << lines[0].text;
  }
}

// A missing file is a warning, where a broken one is an error. All 14 lookups together give one
// line.
TEST_F(SettingsFile, AMissingFileIsOneWarningAndTheDefaultsApply) {
  Settings::SetConfigFile(test_.dataDir() / "no-such-client.json");
  platform::ConsoleCapture console;
  for (const auto& d : kDefaults) EXPECT_EQ(Settings::Text(d.name), d.value) << d.name;
  const auto lines = console.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, platform::LogLevel::Warning);
  EXPECT_NE(lines[0].text.find("no-such-client.json"), std::string::npos) << lines[0].text;
}

TEST_F(SettingsFile, SecretSettingsHaveNoBuiltInValue) {
  Use("{}");
  const auto names = Settings::Names();
  for (const char* name : {"RestSigningKey", "AnalyticsSecretKey", "LogCollectionToken"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // Going through all names and asking IsSecret means that a secret setting added later is covered
  // without touching this test.
  for (const auto& name : names) {
    if (!Settings::IsSecret(name)) continue;
    EXPECT_EQ(Settings::Text(name), "") << name;
    // Find must give no value at all, so that a caller can tell an unset secret from a set one.
    EXPECT_FALSE(Settings::Find(name).has_value()) << name;
  }
}

TEST_F(SettingsFile, SecretValuesAreNeverPrintable) {
  Use(R"({"RestSigningKey": "s3cr3t-key", "AdminPassword": "pw-123", "Salt": "salty", "GameHost": "h"})");
  // Salt is marked by hand, while RestSigningKey and AdminPassword must count as secret without
  // such a call.
  Settings::MarkSecret("Salt");
  SetEnv("KOLVISA_SALT", "salty-env");
  for (const char* name : {"RestSigningKey", "AdminPassword", "Salt"}) {
    EXPECT_TRUE(Settings::IsSecret(name)) << name;
    // Text still returns the real value, and Printable must not contain it anywhere, not even as
    // part of a longer string.
    EXPECT_EQ(Settings::Printable(name).find(Settings::Text(name)), std::string::npos) << name;
  }
  EXPECT_EQ(Settings::Printable("GameHost"), "h");
  SetEnv("KOLVISA_REST_SIGNING_KEY", "not-a-number");
  platform::ConsoleCapture console;
  // Called only for the complaint it logs, since the value is not a number. That line must name no
  // secret value.
  Settings::Int("RestSigningKey", 0);
  for (const auto& line : console.Lines()) EXPECT_EQ(line.text.find("not-a-number"), std::string::npos);
  // Without a logged line the loop above would pass with nothing to check.
  EXPECT_FALSE(console.Lines().empty());
}

TEST_F(SettingsFile, SystemInfoTakesSettingsElseTheHost) {
  Use(R"({"DeviceName": "Test Phone", "DeviceModel": ""})");
  SetEnv("KOLVISA_DEVICE_ID", "device-42");
  EXPECT_EQ(platform::SystemInfo::deviceName(), "Test Phone");
  EXPECT_EQ(platform::SystemInfo::deviceUniqueIdentifier(), "device-42");
  // The empty DeviceModel in the file counts as not set, so the host's own value is expected here.
  EXPECT_FALSE(platform::SystemInfo::deviceModel().empty());
  EXPECT_FALSE(platform::SystemInfo::operatingSystemName().empty());
  EXPECT_FALSE(platform::SystemInfo::operatingSystemVersion().empty());
  // Set after the version has been read once, so the environment must be looked at on each call
  // and not kept from the first.
  SetEnv("KOLVISA_SYSTEM_VERSION", "14.1");
  EXPECT_EQ(platform::SystemInfo::operatingSystemVersion(), "14.1");
}

}  // namespace
