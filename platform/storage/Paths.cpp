/*
 * Chooses the data directory once, creates it when needed and can lock it for this process. The
 * choice stays in g_dir until SetPersistentData replaces it, and one mutex guards it and the
 * lock's state. Claiming goes through PersistentData, so the directory is made before its lock
 * file is opened.
 */
#include "platform/storage/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/engine/Console.h"
#include "platform/settings/Settings.h"

namespace platform {
namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_dir;
// The claimed directory's lock file, open (and locked) until the process ends.
int g_lockFd = -1;
// Tells a repeated claim of the same directory from a claim after the directory was changed.
std::filesystem::path g_lockedDir;

// Runs once per choice: later changes to the setting or the environment do not move a directory
// already chosen.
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
  // Checked at each call, so a directory removed meanwhile is made again. Permissions are set only
  // on one made here, and a failure is logged while the path is still returned.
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
  // The explicit length 3 keeps the NUL in the searched set. "../x" is refused for its slash;
  // "a..b" passes.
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

std::filesystem::path Paths::PersistentDataPath() {
  std::lock_guard lock(g_mutex);
  if (!g_dir) g_dir = DefaultDir();
  return *g_dir;
}

Paths::Claim Paths::ClaimPersistentData(std::string& why) {
  // Must come before the lock: PersistentData takes the same non-recursive mutex.
  const std::filesystem::path dir = PersistentData();
  std::lock_guard lock(g_mutex);
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    why = std::filesystem::exists(dir, ec) ? "it is not a directory"
                                           : "it could not be made (see the line above)";
    return Claim::Unusable;
  }
  // flock treats a second open of the file as a rival even within one process, so a repeated claim
  // would otherwise come back as InUse.
  if (g_lockFd >= 0 && g_lockedDir == dir) return Claim::Held;
  const std::filesystem::path file = dir / "kolvisa.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot open " + file.string() + ": " + std::strerror(errno);
    return Claim::Unusable;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved because close may change errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Claim::InUse;
    why = "cannot lock " + file.string() + ": " + std::strerror(error);
    return Claim::Unusable;
  }
  // The old lock goes only once the new one is won; a failed claim leaves it held.
  if (g_lockFd >= 0) ::close(g_lockFd);
  g_lockFd = fd;
  g_lockedDir = dir;
  return Claim::Held;
}

// A lock already held stays on the old directory until the next successful claim.
void Paths::SetPersistentData(std::filesystem::path dir) {
  std::lock_guard lock(g_mutex);
  g_dir = std::move(dir);
}

}  // namespace platform
