// What the frame splitter hands the game socket's frames to. The table and lobby decoders live in
// the card-table folder and implement these on their scene components; the splitter finds them by
// tag and name and calls them on the main thread, one frame each.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Event.h"

namespace platform {
class Component;
}

// One frame: its fields in order, split at "," with empty fields dropped.
using SocketFrame = std::vector<std::string>;

// A frame a decoder cannot read: a field missing or not a number where one is needed.
class FrameFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole field as a decimal 32-bit integer (an optional "-", digits only); none otherwise.
std::optional<int> ParseFrameInt(std::string_view field);
// Field `index` as a decimal 32-bit integer; throws FrameFormatError naming the field otherwise.
int FrameInt(const SocketFrame& frame, std::size_t index);
// Field `index` as a decimal 64-bit integer; throws FrameFormatError otherwise.
long long FrameLong(const SocketFrame& frame, std::size_t index);

class TableFrameDecoder {
 public:
  virtual ~TableFrameDecoder() = default;
  // Field 0 the game id, field 1 the command. May throw when the frame cannot be read.
  virtual void UIMessagesParser(const SocketFrame& Response) = 0;
};

class LobbyFrameDecoder {
 public:
  virtual ~LobbyFrameDecoder() = default;
  // Field 0 "-10", field 1 the lobby code. May throw when the frame cannot be read.
  virtual void LobbyParser(const SocketFrame& Response) = 0;
  // Raised on the main thread after each decoded lobby frame; handlers read LastLobbyCode.
  virtual platform::Event<>& LobbyChanged() = 0;
  // The lobby code announced last (a COMMConstants::LobbyMessages value).
  virtual int LastLobbyCode() const = 0;
};

// The decoders in the scene: the first live component implementing the decoder on the object
// tagged `tag`, else on the object named `name`. Null when there is none.
platform::Component* FindTableDecoder(std::string_view tag, std::string_view name);
platform::Component* FindLobbyDecoder(std::string_view tag, std::string_view name);
// The same looked up by name first, then by tag.
platform::Component* FindLobbyDecoderByName(std::string_view name, std::string_view tag);
