// The kolvisa executable as a user runs it, and its option and script readers.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/Runner.h"

namespace {

struct ProcessResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs kolvisa with the arguments. With `stopWhenSeen`, sends SIGTERM once that text appears.
ProcessResult RunKolvisa(std::vector<std::string> args, const std::string& stopWhenSeen = "") {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    std::string exe = KOLVISA_EXE;
    argv.push_back(exe.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  ProcessResult r;
  char buf[4096];
  bool signalled = false;
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
    r.output.append(buf, static_cast<std::size_t>(n));
    if (!stopWhenSeen.empty() && !signalled && r.output.find(stopWhenSeen) != std::string::npos) {
      kill(pid, SIGTERM);
      signalled = true;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

class KolvisaRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kolvisa-app-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Script(const std::string& text) {
    auto path = dir_ / "script.txt";
    std::ofstream(path) << text;
    return path.string();
  }
  std::vector<std::string> With(std::vector<std::string> args) {
    args.push_back("--data-dir");
    args.push_back((dir_ / "data").string());
    return args;
  }

  std::filesystem::path dir_;
};

TEST_F(KolvisaRun, RunsForTheGivenSecondsAndExitsCleanly) {
  auto r = RunKolvisa(With({"--seconds", "2"}));
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(KolvisaRun, ScriptTapsTheButtonAndSeesTheLabelChange) {
  auto r = RunKolvisa(With({"--script", Script("expect DemoScreen/TapButton\n"
                                               "expect-text DemoScreen/Counter Not tapped yet\n"
                                               "tap DemoScreen/TapButton\n"
                                               "expect-text DemoScreen/Counter Tapped 1\n"
                                               "tap DemoScreen/*\n"
                                               "expect-text DemoScreen \"Tapped 2\"\n"
                                               "quit\n")}));
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(KolvisaRun, WrongExpectationExitsThreeAndSaysWhatWasThere) {
  auto r = RunKolvisa(
      With({"--script", Script("tap DemoScreen/TapButton\nexpect-text DemoScreen/Counter Tapped 5\n")}));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("script line 2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\"Tapped 1\""), std::string::npos) << r.output;
}

TEST_F(KolvisaRun, MissingObjectNamesWhatExistsAtThatLevel) {
  auto r = RunKolvisa(With({"--script", Script("tap DemoScreen/OkButton\n")}));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("no object \"OkButton\" under \"DemoScreen\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("TapButton"), std::string::npos) << r.output;
}

TEST_F(KolvisaRun, TappingSomethingThatIsNoButtonFails) {
  auto r = RunKolvisa(With({"--script", Script("tap DemoScreen/Counter\n")}));
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.output.find("has no Button"), std::string::npos) << r.output;
}

TEST_F(KolvisaRun, UnknownCommandExitsTwoBeforeAnythingRuns) {
  auto r = RunKolvisa(With({"--script", Script("dump\nfly DemoScreen\n")}));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("TapButton"), std::string::npos) << "the dump ran: " << r.output;
}

TEST_F(KolvisaRun, DumpSceneListsObjectsComponentsAndLabelTexts) {
  auto r = RunKolvisa(With({"--frames", "2", "--dump-scene"}));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("DemoScreen  tag=DemoScreen"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  Counter  [Label \"Not tapped yet\"]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("    Caption  [Label \"Tap\"]"), std::string::npos) << r.output;
}

TEST_F(KolvisaRun, TerminationSignalQuitsCleanly) {
  auto r = RunKolvisa(With({"--script", Script("dump\nwait 60\n")}), "TapButton");
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(KolvisaRun, BadOptionExitsTwoWithUsage) {
  for (auto args : std::vector<std::vector<std::string>>{{"--fast"}, {"--seconds", "soon"}, {"--frames"}}) {
    auto r = RunKolvisa(args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_NE(r.output.find("usage: kolvisa"), std::string::npos) << r.output;
  }
}

TEST(ScriptReader, ReadsEveryCommand) {
  auto parsed = app::ParseScript(
      "# comment\n\nwait 1.5\ntap A/B\nkey back\nexpect A/*/C\nexpect-text A/B Hello there\n"
      "expect-text A \"quoted text\"\npause\nresume\ndump\nquit\n");
  ASSERT_EQ(parsed.error, "");
  using K = app::ScriptCommand::Kind;
  std::vector<K> kinds;
  for (const auto& c : parsed.commands) kinds.push_back(c.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::Wait, K::Tap, K::KeyBack, K::Expect, K::ExpectText, K::ExpectText,
                                   K::Pause, K::Resume, K::Dump, K::Quit}));
  EXPECT_DOUBLE_EQ(parsed.commands[0].seconds, 1.5);
  EXPECT_EQ(parsed.commands[0].line, 3);
  EXPECT_EQ(parsed.commands[4].text, "Hello there");
  EXPECT_EQ(parsed.commands[5].text, "quoted text");
}

TEST(ScriptReader, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"jump\n", "line 1: unknown command \"jump\""},
      {"wait\n", "line 1: wait needs a number"},
      {"wait -1\n", "line 1: wait needs a number"},
      {"dump\nwait soon\n", "line 2: wait needs a number"},
      {"tap\n", "line 1: tap needs one PATH"},
      {"tap A B\n", "line 1: tap needs one PATH"},
      {"key home\n", "line 1: the only key is"},
      {"quit now\n", "line 1: quit takes nothing"},
      {"expect-text\n", "line 1: expect-text needs PATH and TEXT"},
  };
  for (const auto& c : cases) {
    auto parsed = app::ParseScript(c.script);
    EXPECT_NE(parsed.error.find(c.message), std::string::npos) << c.script << " gave: " << parsed.error;
    EXPECT_TRUE(parsed.commands.empty());
  }
}

TEST(OptionReader, ReadsTheOptions) {
  auto r = app::ParseOptions(
      {"--seconds", "2.5", "--frames", "10", "--script", "s.txt", "--dump-scene", "--data-dir", "/tmp/d"});
  ASSERT_EQ(r.error, "");
  EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
  EXPECT_EQ(*r.options.frames, 10);
  EXPECT_EQ(*r.options.script, "s.txt");
  EXPECT_EQ(*r.options.dataDir, "/tmp/d");
  EXPECT_TRUE(r.options.dumpScene);
}

}  // namespace
