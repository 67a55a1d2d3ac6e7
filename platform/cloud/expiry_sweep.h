#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/cloud/value.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

// What a sweep of expired sign-in sessions and reset codes deleted, or why it stopped.
struct SweepResult {
  std::size_t sessions = 0;
  std::size_t resetCodes = 0;
  std::optional<std::string> error;
};

// Runs a `DELETE ... WHERE expires_at <= ?1 RETURNING 1` statement for `now`, adding the rows it
// deleted to `deleted`; the failure, if any (`what` names the work in it).
std::optional<std::string> runExpirySweep(SqliteDatabase& database, SqliteStatement& statement, Timestamp now,
                                          const char* what, std::size_t& deleted);

}  // namespace platform
