#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "base/main_queue.h"
#include "platform/cloud/account_table.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/request_worker.h"
#include "platform/cloud/run_table.h"
#include "platform/cloud/run_verifier.h"
#include "platform/cloud/session_table.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

struct LocalDocumentStoreOptions {
  std::filesystem::path cloudFolder;  // where cloud.db lives
  std::chrono::milliseconds latency{50};
  // Plays the runs devices send; without one every run stays pending.
  std::shared_ptr<const RunVerifier> verifier = {};
};

// The document store kept in the local cloud's SQLite file. Each request carries the session of
// the account signed in on `auth` when it is made, and the store checks that session itself, as a
// server would; reads and writes then follow the store's rules (see store_rules.h). The operator's tool
// writes through StoreOperator instead.
//
// A score a device writes is kept as its player's claim (in "claims/GAME") and never ranked by
// itself: a run the device sends is kept, played again by the verifier, and a run that reaches its
// end is ranked with the score it reached (never lowering the ranked one), its replay kept to be
// watched (see run_table.h).
class LocalDocumentStore final : public DocumentStore {
 public:
  LocalDocumentStore(LocalDocumentStoreOptions options, base::MainQueue& mainQueue, const Auth& auth);

  void set(std::string collection, std::string id, Fields fields, WriteCallback done) override;
  void query(Query query, QueryCallback done) override;
  void rank(std::string collection, std::int32_t score, RankCallback done) override;
  void submitRun(std::string collection, std::string id, std::string replay, RunCallback done) override;
  void fetchRun(std::string collection, std::string id, ReplayCallback done) override;

  // Blocks until every request made so far has had its answer posted.
  void flush() { worker_.flush(); }

 private:
  WriteResult write(const std::string& collection, const std::string& id, Fields fields,
                    const std::optional<std::string>& sessionToken);
  QueryResult read(const Query& query, const std::optional<std::string>& sessionToken);
  RunResult keepRun(const std::string& collection, const std::string& id, const std::string& replay,
                    const std::optional<std::string>& sessionToken);
  // Ranks a verified run unless the ranked score is higher; the answer to give the device.
  RunResult rankVerified(const std::string& collection, const Account& player, std::int64_t run,
                         const RunCheck& check, const std::string& replay);
  // The account whose session a request presents (none without one; a write renews it); the
  // error says why the session is refused or could not be checked.
  std::optional<std::string> findRequester(const std::optional<std::string>& sessionToken, bool renew,
                                           std::optional<Account>& requester);

  const Auth& auth_;
  std::unique_ptr<SqliteDatabase> database_;
  DocumentTable documents_;
  AccountTable accounts_;
  SessionTable sessions_;
  RunTable runs_;
  std::shared_ptr<const RunVerifier> verifier_;
  RequestWorker worker_;  // last: joined before the connection it uses is closed
};

}  // namespace platform
