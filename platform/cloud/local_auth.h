#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/log.h"
#include "base/main_queue.h"
#include "platform/cloud/account_table.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/password_hash.h"
#include "platform/cloud/request_worker.h"
#include "platform/cloud/reset_code_table.h"
#include "platform/cloud/session_file.h"
#include "platform/cloud/session_table.h"
#include "platform/mail/mailer.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

struct LocalAuthOptions {
  std::filesystem::path cloudFolder;   // where cloud.db lives
  std::filesystem::path deviceFolder;  // where this device keeps its sign-in session
  std::chrono::milliseconds latency{50};
  PasswordHashCost hashCost = PasswordHashCost::interactive();
};

// Accounts kept in the local cloud's file, passwords as Argon2id hashes only. Each sign-in starts
// a session: its random secret goes to the device's session file, its hash to the cloud, and it
// is restored on construction while the cloud still knows it and it has not expired. Sessions and
// reset codes past their time are swept from the file when the service starts.
class LocalAuth final : public Auth {
 public:
  // `mailer` takes the one-time codes for new passwords; none: codes are not offered.
  LocalAuth(LocalAuthOptions options, base::MainQueue& mainQueue, base::Log& log,
            std::shared_ptr<Mailer> mailer = nullptr);

  void createAccount(std::string email, std::string password, AuthCallback done) override;
  void signIn(std::string email, std::string password, AuthCallback done) override;
  void setDisplayName(std::string displayName, AuthCallback done) override;
  void requestPasswordReset(std::string email, AuthCallback done) override;
  void resetPassword(std::string email, std::string code, std::string newPassword,
                     AuthCallback done) override;
  void signOut(AuthCallback done) override;
  std::optional<Account> currentAccount() const override;
  std::optional<std::string> sessionToken() const override;
  bool savedSignInRefused() const override;

  // Blocks until every request made so far has had its answer posted.
  void flush() { worker_.flush(); }

 private:
  // Shared with completions still waiting in the main queue, so they stay safe after this is gone.
  struct SignedIn {
    mutable std::mutex mutex;
    std::optional<Account> account;
    std::optional<std::string> token;
  };

  void restoreSession();
  void sweep();
  AuthResult create(const std::string& email, const std::string& password);
  AuthResult authenticate(const std::string& email, const std::string& password);
  // After a right password: stores a hash of it at the current cost when the stored one is of another
  // (the cost has risen since it was made, most often).
  void renewOutdatedHash(const StoredAccount& account, const std::string& password);
  AuthResult rename(const std::optional<std::string>& accountId, const std::string& displayName);
  AuthResult sendResetCode(const std::string& email);
  AuthResult setNewPassword(const std::string& email, const std::string& code, const std::string& password);
  // Starts a session for the account a successful result names; its token, or nothing on failure.
  std::optional<std::string> startSession(const AuthResult& result);
  // Runs `operation` on the worker, then signs in the account a successful result names.
  void signInAfter(std::function<AuthResult()> operation, AuthCallback done);

  const LocalAuthOptions options_;
  base::Log& log_;
  const std::shared_ptr<Mailer> mailer_;
  std::shared_ptr<SignedIn> signedIn_ = std::make_shared<SignedIn>();
  SessionFile session_;
  bool hashingReady_;
  bool savedSignInUnchecked_ = false;  // a saved session the cloud could not be asked about
  std::unique_ptr<SqliteDatabase> database_;
  AccountTable accounts_;
  SessionTable sessions_;
  ResetCodeTable resetCodes_;
  RequestWorker worker_;  // last: joined before the connection it uses is closed
};

}  // namespace platform
