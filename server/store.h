#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/account_table.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/expiry_sweep.h"
#include "platform/cloud/reset_code.h"
#include "platform/cloud/session_token.h"
#include "server/competition_records.h"
#include "server/metrics.h"
#include "server/run_records.h"

namespace server {

// The account a presented session signs in, or why it signs in no one (see platform::refuseSession),
// or the store's failure.
struct SessionCheck {
  std::optional<platform::StoredAccount> account;
  std::optional<std::string> refusal;
  std::optional<std::string> error;
};

// A session is renewed on use, to platform::sessionExpiryAfterUse, but at most once an hour: a
// 30-day lifetime does not need a write for every request.
inline bool sessionDueForRenewal(platform::Timestamp expiresAt, platform::Timestamp now) {
  return platform::sessionExpiryAfterUse(now) - expiresAt > std::chrono::hours(1);
}

// A score written to a score collection, as servers sharing a store announce it to each other.
struct ScoreChange {
  std::string id;
  std::int32_t score = 0;
};

// A change another process made to a score collection: the scores it wrote, or nothing when what
// changed is not known (the announcements may have been missed).
struct CollectionChange {
  std::string collection;
  std::optional<std::vector<ScoreChange>> scores;
};

// Every integer score of a collection, or why it could not be read.
struct ScoreList {
  std::vector<ScoreChange> scores;
  std::optional<std::string> error;
};

// Given the document as stored now (null when there is none), why the write must not happen.
using WriteRule = std::function<std::optional<std::string>(const platform::Document* stored)>;
// Takes the outcome of a queued write.
using WriteDone = std::function<void(platform::WriteResult)>;

// Where the competition server keeps accounts, sessions and documents. Every call is synchronous
// and safe from any thread; each write is durable when it returns. Nothing here checks who may do
// what: that is the service's job (and the rule handed to `write`).
class Store {
 public:
  virtual ~Store() = default;

  // Where the causes of the store's own failures are logged (the server's log); until this is
  // called, and after it is called with nothing, on stderr. Safe while the store's threads run.
  void logFailuresTo(std::function<void(std::string_view cause)> log);

  // Why the store cannot be used, when it cannot.
  virtual std::optional<std::string> unavailable() const = 0;
  // What was found damaged (and moved aside) when the store opened, if anything.
  virtual std::optional<std::string> damageReport() const { return std::nullopt; }

  virtual platform::AccountLookup accountByEmail(std::string_view email) = 0;
  virtual platform::AccountLookup accountById(std::string_view id) = 0;
  // Fails with EmailAlreadyInUse when the address (in any letter case) has an account already.
  virtual std::optional<platform::AuthError> addAccount(const platform::StoredAccount& account,
                                                        platform::Timestamp createdAt) = 0;
  // Gives the account its display name, once (see platform::AccountTable::setDisplayName): fails
  // when it has another already, or another account has that name or one that is the same name.
  virtual std::optional<std::string> renameAccount(std::string_view id, std::string_view displayName) = 0;
  // The name that `nickname` is the same name as (see platform::nicknameKey), when it is taken.
  virtual platform::NicknameLookup nicknameHolder(std::string_view nickname) = 0;

  // Replaces the account's password hash with `newHash` while it is still `verifiedHash`, the one a
  // sign-in just checked, so that a password reset meanwhile is kept; nothing happens otherwise.
  virtual std::optional<std::string> rehashPassword(std::string_view accountId, std::string_view verifiedHash,
                                                    std::string_view newHash) = 0;

  // Sessions are kept by the hash of their secret only.
  virtual std::optional<std::string> addSession(std::string_view tokenHash, std::string_view accountId,
                                                platform::Timestamp expiresAt) = 0;
  // Checks the session of this hash at `now`, renewing it when due.
  virtual SessionCheck checkSession(std::string_view tokenHash, platform::Timestamp now) = 0;

  // Writes `fields` (checked already, server timestamps resolved here) as the whole document,
  // when `rule` allows it: the stored document is read, judged and replaced as one step (what is
  // replaced is always the document the rule judged).
  virtual platform::WriteResult write(const std::string& collection, const std::string& id,
                                      platform::Fields fields, const WriteRule& rule) = 0;
  // Whether the store queues writes for threads of its own, so that `queueWrite` returns before
  // the write is done and may be called from a thread that must not wait.
  virtual bool queuesWrites() const { return false; }
  // The write of `write`, its outcome handed to `done` instead of returned: later, on a thread of
  // the store's, when the store queues writes; otherwise before this returns.
  virtual void queueWrite(std::string collection, std::string id, platform::Fields fields, WriteRule rule,
                          WriteDone done) {
    done(write(collection, id, std::move(fields), rule));
  }
  virtual platform::QueryResult query(const platform::Query& query) = 0;
  // The document, when it exists, as the only entry of the result.
  virtual platform::QueryResult get(const std::string& collection, const std::string& id) = 0;

  // Tells every other process sharing the store that what it may remember of the account (its
  // sessions, its name, whether it may play) is out of date; why that failed, if it did. Stores
  // shared by no other process have no one to tell.
  virtual std::optional<std::string> announceAccountChange(std::string_view) { return std::nullopt; }
  // Calls `changed(accountId)` (on a thread of the store's) whenever another process sharing the
  // store announced a change of that account; an empty id: any account may have changed (the store
  // was not listening for a while). An empty function stops the calls, as with watchChanges.
  virtual void watchAccounts(std::function<void(const std::string& accountId)>) {}

  // Every integer "score" of a score collection (by default read with `query`).
  virtual ScoreList scores(const std::string& collection);

  // Calls `changed` (on a thread of the store's) whenever a score collection may have changed
  // through another process sharing the store. Stores shared by no other process never call.
  // An empty function stops the calls, waiting for one in progress: do so before whatever the
  // function uses is gone.
  virtual void watchChanges(std::function<void(const CollectionChange&)> changed) = 0;

  // Password resets and sign-outs. Codes are kept by e-mail key (platform::emailKey), as hashes.
  // Stores the code's hash for the address with all its tries, replacing an earlier code.
  virtual std::optional<std::string> putResetCode(std::string_view emailKey, std::string_view codeHash,
                                                  platform::Timestamp expiresAt) = 0;
  // Takes one try of the address's code (see platform::ResetCodeTry).
  virtual platform::ResetTryLookup takeResetTry(std::string_view emailKey) = 0;
  // In one step: the account's new password hash, the address's code gone, every session of the
  // account ended.
  virtual std::optional<std::string> finishReset(std::string_view emailKey, std::string_view accountId,
                                                 std::string_view passwordHash) = 0;
  // Ends the session of this hash (nothing happens when there is none).
  virtual std::optional<std::string> revokeSession(std::string_view tokenHash) = 0;
  // Deletes the sessions and reset codes past their time at `now`.
  virtual platform::SweepResult sweepExpired(platform::Timestamp now) = 0;
  // Moderation (see competition_records.h). Each action is one transaction that writes its line
  // of the audit too, and is announced to the other servers sharing the store. Nothing is deleted:
  // documents taken out of the rankings are kept aside.
  // The reason of the account's ban, when it is banned.
  virtual BanLookup banOf(std::string_view accountId) = 0;
  // Takes the nickname's document of the game out of the ranking.
  virtual OperatorOutcome removeScore(const std::string& game, const std::string& nickname) = 0;
  // Bans the nickname and the account that bears it (found by its display name, or by the e-mail
  // of the nickname's user document): its score documents leave every ranking.
  virtual OperatorOutcome ban(const std::string& nickname, const std::string& reason) = 0;
  // Lifts the ban and puts back the score documents it took out.
  virtual OperatorOutcome unban(const std::string& nickname) = 0;
  virtual std::optional<std::string> recordAudit(const AuditEntry& entry) = 0;
  virtual AuditResult audit() = 0;

  // Periods: a close archives the top ten of each game and the score documents, empties the
  // rankings and moves each game's end that has passed to the next default one, as one step.
  virtual PeriodCloseResult closePeriod(const PeriodClosing& closing) = 0;
  virtual StandingsResult standings() = 0;

  // Verified runs (see run_records.h). Keeps the run as the one pending for its document, in place
  // of any earlier one, and gives it its number; durable when it returns.
  virtual KeptRun keepRun(const PendingRun& run) = 0;
  // Every pending run, oldest first, without its replay (read from an index of the pending ones
  // alone, however many ranked runs are kept).
  virtual PendingRunList pendingRuns() = 0;
  // The run of this number with its replay, while it is still pending (none once it was settled,
  // replaced by a newer run, or dropped).
  virtual PendingRunLookup pendingRun(std::int64_t number) = 0;
  // Ends the run `run.number` when it is still pending; given `rankedReplay`, keeps it as the replay
  // of the ranked score of `run.collection`/`run.id` in the same step.
  virtual RunSettled settleRun(const PendingRun& run, std::optional<std::string_view> rankedReplay) = 0;
  // The replay of the ranked score of the document, when one is kept.
  virtual ReplayLookup rankedReplay(const std::string& collection, const std::string& id) = 0;

  // What the metrics show of the store: writes waiting for a commit, and how many commit together.
  virtual std::size_t queuedWrites() { return 0; }
  virtual const Histogram* commitSizes() const { return nullptr; }

 protected:
  // Logs `cause` where failures are logged and gives the text a store reports instead (see
  // store_failure.h): a client is told only that the store cannot answer.
  std::string reportFailure(std::string_view cause) const;

 private:
  mutable std::mutex failureLogMutex_;
  std::function<void(std::string_view)> failureLog_;
};

}  // namespace server
