// The few cryptographic helpers the server's secrets need, on OpenSSL.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

std::string Hex(std::string_view bytes);
// `count` random bytes of the system's generator; none when it fails.
std::optional<std::string> RandomBytes(std::size_t count);
// Equal texts, in time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);
std::string Sha256(std::string_view bytes);
std::string HmacSha1(std::string_view key, std::string_view message);

}  // namespace devserver
