/*
 * Plays an authentication service from a script. Each request is recorded in calls_, builds the
 * answer it would give by default, and passes it to answer, which prefers a queued one and hands
 * delivery to completions_. The current account changes at delivery, not at the request, so a test
 * that holds answers back still sees the previous account.
 */
#include "platform/cloud/scripted_auth.h"

#include <algorithm>

namespace platform {

// The id is the e-mail's position in knownEmails_ plus one: the first address gives "scripted-1",
// a second "scripted-2", and the first again "scripted-1". Entries must therefore not be removed
// or reordered.
std::string ScriptedAuth::idFor(const std::string& email) {
  auto known = std::find(knownEmails_.begin(), knownEmails_.end(), email);
  if (known == knownEmails_.end()) known = knownEmails_.insert(knownEmails_.end(), email);
  return "scripted-" + std::to_string(known - knownEmails_.begin() + 1);
}

std::optional<std::string> ScriptedAuth::sessionToken() const {
  if (!*current_) return std::nullopt;
  return "scripted-session-" + (*current_)->id;
}

void ScriptedAuth::createAccount(std::string email, std::string password, AuthCallback done) {
  // `email` is copied here, not moved, because the answer below still needs it.
  calls_.push_back({Operation::CreateAccount, email, std::move(password), "", ""});
  answer({Account{idFor(email), email, ""}, std::nullopt}, std::move(done));
}

void ScriptedAuth::signIn(std::string email, std::string password, AuthCallback done) {
  calls_.push_back({Operation::SignIn, email, std::move(password), "", ""});
  answer({Account{idFor(email), email, ""}, std::nullopt}, std::move(done));
}

void ScriptedAuth::setDisplayName(std::string displayName, AuthCallback done) {
  calls_.push_back({Operation::SetDisplayName, "", "", displayName, ""});
  AuthResult fallback{std::nullopt, AuthError{AuthErrorCode::Failure, "no account is signed in"}};
  // The rename starts from the account current at the request, not from the one current at
  // delivery.
  if (current_->has_value()) {
    auto renamed = **current_;
    renamed.displayName = std::move(displayName);
    fallback = {std::move(renamed), std::nullopt};
  }
  answer(std::move(fallback), std::move(done));
}

void ScriptedAuth::requestPasswordReset(std::string email, AuthCallback done) {
  calls_.push_back({Operation::RequestPasswordReset, std::move(email), "", "", ""});
  answer({}, std::move(done));
}

void ScriptedAuth::resetPassword(std::string email, std::string code, std::string newPassword,
                                 AuthCallback done) {
  calls_.push_back({Operation::ResetPassword, email, std::move(newPassword), "", std::move(code)});
  answer({Account{idFor(email), email, ""}, std::nullopt}, std::move(done));
}

void ScriptedAuth::signOut(AuthCallback done) {
  calls_.push_back({Operation::SignOut, "", "", "", ""});
  answer({}, std::move(done), true);
}

void ScriptedAuth::answer(AuthResult fallback, AuthCallback done, bool signsOut) {
  AuthResult result = std::move(fallback);
  // The queued answer is taken at the request, so answers match requests in call order even when
  // deliveries are held back.
  if (!answers_.empty()) {
    result = std::move(answers_.front());
    answers_.pop_front();
  }
  // Shares ownership of the current account instead of capturing `this`, so the closure does not
  // depend on this object's lifetime.
  completions_.deliver([current = current_, result = std::move(result), done = std::move(done), signsOut] {
    // A sign-out clears the account even when the queued answer is an error. Otherwise a failure,
    // or a success without an account, leaves it unchanged. This comes before `done`, so the
    // callback sees the new state.
    if (signsOut)
      current->reset();
    else if (result.ok() && result.account)
      *current = result.account;
    if (done) done(result);
  });
}

}  // namespace platform
