// The in-app diagnostic log: one growing text of time-stamped entries, bounded by trimming its
// oldest block, guarded by one lock for the whole run. Lengths count UTF-16 code units, the unit
// the limits are given in, while the text itself is kept as UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

class LogBuffer {
 public:
  static constexpr std::size_t kMaxEntryBytes = 50000;  // UTF-16 bytes of one entry text
  static constexpr std::size_t kTrimAt = 500001;        // buffer length that triggers a trim
  static constexpr std::size_t kTrimBlock = 100000;     // oldest characters removed by a trim

  // Appends "\n" + the UTC time + ",\t" + entry; false (nothing added) for an entry too large.
  // `prefixAfterTrim` gives the text put in front of what a trim leaves.
  bool Append(std::string_view entry, const std::function<std::string()>& prefixAfterTrim);
  // The whole text, read under the lock.
  std::string Text() const;
  // Replaces the whole text (the saved log of the previous run), under the lock.
  void Replace(std::string text);
  // UTF-16 code units of the whole text.
  std::size_t Length() const;
  // Runs `use` with the text while holding the lock, so no entry is half written.
  void Read(const std::function<void(const std::string&)>& use) const;

 private:
  mutable std::mutex lock_;
  std::string text_;
  std::size_t length_ = 0;
};
