// File helpers of the client. Failures give a console line and a false or empty result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Files {
 public:
  static bool Exists(const std::filesystem::path& file);
  static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& file);
  // The text without a leading byte-order mark; nullopt when it is not valid UTF-8.
  static std::optional<std::string> ReadText(const std::filesystem::path& file);
  // Replaces the file whole: written to a temporary beside it, flushed, then renamed over it, so a
  // reader sees the old content or the new, never part of it.
  static bool Write(const std::filesystem::path& file, std::string_view bytes);
  static bool Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
  // True when the file is gone afterwards (also when it never was there).
  static bool Delete(const std::filesystem::path& file);
  static bool MakeDirectory(const std::filesystem::path& dir);
};

bool IsValidUtf8(std::string_view text);

}  // namespace platform
