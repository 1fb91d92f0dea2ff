// UTF-8 codepoint reading and writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// Decodes one codepoint at `i` and moves past it. A malformed sequence (truncated, overlong, a
// surrogate, beyond U+10FFFF) reads as U+FFFD, consumes one byte and sets `*malformed`.
std::uint32_t DecodeUtf8(std::string_view s, std::size_t& i, bool* malformed = nullptr);
void AppendUtf8(std::string& out, std::uint32_t codepoint);

}  // namespace platform
