/*
 * Answers the store's calls from one SQLite connection, which the table objects share and mutex_
 * guards. A public call that reads or changes data takes the mutex, works through the tables and
 * hands back their answer. Many calls note the database's failure count first and pass their error
 * through reported, which tells a refusal by the tables from a breakdown of the database. Steps
 * that must stand or fall together run inside a SqliteTransaction, and leaving before commit means
 * that the call does not take effect.
 */
#include "server/sqlite_store.h"

#include <fmt/format.h>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/document_codec.h"
#include "server/store_failure.h"

namespace server {

// The tables are built on a reference to the database, so database_ must stay declared before them
// in the class: members are initialised in declaration order.
SqliteStore::SqliteStore(const std::filesystem::path& cloudFolder)
    : database_(platform::openCloudDatabase(cloudFolder)),
      documents_(*database_),
      accounts_(*database_),
      sessions_(*database_),
      resetCodes_(*database_),
      runs_(*database_) {
  // A failed open still leaves a constructed store, whose unavailable() gives the cause. The
  // operators' tables are added only when there is a working database.
  if (database_->ok()) addOperatorTables();
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(pollMutex_);
    // Set under pollMutex_, so that a thread which checks the flag under that mutex before it
    // waits cannot miss the wake-up below.
    stopping_ = true;
  }
  pollWake_.notify_all();
  // The thread has to end before the members are destroyed, and destroying a std::thread that is
  // still joinable would terminate the process. It is not joinable when none was started.
  if (poller_.joinable()) poller_.join();
}

std::optional<std::string> SqliteStore::unavailable() const {
  if (database_->ok()) return std::nullopt;
  return database_->error();
}

std::optional<std::string> SqliteStore::reported(std::uint64_t failuresBefore,
                                                 std::optional<std::string> error) const {
  // With 3 failures before the call and still 3 now, the text goes back as it is. With 4 now, or a
  // database that is not ok, it is logged and replaced. No error stays no error, whatever the
  // count says.
  if (!error || (database_->ok() && database_->failures() == failuresBefore)) return error;
  return reportFailure(*error);
}

platform::AccountLookup SqliteStore::accountByEmail(std::string_view email) {
  std::lock_guard lock(mutex_);
  // Read after the lock is taken: calls take turns, so a failure counted from here on belongs to
  // this call and not to another thread's.
  const auto before = database_->failures();
  auto lookup = accounts_.findByEmail(email);
  lookup.error = reported(before, std::move(lookup.error));
  return lookup;
}

platform::AccountLookup SqliteStore::accountById(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto lookup = accounts_.findById(id);
  lookup.error = reported(before, std::move(lookup.error));
  return lookup;
}

std::optional<platform::AuthError> SqliteStore::addAccount(const platform::StoredAccount& account,
                                                           platform::Timestamp createdAt) {
  using platform::AuthError;
  using platform::AuthErrorCode;
  std::lock_guard lock(mutex_);
  // The count is captured when the lambda is made, before the transaction begins, so a failure to
  // begin is counted too. The result can be dereferenced because reported gives back a text
  // whenever it is given one.
  const auto failed = [&, before = database_->failures()](std::string cause) {
    return AuthError{AuthErrorCode::Failure, *reported(before, std::move(cause))};
  };
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failed(database_->error());
  // Lookup and insert share one transaction, so no other connection to the file can add the same
  // address between them.
  const auto existing = accounts_.findByEmail(account.email);
  if (existing.error) return failed(*existing.error);
  // Returned without going through failed, because a taken address is an answer for the client and
  // has its own code.
  if (existing.account)
    return AuthError{AuthErrorCode::EmailAlreadyInUse, "the e-mail address is already in use"};
  if (auto error = accounts_.insert(account, createdAt)) return failed(*error);
  if (!transaction.commit()) return failed(database_->error());
  return std::nullopt;
}

std::optional<std::string> SqliteStore::renameAccount(std::string_view id, std::string_view displayName) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return reported(before, database_->error());
  // A name that is refused leaves here before the commit, and its text reaches the caller unless
  // the database itself failed.
  if (auto error = accounts_.setDisplayName(id, displayName)) return reported(before, std::move(error));
  if (!transaction.commit()) return reported(before, database_->error());
  return std::nullopt;
}

platform::NicknameLookup SqliteStore::nicknameHolder(std::string_view nickname) {
  std::lock_guard lock(mutex_);
  return accounts_.findNicknameHolder(nickname);
}

std::optional<std::string> SqliteStore::rehashPassword(std::string_view accountId,
                                                       std::string_view verifiedHash,
                                                       std::string_view newHash) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  return reported(before, accounts_.rehashPassword(accountId, verifiedHash, newHash));
}

std::optional<std::string> SqliteStore::addSession(std::string_view tokenHash, std::string_view accountId,
                                                   platform::Timestamp expiresAt) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  return reported(before, sessions_.insert(tokenHash, accountId, expiresAt));
}

SessionCheck SqliteStore::checkSession(std::string_view tokenHash, platform::Timestamp now) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  // The work is in a function that does not lock, since std::mutex cannot be taken twice by one
  // thread. Having one exit here also lets every error pass through reported once.
  auto check = checkSessionUnlocked(tokenHash, now);
  check.error = reported(before, std::move(check.error));
  return check;
}

// Call with mutex_ held. Exactly one of the three parts of the result is set: the account, the
// refusal or the error.
SessionCheck SqliteStore::checkSessionUnlocked(std::string_view tokenHash, platform::Timestamp now) {
  const auto lookup = sessions_.find(tokenHash);
  if (lookup.error) return {std::nullopt, std::nullopt, lookup.error};
  // This must also refuse a session that was not found, because the lines below dereference
  // lookup.session.
  if (auto refusal = platform::refuseSession(lookup.session, now))
    return {std::nullopt, std::move(refusal), std::nullopt};
  // With a 30-day lifetime, a session last renewed at 12:00 is left alone at 12:40 and at 13:00
  // exactly, and is written again at 13:01.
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
  std::lock_guard lock(mutex_);
  // A refusal of the rule is the client's answer; anything else that stops the write is the store's.
  const auto fail = [&](std::string cause) {
    result.error = reportFailure(cause);
    return result;
  };
  // Checked before the transaction so that the log names the unusable store as the cause.
  if (!database_->ok()) return fail(fmt::format("cloud store unavailable: {}", database_->error()));
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return fail(database_->error());
  auto stored = documents_.get(collection, id);
  if (!stored.ok()) return fail(*stored.error);
  // The rule runs with mutex_ held and the transaction open, so it must not call back into this
  // store. It gets null when the document does not exist yet.
  if (auto refusal = rule(stored.documents.empty() ? nullptr : &stored.documents.front())) {
    result.error = std::move(refusal);
    return result;
  }
  // Resolved only once the rule has allowed the write, so the stored time is the server's at that
  // moment.
  platform::resolveServerTimestamps(fields, platform::timestampNow());
  if (auto error = documents_.put(collection, id, fields)) return fail(*error);
  if (!transaction.commit()) return fail(database_->error());
  // Counted after a successful commit only. Each write here is a transaction of its own, hence the
  // 1.
  commitSizes_.observe(1);
  return result;
}

platform::QueryResult SqliteStore::query(const platform::Query& query) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto result = documents_.query(query);
  result.error = reported(before, std::move(result.error));
  return result;
}

platform::QueryResult SqliteStore::get(const std::string& collection, const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto result = documents_.get(collection, id);
  result.error = reported(before, std::move(result.error));
  return result;
}

std::optional<std::string> SqliteStore::putResetCode(std::string_view emailKey, std::string_view codeHash,
                                                     platform::Timestamp expiresAt) {
  std::lock_guard lock(mutex_);
  return resetCodes_.put(emailKey, codeHash, expiresAt);
}

platform::ResetTryLookup SqliteStore::takeResetTry(std::string_view emailKey) {
  std::lock_guard lock(mutex_);
  return resetCodes_.takeTry(emailKey);
}

std::optional<std::string> SqliteStore::finishReset(std::string_view emailKey, std::string_view accountId,
                                                    std::string_view passwordHash) {
  std::lock_guard lock(mutex_);
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return database_->error();
  // The braces evaluate all three changes, in this order, before the loop looks at any result. A
  // failed first change therefore does not stop the others from running, but the first error in
  // the list is returned and nothing is committed.
  for (auto error : {accounts_.setPasswordHash(accountId, passwordHash), sessions_.revokeAccount(accountId),
                     resetCodes_.remove(emailKey)}) {
    if (error) return error;
  }
  if (!transaction.commit()) return database_->error();
  return std::nullopt;
}

std::optional<std::string> SqliteStore::revokeSession(std::string_view tokenHash) {
  std::lock_guard lock(mutex_);
  return sessions_.revoke(tokenHash);
}

platform::SweepResult SqliteStore::sweepExpired(platform::Timestamp now) {
  std::lock_guard lock(mutex_);
  platform::SweepResult result;
  result.error = sessions_.deleteExpired(now, result.sessions);
  // Skipped when the sessions could not be deleted. No transaction spans the two deletions, so
  // sessions already removed stay removed when this one fails.
  if (!result.error) result.error = resetCodes_.deleteExpired(now, result.resetCodes);
  return result;
}

}  // namespace server
