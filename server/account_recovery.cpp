// The competition service's password resets and sign-outs.

#include <fmt/format.h>

#include "platform/cloud/credential_checks.h"
#include "platform/cloud/reset_code.h"
#include "server/competition_service.h"
#include "server/replies.h"

namespace server {

namespace {

using platform::AuthError;
using platform::AuthErrorCode;
using platform::wire::Json;

// The texts a reset request names, read in place; empty where one is missing, so the checks answer
// with their own codes; nothing when the body is not an object of texts. Not wiped after use, as
// with sign-ins (see competition_service.cpp): the body they are read from cannot be.
struct ResetRequest {
  std::string_view email;
  std::string_view code;
  std::string_view password;
};

std::optional<ResetRequest> resetRequestOf(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  ResetRequest request;
  for (auto [name, target] : {std::pair{"email", &request.email}, std::pair{"code", &request.code},
                              std::pair{"password", &request.password}}) {
    const auto it = body.find(name);
    if (it == body.end()) continue;
    if (!it->is_string()) return std::nullopt;
    *target = it->get_ref<const std::string&>();
  }
  return request;
}

std::optional<AuthError> checkEmail(std::string_view email) {
  if (email.empty()) return AuthError{AuthErrorCode::MissingEmail, "no e-mail address given"};
  if (!platform::isEmailAddress(email))
    return AuthError{AuthErrorCode::InvalidEmail, "the e-mail address is not valid"};
  return std::nullopt;
}

}  // namespace

Reply CompetitionService::requestPasswordReset(const Json& body, std::string_view address) {
  const auto request = resetRequestOf(body);
  if (!request) return failed(400, "a reset needs an \"email\" text");
  if (auto error = checkEmail(request->email)) return failed(*error);
  if (!options_.sendMail)
    return failed(AuthError{AuthErrorCode::ResetUnavailable,
                            "this server sends no reset codes; ask the support desk for one"});
  const auto key = platform::emailKey(request->email);
  if (auto refusal = limited(address)) return *refusal;
  if (!resetCodeRequests_.attempt(key))
    return failed(
        AuthError{AuthErrorCode::TooManyAttempts, "too many codes asked for this address; try later"});

  const auto lookup = store_.accountByEmail(request->email);
  if (lookup.error) return failed(500, *lookup.error);
  // An address without an account gets a code too, one that is never sent: every address then
  // answers alike, to the request and to the tries.
  const auto code = platform::newResetCode();
  if (auto error = store_.putResetCode(key, platform::resetCodeHash(code),
                                       platform::timestampNow() + platform::kResetCodeLifetime))
    return failed(500, fmt::format("cannot keep a reset code: {}", *error));
  if (lookup.account) options_.sendMail(platform::passwordResetMail(lookup.account->email, code));
  return {200, {{"ok", true}}};
}

Reply CompetitionService::confirmPasswordReset(const Json& body, std::string_view address) {
  const auto request = resetRequestOf(body);
  if (!request) return failed(400, "a new password needs \"email\", \"code\" and \"password\" texts");
  if (auto error = platform::checkNewAccountCredentials(request->email, request->password))
    return failed(*error);
  if (auto refusal = limited(address)) return *refusal;
  const auto key = platform::emailKey(request->email);
  const auto taken = store_.takeResetTry(key);
  if (taken.error) return failed(500, *taken.error);
  if (auto refusal = platform::refuseResetCode(taken.taken, request->code, platform::timestampNow()))
    return failed(*refusal);

  const auto lookup = store_.accountByEmail(request->email);
  if (lookup.error) return failed(500, *lookup.error);
  if (!lookup.account) return failed(AuthError{AuthErrorCode::InvalidResetCode, "the code is wrong"});
  const auto hash = platform::hashPassword(request->password, options_.hashCost);
  if (!hash) return failed(500, "cannot hash the password: not enough memory");
  if (auto error = store_.finishReset(key, lookup.account->id, *hash))
    return failed(500, fmt::format("cannot set the new password: {}", *error));
  sessions_.forgetAccount(lookup.account->id);
  // The other servers drop their cached checks of the sessions the reset ended.
  if (auto error = store_.announceAccountChange(lookup.account->id))
    return failed(500, fmt::format("cannot announce the new password: {}", *error));
  failedSignIns_.forget(key);
  return openSession(*lookup.account);
}

Reply CompetitionService::signOut(std::string_view bearer) {
  if (bearer.empty()) return failed(401, "no account is signed in");
  const auto hash = platform::sessionTokenHash(bearer);
  auto who = caller(bearer, true);
  sessions_.forget(hash);
  if (auto error = store_.revokeSession(hash))
    return failed(500, fmt::format("cannot end the session: {}", *error));
  // The other servers drop their cached check of it at once instead of when it ages out.
  if (who.account) {
    if (auto error = store_.announceAccountChange(who.account->id))
      return failed(500, fmt::format("cannot announce the sign-out: {}", *error));
  }
  return {200, {{"ok", true}}};
}

}  // namespace server
