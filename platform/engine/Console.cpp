/*
 * Prints levelled lines to stderr, or hands them to the innermost live capture, which may also
 * keep them from being printed. Captures form a stack linked through previous_, so they must be
 * destroyed in reverse order of creation. One mutex guards both the stack and the captured lines,
 * so threads can log while a test reads.
 */
#include "platform/engine/Console.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
// Not recursive, so code that holds it must not log or call another locking function.
std::mutex& ConsoleMutex() {
  static std::mutex m;
  return m;
}
ConsoleCapture* g_capture = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
    case LogLevel::Log:
      break;
  }
  return "";
}
}  // namespace

void Console::Log(std::string_view text) {
  Write(LogLevel::Log, text);
}
void Console::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Console::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Console::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(ConsoleMutex());
  if (g_capture) {
    // An outer capture does not see this line; it goes to the innermost one alone.
    g_capture->Add(level, text);
    if (g_capture->silence_) return;
  }
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

ConsoleCapture::ConsoleCapture(bool silence) : silence_(silence) {
  std::lock_guard lock(ConsoleMutex());
  previous_ = g_capture;
  g_capture = this;
}

ConsoleCapture::~ConsoleCapture() {
  std::lock_guard lock(ConsoleMutex());
  g_capture = previous_;
}

// Write calls this with the mutex already held, so it takes no lock.
void ConsoleCapture::Add(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
}

std::vector<ConsoleLine> ConsoleCapture::Lines() const {
  std::lock_guard lock(ConsoleMutex());
  return lines_;
}

// Count locks; taking the mutex here too would deadlock.
bool ConsoleCapture::Contains(std::string_view fragment) const {
  return Count(fragment) > 0;
}

bool ConsoleCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(ConsoleMutex());
  for (const auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

// Counts lines, not occurrences: a line "a a" counts once for "a".
int ConsoleCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(ConsoleMutex());
  int n = 0;
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void ConsoleCapture::Clear() {
  std::lock_guard lock(ConsoleMutex());
  lines_.clear();
}

}  // namespace platform
