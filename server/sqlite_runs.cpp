// The SQLite store's runs: the pending ones (their own table, which is the index the server reads
// at start) and the replays of ranked scores, kept by the cloud's RunTable beside its tables.

#include <fmt/format.h>

#include "server/sqlite_store.h"

namespace server {

namespace {

// Takes the run by value so that its strings, the replay among them, can be moved out and not
// copied.
PendingRun fromTable(platform::RunTable::Pending run) {
  return {run.number, std::move(run.collection), std::move(run.id), std::move(run.accountId),
          std::move(run.replay)};
}

}  // namespace

// Gives the number under which the run is now pending, or 0 with the error. The number is handed
// out only after the commit.
KeptRun SqliteStore::keepRun(const PendingRun& run) {
  std::lock_guard lock(mutex_);
  // Read before any work, so that `reported` gets the count as it stood before this call's own
  // failures.
  const auto before = database_->failures();
  const auto failed = [&](std::optional<std::string> error) { return KeptRun{0, reported(before, error)}; };
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failed(database_->error());
  const auto kept = runs_.keepPending(run.collection, run.id, run.accountId, run.replay);
  if (kept.error) return failed(kept.error);
  if (!transaction.commit()) return failed(database_->error());
  return {kept.number, std::nullopt};
}

PendingRunList SqliteStore::pendingRuns() {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto pending = runs_.pending();
  if (pending.error) return {{}, reported(before, pending.error)};
  PendingRunList list;
  for (auto& run : pending.runs) list.runs.push_back(fromTable(std::move(run)));
  return list;
}

PendingRunLookup SqliteStore::pendingRun(std::int64_t number) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto lookup = runs_.pendingRun(number);
  if (lookup.error) return {std::nullopt, reported(before, lookup.error)};
  // An empty lookup without an error: no run is pending under this number.
  if (!lookup.run) return {};
  return {fromTable(std::move(*lookup.run)), std::nullopt};
}

// Takes the run off the pending ones and, when a replay is given, keeps that as the ranked one.
// Both are in one transaction, so the run cannot vanish without its replay being stored. Without a
// replay the run is just removed.
RunSettled SqliteStore::settleRun(const PendingRun& run, std::optional<std::string_view> rankedReplay) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  const auto failed = [&](std::optional<std::string> error) {
    return RunSettled{false, reported(before, error)};
  };
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failed(database_->error());
  const auto settled = runs_.settle(run.number);
  if (settled.error) return failed(settled.error);
  // The run is no longer pending, for instance because it was settled before. Returning false
  // without an error here keeps a second settling from overwriting the ranked replay.
  if (!settled.settled) return {};
  if (rankedReplay) {
    if (auto error = runs_.putRanked(run.collection, run.id, *rankedReplay)) return failed(error);
  }
  if (!transaction.commit()) return failed(database_->error());
  return {true, std::nullopt};
}

ReplayLookup SqliteStore::rankedReplay(const std::string& collection, const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto before = database_->failures();
  auto ranked = runs_.ranked(collection, id);
  return {std::move(ranked.bytes), reported(before, std::move(ranked.error))};
}

// Takes no lock and opens no transaction, because withhold and closePeriod call it from inside
// theirs. Besides the runs it deletes the claims, which are documents in a collection of their
// own: withhold passes one player's id, closePeriod an empty one for the whole game.
std::optional<std::string> SqliteStore::dropRuns(const std::string& game, const std::string& id) {
  using platform::StepResult;
  // An empty id stands for every document of the game.
  const auto run = [&](const char* sql, const std::string& collection) -> std::optional<std::string> {
    auto statement = database_->prepare(sql);
    if (!statement.valid()) return database_->error();
    auto remove = statement.run();
    // Both statements number their parameters, so the id is bound once though it stands in two
    // places.
    remove.bind(1, collection).bind(2, id);
    if (remove.step() == StepResult::Failed) {
      database_->noteFailure("dropping runs");
      return database_->error();
    }
    return std::nullopt;
  };
  if (auto error = runs_.drop(game, id)) return error;
  // The index rows are found through the claims' documents, so they have to go before them.
  for (const char* sql : {"DELETE FROM field_index WHERE doc IN (SELECT doc FROM documents WHERE collection "
                          "= ?1 AND (?2 = '' OR "
                          "id = ?2))",
                          "DELETE FROM documents WHERE collection = ?1 AND (?2 = '' OR id = ?2)"}) {
    if (auto error = run(sql, claimCollection(game))) return error;
  }
  return std::nullopt;
}

}  // namespace server
