#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "server/metrics.h"
#include "server/server_log.h"

namespace server {

struct TelemetryOptions {
  bool accessLog = false;    // a line for every request answered
  std::string metricsToken;  // the bearer token GET /metrics asks for; empty: /metrics is off
};

// One request as answered: what the log and the metrics take of it.
struct Exchange {
  std::string_view method;
  std::string_view path;
  std::string_view address;
  unsigned status = 200;
  int errorCode = 0;         // the answer's error code, 0 when it carries none
  std::string_view message;  // the answer's error message
  std::chrono::nanoseconds took{0};
};

// What a server tells its operator: the log and the metrics. One a server, owned by whoever runs
// it (`hubcloud serve`, a test) and shared by the service and the HTTP server; safe from any thread.
class Telemetry {
 public:
  explicit Telemetry(ServerLog log = quietLog(), TelemetryOptions options = {});

  spdlog::logger& log() { return *log_; }
  ServerMetrics& metrics() { return metrics_; }
  bool metricsEnabled() const { return !options_.metricsToken.empty(); }
  // Whether a scrape with this bearer token may read the metrics (compared in constant time).
  bool mayScrape(std::string_view bearer) const;

  // Counts the request, and logs it when it was refused, failed, or the access log is on.
  void answered(const Exchange& exchange);

  // Why a request was refused, as the metrics name it; empty when it was not refused.
  static std::string_view refusalOf(unsigned status, int errorCode);

 private:
  ServerLog log_;
  const TelemetryOptions options_;
  ServerMetrics metrics_;
};

}  // namespace server
