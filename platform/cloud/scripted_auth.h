#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/auth.h"
#include "platform/services/scripted_completions.h"

namespace platform {

// An authentication service for tests. Every request is recorded and answered with the next
// queued answer, or else succeeds: a new account ("scripted-1", ...) for createAccount, an account
// with the given e-mail for signIn (the same id each time for one e-mail), the renamed current
// account for setDisplayName (a Failure when no one is signed in). A successful answer becomes
// the current account when it is delivered. A password reset succeeds like a sign-in, a request for
// a code answers with no account, and a sign-out signs no one in once delivered, whatever it answers. Answers
// go to the main queue, at once or when the test releases them (see completions()).
class ScriptedAuth final : public Auth {
 public:
  enum class Operation {
    CreateAccount,
    SignIn,
    SetDisplayName,
    RequestPasswordReset,
    ResetPassword,
    SignOut
  };
  struct Call {
    Operation operation;
    std::string email;  // createAccount, signIn and the password reset
    std::string password;
    std::string displayName;  // setDisplayName
    std::string code;         // resetPassword
  };

  explicit ScriptedAuth(base::MainQueue& mainQueue) : completions_(mainQueue) {}

  void createAccount(std::string email, std::string password, AuthCallback done) override;
  void signIn(std::string email, std::string password, AuthCallback done) override;
  void setDisplayName(std::string displayName, AuthCallback done) override;
  void requestPasswordReset(std::string email, AuthCallback done) override;
  void resetPassword(std::string email, std::string code, std::string newPassword,
                     AuthCallback done) override;
  void signOut(AuthCallback done) override;
  std::optional<Account> currentAccount() const override { return *current_; }
  // "scripted-session-" and the account id while someone is signed in.
  std::optional<std::string> sessionToken() const override;

  void queueAnswer(AuthResult answer) { answers_.push_back(std::move(answer)); }
  void queueError(AuthErrorCode code, std::string message = "scripted failure") {
    answers_.push_back({std::nullopt, AuthError{code, std::move(message)}});
  }
  // Signs an account in (or out) at once, as a session restored at start would.
  void setCurrentAccount(std::optional<Account> account) { *current_ = std::move(account); }

  const std::vector<Call>& calls() const { return calls_; }
  ScriptedCompletions& completions() { return completions_; }

 private:
  // Delivers the next queued answer, or `fallback`; a successful one becomes the current account
  // (a sign-out: no one).
  void answer(AuthResult fallback, AuthCallback done, bool signsOut = false);
  std::string idFor(const std::string& email);

  ScriptedCompletions completions_;
  std::deque<AuthResult> answers_;
  std::vector<Call> calls_;
  std::vector<std::string> knownEmails_;
  std::shared_ptr<std::optional<Account>> current_ = std::make_shared<std::optional<Account>>();
};

}  // namespace platform
