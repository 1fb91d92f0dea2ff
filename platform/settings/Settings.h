// Addresses, ports and keys of the client: config/client.json, each overridden by the environment
// variable KOLVISA_<NAME> (the name in upper snake case: ServiceUrl -> KOLVISA_SERVICE_URL).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Settings {
 public:
  // The value, or nullopt when neither the environment nor the file sets it.
  static std::optional<std::string> Find(std::string_view name);
  static std::string Text(std::string_view name, std::string_view fallback = "");
  // A value that is not a whole number gives a console line and the fallback.
  static int Int(std::string_view name, int fallback);

  static std::string EnvironmentName(std::string_view name);
  // Every name the file declares, sorted.
  static std::vector<std::string> Names();

  // Wins over the environment and the file until the statics are reset (tests, the automation).
  static void Override(std::string name, std::string value);

  // Secret values never reach a log: names ending in Key, Password, Secret or Token, and any marked.
  static void MarkSecret(std::string name);
  static bool IsSecret(std::string_view name);
  // The value as a log line may show it.
  static std::string Printable(std::string_view name);

  // The file read (KOLVISA_CONFIG, else the repository's config/client.json); setting it rereads.
  static std::filesystem::path ConfigFile();
  static void SetConfigFile(std::filesystem::path file);
};

}  // namespace platform
