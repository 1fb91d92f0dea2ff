// Two runs of the client on one data directory: a first start on the login screen that leaves its
// settings and log behind, then a stored login that starts on the home screen with the first
// run's log loaded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/KolvisaProcess.h"

namespace {

class ClientRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kolvisa-client-run-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Data() const { return (dir_ / "data").string(); }
  std::string Script(const std::string& text) {
    auto path = dir_ / "script.txt";
    std::ofstream(path) << text;
    return path.string();
  }
  ProcessResult Run(const std::string& script) {
    return RunKolvisa({"--script", Script(script), "--data-dir", Data()});
  }
  ProcessResult Prefs(std::vector<std::string> words) {
    words.insert(words.begin(), "prefs");
    words.push_back("--data-dir");
    words.push_back(Data());
    return RunKolvisa(words);
  }

  std::filesystem::path dir_;
};

TEST_F(ClientRun, FirstStartShowsTheLoginScreenAndASecondStartWithAStoredLoginTheHomeScreen) {
  auto first = Run("expect LoginScreen\nwait 0.2\nquit\n");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_TRUE(std::filesystem::exists(dir_ / "data" / "logs.txt")) << first.output;
  std::stringstream log;
  log << std::ifstream(dir_ / "data" / "logs.txt").rdbuf();
  EXPECT_NE(log.str().find("Analytics log (Design Event): GUI:LoginScreen"), std::string::npos) << log.str();
  EXPECT_EQ(Prefs({"get", "LangType"}).output, "-1\n");

  ASSERT_EQ(Prefs({"set", "LogInApproved", "int", "1"}).exitCode, 0);
  ASSERT_EQ(Prefs({"set", "MemberId", "int", "42"}).exitCode, 0);
  auto second =
      Run("expect GameSelectionScreen(Clone)\n"
          "expect-log Analytics log (Design Event): GUI:LoginScreen\n"
          "expect-log Analytics log (Design Event): GUI:GameSelectionScreen\n"
          "quit\n");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_NE(second.output.find("Current Game State GAMESELECTIONSCREEN"), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("Current Game State LOGINSCREEN"), std::string::npos) << second.output;
}

}  // namespace
