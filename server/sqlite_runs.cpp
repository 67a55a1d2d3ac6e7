// The SQLite store's runs: the pending ones (their own table, which is the index the server reads
// at start) and the replays of ranked scores, beside the cloud's tables.

#include <fmt/format.h>

#include "server/sqlite_store.h"

namespace server {

namespace {

using platform::StepResult;

// AUTOINCREMENT: a number is never given twice, so a settled or replaced run's number names no
// newer run.
constexpr const char* kRunSchema = R"sql(
CREATE TABLE IF NOT EXISTS pending_runs (
  number INTEGER PRIMARY KEY AUTOINCREMENT,
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  replay BLOB NOT NULL,
  received_at INTEGER NOT NULL,
  UNIQUE (collection, id)
);
CREATE TABLE IF NOT EXISTS ranked_replays (
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  replay BLOB NOT NULL,
  PRIMARY KEY (collection, id)
);
)sql";

}  // namespace

void SqliteStore::addRunTables() {
  if (!database_->execute(kRunSchema)) database_->closeAfterFailure("creating the tables of runs");
}

KeptRun SqliteStore::keepRun(const PendingRun& run) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  const auto failed = [&] { return KeptRun{0, reported(before, database_->error())}; };
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failed();
  {
    auto statement = database_->prepare("DELETE FROM pending_runs WHERE collection = ? AND id = ?");
    if (!statement.valid()) return failed();
    auto step = statement.run().bind(1, run.collection).bind(2, run.id).step();
    if (step == StepResult::Failed) return failed();
  }
  auto statement = database_->prepare(
      "INSERT INTO pending_runs (collection, id, account_id, replay, received_at) VALUES (?, ?, ?, ?, ?) "
      "RETURNING number");
  if (!statement.valid()) return failed();
  std::int64_t number = 0;
  {
    auto insert = statement.run();
    insert.bind(1, run.collection)
        .bind(2, run.id)
        .bind(3, run.accountId)
        .bindBlob(4, run.replay)
        .bind(5, static_cast<std::int64_t>(platform::timestampNow().time_since_epoch().count()));
    if (insert.step() != StepResult::Row) return failed();
    number = insert.columnInt(0);
    if (insert.step() != StepResult::Done) return failed();
  }
  if (!transaction.commit()) return failed();
  return {number, std::nullopt};
}

PendingRunList SqliteStore::pendingRuns() {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto statement =
      database_->prepare("SELECT number, collection, id, account_id FROM pending_runs ORDER BY number");
  if (!statement.valid()) return {{}, reported(before, database_->error())};
  PendingRunList list;
  auto run = statement.run();
  for (auto step = run.step(); step != StepResult::Done; step = run.step()) {
    if (step == StepResult::Failed) return {{}, reported(before, database_->error())};
    list.runs.push_back({run.columnInt(0),
                         std::string(run.columnText(1)),
                         std::string(run.columnText(2)),
                         std::string(run.columnText(3)),
                         {}});
  }
  return list;
}

PendingRunLookup SqliteStore::pendingRun(std::int64_t number) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto statement =
      database_->prepare("SELECT collection, id, account_id, replay FROM pending_runs WHERE number = ?");
  if (!statement.valid()) return {std::nullopt, reported(before, database_->error())};
  auto run = statement.run();
  run.bind(1, number);
  switch (run.step()) {
    case StepResult::Row:
      return {PendingRun{number, std::string(run.columnText(0)), std::string(run.columnText(1)),
                         std::string(run.columnText(2)), std::string(run.columnBlob(3))},
              std::nullopt};
    case StepResult::Done:
      return {};
    default:
      return {std::nullopt, reported(before, database_->error())};
  }
}

RunSettled SqliteStore::settleRun(const PendingRun& run, std::optional<std::string_view> rankedReplay) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  const auto failed = [&] { return RunSettled{false, reported(before, database_->error())}; };
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failed();
  {
    auto statement = database_->prepare("DELETE FROM pending_runs WHERE number = ? RETURNING number");
    if (!statement.valid()) return failed();
    auto remove = statement.run();
    remove.bind(1, run.number);
    const auto step = remove.step();
    if (step == StepResult::Failed) return failed();
    if (step == StepResult::Done) return {};
    if (remove.step() != StepResult::Done) return failed();
  }
  if (rankedReplay) {
    auto statement = database_->prepare(
        "INSERT INTO ranked_replays (collection, id, replay) VALUES (?, ?, ?) "
        "ON CONFLICT (collection, id) DO UPDATE SET replay = excluded.replay");
    if (!statement.valid()) return failed();
    auto keep = statement.run();
    keep.bind(1, run.collection).bind(2, run.id).bindBlob(3, *rankedReplay);
    if (keep.step() != StepResult::Done) return failed();
  }
  if (!transaction.commit()) return failed();
  return {true, std::nullopt};
}

ReplayLookup SqliteStore::rankedReplay(const std::string& collection, const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto statement = database_->prepare("SELECT replay FROM ranked_replays WHERE collection = ? AND id = ?");
  if (!statement.valid()) return {std::nullopt, reported(before, database_->error())};
  auto run = statement.run();
  run.bind(1, collection).bind(2, id);
  switch (run.step()) {
    case StepResult::Row:
      return {std::string(run.columnBlob(0)), std::nullopt};
    case StepResult::Done:
      return {};
    default:
      return {std::nullopt, reported(before, database_->error())};
  }
}

std::optional<std::string> SqliteStore::dropRuns(const std::string& game, const std::string& id) {
  // An empty id stands for every document of the game.
  const auto run = [&](const char* sql, const std::string& collection) -> std::optional<std::string> {
    auto statement = database_->prepare(sql);
    if (!statement.valid()) return database_->error();
    auto remove = statement.run();
    remove.bind(1, collection).bind(2, id);
    if (remove.step() == StepResult::Failed) {
      database_->noteFailure("dropping runs");
      return database_->error();
    }
    return std::nullopt;
  };
  for (const char* sql : {"DELETE FROM pending_runs WHERE collection = ?1 AND (?2 = '' OR id = ?2)",
                          "DELETE FROM ranked_replays WHERE collection = ?1 AND (?2 = '' OR id = ?2)"}) {
    if (auto error = run(sql, game)) return error;
  }
  for (const char* sql : {"DELETE FROM field_index WHERE doc IN (SELECT doc FROM documents WHERE collection "
                          "= ?1 AND (?2 = '' OR "
                          "id = ?2))",
                          "DELETE FROM documents WHERE collection = ?1 AND (?2 = '' OR id = ?2)"}) {
    if (auto error = run(sql, claimCollection(game))) return error;
  }
  return std::nullopt;
}

}  // namespace server
