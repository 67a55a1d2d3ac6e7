#include "server/replies.h"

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
    case AuthErrorCode::ResetUnavailable:
      return 503;
    case AuthErrorCode::Failure:
      return 500;
    default:
      return 400;
  }
}

}  // namespace

Reply failed(const platform::AuthError& error) {
  return {statusOf(error.code), platform::wire::errorBody(error.number(), error.message)};
}

Reply failed(unsigned status, std::string_view message) {
  return {status, platform::wire::errorBody(static_cast<int>(AuthErrorCode::Failure), message)};
}

}  // namespace server
