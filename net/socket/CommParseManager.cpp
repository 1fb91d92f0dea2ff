/*
 * Text from the socket is cut into frames, split into fields and queued on the I/O thread, while
 * the main loop takes frames out and passes them to the table and lobby decoders. A decoder is
 * thus only called from Update, and frames that arrive before it exists stay queued. Each lobby
 * frame also stamps the ping time, which Update compares with the configured threshold to decide
 * on the connection banner.
 */
#include "net/socket/CommParseManager.h"

#include <charconv>
#include <chrono>
#include <exception>
#include <system_error>

#include "core/GameManager.h"
#include "core/UserPrefs.h"
#include "net/socket/ClientManager.h"
#include "net/socket/FrameText.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/text/Localization.h"
#include "platform/text/OneLine.h"
#include "services/LogManager.h"
#include "services/RemoteConfigurationManager.h"

REGISTER_COMPONENT(CommParseManager);

namespace {

constexpr std::string_view kLobbyHeader = "-10";
constexpr int kErrorFrame = 25;
constexpr std::string_view kOverLongFrame =
    "Dropped a frame of more than 262144 bytes; its text is skipped up to its \";\"";
// Ties the number spelled out in the message to the real limit, so changing one without the other
// stops the build.
static_assert(FrameSplitter::kMaxFrameBytes == 262144);

// The leading :: reaches the global two-argument function, which the function of the same name in
// this namespace would otherwise hide.
platform::Component* FindTableDecoder() {
  return ::FindTableDecoder("KolvisaUIMessage", "KolvisaUIMessage");
}
platform::Component* FindLobbyDecoder() {
  return ::FindLobbyDecoder("Lobby", "LobbyParser");
}

}  // namespace

// --- I/O thread

void CommParseManager::DataExtractor(const std::string& newData) {
  if (newData.empty()) return;
  std::lock_guard lock(bufferMutex_);
  // Both callbacks run with bufferMutex_ held. It is not recursive, so nothing they call may enter
  // ClearBuffer or DataExtractor.
  dataBuffer.Feed(
      newData,
      [this](std::string_view frame) {
        CommParser(std::string(FrameText::Trim(frame)));
        GameManager::addDataToString("RECEIVED : " + FrameText::Loggable(frame), false);
      },
      [this] {
        platform::Console::Warning(kOverLongFrame);
        GameManager::AddDataToEmailLog(this, kOverLongFrame);
      });
}

void CommParseManager::CommParser(const std::string& frame) {
  // The server's text reaches a terminal escaped and bounded, never raw.
  const std::string shown = platform::OneLine(FrameText::Loggable(frame), kShownFrameBytes);
  platform::Console::Log("Recieve        :::         " + shown);
  LogManager::LogSocketResponse(shown);

  SocketFrame fields = ConvertToArray(frame);
  // A frame that is empty or holds only commas has no fields and is ignored.
  if (fields.empty()) return;
  // Tested before the field count, so a bare "-10" still counts as a sign of life and is queued.
  if (fields[0] == kLobbyHeader) {
    // Stamped on arrival, not on decoding, so time spent waiting in LobbyQueue does not look like
    // silence.
    SetLastPing(platform::Clock::LocalNow());
    LobbyQueue.Push(std::move(fields));
    return;
  }
  if (fields.size() < 2) return;
  // The second field is the command: "7,25,3" goes to InstantProcessQueue, "7,12,3" to
  // MessageQueue.
  if (ParseFrameInt(fields[1]) == kErrorFrame) {
    InstantProcessQueue.Push(std::move(fields));
  } else {
    MessageQueue.Push(std::move(fields));
  }
}

// Dropping empty fields moves later ones forward: "-10,,5," yields "-10" and "5", so the 5 is
// field 1, not 2. Text after the last comma is kept as a field too.
SocketFrame CommParseManager::ConvertToArray(std::string_view frame) {
  SocketFrame fields;
  for (std::size_t start = 0; start <= frame.size();) {
    std::size_t comma = frame.find(',', start);
    if (comma == std::string_view::npos) comma = frame.size();
    if (comma > start) fields.emplace_back(frame.substr(start, comma - start));
    start = comma + 1;
  }
  return fields;
}

void CommParseManager::ClearBuffer() {
  std::lock_guard lock(bufferMutex_);
  dataBuffer.Clear();
}

std::optional<platform::Clock::TimePoint> CommParseManager::LastPing() const {
  const platform::Clock::TimePoint when = lastPing_.load();
  if (when == platform::Clock::TimePoint{}) return std::nullopt;
  return when;
}

void CommParseManager::SetLastPing(platform::Clock::TimePoint when) {
  lastPing_.store(when);
}

// --- Main thread

void CommParseManager::Start() {
  kolvisaUILayer = FindTableDecoder();
  lobby = FindLobbyDecoder();
  if (!kolvisaUILayer) platform::Console::Warning("CommParseManager: no table decoder; table frames wait");
  if (!lobby) platform::Console::Warning("CommParseManager: no lobby decoder; lobby frames wait");
}

void CommParseManager::Update() {
  // A decoder replaced after the first frame is found again rather than leaving frames unread.
  if (!kolvisaUILayer) kolvisaUILayer = FindTableDecoder();
  if (!lobby) lobby = FindLobbyDecoder();
  // The cast gives null both for an absent component and for one that lacks the decoder interface;
  // either way the queues are left alone.
  auto* table = dynamic_cast<TableFrameDecoder*>(kolvisaUILayer.get());
  auto* lobbyDecoder = dynamic_cast<LobbyFrameDecoder*>(lobby.get());

  // A frame is taken from its queue only when its decoder is there, so none is lost.
  try {
    if (table) {
      while (auto frame = InstantProcessQueue.TryPop()) table->UIMessagesParser(*frame);
      if (auto frame = MessageQueue.TryPop()) table->UIMessagesParser(*frame);
    }
    if (lobbyDecoder)
      if (auto frame = LobbyQueue.TryPop()) lobbyDecoder->LobbyParser(*frame);
  } catch (const std::exception& failure) {
    // The unreadable frame is dropped; the other queues wait for the next frame.
    platform::Console::Warning(std::string("Dropped an unreadable frame: ") + failure.what());
    // The frame was popped before it was decoded, so it is not tried again. Returning here also
    // skips this frame's step of the weak-connection count.
    GameManager::AddDataToEmailLog(this, std::string("Dropped an unreadable frame: ") + failure.what());
    return;
  } catch (...) {
    platform::Console::Warning("Dropped an unreadable frame");
    GameManager::AddDataToEmailLog(this, "Dropped an unreadable frame");
    return;
  }
  WeakConnectionCheck();
}

// Starting from -3000, step first exceeds 100 on the 3101st call, about 52 seconds at 60 frames a
// second; after an ordinary check it takes 101 calls.
void CommParseManager::WeakConnectionCheck() {
  ++step;
  if (step <= kCheckEvery) return;
  const std::optional<platform::Clock::TimePoint> last = LastPing();
  // step is not reset here, so once the count is reached the check is retried on each frame until
  // a ping exists and the lobby has welcomed the socket.
  if (!last || !ClientManager::SocketWelcomed()) return;

  step = 0;
  const platform::Clock::TimePoint now = platform::Clock::LocalNow();
  const double seconds = std::chrono::duration<double>(now - *last).count();
  // The shortest form of a double needs at most 24 characters, so 32 suffice. to_chars writes no
  // terminator, hence the string is built up to written.ptr.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, seconds);
  platform::Console::Log("ts: " + std::string(text, written.ptr));

  const std::optional<double> threshold = RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD;
  if (threshold && seconds > *threshold) {
    platform::Console::Log("User connection issue");
    UserPrefs::TopHoverNotification.push_back(platform::Localization::Get("CONNECTION_ISSUE_DETECTED"));
    // Restarts the silence from the banner, so the next one needs another full threshold without
    // lobby frames.
    SetLastPing(now);
    step = kQuietStep;
  }
}

void CommParseManager::OnApplicationFocus(bool focused) {
  // Time spent in the background is not silence on the line.
  if (focused && LastPing()) SetLastPing(platform::Clock::LocalNow());
}
