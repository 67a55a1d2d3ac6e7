#include "platform/cloud/run_table.h"

#include <fmt/format.h>

#include "platform/cloud/document_codec.h"

namespace platform {

namespace {

constexpr const char* kUpsertClaim =
    "INSERT INTO score_claims (collection, id, body) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body";
constexpr const char* kSelectClaim = "SELECT body FROM score_claims WHERE collection = ?1 AND id = ?2";
constexpr const char* kInsertRun =
    "INSERT INTO runs (collection, id, replay, state, sent_at) VALUES (?1, ?2, ?3, 'pending', ?4) "
    "RETURNING run";
constexpr const char* kSettleRun =
    "UPDATE runs SET state = ?2, score = ?3, reason = ?4, replay = x'' WHERE run = ?1";
constexpr const char* kUpsertRanked =
    "INSERT INTO ranked_runs (collection, id, replay) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (collection, id) DO UPDATE SET replay = excluded.replay";
constexpr const char* kSelectRanked = "SELECT replay FROM ranked_runs WHERE collection = ?1 AND id = ?2";

}  // namespace

std::string_view runStateName(RunState state) {
  switch (state) {
    case RunState::Verified:
      return "verified";
    case RunState::Refused:
      return "refused";
    case RunState::Pending:
      break;
  }
  return "pending";
}

RunTable::RunTable(SqliteDatabase& database)
    : database_(database),
      upsertClaim_(database.prepare(kUpsertClaim)),
      selectClaim_(database.prepare(kSelectClaim)),
      insertRun_(database.prepare(kInsertRun)),
      settleRun_(database.prepare(kSettleRun)),
      upsertRanked_(database.prepare(kUpsertRanked)),
      selectRanked_(database.prepare(kSelectRanked)) {}

std::optional<std::string> RunTable::putClaim(std::string_view collection, std::string_view id,
                                              const Fields& fields) {
  if (!database_.ok()) return fmt::format("cloud store unavailable: {}", database_.error());
  auto run = upsertClaim_.run();
  run.bind(1, collection).bind(2, id).bindBlob(3, encodeFields(fields));
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("keeping a score claim");
  return database_.error();
}

QueryResult RunTable::claim(std::string_view collection, std::string_view id) {
  if (!database_.ok()) return {{}, fmt::format("cloud store unavailable: {}", database_.error())};
  auto run = selectClaim_.run();
  run.bind(1, collection).bind(2, id);
  switch (run.step()) {
    case StepResult::Done:
      return {};
    case StepResult::Row:
      if (auto fields = decodeFields(run.columnBlob(0)))
        return {{{std::string(id), std::move(*fields)}}, std::nullopt};
      return {{}, fmt::format("the claim \"{}\" of \"{}\" is damaged", id, collection)};
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("reading a score claim");
  return {{}, database_.error()};
}

RunTable::Added RunTable::addPending(std::string_view collection, std::string_view player,
                                     std::string_view replay) {
  if (!database_.ok()) return {0, fmt::format("cloud store unavailable: {}", database_.error())};
  auto run = insertRun_.run();
  run.bind(1, collection)
      .bind(2, player)
      .bindBlob(3, replay)
      .bind(4, std::int64_t{timestampNow().time_since_epoch().count()});
  if (run.step() != StepResult::Row) {
    database_.noteFailure("keeping a run");
    return {0, database_.error()};
  }
  const std::int64_t id = run.columnInt(0);
  if (run.step() != StepResult::Done) {
    database_.noteFailure("keeping a run");
    return {0, database_.error()};
  }
  return {id, std::nullopt};
}

std::optional<std::string> RunTable::settle(std::int64_t runId, RunState state, std::int32_t score,
                                            std::string_view reason) {
  if (!database_.ok()) return fmt::format("cloud store unavailable: {}", database_.error());
  auto run = settleRun_.run();
  run.bind(1, runId).bind(2, runStateName(state)).bind(3, std::int64_t{score}).bind(4, reason);
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("settling a run");
  return database_.error();
}

std::optional<std::string> RunTable::putRanked(std::string_view collection, std::string_view id,
                                               std::string_view replay) {
  if (!database_.ok()) return fmt::format("cloud store unavailable: {}", database_.error());
  auto run = upsertRanked_.run();
  run.bind(1, collection).bind(2, id).bindBlob(3, replay);
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("keeping a ranked run");
  return database_.error();
}

RunTable::Replay RunTable::ranked(std::string_view collection, std::string_view id) {
  if (!database_.ok()) return {std::nullopt, fmt::format("cloud store unavailable: {}", database_.error())};
  auto run = selectRanked_.run();
  run.bind(1, collection).bind(2, id);
  switch (run.step()) {
    case StepResult::Done:
      return {};
    case StepResult::Row:
      return {std::string(run.columnBlob(0)), std::nullopt};
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("reading a ranked run");
  return {std::nullopt, database_.error()};
}

}  // namespace platform
