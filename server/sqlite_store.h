#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cloud/account_table.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/reset_code_table.h"
#include "platform/cloud/run_table.h"
#include "platform/cloud/session_table.h"
#include "platform/sqlite/sqlite_database.h"
#include "server/store.h"

namespace server {

// The local cloud's own file (cloud.db: its tables, indexes and sessions) served to the network.
// One connection; calls take turns on it. Operators' actions made through other connections to the
// file (the operator's tool, another server) are noticed within a tenth of a second (see
// watchChanges).
class SqliteStore final : public Store {
 public:
  // `cloudFolder` holds cloud.db, as for the app's local cloud and the operator's tool.
  explicit SqliteStore(const std::filesystem::path& cloudFolder);
  ~SqliteStore() override;

  std::optional<std::string> unavailable() const override;
  std::optional<std::string> damageReport() const override { return database_->damageReport(); }
  platform::AccountLookup accountByEmail(std::string_view email) override;
  platform::AccountLookup accountById(std::string_view id) override;
  std::optional<platform::AuthError> addAccount(const platform::StoredAccount& account,
                                                platform::Timestamp createdAt) override;
  std::optional<std::string> renameAccount(std::string_view id, std::string_view displayName) override;
  platform::NicknameLookup nicknameHolder(std::string_view nickname) override;
  std::optional<std::string> rehashPassword(std::string_view accountId, std::string_view verifiedHash,
                                            std::string_view newHash) override;
  std::optional<std::string> addSession(std::string_view tokenHash, std::string_view accountId,
                                        platform::Timestamp expiresAt) override;
  SessionCheck checkSession(std::string_view tokenHash, platform::Timestamp now) override;
  platform::WriteResult write(const std::string& collection, const std::string& id, platform::Fields fields,
                              const WriteRule& rule) override;
  platform::QueryResult query(const platform::Query& query) override;
  platform::QueryResult get(const std::string& collection, const std::string& id) override;
  void watchChanges(std::function<void(const CollectionChange&)> changed) override;

  BanLookup banOf(std::string_view accountId) override;
  OperatorOutcome removeScore(const std::string& game, const std::string& nickname) override;
  OperatorOutcome ban(const std::string& nickname, const std::string& reason) override;
  OperatorOutcome unban(const std::string& nickname) override;
  std::optional<std::string> recordAudit(const AuditEntry& entry) override;
  AuditResult audit() override;
  PeriodCloseResult closePeriod(const PeriodClosing& closing) override;
  StandingsResult standings() override;
  KeptRun keepRun(const PendingRun& run) override;
  PendingRunList pendingRuns() override;
  PendingRunLookup pendingRun(std::int64_t number) override;
  RunSettled settleRun(const PendingRun& run, std::optional<std::string_view> rankedReplay) override;
  ReplayLookup rankedReplay(const std::string& collection, const std::string& id) override;
  const Histogram* commitSizes() const override { return &commitSizes_; }

  std::optional<std::string> putResetCode(std::string_view emailKey, std::string_view codeHash,
                                          platform::Timestamp expiresAt) override;
  platform::ResetTryLookup takeResetTry(std::string_view emailKey) override;
  std::optional<std::string> finishReset(std::string_view emailKey, std::string_view accountId,
                                         std::string_view passwordHash) override;
  std::optional<std::string> revokeSession(std::string_view tokenHash) override;
  platform::SweepResult sweepExpired(platform::Timestamp now) override;

 private:
  // `error`, or the store's failure in its place (its cause logged) when the database failed since
  // it had `failuresBefore` failures: a refusal of the tables (a name that is taken, a query the
  // store has no index for) stays the client's answer.
  std::optional<std::string> reported(std::uint64_t failuresBefore, std::optional<std::string> error) const;
  SessionCheck checkSessionUnlocked(std::string_view tokenHash, platform::Timestamp now);
  // The tables of moderation and periods (sqlite_moderation.cpp), made when the store opens.
  void addOperatorTables();
  // Drops what the store keeps of the runs of a document, or (an empty id) of a whole game: its
  // claim, its pending run and the replay of its ranked score (see removeScore, ban, closePeriod).
  std::optional<std::string> dropRuns(const std::string& game, const std::string& id);
  // Moves the document (when there is one) out of the documents into the kept ones; `moved`: whether it did.
  std::optional<std::string> withhold(const std::string& collection, const std::string& id,
                                      std::string_view cause, bool& moved);
  std::optional<std::string> insertAudit(const AuditEntry& entry);
  // The count of operators' actions so far (see pollOperatorChanges).
  std::optional<std::int64_t> operatorChanges();
  void pollOperatorChanges(std::optional<std::int64_t> seen);

  std::mutex mutex_;
  std::unique_ptr<platform::SqliteDatabase> database_;
  platform::DocumentTable documents_;
  platform::AccountTable accounts_;
  platform::SessionTable sessions_;
  platform::ResetCodeTable resetCodes_;
  platform::RunTable runs_;  // sqlite_runs.cpp
  Histogram commitSizes_{commitSizeBounds()};

  std::mutex changedMutex_;
  std::function<void(const CollectionChange&)> changed_;
  std::mutex pollMutex_;
  std::condition_variable pollWake_;
  bool stopping_ = false;
  std::thread poller_;
};

}  // namespace server
