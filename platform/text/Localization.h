// Terms by key for each language. A language file is resources/localization/<Language>.json,
// one JSON object mapping each key to its term.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace platform {

class Localization {
 public:
  // Loads the language's file (once) and makes it current. False, with a log line, when the file
  // is missing or malformed; the current language then stays as it was.
  static bool SetLanguage(std::string_view language);
  static const std::string& CurrentLanguage();
  // Changes whenever the current language is set or reset, so a text can tell it is stale
  // without comparing names every frame.
  static std::uint64_t version() { return version_; }
  // The term in the current language; a missing key gives the key itself and logs once per key.
  static std::string Get(std::string_view key);
  static bool HasKey(std::string_view key);
  // The term in a given language, whatever the current one; the key itself when that language or
  // the term is missing.
  static std::string GetIn(std::string_view language, std::string_view key);
  // Forgets loaded tables, the current language and which missing keys were logged.
  static void Reset();

 private:
  // Reads the language's file into its table once; false, with a log line, when it cannot.
  static bool Load(std::string_view language);
  static inline std::string current_;
  static inline std::uint64_t version_ = 0;
  static inline std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables_;
  static inline std::set<std::string, std::less<>> reported_;
};

}  // namespace platform
