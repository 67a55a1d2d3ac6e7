/*
 * Passes each answered request to the metrics with its route and refusal name, then logs it by
 * status: an error from 500 up, a warning for a refusal on selected routes, and an access line
 * besides when that is switched on. The token check for reading the metrics is here too.
 */
#include "server/telemetry.h"

#include <sodium.h>

#include "platform/cloud/auth.h"

namespace server {

namespace {

// The requests whose refusals an operator wants to see one by one.
bool refusalsLogged(Route route) {
  return route == Route::SignUp || route == Route::SignIn || route == Route::WriteDocument ||
         route == Route::Rename || route == Route::SendRun;
}

}  // namespace

Telemetry::Telemetry(ServerLog log, TelemetryOptions options)
    : log_(std::move(log)), options_(std::move(options)) {}

bool Telemetry::mayScrape(std::string_view bearer) const {
  const auto& token = options_.metricsToken;
  // The sizes must match first, since the comparison reads token.size() bytes from both sides and
  // would run past a shorter bearer. An empty token matches nothing, not even an empty bearer.
  if (token.empty() || bearer.size() != token.size()) return false;
  return sodium_memcmp(bearer.data(), token.data(), token.size()) == 0;
}

std::string_view Telemetry::refusalOf(unsigned status, int errorCode) {
  using platform::AuthErrorCode;
  if (status < 400 || status >= 500) return {};
  // The error code goes first because it says more than the status: a 401 with WrongPassword gives
  // wrong_password, while a 401 with a code not listed here falls through to unauthorized.
  switch (static_cast<AuthErrorCode>(errorCode)) {
    case AuthErrorCode::WrongPassword:
      return "wrong_password";
    case AuthErrorCode::UserNotFound:
      return "user_not_found";
    case AuthErrorCode::EmailAlreadyInUse:
      return "email_in_use";
    case AuthErrorCode::InvalidEmail:
      return "invalid_email";
    case AuthErrorCode::WeakPassword:
      return "weak_password";
    case AuthErrorCode::TooManyAttempts:
      return "too_many_attempts";
    case AuthErrorCode::AccountBanned:
      return "banned";
    default:
      break;
  }
  switch (status) {
    case 400:
      return "bad_request";
    case 401:
      return "unauthorized";
    case 403:
      return "forbidden";
    case 404:
      return "not_found";
    case 409:
      return "conflict";
    case 413:
      return "too_large";
    case 422:
      return "unprocessable";
    case 429:
      return "too_many_attempts";
    default:
      return "other";
  }
}

void Telemetry::answered(const Exchange& exchange) {
  const auto route = routeOf(exchange.method, exchange.path);
  const auto refusal = refusalOf(exchange.status, exchange.errorCode);
  metrics_.answered(route, exchange.status, refusal, exchange.took);
  // Keeps the query string out of the log. Without a '?', find gives npos and the whole path
  // stays.
  const auto path = exchange.path.substr(0, exchange.path.find('?'));
  if (exchange.status >= 500) {
    log_->error("{} {} from {} failed with {}: {}", exchange.method, path, exchange.address, exchange.status,
                exchange.message);
  } else if (!refusal.empty() && refusalsLogged(route)) {
    log_->warn("{} {} from {} refused ({} {}): {}", exchange.method, path, exchange.address, exchange.status,
               refusal, exchange.message);
  }
  if (options_.accessLog) {
    log_->info("access {} \"{} {}\" {} {:.3f}ms", exchange.address, exchange.method, path, exchange.status,
               std::chrono::duration<double, std::milli>(exchange.took).count());
  }
}

}  // namespace server
