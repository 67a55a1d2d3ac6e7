/*
 * Stores documents as encoded bodies and keeps a side index of chosen fields, so that filtered,
 * ordered and counting queries are answered by walking an index. A write replaces the body first,
 * which yields the row number, and then rebuilds that document's index rows under it. A query is
 * first sorted into a shape, or refused, and each shape has its own prepared statement; the rows
 * then pass through one shared reader that decodes the bodies. Writes and filters bind values
 * through the same visitor, so a value is looked up in exactly the form it was indexed in.
 */
#include "platform/cloud/document_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "platform/cloud/competition_games.h"
#include "platform/cloud/document_codec.h"

namespace platform {

namespace {

struct IndexedField {
  std::string_view collection;
  std::string_view field;
};

// Read at write time by put, so adding a pair here does not by itself index documents that are
// already stored.
constexpr std::array kIndexedFields = {
    IndexedField{kSkyhoopScores, "score"},   IndexedField{kLanedashScores, "score"},
    IndexedField{kSplashrunScores, "score"}, IndexedField{"users", "nickname"},
    IndexedField{"users", "email"},
};

// An update keeps the existing row and its doc number, and RETURNING gives that number for inserts
// and updates alike. Replacing the row instead could change the number and leave field_index rows
// pointing at the old one.
constexpr const char* kUpsert =
    "INSERT INTO documents (collection, id, body) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body RETURNING doc";
constexpr const char* kClearIndex = "DELETE FROM field_index WHERE doc = ?1";
constexpr const char* kAddIndex =
    "INSERT INTO field_index (doc, field, collection, kind, value, id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* kSelectOne = "SELECT id, body FROM documents WHERE collection = ?1 AND id = ?2";
// The UNIQUE (collection, id) constraint has an index behind it that yields this order without a
// sort.
constexpr const char* kSelectAll =
    "SELECT id, body FROM documents WHERE collection = ?1 ORDER BY id LIMIT ?2";
// The joins are written so the index walk comes first and yields rows already in order: no sort,
// no scan, whatever the size of the collection.
constexpr const char* kSelectOrdered =
    "SELECT d.id, d.body FROM field_index AS f INDEXED BY field_lookup CROSS JOIN documents AS d "
    "ON d.doc = f.doc WHERE f.collection = ?1 AND f.field = ?2 "
    "ORDER BY f.kind DESC, f.value DESC, f.id LIMIT ?3";
// IS makes a null filter match null values, which "=" would not. With collection, field, kind and
// value all fixed, the index entries that remain are already in id order.
constexpr const char* kSelectEqual =
    "SELECT d.id, d.body FROM field_index AS f INDEXED BY field_lookup CROSS JOIN documents AS d "
    "ON d.doc = f.doc WHERE f.collection = ?1 AND f.field = ?2 AND f.kind = ?3 AND f.value IS ?4 "
    "ORDER BY f.id LIMIT ?5";
// kind = 1 is kNumber. Without it texts would be counted too, since SQLite orders any text above
// any number, and so would timestamps, which are stored as integers.
constexpr const char* kCountHigher =
    "SELECT count(*) FROM field_index INDEXED BY field_lookup "
    "WHERE collection = ?1 AND field = ?2 AND kind = 1 AND value > ?3";

// Type ranks of field_index.kind; descending order puts texts first, then times, numbers, null.
enum Kind : std::int64_t { kNull = 0, kNumber = 1, kTime = 2, kText = 3 };

// Binds a value as field_index stores it: kind at `kindIndex`, value at `kindIndex + 1`.
struct BindIndexed {
  // A reference, so the binds land in the caller's run; kindIndex and the position after it must
  // be free for them.
  SqliteStatement::Run& run;
  int kindIndex;

  void operator()(Null) const { run.bind(kindIndex, std::int64_t{kNull}).bindNull(kindIndex + 1); }
  void operator()(const std::string& text) const {
    run.bind(kindIndex, std::int64_t{kText}).bind(kindIndex + 1, std::string_view(text));
  }
  void operator()(std::int32_t number) const {
    run.bind(kindIndex, std::int64_t{kNumber}).bind(kindIndex + 1, std::int64_t{number});
  }
  void operator()(double number) const {
    run.bind(kindIndex, std::int64_t{kNumber}).bind(kindIndex + 1, number);
  }
  void operator()(Timestamp time) const {
    run.bind(kindIndex, std::int64_t{kTime})
        .bind(kindIndex + 1, std::int64_t{time.time_since_epoch().count()});
  }
  // The marker has no value to compare, so it is indexed as null. std::visit needs an overload for
  // each type a field can hold.
  void operator()(ServerTimestamp) const { run.bind(kindIndex, std::int64_t{kNull}).bindNull(kindIndex + 1); }
};

std::int64_t limitOf(const Query& query) {
  // SQLite reads a negative limit as "no limit".
  if (!query.limit) return -1;
  // Capping first keeps a huge limit from turning negative in the cast, which would lift the limit
  // altogether.
  return static_cast<std::int64_t>(
      std::min<std::size_t>(*query.limit, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

// Both put and shapeOf ask here, so a query is accepted on the same fields that writes put in the
// index.
bool isIndexedField(std::string_view collection, std::string_view field) {
  for (const auto& indexed : kIndexedFields) {
    if (indexed.collection == collection && indexed.field == field) return true;
  }
  return false;
}

// The statements are prepared once and reused by each call. The tables must exist by then, because
// SQLite cannot prepare a statement that names a missing one.
DocumentTable::DocumentTable(SqliteDatabase& database)
    : database_(database),
      upsert_(database.prepare(kUpsert)),
      clearIndex_(database.prepare(kClearIndex)),
      addIndex_(database.prepare(kAddIndex)),
      selectOne_(database.prepare(kSelectOne)),
      selectAll_(database.prepare(kSelectAll)),
      selectOrdered_(database.prepare(kSelectOrdered)),
      selectEqual_(database.prepare(kSelectEqual)),
      countHigher_(database.prepare(kCountHigher)) {}

// Returns the error, or nothing on success. It runs several statements and opens no transaction of
// its own, so a caller that needs all or nothing holds one around it, as seedCompetitionPeriod
// does.
std::optional<std::string> DocumentTable::put(std::string_view collection, std::string_view id,
                                              const Fields& fields) {
  if (!database_.ok()) return fmt::format("cloud store unavailable: {}", database_.error());
  std::int64_t doc = 0;
  {
    auto run = upsert_.run();
    run.bind(1, collection).bind(2, id).bindBlob(3, encodeFields(fields));
    if (run.step() != StepResult::Row) {
      database_.noteFailure("writing a document");
      return database_.error();
    }
    doc = run.columnInt(0);
    // The returned row does not end the statement; stepping on to Done completes the write and
    // shows a failure that comes at its end.
    if (run.step() != StepResult::Done) {
      database_.noteFailure("writing a document");
      return database_.error();
    }
  }
  {
    // Old index rows go before new ones are added. Otherwise a field missing from the new content
    // would still be found by queries, and one that stays would collide on the primary key (doc,
    // field).
    auto run = clearIndex_.run();
    run.bind(1, doc);
    if (run.step() != StepResult::Done) {
      database_.noteFailure("updating the field index");
      return database_.error();
    }
  }
  for (const auto& field : fields) {
    // Other fields live in the body alone and cannot be filtered or ordered on.
    if (!isIndexedField(collection, field.name)) continue;
    auto run = addIndex_.run();
    run.bind(1, doc).bind(2, std::string_view(field.name)).bind(3, collection).bind(6, id);
    // Fills parameters 4 and 5: a score of 120 is stored as kind 1, value 120.
    std::visit(BindIndexed{run, 4}, field.value);
    if (run.step() != StepResult::Done) {
      database_.noteFailure("updating the field index");
      return database_.error();
    }
  }
  return std::nullopt;
}

// A document that does not exist is no error: the result is ok() with an empty list.
QueryResult DocumentTable::get(std::string_view collection, std::string_view id) {
  if (!database_.ok()) return {{}, fmt::format("cloud store unavailable: {}", database_.error())};
  auto run = selectOne_.run();
  run.bind(1, collection).bind(2, id);
  return readRows(run, collection);
}

// Sets `refusal` whenever it returns Refused, and leaves it alone otherwise. query and queryPlan
// both choose their SQL by this answer, so the plan shown belongs to the statement that would run.
DocumentTable::Shape DocumentTable::shapeOf(const Query& query, std::string& refusal) const {
  const auto needsIndex = [&](const std::string& field) {
    if (isIndexedField(query.collection, field)) return false;
    refusal =
        fmt::format("the store has no index on \"{}\" in \"{}\" for this query", field, query.collection);
    return true;
  };
  if (query.whereEqual) {
    if (query.orderByDescending && *query.orderByDescending != query.whereEqual->name) {
      refusal = "a query can filter and order on one field only";
      return Shape::Refused;
    }
    if (std::holds_alternative<ServerTimestamp>(query.whereEqual->value)) {
      refusal = "a query cannot compare with the server-timestamp marker";
      return Shape::Refused;
    }
    // An order on the filtered field adds nothing, since all matches hold the same value, so Equal
    // serves that case too and returns them by id.
    return needsIndex(query.whereEqual->name) ? Shape::Refused : Shape::Equal;
  }
  if (query.orderByDescending) return needsIndex(*query.orderByDescending) ? Shape::Refused : Shape::Ordered;
  return Shape::AllById;
}

QueryResult DocumentTable::query(const Query& query) {
  if (!database_.ok()) return {{}, fmt::format("cloud store unavailable: {}", database_.error())};
  std::string refusal;
  switch (shapeOf(query, refusal)) {
    case Shape::Refused:
      return {{}, refusal};
    case Shape::AllById: {
      auto run = selectAll_.run();
      run.bind(1, std::string_view(query.collection)).bind(2, limitOf(query));
      return readRows(run, query.collection);
    }
    case Shape::Ordered: {
      auto run = selectOrdered_.run();
      run.bind(1, std::string_view(query.collection))
          .bind(2, std::string_view(*query.orderByDescending))
          .bind(3, limitOf(query));
      return readRows(run, query.collection);
    }
    case Shape::Equal: {
      auto run = selectEqual_.run();
      run.bind(1, std::string_view(query.collection)).bind(2, std::string_view(query.whereEqual->name));
      // Takes parameters 3 and 4, which is why the limit is number 5.
      std::visit(BindIndexed{run, 3}, query.whereEqual->value);
      run.bind(5, limitOf(query));
      return readRows(run, query.collection);
    }
  }
  return {{}, "unknown query"};
}

// Counts values strictly above `value`: with scores 50, 40, 40 and 30, asking for 40 gives 1, so
// both players with 40 share place 2. The field is not checked against the index list; one that
// put does not index has no rows and counts 0.
DocumentTable::Count DocumentTable::countHigher(std::string_view collection, std::string_view field,
                                                std::int32_t value) {
  if (!database_.ok()) return {0, fmt::format("cloud store unavailable: {}", database_.error())};
  auto run = countHigher_.run();
  run.bind(1, collection).bind(2, field).bind(3, std::int64_t{value});
  // count(*) yields a row even when nothing matches, so any other outcome is a failure and not a
  // zero.
  if (run.step() != StepResult::Row) return {0, fmt::format("cloud store failed: {}", database_.error())};
  return {static_cast<std::size_t>(run.columnInt(0)), std::nullopt};
}

// Expects a run whose parameters are bound and whose columns are id and body, in that order. Rows
// keep the order the statement gives them.
QueryResult DocumentTable::readRows(SqliteStatement::Run& run, std::string_view collection) {
  QueryResult result;
  for (;;) {
    switch (run.step()) {
      case StepResult::Row: {
        // Packed bodies are blobs; JSON text is what earlier versions wrote.
        auto fields = run.columnType(1) == SQLITE_BLOB ? decodeFields(run.columnBlob(1), BodyFormat::Packed)
                                                       : decodeFields(run.columnText(1), BodyFormat::Json);
        // One unreadable body fails the whole query; the documents read before it are dropped, so
        // a caller does not mistake a partial list for a full one.
        if (!fields) {
          return {{}, fmt::format("document \"{}\" of \"{}\" is damaged", run.columnText(0), collection)};
        }
        result.documents.push_back({std::string(run.columnText(0)), std::move(*fields)});
        break;
      }
      case StepResult::Done:
        return result;
      case StepResult::Failed:
        database_.noteFailure("reading documents");
        return {{}, database_.error()};
    }
  }
}

// Gives SQLite's plan for a query, one step a line, without reading any documents. A refusal or a
// database error comes back as the text in place of the plan.
std::string DocumentTable::queryPlan(const Query& query) {
  std::string refusal;
  const char* sql = nullptr;
  switch (shapeOf(query, refusal)) {
    case Shape::Refused:
      return refusal;
    case Shape::AllById:
      sql = kSelectAll;
      break;
    case Shape::Ordered:
      sql = kSelectOrdered;
      break;
    case Shape::Equal:
      sql = kSelectEqual;
      break;
  }
  // The parameters stay unbound, since EXPLAIN QUERY PLAN describes the statement and does not run
  // it. Column 3 of its rows is the readable description.
  auto explain = database_.prepare(fmt::format("EXPLAIN QUERY PLAN {}", sql).c_str());
  if (!explain.valid()) return database_.error();
  std::string plan;
  auto run = explain.run();
  while (run.step() == StepResult::Row) plan += fmt::format("{}\n", run.columnText(3));
  return plan;
}

}  // namespace platform
