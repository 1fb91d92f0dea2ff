// What the game socket asks of the folders above it: the protocol trace, analytics, the
// log-collection service and the remote settings. The application installs each link at start-up;
// a call whose link is missing does nothing (the remote threshold reads 0), so the socket and its
// tests run without those layers.
#pragma once

#include <functional>
#include <string_view>

struct ConnectionDataLog;

class SocketLinks {
 public:
  // LogManager::LogSocketRequest and LogSocketResponse: one console line per frame.
  static inline std::function<void(std::string_view frame)> LogSocketRequest;
  static inline std::function<void(std::string_view frame)> LogSocketResponse;
  // GAManager::ErrorEvent with the warning severity.
  static inline std::function<void(std::string_view message)> WarningEvent;
  // LogglyLogging::Log(message, ""): one event to the log-collection service.
  static inline std::function<void(std::string_view message)> RemoteLog;
  // LogglyLogging::Log(record, "ConnectionDataLog"): one connection report.
  static inline std::function<void(const ConnectionDataLog& record)> PostConnectionLog;
  // RemoteConfigurationManager::WEAK_CONNECTION_TRESHOLD, seconds.
  static inline std::function<double()> WeakConnectionThreshold;
  // Sets GameSelectionScreen::shouldHandleConnection: whether the home screen connects the game
  // socket when it opens.
  static inline std::function<void(bool)> SetHomeScreenConnect;

  // Forgets every link (tests).
  static void Reset();
};
