#include "server/sqlite_store.h"

#include <fmt/format.h>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/document_codec.h"

namespace server {

namespace {

using platform::StepResult;

constexpr const char* kSessionSchema = R"sql(
CREATE TABLE IF NOT EXISTS server_sessions (
  token_hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS server_session_expiry ON server_sessions (expires_at);
)sql";

std::int64_t micros(platform::Timestamp time) {
  return time.time_since_epoch().count();
}

std::unique_ptr<platform::SqliteDatabase> openWithSessions(const std::filesystem::path& cloudFolder) {
  auto database = platform::openCloudDatabase(cloudFolder);
  if (database->ok() && !database->execute(kSessionSchema))
    database->closeAfterFailure("creating the session table");
  return database;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& cloudFolder)
    : database_(openWithSessions(cloudFolder)),
      documents_(*database_),
      accounts_(*database_),
      addSession_(database_->prepare(
          "INSERT INTO server_sessions (token_hash, account_id, expires_at) VALUES (?1, ?2, ?3)")),
      findSession_(
          database_->prepare("SELECT account_id, expires_at FROM server_sessions WHERE token_hash = ?1")),
      renewSession_(database_->prepare("UPDATE server_sessions SET expires_at = ?2 WHERE token_hash = ?1")) {}

std::optional<std::string> SqliteStore::unavailable() const {
  if (database_->ok()) return std::nullopt;
  return database_->error();
}

platform::AccountLookup SqliteStore::accountByEmail(std::string_view email) {
  std::lock_guard lock(mutex_);
  return accounts_.findByEmail(email);
}

platform::AccountLookup SqliteStore::accountById(std::string_view id) {
  std::lock_guard lock(mutex_);
  return accounts_.findById(id);
}

std::optional<platform::AuthError> SqliteStore::addAccount(const platform::StoredAccount& account,
                                                           platform::Timestamp createdAt) {
  using platform::AuthError;
  using platform::AuthErrorCode;
  std::lock_guard lock(mutex_);
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return AuthError{AuthErrorCode::Failure, database_->error()};
  const auto existing = accounts_.findByEmail(account.email);
  if (existing.error) return AuthError{AuthErrorCode::Failure, *existing.error};
  if (existing.account)
    return AuthError{AuthErrorCode::EmailAlreadyInUse, "the e-mail address is already in use"};
  if (auto error = accounts_.insert(account, createdAt)) return AuthError{AuthErrorCode::Failure, *error};
  if (!transaction.commit()) return AuthError{AuthErrorCode::Failure, database_->error()};
  return std::nullopt;
}

std::optional<std::string> SqliteStore::renameAccount(std::string_view id, std::string_view displayName) {
  std::lock_guard lock(mutex_);
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return database_->error();
  if (auto error = accounts_.setDisplayName(id, displayName)) return error;
  if (!transaction.commit()) return database_->error();
  return std::nullopt;
}

std::optional<std::string> SqliteStore::addSession(std::string_view tokenHash, std::string_view accountId,
                                                   platform::Timestamp expiresAt) {
  std::lock_guard lock(mutex_);
  if (!database_->ok()) return database_->error();
  auto run = addSession_.run();
  run.bind(1, tokenHash).bind(2, accountId).bind(3, micros(expiresAt));
  if (run.step() != StepResult::Done) {
    database_->noteFailure("saving a session");
    return database_->error();
  }
  return std::nullopt;
}

platform::AccountLookup SqliteStore::sessionAccount(std::string_view tokenHash, platform::Timestamp now,
                                                    platform::Timestamp renewTo) {
  std::lock_guard lock(mutex_);
  if (!database_->ok()) return {std::nullopt, database_->error()};
  std::string accountId;
  std::int64_t expiresAt = 0;
  {
    auto run = findSession_.run();
    run.bind(1, tokenHash);
    switch (run.step()) {
      case StepResult::Row:
        accountId = run.columnText(0);
        expiresAt = run.columnInt(1);
        break;
      case StepResult::Done:
        return {};
      case StepResult::Failed:
        database_->noteFailure("reading a session");
        return {std::nullopt, database_->error()};
    }
  }
  if (expiresAt <= micros(now)) return {};
  if (micros(renewTo) - expiresAt > std::int64_t{86'400'000'000}) {
    auto run = renewSession_.run();
    run.bind(1, tokenHash).bind(2, micros(renewTo));
    if (run.step() != StepResult::Done) database_->noteFailure("renewing a session");
  }
  return accounts_.findById(accountId);
}

platform::WriteResult SqliteStore::write(const std::string& collection, const std::string& id,
                                         platform::Fields fields, const WriteRule& rule) {
  platform::WriteResult result{id, std::nullopt};
  const auto refuse = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  std::lock_guard lock(mutex_);
  if (!database_->ok()) return refuse(fmt::format("cloud store unavailable: {}", database_->error()));
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return refuse(database_->error());
  auto stored = documents_.get(collection, id);
  if (!stored.ok()) return refuse(*stored.error);
  if (auto refusal = rule(stored.documents.empty() ? nullptr : &stored.documents.front()))
    return refuse(*refusal);
  platform::resolveServerTimestamps(fields, platform::timestampNow());
  if (auto error = documents_.put(collection, id, fields)) return refuse(*error);
  if (!transaction.commit()) return refuse(database_->error());
  return result;
}

platform::QueryResult SqliteStore::query(const platform::Query& query) {
  std::lock_guard lock(mutex_);
  return documents_.query(query);
}

}  // namespace server
