#include "server/server_log.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace server {

namespace {

// ISO time with milliseconds and the offset, the level, the event.
constexpr const char* kPattern = "%Y-%m-%dT%H:%M:%S.%e%z %l %v";

}  // namespace

ServerLog sinkLog(spdlog::sink_ptr sink, spdlog::level::level_enum level) {
  auto log = std::make_shared<spdlog::logger>("hubcloud", std::move(sink));
  log->set_pattern(kPattern);
  log->set_level(level);
  // Warnings and errors reach the sink at once; an operator tailing the log sees them as they come.
  log->flush_on(spdlog::level::warn);
  return log;
}

ServerLog stderrLog(spdlog::level::level_enum level) {
  return sinkLog(std::make_shared<spdlog::sinks::stderr_sink_mt>(), level);
}

ServerLog streamLog(std::ostream& stream, spdlog::level::level_enum level) {
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream, true);
  return sinkLog(std::move(sink), level);
}

ServerLog quietLog() {
  return sinkLog(std::make_shared<spdlog::sinks::null_sink_mt>(), spdlog::level::off);
}

}  // namespace server
