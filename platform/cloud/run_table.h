#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sqlite/sqlite_database.h"

namespace platform {

// The runs kept in the cloud's file, laid out as the competition server's SQLite store keeps them
// in the same file, so either can open it: the run each player last sent of a game and that still
// waits to be played again (pending_runs; a newer one replaces it), and the run of each ranked
// score, to be watched (ranked_replays). A number is never given twice (AUTOINCREMENT).
inline constexpr const char* kRunSchema = R"sql(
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

// The runs, read and written synchronously on one connection; the caller holds a transaction
// around writes that belong together.
class RunTable {
 public:
  explicit RunTable(SqliteDatabase& database);

  struct Kept {
    std::int64_t number = 0;
    std::optional<std::string> error;
  };
  // Keeps a run to be played again, in place of the player's earlier one of the game.
  Kept keepPending(std::string_view collection, std::string_view id, std::string_view accountId,
                   std::string_view replay);
  // The run has been played: it waits no more.
  std::optional<std::string> settle(std::int64_t number);

  std::optional<std::string> putRanked(std::string_view collection, std::string_view id,
                                       std::string_view replay);
  struct Replay {
    std::optional<std::string> bytes;  // none when the player has no ranked run
    std::optional<std::string> error;
  };
  Replay ranked(std::string_view collection, std::string_view id);

 private:
  std::optional<std::string> failed(std::string_view doing);

  SqliteDatabase& database_;
  SqliteStatement dropPending_;
  SqliteStatement insertPending_;
  SqliteStatement settle_;
  SqliteStatement upsertRanked_;
  SqliteStatement selectRanked_;
};

}  // namespace platform
