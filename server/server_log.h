#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <ostream>
#include <string>

namespace server {

// The server's log: one line an event, with a millisecond time, the level and the event, written by
// spdlog. A log is owned by whoever runs the server and handed to what writes to it; none is ever
// registered with spdlog's process-wide registry, so two servers in one process keep their own.
using ServerLog = std::shared_ptr<spdlog::logger>;

// Lines to standard error, from `level` up ("trace", "debug", "info", "warn", "error").
ServerLog stderrLog(spdlog::level::level_enum level = spdlog::level::info);
// Lines to a stream of the caller's (which must outlive the log).
ServerLog streamLog(std::ostream& stream, spdlog::level::level_enum level = spdlog::level::info);
// Lines to a sink of the caller's.
ServerLog sinkLog(spdlog::sink_ptr sink, spdlog::level::level_enum level = spdlog::level::info);
// A log that writes nothing, for servers that nobody watches (tests, benchmarks).
ServerLog quietLog();

}  // namespace server
