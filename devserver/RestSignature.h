// The "X-signature" every signed REST request carries: a server time and a Base64 SHA-1 over the
// request and the secret.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace devserver {

// The Base64 text of SHA-1(lower(method) + lower(pathText) + secret + body + t as 8 bytes, least
// significant first). The body counts only when not empty and the method is not "GET".
std::string SignatureDigest(std::string_view method, std::string_view pathText, std::string_view secret,
                            std::string_view body, std::int64_t t);

enum class SignatureVerdict { kGood, kMissing, kMalformed, kStale, kBad };

// How far a signature's time may lie from the server's clock.
inline constexpr std::int64_t kSignatureToleranceMs = 300'000;

// Judges a decoded "X-signature" value ("T_digest") against the request and the server's clock.
SignatureVerdict CheckSignature(std::string_view value, std::string_view method, std::string_view pathText,
                                std::string_view secret, std::string_view body, std::int64_t nowMs);

// The words of a refusal's log line.
const char* Describe(SignatureVerdict verdict);

}  // namespace devserver
