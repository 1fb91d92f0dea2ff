// The engine console: diagnostic lines on stderr, which tests can capture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Log, Warning, Error };

struct ConsoleLine {
  LogLevel level;
  std::string text;
};

class Console {
 public:
  static void Log(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
};

// Collects console lines while alive (innermost capture wins); optionally keeps them off stderr.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(bool silence = true);
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::vector<ConsoleLine> Lines() const;
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(std::string_view fragment) const;
  void Clear();

 private:
  friend class Console;
  void Add(LogLevel level, std::string_view text);
  bool silence_;
  ConsoleCapture* previous_;
  std::vector<ConsoleLine> lines_;
};

}  // namespace platform
