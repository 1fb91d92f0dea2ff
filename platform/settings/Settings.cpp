#include "platform/settings/Settings.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/engine/Console.h"
#include "platform/engine/StaticReset.h"

#ifndef KOLVISA_DEFAULT_RESOURCES
#define KOLVISA_DEFAULT_RESOURCES "resources"
#endif

namespace platform {
namespace {

struct State {
  std::mutex mutex;
  std::optional<std::filesystem::path> file;
  std::optional<std::map<std::string, std::string, std::less<>>> values;
  std::set<std::string, std::less<>> secrets;
  std::map<std::string, std::string, std::less<>> overrides;
};

State& S() {
  static State state;
  return state;
}

[[maybe_unused]] const bool g_reset = StaticReset::Register("Settings", [] {
  std::lock_guard lock(S().mutex);
  S().file.reset();
  S().values.reset();
  S().overrides.clear();
});

std::filesystem::path DefaultFile() {
  if (const char* env = std::getenv("KOLVISA_CONFIG"); env && *env) return env;
  return std::filesystem::path(KOLVISA_DEFAULT_RESOURCES).parent_path() / "config" / "client.json";
}

std::map<std::string, std::string, std::less<>> ReadFile(const std::filesystem::path& file) {
  std::map<std::string, std::string, std::less<>> out;
  std::ifstream in(file);
  if (!in) {
    Console::Warning("settings: cannot read " + file.string() + "; only the environment applies");
    return out;
  }
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Console::Error("settings: " + file.string() + " is not a JSON object; only the environment applies");
    return out;
  }
  for (auto& [key, value] : doc.items()) {
    if (value.is_string())
      out[key] = value.get<std::string>();
    else if (value.is_number() || value.is_boolean())
      out[key] = value.dump();
    else
      Console::Error("settings: \"" + key + "\" in " + file.string() + " is not a text, number or flag");
  }
  return out;
}

// Callers hold the mutex.
const std::map<std::string, std::string, std::less<>>& Values() {
  State& s = S();
  if (!s.values) s.values = ReadFile(s.file ? *s.file : DefaultFile());
  return *s.values;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string Settings::EnvironmentName(std::string_view name) {
  std::string out = "KOLVISA_";
  for (std::size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (i > 0 && std::isupper(c) &&
        (std::islower(static_cast<unsigned char>(name[i - 1])) ||
         std::isdigit(static_cast<unsigned char>(name[i - 1])) ||
         (i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1])) &&
          std::isupper(static_cast<unsigned char>(name[i - 1])))))
      out += '_';
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

std::optional<std::string> Settings::Find(std::string_view name) {
  {
    std::lock_guard lock(S().mutex);
    if (auto it = S().overrides.find(name); it != S().overrides.end()) return it->second;
  }
  if (const char* env = std::getenv(EnvironmentName(name).c_str())) return std::string(env);
  std::lock_guard lock(S().mutex);
  const auto& values = Values();
  if (auto it = values.find(name); it != values.end()) return it->second;
  return std::nullopt;
}

std::string Settings::Text(std::string_view name, std::string_view fallback) {
  auto v = Find(name);
  return v && !v->empty() ? *v : std::string(fallback);
}

int Settings::Int(std::string_view name, int fallback) {
  auto v = Find(name);
  if (!v || v->empty()) return fallback;
  int out = 0;
  auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
  if (ec != std::errc() || end != v->data() + v->size()) {
    Console::Error("settings: " + std::string(name) + " should be a whole number, not \"" + Printable(name) +
                   "\"; using " + std::to_string(fallback));
    return fallback;
  }
  return out;
}

std::vector<std::string> Settings::Names() {
  std::lock_guard lock(S().mutex);
  std::vector<std::string> out;
  for (const auto& [key, value] : Values()) out.push_back(key);
  return out;
}

void Settings::Override(std::string name, std::string value) {
  std::lock_guard lock(S().mutex);
  S().overrides[std::move(name)] = std::move(value);
}

void Settings::MarkSecret(std::string name) {
  std::lock_guard lock(S().mutex);
  S().secrets.insert(std::move(name));
}

bool Settings::IsSecret(std::string_view name) {
  for (std::string_view end : {"Key", "Password", "Secret", "Token"})
    if (EndsWith(name, end)) return true;
  std::lock_guard lock(S().mutex);
  return S().secrets.count(name) > 0;
}

std::string Settings::Printable(std::string_view name) {
  if (IsSecret(name)) return "(hidden)";
  return Text(name);
}

std::filesystem::path Settings::ConfigFile() {
  std::lock_guard lock(S().mutex);
  return S().file ? *S().file : DefaultFile();
}

void Settings::SetConfigFile(std::filesystem::path file) {
  std::lock_guard lock(S().mutex);
  S().file = std::move(file);
  S().values.reset();
}

}  // namespace platform
