/*
 * Turns a failure into the HTTP status and error body a client gets. Both overloads first ask
 * isStoreFailure() about the message, so trouble in the store outranks the status that the error
 * code or the caller would give.
 */
#include "server/replies.h"

#include "server/store_failure.h"

namespace server {

namespace {

using platform::AuthErrorCode;

unsigned statusOf(AuthErrorCode code) {
  switch (code) {
    case AuthErrorCode::EmailAlreadyInUse:
      return 409;
    case AuthErrorCode::WrongPassword:
      return 401;
    case AuthErrorCode::UserNotFound:
      return 404;
    case AuthErrorCode::TooManyAttempts:
      return 429;
    case AuthErrorCode::AccountBanned:
      return 403;
    case AuthErrorCode::ResetUnavailable:
      return 503;
    case AuthErrorCode::Failure:
      return 500;
    // Codes without a case of their own are answered as a bad request, so a newly added code gets
    // 400 until it has a case.
    default:
      return 400;
  }
}

}  // namespace

// A store's own failure is answered 503 whatever the request, with the store's generic text.
Reply failed(const platform::AuthError& error) {
  return {isStoreFailure(error.message) ? 503 : statusOf(error.code),
          platform::wire::errorBody(error.number(), error.message)};
}

Reply failed(unsigned status, std::string_view message) {
  return {isStoreFailure(message) ? 503 : status,
          platform::wire::errorBody(static_cast<int>(AuthErrorCode::Failure), message)};
}

}  // namespace server
