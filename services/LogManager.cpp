#include "services/LogManager.h"

#include <chrono>

#include "platform/engine/Clock.h"
#include "platform/engine/Console.h"
#include "platform/engine/Registry.h"
#include "platform/text/Format.h"

std::string LogManager::SocketCommandLine(std::string_view frame, bool sent) {
  const auto now = std::chrono::floor<std::chrono::milliseconds>(platform::Clock::LocalNow());
  std::string line = platform::FormatDate(now, "MM/dd/yyyy HH:mm:ss");
  line += sent ? " LogSocketCommand: [SEND] " : " LogSocketCommand: [RECEIVE] ";
  line += frame;
  return line;
}

// Called from the socket's receive thread too: it touches nothing but the clock and the console,
// both of which lock for themselves.
void LogManager::LogSocketCommand(std::string_view frame, bool sent) {
  platform::Console::Log(SocketCommandLine(frame, sent));
}

REGISTER_COMPONENT(LogManager);
