/*
 * Draws bytes from OpenSSL's generator and shapes them into integers, fractions and GUIDs. The
 * draws share one fill routine that ends the process on failure, so callers have no error to
 * check.
 */
#include "platform/crypto/Random.h"

#include <openssl/rand.h>

#include <cstdlib>

#include "platform/crypto/Encoding.h"

namespace platform {

namespace {

void Fill(std::uint8_t* out, std::size_t count) {
  if (count == 0) return;
  // Without entropy nothing safe can be handed out; stopping beats predictable keys.
  if (RAND_bytes(out, static_cast<int>(count)) != 1) std::abort();
}

std::uint64_t RandomUInt64() {
  std::uint8_t b[8];
  Fill(b, sizeof b);
  std::uint64_t v = 0;
  for (std::uint8_t x : b) v = v << 8 | x;
  return v;
}

}  // namespace

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
  std::vector<std::uint8_t> out(count);
  Fill(out.data(), count);
  return out;
}

std::uint32_t RandomUInt32() {
  return static_cast<std::uint32_t>(RandomUInt64() >> 32);
}

std::int64_t RandomInt(std::int64_t low, std::int64_t high) {
  if (high <= low) return low;
  std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
  // With the full 64-bit span the count below would wrap to 0 and the remainder would divide by
  // zero; here a raw draw is already uniform.
  if (span == UINT64_MAX) return static_cast<std::int64_t>(RandomUInt64());
  std::uint64_t count = span + 1;
  // Rejection keeps every value equally likely instead of favouring the low ones.
  std::uint64_t limit = UINT64_MAX - UINT64_MAX % count;
  std::uint64_t v;
  do v = RandomUInt64();
  while (v >= limit);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + v % count);
}

double RandomDouble() {
  // Keeps 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and
  // rounding cannot reach 1.
  return static_cast<double>(RandomUInt64() >> 11) * 0x1.0p-53;
}

std::string NewGuid() {
  auto b = RandomBytes(16);
  // Sets the version and variant bits: 0xFF would become 0x4F here and 0xBF in byte 8.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  std::string hex = ToHex(b);
  return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' + hex.substr(16, 4) + '-' +
         hex.substr(20);
}

}  // namespace platform
