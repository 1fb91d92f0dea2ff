/*
 * Reads, writes and deletes files, turning each failure of those into a console line and a plain
 * false or nullopt instead of an exception for the caller to catch. ReadText builds on ReadBytes
 * and then checks the encoding; both Write forms end in the one that goes through a temporary
 * file.
 */
#include "platform/storage/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/engine/Console.h"

namespace platform {
namespace {

void Fail(const std::string& what, const std::filesystem::path& file, const std::string& why) {
  Console::Error("cannot " + what + " " + file.string() + ": " + why);
}

}  // namespace

// The first byte tells how many follow and gives the top bits; each later byte adds six. E2 82 AC
// starts with 2, becomes 0x82, then 0x20AC. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A sequence cut off by the end of the text stops here, before the bytes after it are read.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return false;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
      auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((n & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (n & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects forms longer than needed, such as C0 80 (value 0, below the two-byte minimum 0x80),
    // surrogates and values past the Unicode range.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

bool Files::Exists(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as absent.
  return std::filesystem::exists(file, ec);
}

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Fail("read", file, Exists(file) ? "not readable" : "no such file");
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> Files::ReadText(const std::filesystem::path& file) {
  auto bytes = ReadBytes(file);
  // The reason was already logged by ReadBytes. An empty file is not a failure and gives an empty
  // string.
  if (!bytes) return std::nullopt;
  std::string text(bytes->begin(), bytes->end());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) {
    Fail("read", file, "not UTF-8 text");
    return std::nullopt;
  }
  return text;
}

bool Files::Write(const std::filesystem::path& file, std::string_view bytes) {
  // The temporary lies in the same directory because rename cannot cross file systems. The process
  // id keeps two processes from sharing one.
  std::filesystem::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    Fail("write", file, std::strerror(errno));
    return false;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than offered, so the loop goes on from where it stopped; a signal
    // just repeats the call.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail("write", file, std::strerror(errno));
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content. close comes first in its expression so that it runs even after a failed
  // fsync.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
    Fail("write", file, std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool Files::Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  return Write(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool Files::Delete(const std::filesystem::path& file) {
  std::error_code ec;
  // Removing a missing file sets no error, so it counts as success.
  std::filesystem::remove(file, ec);
  if (ec) {
    Fail("delete", file, ec.message());
    return false;
  }
  return true;
}

bool Files::MakeDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    Fail("make the directory", dir, ec ? ec.message() : "a file is in the way");
    return false;
  }
  return true;
}

}  // namespace platform
