#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace server {

// The bounds of a histogram of request latencies, in seconds.
std::span<const double> latencyBounds();
// The bounds of a histogram of batch sizes (writes committed together).
std::span<const double> commitSizeBounds();

// Counts of observed values in fixed buckets (each counts the values up to its bound), with their
// sum: one histogram of the Prometheus text format. Safe from any thread, lock-free.
class Histogram {
 public:
  explicit Histogram(std::span<const double> bounds = latencyBounds());

  void observe(double value);
  // The histogram's lines under `name`, with `labels` ("route=\"x\"", or empty) on each.
  void render(std::string& out, std::string_view name, std::string_view labels) const;
  std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::size_t kMaxBuckets = 16;
  std::span<const double> bounds_;
  std::array<std::atomic<std::uint64_t>, kMaxBuckets> buckets_{};
  std::atomic<std::uint64_t> count_{0};
  std::atomic<std::uint64_t> sumMicros_{0};  // the sum in millionths, so that it adds up lock-free
};

// The routes the server's requests are counted under: the paths of the protocol with their
// collection and id left out, so the count of series stays fixed whatever clients send.
enum class Route : std::size_t {
  SignUp,
  SignIn,
  CurrentAccount,
  Rename,
  WriteDocument,
  ReadDocument,
  SendRun,
  ReadRun,
  Query,
  Health,
  Healthz,
  Metrics,
  Standings,
  Other,
  Count
};

Route routeOf(std::string_view method, std::string_view path);
std::string_view routeLabel(Route route);

// What the server counts of its requests and connections (see Telemetry), rendered in the
// Prometheus text format. Safe from any thread.
class ServerMetrics {
 public:
  ServerMetrics();

  void connectionOpened() { openConnections_.fetch_add(1, std::memory_order_relaxed); }
  void connectionClosed() { openConnections_.fetch_sub(1, std::memory_order_relaxed); }
  // One answered request: its route, status, the reason of a refusal (empty when it was none) and
  // how long it took from being read to being answered.
  void answered(Route route, unsigned status, std::string_view refusal, std::chrono::nanoseconds took);
  void rateLimitLocked() { rateLimitLocks_.fetch_add(1, std::memory_order_relaxed); }
  // Runs played again: verified (ranked or not), or refused; and the runs waiting to be played.
  void runVerified() { runs_[0].fetch_add(1, std::memory_order_relaxed); }
  void runRefused() { runs_[1].fetch_add(1, std::memory_order_relaxed); }
  void runsQueued(std::int64_t change) { pendingRuns_.fetch_add(change, std::memory_order_relaxed); }

  // Everything counted, in the Prometheus text format (version 0.0.4).
  std::string render() const;

 private:
  // The statuses counted one by one; any other is counted as the last ("other").
  static constexpr std::array<unsigned, 12> kStatuses = {200, 400, 401, 403, 404, 409,
                                                         413, 422, 429, 500, 503, 0};
  static constexpr std::array<std::string_view, 15> kRefusals = {
      "bad_request",   "unauthorized",  "wrong_password",    "user_not_found", "email_in_use",
      "invalid_email", "weak_password", "too_many_attempts", "banned",         "forbidden",
      "not_found",     "conflict",      "too_large",         "unprocessable",  "other"};
  static constexpr std::size_t kRoutes = static_cast<std::size_t>(Route::Count);

  std::atomic<std::int64_t> openConnections_{0};
  std::atomic<std::uint64_t> rateLimitLocks_{0};
  std::array<std::array<std::atomic<std::uint64_t>, kStatuses.size()>, kRoutes> requests_{};
  std::array<std::atomic<std::uint64_t>, kRefusals.size()> refusals_{};
  std::array<std::atomic<std::uint64_t>, 2> writes_{};   // accepted, refused
  std::array<std::atomic<std::uint64_t>, 2> signIns_{};  // accepted, refused
  std::array<std::atomic<std::uint64_t>, 2> runs_{};     // verified, refused
  std::atomic<std::int64_t> pendingRuns_{0};
  std::array<Histogram, kRoutes> latency_;

  static std::size_t refusalIndex(std::string_view reason);
};

}  // namespace server
