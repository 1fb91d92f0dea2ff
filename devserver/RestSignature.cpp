/*
 * Computes the digest expected for a request and judges a received signature against it.
 * CheckSignature goes from cheap tests to costly ones: presence, shape, distance from the clock,
 * and only then the hash. The time the client claimed goes into SignatureDigest, so a time altered
 * after signing yields another digest.
 */
#include "devserver/RestSignature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <charconv>

#include "devserver/Text.h"

namespace devserver {

std::string SignatureDigest(std::string_view method, std::string_view pathText, std::string_view secret,
                            std::string_view body, std::int64_t t) {
  std::string material;
  material.reserve(method.size() + pathText.size() + secret.size() + body.size() + 8);
  material += LowerAscii(method);
  material += LowerAscii(pathText);
  material.append(secret);
  if (!body.empty() && method != "GET") material.append(body);
  auto bits = static_cast<std::uint64_t>(t);
  // Shifting fixes the byte order whatever the machine's own: t = 258 appends the bytes 2 and 1,
  // then six zeros.
  for (int i = 0; i < 8; ++i) {
    material += static_cast<char>(bits & 0xffU);
    bits >>= 8U;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestSize = 0;
  if (EVP_Digest(material.data(), material.size(), digest.data(), &digestSize, EVP_sha1(), nullptr) != 1)
    return {};
  // Four characters for each three bytes begun, plus the closing zero that EVP_EncodeBlock writes;
  // a 20-byte digest becomes 28 characters.
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> text{};
  const int textSize = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(digestSize));
  return {reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(textSize)};
}

SignatureVerdict CheckSignature(std::string_view value, std::string_view method, std::string_view pathText,
                                std::string_view secret, std::string_view body, std::int64_t nowMs) {
  if (value.empty()) return SignatureVerdict::kMissing;
  const std::size_t cut = value.find('_');
  // No 64-bit number needs more than 20 characters, the minus sign included.
  if (cut == std::string_view::npos || cut == 0 || cut > 20) return SignatureVerdict::kMalformed;
  std::int64_t t = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + cut, t);
  // The number must fill the text before the underscore: "12x_" stops at the x and is refused, as
  // is a value too big for 64 bits.
  if (ec != std::errc() || end != value.data() + cut) return SignatureVerdict::kMalformed;
  // Compared as a distance that cannot overflow, whatever time the client claims.
  const auto distance = t > nowMs ? static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(nowMs)
                                  : static_cast<std::uint64_t>(nowMs) - static_cast<std::uint64_t>(t);
  if (distance > static_cast<std::uint64_t>(kSignatureToleranceMs)) return SignatureVerdict::kStale;
  const std::string expected = SignatureDigest(method, pathText, secret, body, t);
  const std::string_view given = value.substr(cut + 1);
  // An empty expected digest means hashing failed; it must refuse, since an empty given text would
  // otherwise equal it. The sizes are compared first because CRYPTO_memcmp reads the same length
  // from both.
  if (expected.empty() || given.size() != expected.size() ||
      CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
    return SignatureVerdict::kBad;
  return SignatureVerdict::kGood;
}

const char* Describe(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::kGood:
      return "good signature";
    case SignatureVerdict::kMissing:
      return "missing signature";
    case SignatureVerdict::kMalformed:
      return "malformed signature";
    case SignatureVerdict::kStale:
      return "stale signature";
    case SignatureVerdict::kBad:
      return "bad signature";
  }
  return "bad signature";
}

}  // namespace devserver
