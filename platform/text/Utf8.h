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

// Decodes a byte stream that arrives in chunks: a character split between two chunks comes out
// whole with the second, and each malformed sequence becomes U+FFFD.
class Utf8StreamDecoder {
 public:
  // The text of every complete character so far; a trailing incomplete sequence waits.
  std::string Decode(std::string_view chunk);
  // Forgets a waiting incomplete sequence (a new stream).
  void Reset() { pending_.clear(); }
  std::size_t pendingBytes() const { return pending_.size(); }

 private:
  std::string pending_;
};

}  // namespace platform
