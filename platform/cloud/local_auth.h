#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/main_queue.h"
#include "platform/cloud/account_table.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/password_hash.h"
#include "platform/cloud/request_worker.h"
#include "platform/cloud/session_file.h"
#include "platform/cloud/sqlite_database.h"

namespace platform {

struct LocalAuthOptions {
  std::filesystem::path cloudFolder;   // where cloud.db lives
  std::filesystem::path deviceFolder;  // where this device keeps its sign-in session
  std::chrono::milliseconds latency{50};
  PasswordHashCost hashCost = PasswordHashCost::interactive();
};

// Accounts kept in the local cloud's file, passwords as Argon2id hashes only. The signed-in
// account is remembered in the device's session file and restored on construction.
class LocalAuth final : public Auth {
 public:
  LocalAuth(LocalAuthOptions options, engine::MainQueue& mainQueue, engine::Log& log);

  void createAccount(std::string email, std::string password, AuthCallback done) override;
  void signIn(std::string email, std::string password, AuthCallback done) override;
  void setDisplayName(std::string displayName, AuthCallback done) override;
  std::optional<Account> currentAccount() const override;

  // Blocks until every request made so far has had its answer posted.
  void flush() { worker_.flush(); }

 private:
  // Shared with completions still waiting in the main queue, so they stay safe after this is gone.
  struct SignedIn {
    mutable std::mutex mutex;
    std::optional<Account> account;
  };

  void restoreSession();
  AuthResult create(const std::string& email, const std::string& password);
  AuthResult authenticate(const std::string& email, const std::string& password);
  AuthResult rename(const std::optional<std::string>& accountId, const std::string& displayName);
  void rememberSession(const AuthResult& result);
  void answer(AuthResult (LocalAuth::*operation)(const std::string&, const std::string&), std::string first,
              std::string second, AuthCallback done);

  const LocalAuthOptions options_;
  engine::Log& log_;
  std::shared_ptr<SignedIn> signedIn_ = std::make_shared<SignedIn>();
  SessionFile session_;
  bool hashingReady_;
  std::unique_ptr<SqliteDatabase> database_;
  AccountTable accounts_;
  RequestWorker worker_;  // last: joined before the connection it uses is closed
};

}  // namespace platform
