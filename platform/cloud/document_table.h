#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/document_store.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

// Whether the store keeps an index on this field of this collection: the score of each game's
// collection (for the ranking) and the nickname and e-mail of "users" (for the sign-up check and
// the nickname lookup). Only indexed fields can be filtered or ordered on, so no query ever scans
// a large collection. Adding a field here indexes documents written from then on.
bool isIndexedField(std::string_view collection, std::string_view field);

// The documents of the local cloud, read and written synchronously on one connection. The caller
// validates ids and fields, resolves server timestamps and holds a transaction around writes.
class DocumentTable {
 public:
  explicit DocumentTable(SqliteDatabase& database);

  // Replaces the whole document; the error says why it failed.
  std::optional<std::string> put(std::string_view collection, std::string_view id, const Fields& fields);
  // The document, when it exists, as the only entry of the result.
  QueryResult get(std::string_view collection, std::string_view id);
  QueryResult query(const Query& query);
  // How many documents of the collection have a number in the indexed field higher than `value`
  // (counted along the index).
  struct Count {
    std::size_t count = 0;
    std::optional<std::string> error;
  };
  Count countHigher(std::string_view collection, std::string_view field, std::int32_t value);

  // SQLite's plan for the query, one step a line, to check that a query is served by an index.
  std::string queryPlan(const Query& query);

 private:
  enum class Shape { AllById, Ordered, Equal, Refused };
  Shape shapeOf(const Query& query, std::string& refusal) const;
  QueryResult readRows(SqliteStatement::Run& run, std::string_view collection);

  SqliteDatabase& database_;
  SqliteStatement upsert_;
  SqliteStatement clearIndex_;
  SqliteStatement addIndex_;
  SqliteStatement selectOne_;
  SqliteStatement selectAll_;
  SqliteStatement selectOrdered_;
  SqliteStatement selectEqual_;
  SqliteStatement countHigher_;
};

}  // namespace platform
