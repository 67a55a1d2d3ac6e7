#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The runs, read and written synchronously on one connection (the local cloud's and the server's
// SQLite store); the caller holds a transaction around writes that belong together.
class RunTable {
 public:
  explicit RunTable(SqliteDatabase& database);

  struct Kept {
    std::int64_t number = 0;
    std::optional<std::string> error;
  };
  // A pending run; its replay is left empty in a list.
  struct Pending {
    std::int64_t number = 0;
    std::string collection;
    std::string id;
    std::string accountId;
    std::string replay;
  };
  struct PendingList {
    std::vector<Pending> runs;  // oldest first
    std::optional<std::string> error;
  };
  struct PendingLookup {
    std::optional<Pending> run;  // none when no run of that number waits
    std::optional<std::string> error;
  };
  struct Settled {
    bool settled = false;  // the run was still pending
    std::optional<std::string> error;
  };
  // Keeps a run to be played again, in place of the player's earlier one of the game.
  Kept keepPending(std::string_view collection, std::string_view id, std::string_view accountId,
                   std::string_view replay);
  // Every pending run, without its replay.
  PendingList pending();
  // The pending run of that number, with its replay.
  PendingLookup pendingRun(std::int64_t number);
  // The run has been played: it waits no more. Not settled when it no longer waited (a newer run
  // replaced it, or the operator dropped it).
  Settled settle(std::int64_t number);
  // Drops the pending and ranked runs of `collection/id`, or (an empty id) of the whole collection.
  std::optional<std::string> drop(std::string_view collection, std::string_view id);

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
  SqliteStatement selectPending_;
  SqliteStatement selectPendingRun_;
  SqliteStatement dropPendingOf_;
  SqliteStatement dropRankedOf_;
  SqliteStatement upsertRanked_;
  SqliteStatement selectRanked_;
};

}  // namespace platform
