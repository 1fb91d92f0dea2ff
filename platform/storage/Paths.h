// Where the client keeps its files.
#pragma once

#include <filesystem>

namespace platform {

class Paths {
 public:
  // The data directory: the one set here, else KOLVISA_DATA_DIR, else ~/.local/share/kolvisa.
  // Created (owner-only) on first use.
  static std::filesystem::path PersistentData();
  static void SetPersistentData(std::filesystem::path dir);
};

}  // namespace platform
