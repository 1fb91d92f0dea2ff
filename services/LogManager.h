// The protocol trace: one console line for every frame sent or received on the game socket.
//
// This manager writes the game-socket lines only; it does not name commands or log REST and
// websocket traffic.
#pragma once

#include <string>
#include <string_view>

#include "core/SingletonBase.h"

class LogManager : public SingletonBase<LogManager> {
 public:
  static void LogSocketRequest(std::string_view frame) { LogSocketCommand(frame, true); }
  static void LogSocketResponse(std::string_view frame) { LogSocketCommand(frame, false); }
  // Console only: the local date and time ("MM/dd/yyyy HH:mm:ss"), then
  // " LogSocketCommand: [SEND] " or " LogSocketCommand: [RECEIVE] ", then the frame.
  static void LogSocketCommand(std::string_view frame, bool sent);
  // That line, without printing it.
  static std::string SocketCommandLine(std::string_view frame, bool sent);
};
