// Where the client keeps its files.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class Paths {
 public:
  // The data directory: the one set here, else the DataDir setting (KOLVISA_DATA_DIR), else
  // ~/.local/share/kolvisa. Created owner-only (0700) on first use.
  static std::filesystem::path PersistentData();
  static void SetPersistentData(std::filesystem::path dir);

  // A file of the data directory named by outside input; nullopt (and a console line) for a name
  // that could leave it: empty, ".", "..", or holding '/', '\\' or NUL.
  static std::optional<std::filesystem::path> DataFile(std::string_view name);
};

}  // namespace platform
