// Where the client keeps its files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Paths {
 public:
  // The data directory: the one set here, else the DataDir setting (KOLVISA_DATA_DIR), else
  // ~/.local/share/kolvisa. Created owner-only (0700) on first use.
  static std::filesystem::path PersistentData();
  static void SetPersistentData(std::filesystem::path dir);
  // The same directory, neither created nor checked.
  static std::filesystem::path PersistentDataPath();

  // Holds the data directory for this process alone until it ends (an advisory lock on its
  // "kolvisa.lock", which the system lets go however the process ends), so a second client cannot
  // overwrite what the first one saves. Creates the directory as PersistentData does. InUse when
  // another process holds it; Unusable, with the reason, when it is no directory files go in.
  enum class Claim { Held, InUse, Unusable };
  static Claim ClaimPersistentData(std::string& why);

  // A file of the data directory named by outside input; nullopt (and a console line) for a name
  // that could leave it: empty, ".", "..", or holding '/', '\\' or NUL.
  static std::optional<std::filesystem::path> DataFile(std::string_view name);
};

}  // namespace platform
