/*
 * Keeps log lines in memory behind one mutex and echoes them to stderr while echo is on.
 */
#include "base/log.h"

#include <cstdio>

namespace base {

namespace {
const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
  // Printed under the lock, so echoes keep the stored order. The precision is needed because a
  // string_view may lack a terminating null.
  if (echo_) std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

std::vector<LogLine> Log::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool Log::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_) {
    if (line.text.find(text) != std::string::npos) return true;
  }
  return false;
}

void Log::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace base
