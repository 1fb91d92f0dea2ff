// The protocol trace: one console line for every frame sent or received on the game socket, and
// the in-app log lines of the second back end's requests and of the services websocket. It also
// names game-socket frames: the command and its arguments, for lobby and table frames alike.
//
// Callers hand over addresses and texts already masked (addresses through
// NetworkManager::LoggableAddress): nothing here knows which parts are secret.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SingletonBase.h"

class LogManager : public SingletonBase<LogManager> {
 public:
  // A decoded frame's arguments in frame order; keys may repeat.
  using CmdArgs = std::vector<std::pair<std::string, std::string>>;

  LogManager() { text.reserve(256); }

  static void LogSocketRequest(std::string_view frame) { LogSocketCommand(frame, true); }
  static void LogSocketResponse(std::string_view frame) { LogSocketCommand(frame, false); }
  // Console only: the local date and time ("MM/dd/yyyy HH:mm:ss"), then
  // " LogSocketCommand: [SEND] " or " LogSocketCommand: [RECEIVE] ", then the frame.
  static void LogSocketCommand(std::string_view frame, bool sent);
  // That line, without printing it.
  static std::string SocketCommandLine(std::string_view frame, bool sent);

  // Whether the request and websocket lines below also go to the console (set in the scene).
  bool showInConsole = true;
  // "[ServerApi]: " + method + url, joined without a separator, to the in-app log. The four
  // "[ServerApi]: " writers share one builder: main thread only.
  static void LogRequest(std::string_view url, std::string_view method);
  // "[ServerApi]: " + "Websocket", "Chat" or "Friends" + text, joined without separators.
  static void LogWebsocketStatus(std::string_view text) { LogStatus("Websocket", text); }
  static void LogChatSocketStatus(std::string_view text) { LogStatus("Chat", text); }
  static void LogFriendsSocketStatus(std::string_view text) { LogStatus("Friends", text); }

  // The command's name and arguments of a frame split at ",": lobby frames start with "-10",
  // any other number is a table frame's game id. False with the name "UnknownCommand" for a
  // frame it cannot read (too short, a number that does not parse, a seat not at the live table);
  // the arguments read before that stay in `args`. The seat look-ups read the live table: main
  // thread only.
  static bool GetCmdInfo(std::span<const std::string> cmd, std::string& name, CmdArgs& args);
  static bool GetLobbyCmdInfo(std::span<const std::string> cmd, std::string& name, CmdArgs& args);
  static bool GetGameCmdInfo(std::span<const std::string> cmd, int code, std::string& name, CmdArgs& args);

  // "(Player:" + display name + ":" + member id + ")" of the member in that seat of the live
  // table; none without a live table, or for a text that is not a seat of its arrays.
  static std::optional<std::string> GetMemberIdFromPlayerId(std::string_view playerId);
  static std::optional<std::string> GetMemberIdFromSeat(std::string_view seat);

 private:
  static void LogStatus(std::string_view channel, std::string_view text);
  static void Write(std::string_view channel, std::string_view text);

  // The "[ServerApi]: " lines are built here, reset at each line.
  std::string text;
};
