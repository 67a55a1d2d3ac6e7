#pragma once

#include <optional>
#include <string_view>

#include "server/competition_service.h"

namespace server {

// The paths for the people who run the server, beside the protocol's:
//   GET /metrics     the metrics in the Prometheus text format, for the operator's bearer token
//   GET /healthz     200 while the store answers, 503 when it does not
//   GET / or /standings   the public standings page (see standings_page.h)
// Nothing when the path is none of these.
std::optional<Reply> routeForOperators(CompetitionService& service, std::string_view method,
                                       std::string_view path, std::string_view bearer);

}  // namespace server
