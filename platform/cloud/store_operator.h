#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/document_table.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

// The operator's direct access to the local cloud's documents: synchronous, with no latency and
// none of the client rules (it is how "forceupdate" and "remainingtime" are maintained). Ids and
// fields are still validated, and server timestamps resolved, exactly as for a client.
class StoreOperator {
 public:
  explicit StoreOperator(const std::filesystem::path& cloudFolder,
                         CloudAccess access = CloudAccess::ReadWrite);

  // Why the store cannot be used, when it cannot.
  std::optional<std::string> unavailable() const;
  // One line when the file was damaged and has been moved aside for a fresh one at open.
  const std::optional<std::string>& damageReport() const { return database_->damageReport(); }

  WriteResult set(const std::string& collection, const std::string& id, Fields fields);
  QueryResult query(const Query& query);

  // Writes every document that `next` hands out (until it returns nothing) into `collection`, in
  // one transaction: all of them or, on the first failure, none. For filling a store in bulk.
  WriteResult setAll(const std::string& collection, const std::function<std::optional<Document>()>& next);

 private:
  std::optional<std::string> refusal(const std::string& collection, const std::string& id,
                                     const Fields& fields);

  std::unique_ptr<SqliteDatabase> database_;
  DocumentTable documents_;
};

}  // namespace platform
