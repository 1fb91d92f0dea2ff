// Runs the kolvisa executable as a user would, for the tests that drive the whole client.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs kolvisa with the arguments. With `stopWhenSeen`, sends SIGTERM once that text appears;
// with `resources`, the client reads that resources folder; with `workDir`, it runs there.
ProcessResult RunKolvisa(std::vector<std::string> args, const std::string& stopWhenSeen = "",
                         const std::string& resources = "", const std::string& workDir = "");
