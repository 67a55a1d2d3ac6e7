/*
 * Answers a few GET paths for the people who run the server and returns nothing for the rest, so
 * that the caller can route them elsewhere. The metrics join the counts kept by the telemetry with
 * figures asked of the store at that moment. The health answer comes from a real read of the
 * store, and the standings page is built anew for each request.
 */
#include "server/operator_routes.h"

#include <fmt/format.h>

#include <iterator>
#include <memory>

#include "server/standings_page.h"

namespace server {

namespace {

Reply text(unsigned status, std::string body, const char* contentType) {
  return {status, {}, std::make_shared<const std::string>(std::move(body)), contentType};
}

// The metrics of the requests, and what the store tells of its writes.
Reply metrics(CompetitionService& service, std::string_view bearer) {
  auto& telemetry = service.telemetry();
  // Tested before the token, so with the metrics off the answer is 404 whatever token was sent.
  if (!telemetry.metricsEnabled())
    return {404, platform::wire::errorBody(1, "the metrics are off; start the server with a metrics token")};
  if (!telemetry.mayScrape(bearer))
    return {401, platform::wire::errorBody(1, "the metrics need the operator's bearer token")};
  auto out = telemetry.metrics().render();
  auto& store = service.store();
  fmt::format_to(std::back_inserter(out),
                 "# HELP hubcloud_store_queued_writes Writes waiting for the store to commit them.\n"
                 "# TYPE hubcloud_store_queued_writes gauge\nhubcloud_store_queued_writes {}\n",
                 store.queuedWrites());
  // A store that gives no histogram has the whole family left out, header lines included, rather
  // than shown as zeros.
  if (const auto* sizes = store.commitSizes()) {
    out +=
        "# HELP hubcloud_store_commit_size Writes committed together, a commit.\n"
        "# TYPE hubcloud_store_commit_size histogram\n";
    sizes->render(out, "hubcloud_store_commit_size", "");
  }
  return text(200, std::move(out), "text/plain; version=0.0.4; charset=utf-8");
}

Reply health(Store& store) {
  if (auto problem = store.unavailable()) return {503, platform::wire::errorBody(1, *problem)};
  // A store can count as available and still fail to read, so one document is fetched. Only an
  // error matters: a missing period document still gives 200.
  const auto probe = store.get(platform::kPeriodCollection, platform::kPeriodDocument);
  if (!probe.ok())
    return {503, platform::wire::errorBody(1, fmt::format("the store does not answer: {}", *probe.error))};
  return {200, {{"ok", true}}};
}

}  // namespace

std::optional<Reply> routeForOperators(CompetitionService& service, std::string_view method,
                                       std::string_view path, std::string_view bearer) {
  if (method != "GET") return std::nullopt;
  if (path == "/metrics") return metrics(service, bearer);
  if (path == "/healthz") return health(service.store());
  if (path == "/" || path == "/standings")
    return text(200, standingsPage(service), "text/html; charset=utf-8");
  return std::nullopt;
}

}  // namespace server
