/*
 * Writes and queries the local cloud's documents over a SQLite connection that it owns. Both ways
 * of writing end in setAll: set wraps its single document as a supplier that runs dry after one,
 * and setAll checks, completes and stores document by document inside one transaction. A failed
 * write returns before the commit, and its result names the document that failed.
 */
#include "platform/cloud/store_operator.h"

#include <fmt/format.h>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/document_checks.h"
#include "platform/cloud/document_codec.h"

namespace platform {

// The database has to be opened first, because the document table is built on it; the order comes
// from the member declarations, not from this list.
StoreOperator::StoreOperator(const std::filesystem::path& cloudFolder, CloudAccess access)
    : database_(openCloudDatabase(cloudFolder, access)), documents_(*database_) {}

std::optional<std::string> StoreOperator::unavailable() const {
  if (database_->ok()) return std::nullopt;
  return database_->error();
}

std::optional<std::string> StoreOperator::refusal(const std::string& collection, const std::string& id,
                                                  const Fields& fields) {
  if (auto error = checkCollectionName(collection)) return fmt::format("write refused: {}", *error);
  if (auto error = checkDocumentId(id)) return fmt::format("write refused: {}", *error);
  if (auto error = checkFields(fields)) return fmt::format("write refused: {} of \"{}\"", *error, id);
  if (!database_->ok()) return fmt::format("cloud store unavailable: {}", database_->error());
  return std::nullopt;
}

WriteResult StoreOperator::set(const std::string& collection, const std::string& id, Fields fields) {
  std::string documentId = id;
  return setAll(collection, [&, done = false]() mutable -> std::optional<Document> {
    // The second call ends the loop in setAll; without this the moved-out document would be handed
    // over again.
    if (done) return std::nullopt;
    done = true;
    return Document{std::move(documentId), std::move(fields)};
  });
}

WriteResult StoreOperator::setAll(const std::string& collection,
                                  const std::function<std::optional<Document>()>& next) {
  if (!database_->ok()) return {"", fmt::format("cloud store unavailable: {}", database_->error())};
  SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return {"", database_->error()};
  // Read once, so that the documents of one batch share the same server time.
  const auto now = timestampNow();
  std::string lastId;
  while (auto document = next()) {
    lastId = document->id;
    if (auto error = refusal(collection, document->id, document->fields)) return {lastId, error};
    resolveServerTimestamps(document->fields, now);
    if (auto error = documents_.put(collection, document->id, document->fields)) return {lastId, error};
  }
  if (!transaction.commit()) return {lastId, database_->error()};
  return {lastId, std::nullopt};
}

QueryResult StoreOperator::query(const Query& query) {
  if (auto error = checkCollectionName(query.collection))
    return {{}, fmt::format("query refused: {}", *error)};
  return documents_.query(query);
}

}  // namespace platform
