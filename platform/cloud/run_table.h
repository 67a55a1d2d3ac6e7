#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/document_store.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

// The tables of the local cloud's file that keep players' claims and their runs: each score a
// device writes is kept as its player's claim (score_claims), apart from the ranked documents;
// each run a device sends is kept with where it stands (runs); the run of each ranked score is
// kept so it can be watched (ranked_runs).
inline constexpr const char* kRunSchema = R"sql(
CREATE TABLE IF NOT EXISTS score_claims (
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  body BLOB NOT NULL,
  PRIMARY KEY (collection, id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS runs (
  run INTEGER PRIMARY KEY,
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  replay BLOB NOT NULL,
  state TEXT NOT NULL,
  score INTEGER,
  reason TEXT,
  sent_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS run_state ON runs (state);
CREATE TABLE IF NOT EXISTS ranked_runs (
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  replay BLOB NOT NULL,
  PRIMARY KEY (collection, id)
) WITHOUT ROWID;
)sql";

// Claims and runs, read and written synchronously on one connection; the caller holds a
// transaction around writes that belong together.
class RunTable {
 public:
  explicit RunTable(SqliteDatabase& database);

  std::optional<std::string> putClaim(std::string_view collection, std::string_view id, const Fields& fields);
  // The claim, when there is one, as the only entry of the result.
  QueryResult claim(std::string_view collection, std::string_view id);

  struct Added {
    std::int64_t run = 0;
    std::optional<std::string> error;
  };
  // Keeps a run that waits to be played again.
  Added addPending(std::string_view collection, std::string_view id, std::string_view replay);
  // Where the run stands once played; a settled run's replay is dropped (a ranked one is kept in
  // ranked_runs).
  std::optional<std::string> settle(std::int64_t run, RunState state, std::int32_t score,
                                    std::string_view reason);

  std::optional<std::string> putRanked(std::string_view collection, std::string_view id,
                                       std::string_view replay);
  struct Replay {
    std::optional<std::string> bytes;  // none when the player has no ranked run
    std::optional<std::string> error;
  };
  Replay ranked(std::string_view collection, std::string_view id);

 private:
  SqliteDatabase& database_;
  SqliteStatement upsertClaim_;
  SqliteStatement selectClaim_;
  SqliteStatement insertRun_;
  SqliteStatement settleRun_;
  SqliteStatement upsertRanked_;
  SqliteStatement selectRanked_;
};

// The name a run's state is stored under.
std::string_view runStateName(RunState state);

}  // namespace platform
