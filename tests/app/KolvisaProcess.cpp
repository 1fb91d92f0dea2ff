#include "tests/app/KolvisaProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

ProcessResult RunKolvisa(std::vector<std::string> args, const std::string& stopWhenSeen,
                         const std::string& resources, const std::string& workDir,
                         const std::function<void()>& whileRunning) {
  // Everything the child needs is built before the fork: the test process has threads of its own
  // (loopback servers), and a child of a threaded process may only make async-signal-safe calls
  // before exec. An allocation there can wait for ever on a lock a vanished thread held.
  std::string exe = KOLVISA_EXE;
  std::vector<char*> argv;
  argv.push_back(exe.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string resourcesEntry = "KOLVISA_RESOURCES_DIR=" + resources;
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    if (!resources.empty() && std::string_view(*entry).starts_with("KOLVISA_RESOURCES_DIR=")) continue;
    envp.push_back(*entry);
  }
  if (!resources.empty()) envp.push_back(const_cast<char*>(resourcesEntry.c_str()));
  envp.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  ProcessResult r;
  char buf[4096];
  bool signalled = false;
  // A client that hangs is stopped well before the test watchdog, so the failure shows its output.
  const auto deadline = std::chrono::steady_clock::now() + kClientRunBound;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{fds[0], POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&readable, 1, static_cast<int>(left.count())) : 0;
    if (ready == 0) {
      kill(pid, SIGKILL);
      r.output +=
          "\n[the client ran past " + std::to_string(kClientRunBound.count()) + " s and was killed]\n";
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    r.output.append(buf, static_cast<std::size_t>(n));
    if (!stopWhenSeen.empty() && !signalled && r.output.find(stopWhenSeen) != std::string::npos) {
      if (whileRunning) whileRunning();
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

void KolvisaDirectoryTest::SetUp() {
  dir_ = std::filesystem::temp_directory_path() /
         ("kolvisa-app-test-" + std::to_string(getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  // A client with a stored login connects to the game server; one that welcomes it keeps the
  // connecting dialog away.
  gameServer_ = std::make_unique<testing_support::LoopbackGameServer>();
  setenv("KOLVISA_GAME_HOST", "127.0.0.1", 1);
  setenv("KOLVISA_GAME_PORT", std::to_string(gameServer_->port()).c_str(), 1);
}

void KolvisaDirectoryTest::TearDown() {
  unsetenv("KOLVISA_GAME_HOST");
  unsetenv("KOLVISA_GAME_PORT");
  gameServer_.reset();
  std::filesystem::remove_all(dir_);
}

std::string KolvisaDirectoryTest::Script(const std::string& text) {
  auto path = dir_ / "script.txt";
  std::ofstream(path) << text;
  return path.string();
}

ProcessResult KolvisaDirectoryTest::Prefs(std::vector<std::string> words) {
  words.insert(words.begin(), "prefs");
  words.push_back("--data-dir");
  words.push_back(Data());
  return RunKolvisa(words);
}
