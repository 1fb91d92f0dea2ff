/*
 * Escapes outside text for a log line, one code point at a time, copying printable sequences whole
 * and writing the rest as escapes.
 */
#include "platform/text/OneLine.h"

#include <cstdint>

#include "platform/text/Utf8.h"

namespace platform {

namespace {

// Writes the highest digit first: 0x1B with two digits takes shift 4 for '1', then shift 0 for
// 'B'.
void AppendHex(std::string& out, std::string_view prefix, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string OneLine(std::string_view text, std::size_t shown) {
  std::string out;
  out.reserve(text.size() < shown ? text.size() : shown);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i;
    bool malformed = false;
    const std::uint32_t codepoint = DecodeUtf8(text, next, &malformed);
    // The limit counts input bytes, not escaped output. With a limit of 160, a three-byte
    // character starting at offset 159 would end at 162, so it is left out whole.
    if (next > shown) break;
    if (malformed) {
      AppendHex(out, "\\x", static_cast<unsigned char>(text[i]), 2);
    } else if (codepoint == '\n') {
      out += "\\n";
    } else if (codepoint == '\r') {
      out += "\\r";
    } else if (codepoint == '\t') {
      out += "\\t";
    } else if (codepoint < 0x20 || codepoint == 0x7F) {
      AppendHex(out, "\\x", codepoint, 2);
    } else if (codepoint >= 0x80 && codepoint <= 0x9F) {
      AppendHex(out, "\\u", codepoint, 4);
    } else {
      out.append(text.substr(i, next - i));
    }
    i = next;
  }
  // The loop stops early only at the limit, so a remainder means the text was cut.
  if (i < text.size()) out += "...";
  return out;
}

}  // namespace platform
