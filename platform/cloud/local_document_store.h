#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/main_queue.h"
#include "platform/cloud/account_table.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/request_worker.h"
#include "platform/cloud/sqlite_database.h"

namespace platform {

struct LocalDocumentStoreOptions {
  std::filesystem::path cloudFolder;  // where cloud.db lives
  std::chrono::milliseconds latency{50};
};

// The document store kept in the local cloud's SQLite file. Reads and writes follow the store's
// rules (see store_rules.h) for the account signed in on `auth` when the request is made. The operator's tool
// writes through StoreOperator instead.
class LocalDocumentStore final : public DocumentStore {
 public:
  LocalDocumentStore(LocalDocumentStoreOptions options, engine::MainQueue& mainQueue, const Auth& auth);

  void set(std::string collection, std::string id, Fields fields, WriteCallback done) override;
  void query(Query query, QueryCallback done) override;

  // Blocks until every request made so far has had its answer posted.
  void flush() { worker_.flush(); }

 private:
  WriteResult write(const std::string& collection, const std::string& id, Fields fields,
                    const std::optional<std::string>& accountId);
  QueryResult read(const Query& query, const std::optional<std::string>& accountId);
  // The account a request was made for, as the store knows it now; the error says why it is unknown.
  std::optional<std::string> findRequester(const std::optional<std::string>& accountId,
                                           std::optional<Account>& requester);

  const Auth& auth_;
  std::unique_ptr<SqliteDatabase> database_;
  DocumentTable documents_;
  AccountTable accounts_;
  RequestWorker worker_;  // last: joined before the connection it uses is closed
};

}  // namespace platform
