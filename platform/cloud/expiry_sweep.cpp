/*
 * Steps a prepared delete to its end, counting one returned row per deleted record. The total is
 * added to the caller's counter, so rows returned before a failure stay counted.
 */
#include "platform/cloud/expiry_sweep.h"

namespace platform {

std::optional<std::string> runExpirySweep(SqliteDatabase& database, SqliteStatement& statement, Timestamp now,
                                          const char* what, std::size_t& deleted) {
  if (!database.ok()) return database.error();
  auto run = statement.run();
  run.bind(1, std::int64_t{now.time_since_epoch().count()});
  for (;;) {
    switch (run.step()) {
      case StepResult::Row:
        ++deleted;
        continue;
      case StepResult::Done:
        return std::nullopt;
      case StepResult::Failed:
        database.noteFailure(what);
        return database.error();
    }
  }
}

}  // namespace platform
