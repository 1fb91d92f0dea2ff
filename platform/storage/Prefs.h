// The preference store: int, float and text values by key in the data directory (prefs.sqlite,
// owner-only). Setters change memory; Save writes everything in one transaction, so a crash
// leaves the old values or the new ones, never a mix.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Prefs {
 public:
  enum class Kind { Int, Float, Text };

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string value);
  // A missing key, or one holding another kind, gives the fallback.
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static std::string GetString(std::string_view key, std::string_view fallback = "");

  static bool HasKey(std::string_view key);
  static std::optional<Kind> KindOf(std::string_view key);
  static std::vector<std::string> Keys();  // sorted
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  static bool Save();
  // Saves when something changed since the last save (the quit path).
  static void SaveIfChanged();

  // ReadOnly never writes the file; Recover may roll back a save that died midway, as every
  // first use of the store does.
  enum class Access { ReadOnly, Recover };
  // Reads the store into memory, unless memory holds it already, without moving it aside. False,
  // with the reason, when it cannot be read: the file stays where it is and memory unloaded. (Any
  // other first use sets an unreadable store aside, with one warning line, and starts from the
  // defaults, so the player starts signed out.)
  static bool ReadKeepingUnreadable(Access access, std::string& why);

  static std::filesystem::path StoreFile();
  // Forgets what memory holds; the next call reads the store again, as a restart would.
  static void Reload();

  // Runs inside Save's transaction after each row (committed false), then after the commit.
  using SaveHook = std::function<void(int rowsWritten, bool committed)>;
  static void SetSaveHook(SaveHook hook);
};

}  // namespace platform
