/*
 * Turns the command line into options and ends in one of four ways, tested in this order: a parse
 * error, the preference command, the usage text, the client. The chosen branch's result becomes
 * the process exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::OptionsParse parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "kolvisa: " << parsed.error << "\n" << app::Usage();
    return app::kExitUsage;
  }
  if (auto& prefs = parsed.options.prefs) {
    // A --data-dir after "prefs" comes later, so it wins.
    if (parsed.options.dataDir) prefs->insert(prefs->begin(), {"--data-dir", *parsed.options.dataDir});
    return app::RunPrefsCommand(*prefs, std::cout, std::cerr);
  }
  if (parsed.options.help) {
    std::cout << app::Usage();
    return app::kExitOk;
  }
  return app::RunClient(parsed.options, std::cout, std::cerr);
}
