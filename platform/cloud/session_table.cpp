/*
 * Keeps sign-in sessions in a SQLite table through statements prepared once and reused by the
 * calls. Except in deleteExpired, which hands its work to runExpirySweep, a connection already in
 * error ends the call before its statement runs, and a failed step is noted on the connection and
 * its error returned. verify ties the parts together: it hashes the token, then goes through find,
 * refuseSession and, if asked, renew.
 */
#include "platform/cloud/session_table.h"

#include "platform/cloud/expiry_sweep.h"

namespace platform {

// The sweep takes an expiry equal to its own time as past (<=), the same boundary as in
// refuseSession, so it removes no session that would still be accepted at that time. RETURNING 1
// yields a row for each session deleted.
SessionTable::SessionTable(SqliteDatabase& database)
    : database_(database),
      insert_(
          database.prepare("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?1, ?2, ?3)")),
      find_(database.prepare("SELECT account_id, expires_at FROM sessions WHERE token_hash = ?1")),
      renew_(database.prepare("UPDATE sessions SET expires_at = ?2 WHERE token_hash = ?1")),
      revoke_(database.prepare("DELETE FROM sessions WHERE token_hash = ?1")),
      revokeAccount_(database.prepare("DELETE FROM sessions WHERE account_id = ?1")),
      deleteExpired_(database.prepare("DELETE FROM sessions WHERE expires_at <= ?1 RETURNING 1")) {}

std::optional<std::string> SessionTable::insert(std::string_view tokenHash, std::string_view accountId,
                                                Timestamp expiresAt) {
  if (!database_.ok()) return database_.error();
  auto run = insert_.run();
  // Times are stored as whole microseconds since the epoch, the form find turns back into a
  // Timestamp.
  run.bind(1, tokenHash).bind(2, accountId).bind(3, std::int64_t{expiresAt.time_since_epoch().count()});
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("starting a session");
  return database_.error();
}

SessionLookup SessionTable::find(std::string_view tokenHash) {
  if (!database_.ok()) return {std::nullopt, database_.error()};
  auto run = find_.run();
  run.bind(1, tokenHash);
  switch (run.step()) {
    case StepResult::Row:
      return {StoredSession{std::string(run.columnText(0)),
                            Timestamp(std::chrono::microseconds(run.columnInt(1)))},
              std::nullopt};
    case StepResult::Done:
      // No row is an answer, not a failure: both members stay empty, and refuseSession reads that
      // as an unknown session.
      return {};
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("reading a session");
  return {std::nullopt, database_.error()};
}

std::optional<std::string> SessionTable::renew(std::string_view tokenHash, Timestamp expiresAt) {
  if (!database_.ok()) return database_.error();
  auto run = renew_.run();
  run.bind(1, tokenHash).bind(2, std::int64_t{expiresAt.time_since_epoch().count()});
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("renewing a session");
  return database_.error();
}

std::optional<std::string> SessionTable::revoke(std::string_view tokenHash) {
  if (!database_.ok()) return database_.error();
  auto run = revoke_.run();
  run.bind(1, tokenHash);
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("ending a session");
  return database_.error();
}

std::optional<std::string> SessionTable::revokeAccount(std::string_view accountId) {
  if (!database_.ok()) return database_.error();
  auto run = revokeAccount_.run();
  run.bind(1, accountId);
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("ending the sessions of an account");
  return database_.error();
}

std::optional<std::string> SessionTable::deleteExpired(Timestamp now, std::size_t& deleted) {
  return runExpirySweep(database_, deleteExpired_, now, "deleting expired sessions", deleted);
}

SessionTable::Verified SessionTable::verify(std::string_view token, Timestamp now, bool renewIt) {
  const std::string hash = sessionTokenHash(token);
  const auto lookup = find(hash);
  // The error is tested first: a failed lookup has an empty session too and would otherwise be
  // refused as unknown.
  if (lookup.error) return {std::nullopt, std::nullopt, lookup.error};
  if (auto refusal = refuseSession(lookup.session, now))
    return {std::nullopt, std::move(refusal), std::nullopt};
  // Comes after the refusal, so using an expired session cannot bring it back. If the renewal
  // fails, the account is withheld although the session was valid.
  if (renewIt) {
    if (auto error = renew(hash, sessionExpiryAfterUse(now)))
      return {std::nullopt, std::nullopt, std::move(error)};
  }
  return {lookup.session->accountId, std::nullopt, std::nullopt};
}

}  // namespace platform
