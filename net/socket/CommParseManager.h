// Turns the game socket's text into frames, sorts them into the instant, table and lobby queues
// and hands them to the two decoders on the main thread at a fixed pace: every error frame at
// once, then at most one table frame and one lobby frame per rendered frame. It also watches the
// time since the last lobby frame and shows the weak-connection banner when it grows too long.
//
// DataExtractor and CommParser run on the socket's I/O thread; the queues are the only data
// shared with the main thread, besides LastPing.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/socket/FrameDecoders.h"
#include "net/socket/FrameSplitter.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/StaticReset.h"
#include "platform/threads/ConcurrentQueue.h"

class CommParseManager : public platform::Component {
 public:
  // Error frames (command 25), served all at once.
  static inline platform::ConcurrentQueue<SocketFrame> InstantProcessQueue;
  FRESH_PER_TEST(InstantProcessQueue);
  // Table frames, one per rendered frame.
  static inline platform::ConcurrentQueue<SocketFrame> MessageQueue;
  FRESH_PER_TEST(MessageQueue);
  // Lobby frames ("-10"), one per rendered frame.
  static inline platform::ConcurrentQueue<SocketFrame> LobbyQueue;
  FRESH_PER_TEST(LobbyQueue);

  // Frames between two weak-connection checks, and the wait after start-up and after a banner.
  static constexpr int kCheckEvery = 100;
  static constexpr int kQuietStep = -3000;

  // The decoders, looked up on the first frame: by the tags "KolvisaUIMessage" and "Lobby", else
  // by the names "KolvisaUIMessage" and "LobbyParser".
  platform::Ref<platform::Component> kolvisaUILayer;
  platform::Ref<platform::Component> lobby;
  // Counts rendered frames towards the next weak-connection check.
  int step = kQuietStep;

  // Console lines show at most this much of a received frame.
  static constexpr std::size_t kShownFrameBytes = 1024;

  // One decoded chunk of socket text (I/O thread). A frame longer than
  // FrameSplitter::kMaxFrameBytes is dropped with one line in each log.
  void DataExtractor(const std::string& newData);
  // Sorts one whole frame into its queue (I/O thread).
  void CommParser(const std::string& frame);
  // The frame split at ",", empty fields dropped.
  static SocketFrame ConvertToArray(std::string_view frame);
  // Forgets the text after the last ";": a new connection, or sign-out, must not complete a half
  // frame of the connection before.
  void ClearBuffer();

  // When the last lobby frame was queued (local clock); nullopt before the first.
  std::optional<platform::Clock::TimePoint> LastPing() const;
  void SetLastPing(platform::Clock::TimePoint when);

 protected:
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;

 private:
  void WeakConnectionCheck();

  // Each connection's socket completes on a thread of its own, so the old connection's last chunk
  // and the new one's first may meet here.
  std::mutex bufferMutex_;
  // The received text not yet closed by ";".
  FrameSplitter dataBuffer;
  // Local clock time; the epoch = never.
  std::atomic<platform::Clock::TimePoint> lastPing_{};
};
