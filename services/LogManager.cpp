#include "services/LogManager.h"

#include <chrono>

#include "core/GameManager.h"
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

void LogManager::LogRequest(std::string_view url, std::string_view method) {
  Write("[ServerApi]: " + std::string(method) + std::string(url));
}

void LogManager::LogStatus(std::string_view channel, std::string_view text) {
  Write("[ServerApi]: " + std::string(channel) + std::string(text));
}

void LogManager::Write(const std::string& line) {
  // Without a live manager (a test of a lower layer) the line still reaches the in-app log.
  const LogManager* manager = Instance();
  GameManager::addDataToString(line, manager && manager->showInConsole);
}

REGISTER_COMPONENT(LogManager, showInConsole);
