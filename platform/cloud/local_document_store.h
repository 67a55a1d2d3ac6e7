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
#include "platform/cloud/session_table.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

struct LocalDocumentStoreOptions {
  std::filesystem::path cloudFolder;  // where cloud.db lives
  std::chrono::milliseconds latency{50};
};

// The document store kept in the local cloud's SQLite file. Each request carries the session of
// the account signed in on `auth` when it is made, and the store checks that session itself, as a
// server would; reads and writes then follow the store's rules (see store_rules.h). The operator's tool
// writes through StoreOperator instead.
class LocalDocumentStore final : public DocumentStore {
 public:
  LocalDocumentStore(LocalDocumentStoreOptions options, base::MainQueue& mainQueue, const Auth& auth);

  void set(std::string collection, std::string id, Fields fields, WriteCallback done) override;
  void query(Query query, QueryCallback done) override;
  void rank(std::string collection, std::int32_t score, RankCallback done) override;

  // Blocks until every request made so far has had its answer posted.
  void flush() { worker_.flush(); }

 private:
  WriteResult write(const std::string& collection, const std::string& id, Fields fields,
                    const std::optional<std::string>& sessionToken);
  QueryResult read(const Query& query, const std::optional<std::string>& sessionToken);
  // The account whose session a request presents (none without one; a write renews it); the
  // error says why the session is refused or could not be checked.
  std::optional<std::string> findRequester(const std::optional<std::string>& sessionToken, bool renew,
                                           std::optional<Account>& requester);

  const Auth& auth_;
  std::unique_ptr<SqliteDatabase> database_;
  DocumentTable documents_;
  AccountTable accounts_;
  SessionTable sessions_;
  RequestWorker worker_;  // last: joined before the connection it uses is closed
};

}  // namespace platform
