// A data directory of one benchmark run: made fresh under the system's temporary folder (mkdtemp,
// owner-only), set as the client's data directory, and removed with everything in it at the end,
// so runs side by side never share or leave files.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/storage/Paths.h"

namespace bench {

class BenchDataDir {
 public:
  BenchDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kolvisa-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
    platform::Paths::SetPersistentData(path_);
  }
  ~BenchDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchDataDir(const BenchDataDir&) = delete;
  BenchDataDir& operator=(const BenchDataDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
