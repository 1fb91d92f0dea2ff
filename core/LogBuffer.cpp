/*
 * Keeps the text and its UTF-16 length in step under one mutex, so that Append can test the limit
 * without recounting the whole text. Append builds its line before taking the lock; only joining
 * and trimming happen under it.
 */
#include "core/LogBuffer.h"

#include <chrono>

#include "platform/crypto/Encoding.h"
#include "platform/engine/Clock.h"
#include "platform/text/Format.h"
#include "platform/text/Utf8.h"

namespace {

// The byte offset after `units` UTF-16 code units; never splits a character.
std::size_t OffsetAfterUnits(const std::string& text, std::size_t units) {
  std::size_t i = 0, counted = 0;
  while (i < text.size() && counted < units) counted += platform::DecodeUtf8(text, i) > 0xFFFF ? 2 : 1;
  return i;
}

}  // namespace

bool LogBuffer::Append(std::string_view entry, const std::function<std::string()>& prefixAfterTrim) {
  const std::size_t entryUnits = platform::Utf16Length(entry);
  // Two bytes per unit: 24999 units pass, 25000 are refused.
  if (entryUnits * 2 >= kMaxEntryBytes) return false;
  const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(platform::Clock::UtcNow());
  std::string line = "\n" + platform::FormatDate(now, "MM/dd/yyyy HH:mm:ss") + ",\t";
  // The stamp is ASCII, so its byte count is also its unit count.
  const std::size_t lineUnits = line.size() + entryUnits;
  line.append(entry);
  std::lock_guard guard(lock_);
  text_ += line;
  length_ += lineUnits;
  if (length_ >= kTrimAt) {
    const std::size_t cut = OffsetAfterUnits(text_, kTrimBlock);
    // The callback runs with lock_ held, and the mutex is not recursive, so it must not call back
    // into this buffer.
    const std::string prefix = prefixAfterTrim ? prefixAfterTrim() : std::string();
    text_ = prefix + text_.substr(cut);
    // Recounted, because the cut can run one unit past the block when a surrogate pair straddles
    // its end.
    length_ = platform::Utf16Length(text_);
  }
  return true;
}

std::string LogBuffer::Text() const {
  std::lock_guard guard(lock_);
  return text_;
}

void LogBuffer::Replace(std::string text) {
  const std::size_t units = platform::Utf16Length(text);
  std::lock_guard guard(lock_);
  text_ = std::move(text);
  length_ = units;
}

std::size_t LogBuffer::Length() const {
  std::lock_guard guard(lock_);
  return length_;
}

void LogBuffer::Read(const std::function<void(const std::string&)>& use) const {
  std::lock_guard guard(lock_);
  use(text_);
}
