#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <pqxx/transaction_base>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/score_announcement.h"
#include "server/store.h"

namespace server {

// The competition kept in PostgreSQL (libpqxx), for many server processes at once. The schema is
// made or brought up to date when the store opens (under a lock, so servers starting together do
// it once). Connections come from a pool, each with every statement prepared; a connection that
// breaks is replaced. After writes to a score collection commit, the store announces the scores
// written (see score_announcement.h) on the channel "arcadehub_scores" (from a thread of its own,
// at most every 20 ms: a NOTIFY inside each write would make all commits wait for one another),
// and `watchChanges` hears the announcements of other instances there. Writes that arrive together
// are written together: a few committer threads each take the waiting writes (none of a document
// another committer is writing), judge them one by one against their documents as stored (read,
// or as this store last wrote them), and write what passed in one statement that commits on its
// own, replacing each document only if it is still the one judged; a document another server
// changed meanwhile is read and judged again. The writes are answered once that commit is durable
// (or failed, with nothing of them written), so many devices share each round trip and each flush
// to disk. A change of an account (its sessions ended; announceAccountChange) is announced as
// "INSTANCE ACCOUNT" on "arcadehub_accounts", at once, and `watchAccounts` hears it.
class PostgresStore final : public Store {
 public:
  PostgresStore(std::string address, std::size_t poolSize = 32);
  ~PostgresStore() override;

  std::optional<std::string> unavailable() const override;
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
  bool queuesWrites() const override { return !unavailable_; }
  void queueWrite(std::string collection, std::string id, platform::Fields fields, WriteRule rule,
                  WriteDone done) override;
  platform::QueryResult query(const platform::Query& query) override;
  platform::QueryResult get(const std::string& collection, const std::string& id) override;
  ScoreList scores(const std::string& collection) override;
  void watchChanges(std::function<void(const CollectionChange&)> changed) override;
  std::optional<std::string> announceAccountChange(std::string_view accountId) override;
  void watchAccounts(std::function<void(const std::string& accountId)> changed) override;
  std::optional<std::string> putResetCode(std::string_view emailKey, std::string_view codeHash,
                                          platform::Timestamp expiresAt) override;
  platform::ResetTryLookup takeResetTry(std::string_view emailKey) override;
  std::optional<std::string> finishReset(std::string_view emailKey, std::string_view accountId,
                                         std::string_view passwordHash) override;
  std::optional<std::string> revokeSession(std::string_view tokenHash) override;
  platform::SweepResult sweepExpired(platform::Timestamp now) override;

  // Moderation, audit and periods: postgres_moderation.cpp.
  BanLookup banOf(std::string_view accountId) override;
  OperatorOutcome removeScore(const std::string& game, const std::string& nickname) override;
  OperatorOutcome ban(const std::string& nickname, const std::string& reason) override;
  OperatorOutcome unban(const std::string& nickname) override;
  std::optional<std::string> recordAudit(const AuditEntry& entry) override;
  AuditResult audit() override;
  PeriodCloseResult closePeriod(const PeriodClosing& closing) override;
  StandingsResult standings() override;
  std::size_t queuedWrites() override;
  // Runs: postgres_runs.cpp.
  KeptRun keepRun(const PendingRun& run) override;
  PendingRunList pendingRuns() override;
  PendingRunLookup pendingRun(std::int64_t number) override;
  RunSettled settleRun(const PendingRun& run, std::optional<std::string_view> rankedReplay) override;
  ReplayLookup rankedReplay(const std::string& collection, const std::string& id) override;
  const Histogram* commitSizes() const override { return &commitSizes_; }

  // What a full check of the stored data finds wrong (documents and the index that must agree,
  // bodies that do not read), or nothing.
  std::optional<std::string> fullCheck();

 private:
  std::string failure(const std::exception& error) const;
  class Lease;
  struct PendingWrite {
    std::string collection;
    std::string id;
    platform::Fields fields;
    WriteRule rule;
    WriteDone done;
    platform::WriteResult result;
  };
  using Batch = std::vector<std::unique_ptr<PendingWrite>>;

  // A document by collection and id, as a write names it (valid while the write waits).
  using DocumentKey = std::pair<std::string_view, std::string_view>;

  std::unique_ptr<pqxx::connection> connect();
  void commitWrites();
  // The waiting writes a committer takes, in the order they came, but none of a document another
  // committer is writing: writes of one document commit in order, and never race each other.
  Batch takeWrites();
  // Whether to wake an idle committer for the waiting writes (under writeMutex_).
  bool wakeCommitter();
  void commitBatch(const Batch& batch);
  // The body this store last wrote for the document, which stands in for reading it before the
  // next write: a write replaces a document only if it is still that body, so a body another
  // server has changed since costs a second try, never a wrong write. Its fields are kept beside
  // it, so that the next write is judged without parsing the body again.
  struct KnownBody {
    std::string body;
    platform::Fields fields;
  };
  std::optional<KnownBody> knownBody(const std::string& collection, const std::string& id);
  void rememberBody(const std::string& collection, const std::string& id, std::string body,
                    platform::Fields fields);
  void forgetBody(const std::string& collection, const std::string& id);
  static std::string knownKey(const std::string& collection, const std::string& id);
  // Why the write must not happen to the document as stored; when it may, `stored` becomes it.
  static std::optional<std::string> judge(PendingWrite& pending, bool damaged,
                                          std::optional<platform::Document>& stored);
  void listen();
  void announce();
  // Runs `use` on a connection of the pool.
  void withConnection(const std::function<void(pqxx::connection&)>& use);
  // A fresh store's period document, so that its first period ends in the future.
  static void seedPeriod(pqxx::transaction_base& transaction);
  // Has the other servers hear, once `transaction` commits, that `name` changed.
  void announceWith(pqxx::transaction_base& transaction, std::string_view name) const;
  // Runs an operator's action in a transaction of its own, in turn with the others; it commits
  // when the action succeeded.
  OperatorOutcome operatorAction(const std::function<OperatorOutcome(pqxx::transaction_base&)>& act);
  // Drops what is kept of the runs of a document, or (an empty id) of a whole game: its claim, its
  // pending run and the replay of its ranked score.
  static void dropRuns(pqxx::transaction_base& transaction, const std::string& game, const std::string& id);
  // Moves the document (when there is one) into the kept ones; whether it did.
  static bool withhold(pqxx::transaction_base& transaction, const std::string& collection,
                       const std::string& id, std::string_view cause);

  const std::string address_;
  // Names this store's own announcements, which it need not hear, and the schema they are about.
  AnnouncementOrigin origin_;
  const std::size_t poolSize_;
  std::optional<std::string> unavailable_;
  std::mutex poolMutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  std::size_t open_ = 0;  // connections made and not broken, idle or lent

  void changed(const CollectionChange& change);
  void accountChanged(const std::string& accountId);
  void startListening();

  std::mutex changedMutex_;
  std::function<void(const CollectionChange&)> changed_;
  std::function<void(const std::string&)> accountChanged_;
  std::atomic<bool> stopping_{false};
  std::thread listener_;

  std::mutex writeMutex_;
  std::condition_variable writeQueued_;
  std::deque<std::unique_ptr<PendingWrite>> writes_;
  std::set<DocumentKey> writing_;  // documents of the batches being committed
  std::size_t idleCommitters_ = 0;
  bool committerWoken_ = false;  // an idle committer was woken and has not taken its batch yet
  std::vector<std::thread> committers_;
  Histogram commitSizes_{commitSizeBounds()};

  std::mutex knownMutex_;
  std::unordered_map<std::string, KnownBody> knownBodies_;  // by knownKey

  std::mutex announceMutex_;
  std::condition_variable announceWake_;
  std::map<std::string, std::vector<ScoreChange>> toAnnounce_;  // the scores written, by collection
  std::thread announcer_;  // last: started once everything it uses exists
};

}  // namespace server
