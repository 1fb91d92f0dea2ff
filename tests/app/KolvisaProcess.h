// Runs the kolvisa executable as a user would, for the tests that drive the whole client.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/LoopbackGameServer.h"

struct ProcessResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// How long one run may take before it counts as hung and is killed (below the test watchdog).
inline constexpr std::chrono::seconds kClientRunBound{90};

// Runs kolvisa with the arguments. With `stopWhenSeen`, sends SIGTERM once that text appears,
// after running `whileRunning` (the client still running meanwhile); with `resources`, the client
// reads that resources folder; with `workDir`, it runs there.
ProcessResult RunKolvisa(std::vector<std::string> args, const std::string& stopWhenSeen = "",
                         const std::string& resources = "", const std::string& workDir = "",
                         const std::function<void()>& whileRunning = {});

// A test with a directory of its own (removed afterwards) for the client's data and scripts, and a
// loopback game server the client's game socket reaches.
class KolvisaDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Data() const { return (dir_ / "data").string(); }
  // Writes the script and gives its path.
  std::string Script(const std::string& text);
  // The client's preference command on this test's data directory.
  ProcessResult Prefs(std::vector<std::string> words);

  std::filesystem::path dir_;
  std::unique_ptr<testing_support::LoopbackGameServer> gameServer_;
};
