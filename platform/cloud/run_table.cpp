/*
 * Stores pending runs and ranked replays through statements prepared once for the connection. A
 * pending run enters by keepPending, which gives it a number; pending lists the numbers,
 * pendingRun loads one with its replay, and settle removes it, while putRanked and ranked handle
 * the replays kept for watching. Each method checks the database first and reports errors through
 * failed. No method opens a transaction itself, so a caller combining writes must hold one.
 */
#include "platform/cloud/run_table.h"

#include <fmt/format.h>

#include "platform/cloud/value.h"

namespace platform {

namespace {

constexpr const char* kDropPending = "DELETE FROM pending_runs WHERE collection = ?1 AND id = ?2";
// RETURNING hands back the number SQLite has just assigned, which keepPending passes on to its
// caller.
constexpr const char* kInsertPending =
    "INSERT INTO pending_runs (collection, id, account_id, replay, received_at) VALUES (?1, ?2, ?3, ?4, ?5) "
    "RETURNING number";
// RETURNING is what lets settle tell a deleted row (a Row step) from no match (Done at once).
constexpr const char* kSettle = "DELETE FROM pending_runs WHERE number = ?1 RETURNING number";
// Numbers grow with each insert, so this order is oldest first. The replay column is left out, so
// listing does not load the blobs.
constexpr const char* kSelectPending =
    "SELECT number, collection, id, account_id FROM pending_runs ORDER BY number";
constexpr const char* kSelectPendingRun =
    "SELECT collection, id, account_id, replay FROM pending_runs WHERE number = ?1";
// An empty ?2 makes the first half of the condition true for each row, which widens the delete
// from one id to the whole collection.
constexpr const char* kDropPendingOf =
    "DELETE FROM pending_runs WHERE collection = ?1 AND (?2 = '' OR id = ?2)";
constexpr const char* kDropRankedOf =
    "DELETE FROM ranked_replays WHERE collection = ?1 AND (?2 = '' OR id = ?2)";
constexpr const char* kUpsertRanked =
    "INSERT INTO ranked_replays (collection, id, replay) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (collection, id) DO UPDATE SET replay = excluded.replay";
constexpr const char* kSelectRanked = "SELECT replay FROM ranked_replays WHERE collection = ?1 AND id = ?2";

}  // namespace

RunTable::RunTable(SqliteDatabase& database)
    : database_(database),
      dropPending_(database.prepare(kDropPending)),
      insertPending_(database.prepare(kInsertPending)),
      settle_(database.prepare(kSettle)),
      selectPending_(database.prepare(kSelectPending)),
      selectPendingRun_(database.prepare(kSelectPendingRun)),
      dropPendingOf_(database.prepare(kDropPendingOf)),
      dropRankedOf_(database.prepare(kDropRankedOf)),
      upsertRanked_(database.prepare(kUpsertRanked)),
      selectRanked_(database.prepare(kSelectRanked)) {}

// A database that was already failing gets its standing error back with a prefix, and nothing new
// is noted. Otherwise the step that has just failed is noted under `doing`, and the error is read
// after that.
std::optional<std::string> RunTable::failed(std::string_view doing) {
  if (!database_.ok()) return fmt::format("cloud store unavailable: {}", database_.error());
  database_.noteFailure(doing);
  return database_.error();
}

// Deletes and inserts instead of updating, so the replacement gets a new number. If run 7 is
// replaced by run 8 while 7 is being played, settle(7) finds nothing and 8 keeps waiting. Without
// a transaction around both statements, a failed insert would leave the earlier run deleted.
RunTable::Kept RunTable::keepPending(std::string_view collection, std::string_view id,
                                     std::string_view accountId, std::string_view replay) {
  if (!database_.ok()) return {0, failed("keeping a run")};
  {
    // The block ends this run of the statement before the insert starts. Deleting no row is also
    // Done, so a first run passes.
    auto drop = dropPending_.run();
    drop.bind(1, collection).bind(2, id);
    if (drop.step() != StepResult::Done) return {0, failed("replacing a pending run")};
  }
  auto insert = insertPending_.run();
  insert.bind(1, collection)
      .bind(2, id)
      .bind(3, accountId)
      .bindBlob(4, replay)
      .bind(5, std::int64_t{timestampNow().time_since_epoch().count()});
  if (insert.step() != StepResult::Row) return {0, failed("keeping a run")};
  // Read while the statement stands on its row; the step to Done that completes the insert leaves
  // no row to read.
  const std::int64_t number = insert.columnInt(0);
  if (insert.step() != StepResult::Done) return {0, failed("keeping a run")};
  return {number, std::nullopt};
}

RunTable::PendingList RunTable::pending() {
  if (!database_.ok()) return {{}, failed("reading the pending runs")};
  PendingList list;
  auto run = selectPending_.run();
  for (auto step = run.step(); step != StepResult::Done; step = run.step()) {
    // Rows gathered so far are discarded, so a partial list cannot be taken for the whole one.
    if (step == StepResult::Failed) return {{}, failed("reading the pending runs")};
    list.runs.push_back({run.columnInt(0),
                         std::string(run.columnText(1)),
                         std::string(run.columnText(2)),
                         std::string(run.columnText(3)),
                         {}});
  }
  return list;
}

RunTable::PendingLookup RunTable::pendingRun(std::int64_t number) {
  if (!database_.ok()) return {std::nullopt, failed("reading a pending run")};
  auto run = selectPendingRun_.run();
  run.bind(1, number);
  switch (run.step()) {
    // No waiting run has this number: neither a run nor an error is set, which keeps this apart
    // from a failed read.
    case StepResult::Done:
      return {};
    case StepResult::Row:
      return {Pending{number, std::string(run.columnText(0)), std::string(run.columnText(1)),
                      std::string(run.columnText(2)), std::string(run.columnBlob(3))},
              std::nullopt};
    case StepResult::Failed:
      break;
  }
  return {std::nullopt, failed("reading a pending run")};
}

RunTable::Settled RunTable::settle(std::int64_t number) {
  if (!database_.ok()) return {false, failed("settling a run")};
  auto run = settle_.run();
  run.bind(1, number);
  switch (run.step()) {
    case StepResult::Done:
      return {};
    case StepResult::Row:
      // The run counts as settled once the statement has finished, not as soon as the deleted row
      // is returned.
      if (run.step() == StepResult::Done) return {true, std::nullopt};
      break;
    case StepResult::Failed:
      break;
  }
  return {false, failed("settling a run")};
}

std::optional<std::string> RunTable::drop(std::string_view collection, std::string_view id) {
  if (!database_.ok()) return failed("dropping runs");
  // Both statements take the same two parameters. Matching no row is still success, but a failure
  // on the pending runs returns before the ranked ones are touched, so the caller's transaction is
  // what keeps the two deletes together.
  for (SqliteStatement* statement : {&dropPendingOf_, &dropRankedOf_}) {
    auto run = statement->run();
    run.bind(1, collection).bind(2, id);
    if (run.step() != StepResult::Done) return failed("dropping runs");
  }
  return std::nullopt;
}

std::optional<std::string> RunTable::putRanked(std::string_view collection, std::string_view id,
                                               std::string_view replay) {
  if (!database_.ok()) return failed("keeping a ranked run");
  auto run = upsertRanked_.run();
  // The replay is bound as a blob because it is raw bytes, not text.
  run.bind(1, collection).bind(2, id).bindBlob(3, replay);
  if (run.step() == StepResult::Done) return std::nullopt;
  return failed("keeping a ranked run");
}

RunTable::Replay RunTable::ranked(std::string_view collection, std::string_view id) {
  if (!database_.ok()) return {std::nullopt, failed("reading a ranked run")};
  auto run = selectRanked_.run();
  run.bind(1, collection).bind(2, id);
  switch (run.step()) {
    case StepResult::Done:
      return {};
    case StepResult::Row:
      // Copied into an owned string, because the column's bytes do not outlive this run of the
      // statement.
      return {std::string(run.columnBlob(0)), std::nullopt};
    case StepResult::Failed:
      break;
  }
  return {std::nullopt, failed("reading a ranked run")};
}

}  // namespace platform
