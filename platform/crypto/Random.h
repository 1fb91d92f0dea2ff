// Random numbers and identifiers from the system's cryptographic generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

std::vector<std::uint8_t> RandomBytes(std::size_t count);
std::uint32_t RandomUInt32();
// Uniform in [low, high]; `low` when the range is empty.
std::int64_t RandomInt(std::int64_t low, std::int64_t high);
// Uniform in [0, 1).
double RandomDouble();
// A version 4 GUID in lower case, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string NewGuid();

}  // namespace platform
