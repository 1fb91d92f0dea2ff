// Cuts the game server's text into frames at ";" as it arrives in chunks, dropping every NUL,
// carriage return and line feed. Each received byte is looked at once: only the unfinished frame
// after the last ";" is kept between chunks, and a frame completed inside one chunk is handed on
// as a view into that chunk without a copy. A frame longer than kMaxFrameBytes is dropped whole,
// however it was cut into chunks, so a peer that never sends ";" cannot grow memory or time
// without bound.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class FrameSplitter {
 public:
  static constexpr std::size_t kMaxFrameBytes = std::size_t{256} * 1024;

  // Calls onFrame(std::string_view) for every non-empty frame the chunk closes, in order, and
  // onOverLong() once for every frame found longer than kMaxFrameBytes (its text is skipped up to
  // its ";"). The views last until the callback returns.
  template <typename OnFrame, typename OnOverLong>
  void Feed(std::string_view chunk, OnFrame&& onFrame, OnOverLong&& onOverLong);

  // Forgets the unfinished frame (a new stream).
  void Clear() {
    pending_.clear();
    skipping_ = false;
  }
  // Bytes of the unfinished frame held for the next chunk.
  std::size_t pendingBytes() const { return pending_.size(); }

 private:
  // 1 for the bytes the scan stops at: the separator and the three that are dropped.
  static constexpr std::array<unsigned char, 256> kStops = [] {
    std::array<unsigned char, 256> stops{};
    stops[static_cast<unsigned char>(';')] = 1;
    stops[static_cast<unsigned char>('\0')] = 1;
    stops[static_cast<unsigned char>('\r')] = 1;
    stops[static_cast<unsigned char>('\n')] = 1;
    return stops;
  }();

  // The first byte in [at, end) that is ";" or dropped; `end` when none. Eight bytes a step: a
  // byte equal to one of the four sets its high bit in `hits`; the lowest set bit is always a true
  // match (only bits above a match can be false).
  static const char* NextStop(const char* at, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
      constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
      const auto zeroBytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
      for (; end - at >= 8; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        const std::uint64_t hits = zeroBytes(word) | zeroBytes(word ^ (kOnes * ';')) |
                                   zeroBytes(word ^ (kOnes * '\r')) | zeroBytes(word ^ (kOnes * '\n'));
        if (hits != 0) return at + std::countr_zero(hits) / 8;
      }
    }
    while (at < end && kStops[static_cast<unsigned char>(*at)] == 0) ++at;
    return at;
  }

  // Appends [from, to) without its dropped bytes; the range holds no ";".
  static void AppendKept(std::string& out, const char* from, const char* to) {
    while (from < to) {
      const char* run = NextStop(from, to);
      out.append(from, run);
      if (run == to) break;
      from = run + 1;
    }
  }

  std::string pending_;
  // An over-long frame was dropped before its ";" arrived: text up to that ";" is its tail.
  bool skipping_ = false;
};

template <typename OnFrame, typename OnOverLong>
void FrameSplitter::Feed(std::string_view chunk, OnFrame&& onFrame, OnOverLong&& onOverLong) {
  const char* at = chunk.data();
  const char* const end = at + chunk.size();
  while (at < end) {
    if (skipping_) {
      const void* separator = std::memchr(at, ';', static_cast<std::size_t>(end - at));
      if (separator == nullptr) return;
      skipping_ = false;
      at = static_cast<const char*>(separator) + 1;
      continue;
    }
    // To the next ";" or the end of the chunk, counting the bytes that are dropped on the way.
    const char* stop = at;
    std::size_t dropped = 0;
    for (;; ++stop, ++dropped) {
      stop = NextStop(stop, end);
      if (stop == end || *stop == ';') break;
    }
    const std::size_t kept = static_cast<std::size_t>(stop - at) - dropped;
    const bool closed = stop < end;
    if (pending_.size() + kept > kMaxFrameBytes) {
      pending_.clear();
      onOverLong();
      if (!closed) {
        skipping_ = true;
        return;
      }
    } else if (closed && pending_.empty() && dropped == 0) {
      if (kept > 0) onFrame(std::string_view(at, kept));
    } else {
      AppendKept(pending_, at, stop);
      if (!closed) return;
      if (!pending_.empty()) onFrame(std::string_view(pending_));
      pending_.clear();
    }
    at = stop + 1;
  }
}
