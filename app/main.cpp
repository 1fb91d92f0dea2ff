#include <iostream>
#include <string>
#include <vector>

#include "app/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "prefs")
    return app::RunPrefsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  app::OptionsParse parsed = app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "kolvisa: " << parsed.error << "\n" << app::Usage();
    return app::kExitUsage;
  }
  if (parsed.options.help) {
    std::cout << app::Usage();
    return app::kExitOk;
  }
  return app::RunClient(parsed.options, std::cout, std::cerr);
}
