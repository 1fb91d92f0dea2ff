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
  if (parsed.options.help) {
    std::cout << app::Usage();
    return app::kExitOk;
  }
  return app::RunClient(parsed.options, std::cout, std::cerr);
}
