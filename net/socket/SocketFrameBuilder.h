// One outgoing game-socket frame: fields joined by ",", closed by "*". Codes are named by their
// enum and written as decimal, and every text goes through FrameText::Field, so no text from
// outside can add a field or end the frame. A new sender chains its fields and closes the frame:
//   client->Send(SocketFrameBuilder().Number(gameId).Code(Command::chat).Text(line).Close(), true);
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

class SocketFrameBuilder {
 public:
  template <typename Enum>
  requires std::is_enum_v<Enum> SocketFrameBuilder& Code(Enum code) {
    return Number(static_cast<std::underlying_type_t<Enum>>(code));
  }

  template <std::integral Int>
  requires(!std::same_as<Int, bool>) SocketFrameBuilder& Number(Int value) {
    Separate();
    frame_ += std::to_string(value);
    return *this;
  }

  // Any text, ours or not: separators and control characters become spaces.
  SocketFrameBuilder& Text(std::string_view text);

  // A field with nothing in it; as the last field it leaves a "," right before the "*".
  SocketFrameBuilder& Empty();

  // The frame as sent; the builder holds the frame without its "*" and can go on.
  std::string Close() const;

 private:
  void Separate();

  std::string frame_;
  bool hasField_ = false;
};
