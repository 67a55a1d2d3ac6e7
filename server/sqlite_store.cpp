#include "server/sqlite_store.h"

#include <fmt/format.h>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/document_codec.h"

namespace server {

SqliteStore::SqliteStore(const std::filesystem::path& cloudFolder)
    : database_(platform::openCloudDatabase(cloudFolder)),
      documents_(*database_),
      accounts_(*database_),
      sessions_(*database_) {
  if (database_->ok()) addOperatorTables();
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(pollMutex_);
    stopping_ = true;
  }
  pollWake_.notify_all();
  if (poller_.joinable()) poller_.join();
}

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
  return sessions_.insert(tokenHash, accountId, expiresAt);
}

SessionCheck SqliteStore::checkSession(std::string_view tokenHash, platform::Timestamp now) {
  std::lock_guard lock(mutex_);
  const auto lookup = sessions_.find(tokenHash);
  if (lookup.error) return {std::nullopt, std::nullopt, lookup.error};
  if (auto refusal = platform::refuseSession(lookup.session, now))
    return {std::nullopt, std::move(refusal), std::nullopt};
  if (sessionDueForRenewal(lookup.session->expiresAt, now)) {
    if (auto error = sessions_.renew(tokenHash, platform::sessionExpiryAfterUse(now)))
      return {std::nullopt, std::nullopt, error};
  }
  auto account = accounts_.findById(lookup.session->accountId);
  if (account.error) return {std::nullopt, std::nullopt, account.error};
  if (!account.account) return {std::nullopt, "the session's account no longer exists", std::nullopt};
  return {std::move(account.account), std::nullopt, std::nullopt};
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
  commitSizes_.observe(1);
  return result;
}

platform::QueryResult SqliteStore::query(const platform::Query& query) {
  std::lock_guard lock(mutex_);
  return documents_.query(query);
}

platform::QueryResult SqliteStore::get(const std::string& collection, const std::string& id) {
  std::lock_guard lock(mutex_);
  return documents_.get(collection, id);
}

}  // namespace server
