/*
 * Builds each event's line under its source, prints it unless quiet, and appends it to a bounded
 * queue that the two readers go through under the same mutex.
 */
#include "devserver/Log.h"

#include <cstdio>

namespace devserver {

void Log::Line(std::string_view source, std::string_view text) {
  std::string line = "[devserver] [";
  line.append(source);
  line += "] ";
  // A client's text never breaks the one-line-per-event form.
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  // Printing and storing share one lock, so both keep the same order.
  std::lock_guard lock(mutex_);
  if (!quiet_) std::fprintf(stderr, "%s\n", line.c_str());
  lines_.push_back(std::move(line));
  if (lines_.size() > kKept) lines_.pop_front();
}

std::vector<std::string> Log::Lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

bool Log::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const std::string& line : lines_)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace devserver
