// Addresses, ports and keys of the client. Each has a built-in default (loopback addresses; empty
// for secrets); config/client.json overrides it, and the environment variable KOLVISA_<NAME> (the
// name in upper snake case: ServiceUrl -> KOLVISA_SERVICE_URL) overrides both. An empty value in
// the file or the environment sets nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Settings {
 public:
  // The value, or nullopt when no override, variable, file entry or built-in default gives one.
  static std::optional<std::string> Find(std::string_view name);
  // The fallback serves only settings without a built-in default (values taken from the host).
  static std::string Text(std::string_view name, std::string_view fallback = "");
  // A value that is not a whole number gives a console line and the built-in default (else the
  // fallback).
  static int Int(std::string_view name, int fallback = 0);

  static std::string EnvironmentName(std::string_view name);
  // Every setting with a built-in default and every name the file declares, sorted.
  static std::vector<std::string> Names();

  // Wins over the environment and the file until the statics are reset (tests, the automation); an
  // empty one leaves only the built-in default.
  static void Override(std::string name, std::string value);

  // Secret values never reach a log: names ending in Key, Password, Secret or Token, and any marked.
  static void MarkSecret(std::string name);
  static bool IsSecret(std::string_view name);
  // The value as a log line may show it.
  static std::string Printable(std::string_view name);

  // The file read (KOLVISA_CONFIG, else the repository's config/client.json); setting it rereads.
  // A missing or broken file is one console line, then the built-in defaults apply.
  static std::filesystem::path ConfigFile();
  static void SetConfigFile(std::filesystem::path file);
};

}  // namespace platform
