/*
 * Keeps reset codes in the reset_codes table through four statements prepared once in the
 * constructor. put, takeTry and remove share one path: return the database's error if it is not
 * ok, otherwise bind, step the statement, and treat an unexpected step result as a failure that is
 * noted on the database and returned. deleteExpired hands its statement to the shared expiry
 * sweep.
 */
#include "platform/cloud/reset_code_table.h"

#include "platform/cloud/expiry_sweep.h"

namespace platform {

namespace {

// Stored as the bare tick count, which takeTry reads back as microseconds, so the two must keep
// the same unit.
std::int64_t micros(Timestamp at) {
  return at.time_since_epoch().count();
}

}  // namespace

// The conflict clause needs email_key to be unique. It overwrites the hash, expiry and tries
// together, so a new code does not inherit tries already spent. A code whose expires_at equals the
// bound time counts as expired.
ResetCodeTable::ResetCodeTable(SqliteDatabase& database)
    : database_(database),
      put_(database.prepare(
          "INSERT INTO reset_codes (email_key, code_hash, expires_at, tries_left) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT (email_key) DO UPDATE SET code_hash = excluded.code_hash, "
          "expires_at = excluded.expires_at, tries_left = excluded.tries_left")),
      takeTry_(database.prepare("UPDATE reset_codes SET tries_left = tries_left - 1 WHERE email_key = ?1 "
                                "RETURNING code_hash, expires_at, tries_left")),
      remove_(database.prepare("DELETE FROM reset_codes WHERE email_key = ?1")),
      deleteExpired_(database.prepare("DELETE FROM reset_codes WHERE expires_at <= ?1 RETURNING 1")) {}

std::optional<std::string> ResetCodeTable::put(std::string_view emailKey, std::string_view codeHash,
                                               Timestamp expiresAt) {
  if (!database_.ok()) return database_.error();
  auto run = put_.run();
  run.bind(1, emailKey).bind(2, codeHash).bind(3, micros(expiresAt)).bind(4, std::int64_t{kResetCodeTries});
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("storing a reset code");
  return database_.error();
}

// Subtracting and reading happen in one statement, so the count returned is the one after this
// try: a row holding 3 yields 2. The statement filters on neither expiry nor tries left, so the
// caller has to judge both.
ResetTryLookup ResetCodeTable::takeTry(std::string_view emailKey) {
  if (!database_.ok()) return {std::nullopt, database_.error()};
  auto run = takeTry_.run();
  run.bind(1, emailKey);
  switch (run.step()) {
    case StepResult::Row: {
      // Copied out before the next step, which ends the life of the row's column text.
      ResetCodeTry taken{std::string(run.columnText(0)),
                         Timestamp(std::chrono::microseconds(run.columnInt(1))),
                         static_cast<int>(run.columnInt(2))};
      // Stepped to the end, so the update is complete before the statement is reset.
      if (run.step() == StepResult::Done) return {std::move(taken), std::nullopt};
      break;
    }
    // No row matched the key: the answer holds neither a try nor an error.
    case StepResult::Done:
      return {};
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("taking a try of a reset code");
  return {std::nullopt, database_.error()};
}

std::optional<std::string> ResetCodeTable::remove(std::string_view emailKey) {
  if (!database_.ok()) return database_.error();
  auto run = remove_.run();
  run.bind(1, emailKey);
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("removing a reset code");
  return database_.error();
}

std::optional<std::string> ResetCodeTable::deleteExpired(Timestamp now, std::size_t& deleted) {
  return runExpirySweep(database_, deleteExpired_, now, "deleting expired reset codes", deleted);
}

}  // namespace platform
