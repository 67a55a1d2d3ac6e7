// The SQLite store's moderation, audit and periods: tables of their own beside the cloud's, and
// the actions that move documents between them and the rankings, each in one transaction.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "platform/cloud/document_codec.h"
#include "platform/cloud/store_rules.h"
#include "server/sqlite_store.h"
#include "server/thread_name.h"

namespace server {

namespace {

using platform::SqliteDatabase;
using platform::SqliteStatement;
using platform::StepResult;

// Can be run on a database that has these tables already: each statement does nothing where its
// table, index or row exists. The CHECK holds operator_changes to one row, so its count is a
// single counter for the whole database. The body columns have no declared type, so SQLite keeps a
// blob as a blob and text as text, which unban relies on to tell the two formats apart.
constexpr const char* kOperatorSchema = R"sql(
CREATE TABLE IF NOT EXISTS bans (
  nickname TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  reason TEXT NOT NULL,
  banned_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ban_account ON bans (account_id);
CREATE TABLE IF NOT EXISTS withheld_documents (
  entry INTEGER PRIMARY KEY,
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  body NOT NULL,
  cause TEXT NOT NULL,
  withheld_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS withheld_by_id ON withheld_documents (id, cause);
CREATE TABLE IF NOT EXISTS operator_changes (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  count INTEGER NOT NULL
);
INSERT OR IGNORE INTO operator_changes (id, count) VALUES (1, 0);
CREATE TABLE IF NOT EXISTS audit (
  entry INTEGER PRIMARY KEY,
  at INTEGER NOT NULL,
  action TEXT NOT NULL,
  subject TEXT NOT NULL,
  detail TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS periods (
  number INTEGER PRIMARY KEY,
  started_at INTEGER,
  closed_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS standings (
  period INTEGER NOT NULL,
  game TEXT NOT NULL,
  place INTEGER NOT NULL,
  nickname TEXT NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY (period, game, place)
);
CREATE TABLE IF NOT EXISTS archived_documents (
  period INTEGER NOT NULL,
  collection TEXT NOT NULL,
  id TEXT NOT NULL,
  body NOT NULL,
  PRIMARY KEY (period, collection, id)
);
)sql";

using Bound = std::variant<std::string_view, std::int64_t>;

// A statement with its values bound, run to its end; the error when it fails.
std::optional<std::string> execute(SqliteDatabase& database, const char* sql,
                                   std::initializer_list<Bound> values) {
  auto statement = database.prepare(sql);
  if (!statement.valid()) return database.error();
  auto run = statement.run();
  int index = 0;
  for (const auto& value : values) {
    // SQLite numbers its parameters from 1, so the index moves on before the first value is bound.
    ++index;
    if (const auto* text = std::get_if<std::string_view>(&value)) {
      run.bind(index, *text);
    } else {
      run.bind(index, std::get<std::int64_t>(value));
    }
  }
  // Rows, should the statement give some, are stepped over; only the end or a failure leaves the
  // loop.
  while (true) {
    const auto step = run.step();
    if (step == StepResult::Done) return std::nullopt;
    if (step == StepResult::Failed) {
      database.noteFailure("writing the operator's tables");
      return database.error();
    }
  }
}

// The first column of the first row a query with one value finds, or the failure.
struct FirstText {
  // Both members empty means that the query ran and found no row, which callers must tell apart
  // from a failure.
  std::optional<std::string> text;
  std::optional<std::string> error;
};

FirstText firstText(SqliteDatabase& database, const char* sql, std::string_view value) {
  auto statement = database.prepare(sql);
  if (!statement.valid()) return {std::nullopt, database.error()};
  auto run = statement.run();
  run.bind(1, value);
  switch (run.step()) {
    case StepResult::Row:
      // Copied into a string of its own, because SQLite's column text does not outlive the
      // statement.
      return {std::string(run.columnText(0)), std::nullopt};
    case StepResult::Done:
      return {};
    default:
      database.noteFailure("reading the operator's tables");
      return {std::nullopt, database.error()};
  }
}

std::int64_t micros(platform::Timestamp time) {
  return time.time_since_epoch().count();
}

// The way back from micros for times read from the tables: a stored 1'500'000 is one and a half
// seconds after the epoch.
platform::Timestamp timestampOf(std::int64_t micros) {
  return platform::Timestamp(std::chrono::microseconds(micros));
}

// Falls back on the document's id when the field is missing, so a line of the standings has a name
// to show.
std::string textOf(const platform::Document& document, const char* field) {
  const auto* value = document.find(field);
  return value ? platform::toText(*value) : document.id;
}

}  // namespace

void SqliteStore::addOperatorTables() {
  if (!database_->execute(kOperatorSchema)) database_->closeAfterFailure("creating the operator's tables");
}

// Takes no lock and opens no transaction; the callers hold mutex_. Within a caller's transaction
// the count and the audit line take effect together with the action they tell of, so a watching
// server cannot see the count move before the change itself is there to read.
std::optional<std::string> SqliteStore::insertAudit(const AuditEntry& entry) {
  if (auto error = execute(*database_, "UPDATE operator_changes SET count = count + 1", {})) return error;
  return execute(*database_, "INSERT INTO audit (at, action, subject, detail) VALUES (?, ?, ?, ?)",
                 {micros(entry.at), entry.action, entry.subject, entry.detail});
}

// Works inside the caller's transaction. The return value is the error alone; whether there was a
// document to take is told by `moved`, so a caller has to look at both. The cause decides what can
// come back: unban looks for 'ban' only.
std::optional<std::string> SqliteStore::withhold(const std::string& collection, const std::string& id,
                                                 std::string_view cause, bool& moved) {
  // Nothing of the player's runs in the game stays to be ranked or watched.
  if (platform::isScoreCollection(collection)) {
    // Done before the document is looked up, so a player's pending runs and claim go even where no
    // score of theirs is ranked yet.
    if (auto error = dropRuns(collection, id)) return error;
  }
  const auto stored = documents_.get(collection, id);
  if (!stored.ok()) return stored.error;
  moved = !stored.documents.empty();
  if (!moved) return std::nullopt;
  // Copied inside the database, so the body stays byte for byte what it was, in whichever format
  // it was stored.
  if (auto error = execute(*database_,
                           "INSERT INTO withheld_documents (collection, id, body, cause, withheld_at) "
                           "SELECT collection, id, body, ?, ? FROM documents WHERE collection = ? AND id = ?",
                           {cause, micros(platform::timestampNow()), collection, id}))
    return error;
  // The index rows go first: they are found through the document's own row, which the next
  // statement deletes. The other way round the subquery would find nothing and they would stay
  // behind.
  if (auto error =
          execute(*database_,
                  "DELETE FROM field_index WHERE doc = (SELECT doc FROM documents WHERE collection = ? "
                  "AND id = ?)",
                  {collection, id}))
    return error;
  return execute(*database_, "DELETE FROM documents WHERE collection = ? AND id = ?", {collection, id});
}

BanLookup SqliteStore::banOf(std::string_view accountId) {
  std::lock_guard lock(mutex_);
  // A ban on a name without an account is stored with an empty account_id. The second condition
  // keeps an empty id from matching such a ban.
  auto ban =
      firstText(*database_, "SELECT reason FROM bans WHERE account_id = ? AND account_id <> ''", accountId);
  return {std::move(ban.text), std::move(ban.error)};
}

// The score is kept under the cause "removed", which unban does not look for, so lifting a later
// ban does not bring it back. Without a score to move this is a refusal, and it returns before the
// commit.
OperatorOutcome SqliteStore::removeScore(const std::string& game, const std::string& nickname) {
  std::lock_guard lock(mutex_);
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return OperatorOutcome::failed(database_->error());
  bool moved = false;
  if (auto error = withhold(game, nickname, "removed", moved)) return OperatorOutcome::failed(*error);
  if (!moved) return OperatorOutcome::refused(fmt::format("there is no score of {} in {}", nickname, game));
  if (auto error = insertAudit({platform::timestampNow(), "remove-score", nickname, game}))
    return OperatorOutcome::failed(*error);
  if (!transaction.commit()) return OperatorOutcome::failed(database_->error());
  return OperatorOutcome::succeeded(
      fmt::format("removed the score of {} from {} (kept aside)", nickname, game));
}

// Looks for the player's account, takes their scores aside and writes the ban with its audit line,
// all in one transaction. Each refusal or failure returns before the commit, so the ban is not
// recorded with only some of the scores moved.
OperatorOutcome SqliteStore::ban(const std::string& nickname, const std::string& reason) {
  std::lock_guard lock(mutex_);
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return OperatorOutcome::failed(database_->error());
  const auto banned = firstText(*database_, "SELECT nickname FROM bans WHERE nickname = ?", nickname);
  if (banned.error) return OperatorOutcome::failed(*banned.error);
  if (banned.text) return OperatorOutcome::refused(fmt::format("{} is banned already", nickname));
  const auto named = firstText(*database_, "SELECT id FROM accounts WHERE display_name = ?", nickname);
  if (named.error) return OperatorOutcome::failed(*named.error);
  std::string accountId = named.text.value_or("");
  const auto user = documents_.get("users", nickname);
  if (!user.ok()) return OperatorOutcome::failed(*user.error);
  // No account bears the name, so the e-mail in the player's users document is the second way to
  // one. If that finds none either, the ban is stored for the name alone.
  if (accountId.empty() && !user.documents.empty()) {
    if (const auto* email = user.documents.front().find("email")) {
      const auto account = accounts_.findByEmail(platform::toText(*email));
      if (account.error) return OperatorOutcome::failed(*account.error);
      if (account.account) accountId = account.account->id;
    }
  }
  int withheld = 0;
  // Each game has its own flag, since withhold sets it anew for each document; the sum is for the
  // message and for the check below.
  for (const auto* game : kScoreCollections) {
    bool moved = false;
    if (auto error = withhold(game, nickname, "ban", moved)) return OperatorOutcome::failed(*error);
    withheld += moved ? 1 : 0;
  }
  // An account, a users document or a withheld score is enough to show that the player exists.
  // This can be judged only after the loop, which does the counting; the refusal leaves the
  // transaction uncommitted.
  if (accountId.empty() && user.documents.empty() && withheld == 0)
    return OperatorOutcome::refused(fmt::format("there is no player {}", nickname));
  // One reading of the clock serves both the ban and its audit line, so their times agree.
  const auto now = platform::timestampNow();
  if (auto error = execute(*database_,
                           "INSERT INTO bans (nickname, account_id, reason, banned_at) VALUES (?, ?, ?, ?)",
                           {nickname, accountId, reason, micros(now)}))
    return OperatorOutcome::failed(*error);
  if (auto error = insertAudit({now, "ban", nickname, reason})) return OperatorOutcome::failed(*error);
  if (!transaction.commit()) return OperatorOutcome::failed(database_->error());
  return OperatorOutcome::succeeded(fmt::format(
      "banned {}{}; {} score{} taken out of the rankings (kept aside)", nickname,
      accountId.empty() ? " (no account bears the name)" : "", withheld, withheld == 1 ? "" : "s"));
}

// Puts back the documents withheld by the ban, as far as they can be decoded and their place is
// still free. The runs and claims that withhold dropped were not kept aside and do not return.
OperatorOutcome SqliteStore::unban(const std::string& nickname) {
  std::lock_guard lock(mutex_);
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return OperatorOutcome::failed(database_->error());
  const auto banned = firstText(*database_, "SELECT nickname FROM bans WHERE nickname = ?", nickname);
  if (banned.error) return OperatorOutcome::failed(*banned.error);
  if (!banned.text) return OperatorOutcome::refused(fmt::format("{} is not banned", nickname));
  if (auto error = execute(*database_, "DELETE FROM bans WHERE nickname = ?", {nickname}))
    return OperatorOutcome::failed(*error);
  struct Kept {
    std::int64_t entry;
    std::string collection;
    std::optional<platform::Fields> fields;
  };
  // The rows are gathered first and the statement is finished before anything is restored: the
  // loop below deletes from the same table, and SQLite does not define what a query sees of rows
  // changed while it is being stepped.
  std::vector<Kept> kept;
  {
    auto statement = database_->prepare(
        "SELECT entry, collection, body FROM withheld_documents WHERE id = ? AND cause = 'ban' ORDER BY "
        "entry");
    if (!statement.valid()) return OperatorOutcome::failed(database_->error());
    auto run = statement.run();
    run.bind(1, nickname);
    while (run.step() == StepResult::Row) {
      // The column's type tells the format: a blob is a packed body, anything else is read as
      // JSON. A body that cannot be decoded gives an empty optional, which the restoring loop
      // passes over.
      auto fields = run.columnType(2) == SQLITE_BLOB
                        ? platform::decodeFields(run.columnBlob(2), platform::BodyFormat::Packed)
                        : platform::decodeFields(run.columnText(2), platform::BodyFormat::Json);
      kept.push_back({run.columnInt(0), std::string(run.columnText(1)), std::move(fields)});
    }
  }
  int restored = 0;
  for (const auto& document : kept) {
    if (!document.fields) continue;  // a damaged body stays where it is kept
    // Looked up anew for each row, as an earlier one may have filled the place. With entries 3 and
    // 8 both kept for one game, 3 goes back, and 8 then finds a document there and stays aside.
    const auto now = documents_.get(document.collection, nickname);
    if (!now.ok()) return OperatorOutcome::failed(*now.error);
    // A document the player has written since stays, and the kept one with it.
    if (!now.documents.empty()) continue;
    // Goes through the document table's own put and not a copy of the row, since withhold deleted
    // the index rows without keeping them.
    if (auto error = documents_.put(document.collection, nickname, *document.fields))
      return OperatorOutcome::failed(*error);
    if (auto error = execute(*database_, "DELETE FROM withheld_documents WHERE entry = ?", {document.entry}))
      return OperatorOutcome::failed(*error);
    ++restored;
  }
  if (auto error = insertAudit({platform::timestampNow(), "unban", nickname, ""}))
    return OperatorOutcome::failed(*error);
  if (!transaction.commit()) return OperatorOutcome::failed(database_->error());
  return OperatorOutcome::succeeded(fmt::format("unbanned {}; {} score{} back in the rankings", nickname,
                                                restored, restored == 1 ? "" : "s"));
}

// Takes the lock that insertAudit leaves to its caller. The change count moves on here too, so a
// line recorded this way also makes the watching servers announce a change.
std::optional<std::string> SqliteStore::recordAudit(const AuditEntry& entry) {
  std::lock_guard lock(mutex_);
  return insertAudit(entry);
}

AuditResult SqliteStore::audit() {
  std::lock_guard lock(mutex_);
  auto statement = database_->prepare("SELECT at, action, subject, detail FROM audit ORDER BY entry");
  if (!statement.valid()) return {{}, database_->error()};
  AuditResult result;
  auto run = statement.run();
  // Entries come in the order they were written. A failure midway gives the error with an empty
  // list, not the part read so far.
  for (auto step = run.step(); step != StepResult::Done; step = run.step()) {
    if (step == StepResult::Failed) return {{}, database_->error()};
    result.entries.push_back({timestampOf(run.columnInt(0)), std::string(run.columnText(1)),
                              std::string(run.columnText(2)), std::string(run.columnText(3))});
  }
  return result;
}

// Closes the running period in one transaction: numbers it, keeps each game's top ten, archives
// and empties the games, then sets the period document for the next. A second call after a close
// judges the updated document, so whether it closes again depends on periodDue alone.
PeriodCloseResult SqliteStore::closePeriod(const PeriodClosing& closing) {
  std::lock_guard lock(mutex_);
  platform::SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return {std::nullopt, database_->error()};
  const auto period = documents_.get(platform::kPeriodCollection, platform::kPeriodDocument);
  if (!period.ok()) return {std::nullopt, period.error};
  const auto fields = period.documents.empty() ? platform::Fields{} : period.documents.front().fields;
  // Neither a number nor an error: nothing was due and nothing has been changed.
  if (!periodDue(fields, closing)) return {};

  // The first period closed is number 1 and has no known start. Later ones take the highest number
  // plus one and start where the last one ended: after periods 1 and 2 this is 3, started at the
  // closed_at of 2.
  int number = 1;
  std::optional<std::int64_t> startedAt;
  {
    auto statement = database_->prepare("SELECT number, closed_at FROM periods ORDER BY number DESC LIMIT 1");
    if (!statement.valid()) return {std::nullopt, database_->error()};
    auto run = statement.run();
    if (run.step() == StepResult::Row) {
      number = static_cast<int>(run.columnInt(0)) + 1;
      startedAt = run.columnInt(1);
    }
  }
  const auto now = platform::timestampNow();
  // Bound by hand because execute takes only text and integers, and started_at may have to be
  // NULL. standings() reads that NULL back as a period without a start.
  auto statement = database_->prepare("INSERT INTO periods (number, started_at, closed_at) VALUES (?, ?, ?)");
  if (!statement.valid()) return {std::nullopt, database_->error()};
  {
    auto run = statement.run();
    run.bind(1, static_cast<std::int64_t>(number));
    startedAt ? run.bind(2, *startedAt) : run.bindNull(2);
    run.bind(3, micros(now));
    if (run.step() != StepResult::Done) return {std::nullopt, database_->error()};
  }
  for (const auto* game : kScoreCollections) {
    // Must be read before the documents of the game are deleted further down.
    const auto top = documents_.query({.collection = game, .orderByDescending = "score", .limit = 10});
    if (!top.ok()) return {std::nullopt, top.error};
    std::int64_t place = 0;
    for (const auto& document : top.documents) {
      // get_if accepts a null pointer, so a missing score and one of another type both give null
      // here, and are recorded as 0.
      const auto* score = std::get_if<std::int32_t>(document.find("score"));
      // Places count from 1 in the order of the query, so two equal scores still get places of
      // their own, as the primary key demands.
      if (auto error =
              execute(*database_,
                      "INSERT INTO standings (period, game, place, nickname, score) VALUES (?, ?, ?, ?, ?)",
                      {static_cast<std::int64_t>(number), game, ++place, textOf(document, "nickname"),
                       static_cast<std::int64_t>(score ? *score : 0)}))
        return {std::nullopt, error};
    }
    // The order matters: every document of the game is copied to the archive, not just the ten
    // above, before its index rows and the document itself are deleted.
    for (const char* sql :
         {"INSERT INTO archived_documents (period, collection, id, body) "
          "SELECT ?, collection, id, body FROM documents WHERE collection = ?",
          "DELETE FROM field_index WHERE collection = ?1", "DELETE FROM documents WHERE collection = ?1"}) {
      // Only the INSERT takes the period number, as its first parameter; the two deletions have
      // the game as their only one.
      const bool numbered = std::string_view(sql).starts_with("INSERT");
      auto error = numbered ? execute(*database_, sql, {static_cast<std::int64_t>(number), game})
                            : execute(*database_, sql, {game});
      if (error) return {std::nullopt, error};
    }
    // The claims and runs of the period closed rank nothing in the next one.
    if (auto error = dropRuns(game, "")) return {std::nullopt, error};
  }
  // Reckoned from the caller's closing.now, whereas the period's row and the audit line carry the
  // time read above.
  const auto next = periodFieldsAfterClose(fields, closing.now);
  if (next != fields) {
    if (auto error = documents_.put(platform::kPeriodCollection, platform::kPeriodDocument, next))
      return {std::nullopt, error};
  }
  const auto end = platform::periodEndIn(next, platform::PeriodGame::Second);
  if (auto error =
          insertAudit({now, "close-period", fmt::format("period {}", number),
                       fmt::format("closed by the {}; the next ends {}", closing.by,
                                   end ? platform::wallClockText(*end) : "when the operator sets it")}))
    return {std::nullopt, error};
  if (!transaction.commit()) return {std::nullopt, database_->error()};
  // The number is given only once the commit has succeeded, so a caller that sees one can rely on
  // the period being closed.
  return {number, std::nullopt};
}

// Reads the periods first and then hangs the placings on them, so a period in which nobody scored
// is still listed, with empty standings.
StandingsResult SqliteStore::standings() {
  std::lock_guard lock(mutex_);
  StandingsResult result;
  {
    auto statement = database_->prepare("SELECT number, started_at, closed_at FROM periods ORDER BY number");
    if (!statement.valid()) return {{}, database_->error()};
    auto run = statement.run();
    while (run.step() == StepResult::Row) {
      ClosedPeriod period;
      period.number = static_cast<int>(run.columnInt(0));
      if (run.columnType(1) != SQLITE_NULL) period.startedAt = timestampOf(run.columnInt(1));
      period.closedAt = timestampOf(run.columnInt(2));
      result.periods.push_back(std::move(period));
    }
  }
  auto statement =
      database_->prepare("SELECT period, game, place, nickname, score FROM standings ORDER BY period, place");
  if (!statement.valid()) return {{}, database_->error()};
  auto run = statement.run();
  while (run.step() == StepResult::Row) {
    const auto number = static_cast<int>(run.columnInt(0));
    const auto period = std::find_if(result.periods.begin(), result.periods.end(),
                                     [&](const ClosedPeriod& p) { return p.number == number; });
    // A placing whose period is not in the list has nowhere to go and is passed over.
    if (period == result.periods.end()) continue;
    period->standings.push_back({std::string(run.columnText(1)), static_cast<int>(run.columnInt(2)),
                                 std::string(run.columnText(3)),
                                 static_cast<std::int32_t>(run.columnInt(4))});
  }
  // The query orders by place across all games, so the games' lines are mixed: the first of each,
  // then the second of each. This puts each period's lines in their final order.
  for (auto& period : result.periods) sortStandings(period.standings);
  return result;
}

// The first call on a working database starts the polling thread; later calls only swap the
// function. An empty function silences the announcements while the thread goes on counting.
void SqliteStore::watchChanges(std::function<void(const CollectionChange&)> changed) {
  {
    std::lock_guard lock(changedMutex_);
    changed_ = std::move(changed);
  }
  if (!poller_.joinable() && database_->ok()) {
    // Counted from now: what an operator does from here on reaches the function.
    poller_ = std::thread([this, seen = operatorChanges()] {
      nameThisThread("sqlite-watch");
      pollOperatorChanges(seen);
    });
  }
}

// Holds mutex_ for the reading only. An empty result means that the count could not be read, not
// that it is zero.
std::optional<std::int64_t> SqliteStore::operatorChanges() {
  std::lock_guard lock(mutex_);
  auto statement = database_->prepare("SELECT count FROM operator_changes");
  if (!statement.valid()) return std::nullopt;
  auto run = statement.run();
  if (run.step() != StepResult::Row) return std::nullopt;
  return run.columnInt(0);
}

// Every operator's action moves the change count on (with its line of the audit): then rankings
// and trusted sessions may be wrong, and are read again. (A score another server wrote shows
// within the rankings' age limit.)
void SqliteStore::pollOperatorChanges(std::optional<std::int64_t> seen) {
  constexpr auto kEvery = std::chrono::milliseconds(100);
  std::unique_lock wait(pollMutex_);
  // The wait gives false when the time is up, which leads to one more look at the count, and true
  // once stopping_ is set, which ends the thread without waiting out the interval.
  while (!pollWake_.wait_for(wait, kEvery, [this] { return stopping_; })) {
    const auto count = operatorChanges();
    // With 4 seen, a count of 4 is no news, and a count of 6 gives one round of announcements for
    // both actions. If the count could not be read at the start, the first one that can be read is
    // taken as a change.
    const bool moved = count && count != seen;
    // A failed reading leaves the old value, so a change made meanwhile is still noticed at the
    // next good one.
    if (count) seen = count;
    if (!moved) continue;
    // Held through the calls, so watchChanges, called from another thread, waits for a round under
    // way and the old function is not called after it returns. mutex_ is free again by now, so the
    // function may read from the store.
    std::lock_guard lock(changedMutex_);
    if (!changed_) continue;
    // The count does not say what was changed, so each score collection is announced as a whole,
    // and then the accounts.
    for (const auto* collection : kScoreCollections) changed_({collection, std::nullopt});
    changed_({kAccountsChanged, std::nullopt});
  }
}

}  // namespace server
