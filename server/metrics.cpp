/*
 * Counts what the server answers and writes the counts out as Prometheus text. A request's method
 * and path become a Route through a fixed table, and that Route's number then picks the request's
 * counters, its latency histogram and its label. ServerMetrics::answered adds to the counters as
 * answers are made, and ServerMetrics::render reads them into one string. The counters are atomics
 * used in relaxed order, with no lock here, so a rendering taken amid traffic is not a snapshot of
 * one instant.
 */
#include "server/metrics.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace server {

namespace {

// Upper bounds in seconds; they must ascend, because observe() finds its bucket by binary search.
constexpr std::array<double, 13> kLatencyBounds = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01,
                                                   0.025,  0.05,    0.1,    0.25,  1,      5};
constexpr std::array<double, 8> kCommitSizeBounds = {1, 2, 4, 8, 16, 32, 64, 128};

struct RouteName {
  std::string_view method;
  std::string_view path;  // a prefix when it ends in '/'
  Route route;
};

// Standings has two paths but one label, so both count as one route.
constexpr RouteName kRoutes[] = {
    {"POST", "/v1/accounts", Route::SignUp},
    {"POST", "/v1/sessions", Route::SignIn},
    {"GET", "/v1/accounts/me", Route::CurrentAccount},
    {"PUT", "/v1/accounts/me/display-name", Route::Rename},
    {"PUT", "/v1/documents/", Route::WriteDocument},
    {"GET", "/v1/documents/", Route::ReadDocument},
    {"PUT", "/v1/runs/", Route::SendRun},
    {"GET", "/v1/runs/", Route::ReadRun},
    {"POST", "/v1/queries", Route::Query},
    {"GET", "/v1/health", Route::Health},
    {"GET", "/healthz", Route::Healthz},
    {"GET", "/metrics", Route::Metrics},
    {"GET", "/", Route::Standings},
    {"GET", "/standings", Route::Standings},
};

// Indexed by the Route's number, so the order here must follow the enum's. The document and run
// labels leave out the rest of the path, which keeps the number of series fixed whatever paths are
// asked for.
constexpr std::array<std::string_view, static_cast<std::size_t>(Route::Count)> kRouteLabels = {
    "POST /v1/accounts",   "POST /v1/sessions",
    "GET /v1/accounts/me", "PUT /v1/accounts/me/display-name",
    "PUT /v1/documents",   "GET /v1/documents",
    "PUT /v1/runs",        "GET /v1/runs",
    "POST /v1/queries",    "GET /v1/health",
    "GET /healthz",        "GET /metrics",
    "GET /standings",      "other",
};

// Written once for each metric name, before its samples.
void header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  fmt::format_to(std::back_inserter(out), "# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

// Relaxed order is enough: each counter stands alone, and no other data is published through it.
std::uint64_t read(const std::atomic<std::uint64_t>& value) {
  return value.load(std::memory_order_relaxed);
}

}  // namespace

std::span<const double> latencyBounds() {
  return kLatencyBounds;
}

std::span<const double> commitSizeBounds() {
  return kCommitSizeBounds;
}

// Bounds beyond kMaxBuckets are dropped; values above the last bound kept then show only under
// +Inf.
Histogram::Histogram(std::span<const double> bounds)
    : bounds_(bounds.first(std::min(bounds.size(), kMaxBuckets))) {}

void Histogram::observe(double value) {
  // Finds the first bound not below the value, so a bound includes its own value: with the latency
  // bounds, 0.001 goes to bucket 3 and 0.0011 to bucket 4. A value above the last bound gets no
  // bucket, but count_ still takes it, and render() shows count_ as +Inf.
  const auto bucket = std::lower_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin();
  if (static_cast<std::size_t>(bucket) < bounds_.size())
    buckets_[static_cast<std::size_t>(bucket)].fetch_add(1, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
  // Kept in whole millionths so that an integer atomic can hold the sum: 0.5 adds 500000, a
  // negative value adds 0, and anything below a millionth is cut off.
  sumMicros_.fetch_add(static_cast<std::uint64_t>(std::max(0.0, value) * 1e6), std::memory_order_relaxed);
}

// `labels` comes without braces so that le can be joined to it; when it is empty, the comma goes
// too, and the sum and count lines carry no braces.
void Histogram::render(std::string& out, std::string_view name, std::string_view labels) const {
  const auto separator = labels.empty() ? "" : ",";
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < bounds_.size(); ++i) {
    // observe() adds to one bucket only, while the format wants each le to count everything up to
    // it: buckets holding 2, 0 and 3 come out as 2, 2 and 5.
    cumulative += read(buckets_[i]);
    fmt::format_to(std::back_inserter(out), "{}_bucket{{{}{}le=\"{}\"}} {}\n", name, labels, separator,
                   bounds_[i], cumulative);
  }
  const auto total = read(count_);
  const auto braces = labels.empty() ? std::string() : fmt::format("{{{}}}", labels);
  fmt::format_to(std::back_inserter(out), "{}_bucket{{{}{}le=\"+Inf\"}} {}\n", name, labels, separator,
                 total);
  fmt::format_to(std::back_inserter(out), "{}_sum{} {}\n", name, braces,
                 static_cast<double>(read(sumMicros_)) / 1e6);
  fmt::format_to(std::back_inserter(out), "{}_count{} {}\n", name, braces, total);
}

Route routeOf(std::string_view method, std::string_view path) {
  // Without a '?', find gives npos and substr keeps the whole path.
  path = path.substr(0, path.find('?'));
  for (const auto& name : kRoutes) {
    if (method != name.method) continue;
    // The size test keeps "/" an exact match; as a prefix it would claim GET paths that belong to
    // Other. GET /v1/documents/a?b=1 is ReadDocument, while GET /v1/documents, lacking the last
    // slash, is Other.
    const bool prefix = name.path.size() > 1 && name.path.back() == '/';
    if (prefix ? path.starts_with(name.path) : path == name.path) return name.route;
  }
  return Route::Other;
}

std::string_view routeLabel(Route route) {
  return kRouteLabels[static_cast<std::size_t>(route)];
}

ServerMetrics::ServerMetrics() = default;

std::size_t ServerMetrics::refusalIndex(std::string_view reason) {
  const auto it = std::find(kRefusals.begin(), kRefusals.end(), reason);
  // A reason not in the list counts in the last slot, so the index stays inside the list.
  return static_cast<std::size_t>(it == kRefusals.end() ? kRefusals.size() - 1 : it - kRefusals.begin());
}

void ServerMetrics::answered(Route route, unsigned status, std::string_view refusal,
                             std::chrono::nanoseconds took) {
  const auto index = static_cast<std::size_t>(route);
  // The search leaves out the last entry, so a status not listed lands on that entry rather than
  // past the end.
  const auto slot = std::find(kStatuses.begin(), kStatuses.end() - 1, status) - kStatuses.begin();
  requests_[index][static_cast<std::size_t>(slot)].fetch_add(1, std::memory_order_relaxed);
  latency_[index].observe(std::chrono::duration<double>(took).count());
  const bool refused = !refusal.empty();
  if (refused) refusals_[refusalIndex(refusal)].fetch_add(1, std::memory_order_relaxed);
  // The refusal text, not the status, splits accepted from refused; answers of 500 and up count as
  // neither, though they still count by route and status above.
  if (route == Route::WriteDocument && status < 500)
    writes_[refused ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
  if (route == Route::SignIn && status < 500)
    signIns_[refused ? 1 : 0].fetch_add(1, std::memory_order_relaxed);
}

std::string ServerMetrics::render() const {
  std::string out;
  header(out, "hubcloud_requests_total", "counter", "Requests answered, by route and status.");
  // kRoutes here is the class's count of routes, not the table of paths above.
  for (std::size_t route = 0; route < kRoutes; ++route) {
    for (std::size_t slot = 0; slot < kStatuses.size(); ++slot) {
      const auto count = read(requests_[route][slot]);
      // Pairs never seen are left out, which keeps the text short; the outcome counters below are
      // written even at 0.
      if (count == 0) continue;
      const auto status = kStatuses[slot] == 0 ? std::string("other") : std::to_string(kStatuses[slot]);
      fmt::format_to(std::back_inserter(out), "hubcloud_requests_total{{route=\"{}\",status=\"{}\"}} {}\n",
                     kRouteLabels[route], status, count);
    }
  }
  header(out, "hubcloud_request_duration_seconds", "histogram",
         "Time from a request read to its answer, by route.");
  for (std::size_t route = 0; route < kRoutes; ++route) {
    if (latency_[route].count() == 0) continue;
    latency_[route].render(out, "hubcloud_request_duration_seconds",
                           fmt::format("route=\"{}\"", kRouteLabels[route]));
  }
  header(out, "hubcloud_writes_total", "counter", "Document writes, accepted or refused.");
  fmt::format_to(std::back_inserter(out), "hubcloud_writes_total{{outcome=\"accepted\"}} {}\n",
                 read(writes_[0]));
  fmt::format_to(std::back_inserter(out), "hubcloud_writes_total{{outcome=\"refused\"}} {}\n",
                 read(writes_[1]));
  header(out, "hubcloud_sign_ins_total", "counter", "Sign-ins, accepted or refused.");
  fmt::format_to(std::back_inserter(out), "hubcloud_sign_ins_total{{outcome=\"accepted\"}} {}\n",
                 read(signIns_[0]));
  fmt::format_to(std::back_inserter(out), "hubcloud_sign_ins_total{{outcome=\"refused\"}} {}\n",
                 read(signIns_[1]));
  header(out, "hubcloud_refusals_total", "counter", "Requests refused, by reason.");
  for (std::size_t i = 0; i < kRefusals.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "hubcloud_refusals_total{{reason=\"{}\"}} {}\n", kRefusals[i],
                   read(refusals_[i]));
  }
  header(out, "hubcloud_runs_total", "counter", "Runs played again, verified or refused.");
  // Index 0 holds the verified runs and 1 the refused ones, the same order as in writes_ and
  // signIns_.
  fmt::format_to(std::back_inserter(out), "hubcloud_runs_total{{outcome=\"verified\"}} {}\n", read(runs_[0]));
  fmt::format_to(std::back_inserter(out), "hubcloud_runs_total{{outcome=\"refused\"}} {}\n", read(runs_[1]));
  header(out, "hubcloud_runs_pending", "gauge", "Runs waiting to be played again on this server.");
  fmt::format_to(std::back_inserter(out), "hubcloud_runs_pending {}\n",
                 pendingRuns_.load(std::memory_order_relaxed));
  header(out, "hubcloud_rate_limit_locks_total", "counter",
         "Accounts and addresses locked out of signing in for a while.");
  fmt::format_to(std::back_inserter(out), "hubcloud_rate_limit_locks_total {}\n", read(rateLimitLocks_));
  header(out, "hubcloud_open_connections", "gauge", "Client connections open now.");
  fmt::format_to(std::back_inserter(out), "hubcloud_open_connections {}\n",
                 openConnections_.load(std::memory_order_relaxed));
  return out;
}

}  // namespace server
