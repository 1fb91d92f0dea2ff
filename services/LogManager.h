// The protocol trace: one console line for every frame sent or received on the game socket, and
// the in-app log lines of the second back end's requests and of the services websocket.
//
// Callers hand over addresses and texts already masked: nothing here knows which parts are
// secret.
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

  // Whether the request and websocket lines below also go to the console (set in the scene).
  bool showInConsole = false;
  // "[ServerApi]: " + method + url, joined without a separator, to the in-app log.
  static void LogRequest(std::string_view url, std::string_view method);
  // "[ServerApi]: " + "Websocket", "Chat" or "Friends" + text, joined without separators.
  static void LogWebsocketStatus(std::string_view text) { LogStatus("Websocket", text); }
  static void LogChatSocketStatus(std::string_view text) { LogStatus("Chat", text); }
  static void LogFriendsSocketStatus(std::string_view text) { LogStatus("Friends", text); }

 private:
  static void LogStatus(std::string_view channel, std::string_view text);
  static void Write(const std::string& line);
};
