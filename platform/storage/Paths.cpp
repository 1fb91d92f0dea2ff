#include "platform/storage/Paths.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"

namespace platform {
namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_dir;

std::filesystem::path DefaultDir() {
  if (auto dir = Settings::Text("DataDir"); !dir.empty()) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "kolvisa";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "kolvisa";
  return std::filesystem::temp_directory_path() / "kolvisa";
}
}  // namespace

std::filesystem::path Paths::PersistentData() {
  std::lock_guard lock(g_mutex);
  if (!g_dir) g_dir = DefaultDir();
  std::error_code ec;
  if (!std::filesystem::exists(*g_dir, ec)) {
    std::filesystem::create_directories(*g_dir, ec);
    if (ec)
      Console::Error("cannot create the data directory " + g_dir->string() + ": " + ec.message());
    else
      std::filesystem::permissions(*g_dir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
  }
  return *g_dir;
}

std::optional<std::filesystem::path> Paths::DataFile(std::string_view name) {
  bool bad = name.empty() || name == "." || name == ".." ||
             name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
  if (bad) {
    std::string shown(name.substr(0, 80));
    for (char& c : shown)
      if (c == '\0') c = '?';
    Console::Error("refused the file name \"" + shown + "\": it would leave the data directory");
    return std::nullopt;
  }
  return PersistentData() / std::filesystem::path(std::string(name));
}

void Paths::SetPersistentData(std::filesystem::path dir) {
  std::lock_guard lock(g_mutex);
  g_dir = std::move(dir);
}

}  // namespace platform
