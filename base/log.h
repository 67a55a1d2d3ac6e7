#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The runtime's log. Every line is kept so tests can read what was written;
// lines also go to stderr unless the log is told to stay quiet.
// Safe to write from any thread (worker answers may log).
class Log {
 public:
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // A copy, so a reader never races a writer.
  std::vector<LogLine> lines() const;
  // True when some line contains the given text.
  bool contains(std::string_view text) const;
  void clear();

  void setEcho(bool echo) { echo_ = echo; }

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  bool echo_ = true;
};

}  // namespace base
