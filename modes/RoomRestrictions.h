// Whether a remote list of restricted rooms names a room. The list is free text written by hand
// ("3, 13", "3;13", "ALL"), so ids are read as whole runs of digits: 3 must not be found inside 13.
// Shared by every screen that hides a room's entry fee.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

// True when `restrictedRooms` holds "ALL" anywhere, or holds `settingId` as a whole number.
inline bool RestrictedRoomsName(std::string_view restrictedRooms, int settingId) {
  if (restrictedRooms.find("ALL") != std::string_view::npos) return true;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t at = 0;
  while (at < restrictedRooms.size()) {
    if (!isDigit(restrictedRooms[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < restrictedRooms.size() && isDigit(restrictedRooms[end])) ++end;
    // A run too long for an int names no room.
    int value = 0;
    const auto [ptr, ec] = std::from_chars(restrictedRooms.data() + at, restrictedRooms.data() + end, value);
    if (ec == std::errc{} && ptr == restrictedRooms.data() + end && value == settingId) return true;
    at = end;
  }
  return false;
}
