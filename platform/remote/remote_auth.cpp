/*
 * Turns account operations into requests on the shared RemoteConnection and turns the answers into
 * AuthResult values for the caller's callback. Creating an account, signing in and confirming a
 * password reset share openSession, which stores the answered account and token in the connection,
 * so that later requests carry that token. No session state is kept here; the connection owns it.
 * The handlers capture `this`, so the object must outlive the requests it has queued.
 */
#include "platform/remote/remote_auth.h"

#include <fmt/format.h>
#include <sodium.h>

namespace platform {

namespace {

// Meant for answers that are not ok: the account stays empty, and the server's code and message
// pass through unchanged.
AuthResult failureOf(const RemoteAnswer& answer) {
  return {std::nullopt, AuthError{answer.code, answer.error}};
}

// Dereferences the body unchecked, so callers must have seen answer.ok() first. When nothing is
// returned, `why` holds the reason.
std::optional<Account> accountIn(const RemoteAnswer& answer, std::string& why) {
  if (!answer.body->contains("account")) {
    why = "the cloud server's answer names no account";
    return std::nullopt;
  }
  return wire::readAccount((*answer.body)["account"], why);
}

}  // namespace

// The connection loads the saved session in its own constructor, so account() can already tell
// whether there is a session to check.
RemoteAuth::RemoteAuth(RemoteConnection& connection, base::Log& log) : connection_(connection), log_(log) {
  if (!connection_.account()) return;
  connection_.submit("GET", "/v1/accounts/me", std::nullopt, [this](const RemoteAnswer& answer) {
    if (answer.unauthorised) {
      log_.warning("the cloud server no longer accepts this device's session; signed out");
      connection_.signedOut();
      return;
    }
    std::string why;
    if (!answer.ok()) return;  // unreachable now: keep the session for later requests
    // An answer without a readable account changes nothing here, and renamed ignores one whose id
    // is not that of the account now signed in.
    if (auto account = accountIn(answer, why)) connection_.renamed(*account);
  });
}

namespace {

// The body of a request that carries a password; the caller's copy of the password is wiped.
wire::Json credentials(std::string email, std::string& password) {
  // The password has to be copied into the body before the wipe; the other way round, zero bytes
  // would be sent. sodium_memzero is used because a compiler may drop a plain memset on memory
  // that is not read again.
  wire::Json body = {{"email", std::move(email)}, {"password", password}};
  sodium_memzero(password.data(), password.size());
  return body;
}

}  // namespace

void RemoteAuth::createAccount(std::string email, std::string password, AuthCallback done) {
  openSession("/v1/accounts", credentials(std::move(email), password), std::move(done));
}

void RemoteAuth::signIn(std::string email, std::string password, AuthCallback done) {
  openSession("/v1/sessions", credentials(std::move(email), password), std::move(done));
}

void RemoteAuth::resetPassword(std::string email, std::string code, std::string newPassword,
                               AuthCallback done) {
  // Here "password" carries the new password. The answer goes through openSession, so a confirmed
  // reset also signs the device in.
  auto body = credentials(std::move(email), newPassword);
  body["code"] = std::move(code);
  openSession("/v1/password-resets/confirm", std::move(body), std::move(done));
}

void RemoteAuth::requestPasswordReset(std::string email, AuthCallback done) {
  connection_.submit("POST", "/v1/password-resets", wire::Json{{"email", std::move(email)}},
                     [done = std::move(done)](const RemoteAnswer& answer) {
                       // Success is a result with neither account nor error, since asking for a
                       // reset signs nobody in.
                       if (done) done(answer.ok() ? AuthResult{} : failureOf(answer));
                     });
}

void RemoteAuth::signOut(AuthCallback done) {
  if (!connection_.account()) {
    // The callback is queued rather than called from here, so it arrives after the requests made
    // earlier, just as it would with a session to end.
    connection_.later([done = std::move(done)] {
      if (done) done({});
    });
    return;
  }
  connection_.submit(
      "DELETE", "/v1/sessions/me", std::nullopt, [this, done = std::move(done)](const RemoteAnswer& answer) {
        // A session the server refuses already is as good as ended.
        const bool ended = answer.ok() || answer.unauthorised;
        if (!ended)
          log_.warning(
              fmt::format("signed out on this device; the server was not told ({}), the session ends "
                          "by itself",
                          answer.error));
        // Runs whatever the answer was: after a timeout the device is signed out too, while `done`
        // still receives the error.
        connection_.signedOut();
        if (done) done(ended ? AuthResult{} : failureOf(answer));
      });
}

void RemoteAuth::openSession(const char* path, wire::Json body, AuthCallback done) {
  connection_.submit(
      "POST", path, std::move(body), [this, done = std::move(done)](const RemoteAnswer& answer) {
        if (!answer.ok()) {
          if (done) done(failureOf(answer));
          return;
        }
        std::string why;
        auto account = accountIn(answer, why);
        const auto session = answer.body->find("session");
        // Account and token are both checked before anything is stored, so an incomplete answer
        // leaves the present session as it was.
        if (!account || session == answer.body->end() || !session->is_string()) {
          if (done)
            done({std::nullopt,
                  AuthError{AuthErrorCode::Failure, account ? "the answer has no session" : why}});
          return;
        }
        // Comes before `done`, so that the callback already sees the new account, and before
        // `account` is moved into the result.
        connection_.signedIn(*account, session->get<std::string>());
        if (done) done({std::move(account), std::nullopt});
      });
}

void RemoteAuth::setDisplayName(std::string displayName, AuthCallback done) {
  if (!connection_.account()) {
    connection_.later([done = std::move(done)] {
      if (done) done({std::nullopt, AuthError{AuthErrorCode::Failure, "no account is signed in"}});
    });
    return;
  }
  connection_.submit("PUT", "/v1/accounts/me/display-name", wire::Json{{"displayName", displayName}},
                     [this, done = std::move(done)](const RemoteAnswer& answer) {
                       if (!answer.ok()) {
                         if (done) done(failureOf(answer));
                         return;
                       }
                       std::string why;
                       auto account = accountIn(answer, why);
                       if (!account) {
                         if (done) done({std::nullopt, AuthError{AuthErrorCode::Failure, why}});
                         return;
                       }
                       // Stores the account as the server answered it, not the name that was sent.
                       connection_.renamed(*account);
                       if (done) done({std::move(account), std::nullopt});
                     });
}

}  // namespace platform
