// The PostgreSQL store's runs (tables: the store's fifth migration): the pending ones, which are
// the index a server reads at start, and the replays of ranked scores.

#include <pqxx/binarystring>
#include <pqxx/pqxx>

#include "server/postgres_store.h"

namespace server {

namespace {

// Keeps submitted runs in pending_runs until they are settled, and the replays of ranked scores in
// ranked_replays. keepRun stores a run and gets its number; pendingRuns lists the waiting ones
// without replays, pendingRun fetches one whole, and settleRun removes it, storing a ranked replay
// if given. That number ties the steps together: a run kept again gets a new one, so work on the
// replaced run cannot settle its successor. Except for dropRuns, which works in its caller's
// transaction, the store's methods borrow a pooled connection and turn exceptions into reported
// failures.
std::string describe(const std::exception& error) {
  std::string text = error.what();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return "PostgreSQL: " + text;
}

}  // namespace

// Replaces any pending run of the same document. Deletion and insertion share one transaction, so
// if the insertion throws, the rollback leaves the earlier run in place.
KeptRun PostgresStore::keepRun(const PendingRun& run) {
  if (unavailable_) return {0, reportFailure(*unavailable_)};
  KeptRun kept;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::work transaction(connection);
      // The table allows one row per collection and id. Deleting first, rather than updating on
      // conflict, makes the insertion draw a fresh number: run 7 kept again may become 8, and
      // settling 7 then finds nothing.
      transaction.exec_params("DELETE FROM pending_runs WHERE collection = $1 AND id = $2", run.collection,
                              run.id);
      const auto rows = transaction.exec_params(
          "INSERT INTO pending_runs (collection, id, account_id, replay, received_at) "
          "VALUES ($1, $2, $3, $4, $5) RETURNING number",
          run.collection, run.id, run.accountId, pqxx::binarystring(run.replay),
          static_cast<std::int64_t>(platform::timestampNow().time_since_epoch().count()));
      transaction.commit();
      kept.number = rows[0][0].as<std::int64_t>();
    });
  } catch (const std::exception& error) {
    return {0, reportFailure(describe(error))};
  }
  return kept;
}

// Lists runs in the order their numbers were drawn. The replay field stays empty, so that reading
// the index does not load every replay; pendingRun supplies it.
PendingRunList PostgresStore::pendingRuns() {
  if (unavailable_) return {{}, reportFailure(*unavailable_)};
  PendingRunList list;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::nontransaction transaction(connection);
      for (const auto& row :
           transaction.exec("SELECT number, collection, id, account_id FROM pending_runs ORDER BY number"))
        list.runs.push_back({row[0].as<std::int64_t>(),
                             row[1].as<std::string>(),
                             row[2].as<std::string>(),
                             row[3].as<std::string>(),
                             {}});
    });
  } catch (const std::exception& error) {
    return {{}, reportFailure(describe(error))};
  }
  return list;
}

PendingRunLookup PostgresStore::pendingRun(std::int64_t number) {
  if (unavailable_) return {std::nullopt, reportFailure(*unavailable_)};
  PendingRunLookup lookup;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::nontransaction transaction(connection);
      const auto rows = transaction.exec_params(
          "SELECT collection, id, account_id, replay FROM pending_runs WHERE number = $1", number);
      // An unknown number, as of a run settled or replaced meanwhile, is no failure: the lookup
      // returns without a run.
      if (rows.empty()) return;
      lookup.run = PendingRun{number, rows[0][0].as<std::string>(), rows[0][1].as<std::string>(),
                              rows[0][2].as<std::string>(), pqxx::binarystring(rows[0][3]).str()};
    });
  } catch (const std::exception& error) {
    return {std::nullopt, reportFailure(describe(error))};
  }
  return lookup;
}

// Without a ranked replay the run is only removed, and a replay already stored for the document
// stays.
RunSettled PostgresStore::settleRun(const PendingRun& run, std::optional<std::string_view> rankedReplay) {
  if (unavailable_) return {false, reportFailure(*unavailable_)};
  RunSettled settled;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::work transaction(connection);
      const auto removed = transaction.exec_params("DELETE FROM pending_runs WHERE number = $1", run.number);
      // Leaving here skips both the replay and the commit, so a stale run cannot overwrite the
      // ranked replay.
      if (removed.affected_rows() == 0) return;
      if (rankedReplay) {
        transaction.exec_params(
            "INSERT INTO ranked_replays (collection, id, replay) VALUES ($1, $2, $3) "
            "ON CONFLICT (collection, id) DO UPDATE SET replay = excluded.replay",
            run.collection, run.id, pqxx::binarystring(rankedReplay->data(), rankedReplay->size()));
      }
      transaction.commit();
      // Set only after the commit, which covers the removal and the replay together.
      settled.settled = true;
    });
  } catch (const std::exception& error) {
    return {false, reportFailure(describe(error))};
  }
  return settled;
}

ReplayLookup PostgresStore::rankedReplay(const std::string& collection, const std::string& id) {
  if (unavailable_) return {std::nullopt, reportFailure(*unavailable_)};
  ReplayLookup lookup;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::nontransaction transaction(connection);
      const auto rows = transaction.exec_params(
          "SELECT replay FROM ranked_replays WHERE collection = $1 AND id = $2", collection, id);
      if (!rows.empty()) lookup.replay = pqxx::binarystring(rows[0][0]).str();
    });
  } catch (const std::exception& error) {
    return {std::nullopt, reportFailure(describe(error))};
  }
  return lookup;
}

// Commits nothing itself and lets exceptions through: the four deletions take effect only if the
// caller commits.
void PostgresStore::dropRuns(pqxx::transaction_base& transaction, const std::string& game,
                             const std::string& id) {
  // An empty id stands for every document of the game.
  transaction.exec_params("DELETE FROM pending_runs WHERE collection = $1 AND ($2 = '' OR id = $2)", game,
                          id);
  transaction.exec_params("DELETE FROM ranked_replays WHERE collection = $1 AND ($2 = '' OR id = $2)", game,
                          id);
  // Runs and replays are filed under the game's own collection, but the index entries and
  // documents removed below are those of its claims collection.
  const auto claims = claimCollection(game);
  transaction.exec_params("DELETE FROM field_index WHERE collection = $1 AND ($2 = '' OR id = $2)", claims,
                          id);
  transaction.exec_params("DELETE FROM documents WHERE collection = $1 AND ($2 = '' OR id = $2)", claims, id);
}

}  // namespace server
