/*
 * Converts between UTF-8 bytes and codepoints, one character at a time. The stream decoder is
 * built on both functions: it joins the bytes held back from the last chunk to the new ones,
 * decodes up to the last complete character and writes the result back as UTF-8, so its output is
 * well formed even where the input was not.
 */
#include "platform/text/Utf8.h"

#include <utility>

namespace platform {

// The first byte is read unchecked, so `i` must be below the size of `s`. `malformed` is set but
// not cleared here, so one flag can cover a whole loop.
std::uint32_t DecodeUtf8(std::string_view s, std::size_t& i, bool* malformed) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (length == 1) {
    ++i;
    return b0;
  }
  if (length == 0 || i + length > s.size()) {
    ++i;
    if (malformed) *malformed = true;
    return kReplacementCharacter;
  }
  // The shift drops the length marker of the lead byte: 0x7F >> 3 leaves 0x0F, the four payload
  // bits of a three-byte lead.
  std::uint32_t cp = b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      if (malformed) *malformed = true;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    if (malformed) *malformed = true;
    return kReplacementCharacter;
  }
  i += length;
  return cp;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// The length a lead byte announces; 0 for a byte that cannot start a character.
std::size_t SequenceLength(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
}

}  // namespace

std::string Utf8StreamDecoder::Decode(std::string_view chunk) {
  std::string bytes = std::move(pending_);
  pending_.clear();
  bytes.append(chunk);
  // A lead byte among the last three whose sequence runs past the end waits for the next chunk,
  // provided the bytes after it are continuation bytes so far.
  std::size_t end = bytes.size();
  // Three bytes back is enough, as a sequence has at most four. With bytes ending in 0xE2 0x82,
  // the 0x82 is skipped, 0xE2 announces three bytes but only two are there, and both wait.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const std::size_t at = bytes.size() - back;
    const auto b = static_cast<unsigned char>(bytes[at]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t length = SequenceLength(b);
    if (length > back) end = at;
    break;
  }
  std::string out;
  out.reserve(end);
  for (std::size_t i = 0; i < end;) AppendUtf8(out, DecodeUtf8(std::string_view(bytes).substr(0, end), i));
  pending_ = bytes.substr(end);
  return out;
}

}  // namespace platform
