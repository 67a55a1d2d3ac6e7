/*
 * Stores and looks up accounts in SQLite and makes spellings that share a nickname key count as
 * one name. The table class keeps its statements prepared for its lifetime, and its public methods
 * bind one, step it and turn the outcome into a value or an error text. A nickname is checked
 * against the keys of the accounts and of the reserved names before it is written together with
 * its own key. addNicknameKeys has to succeed on an older database before the table's nickname
 * statements can work, since they use the column it adds.
 */
#include "platform/cloud/account_table.h"

#include <fmt/format.h>
#include <sodium.h>

#include "platform/cloud/competition_games.h"
#include "platform/cloud/credential_checks.h"
#include "platform/cloud/nickname_key.h"

namespace platform {

// Draws each character by itself with an index from 0 to 61. The array's size counts the closing
// NUL, so without the - 1 an id could contain a zero byte.
std::string newAccountId() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kLength = 28;
  std::string id(kLength, ' ');
  for (auto& c : id) c = kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)];
  return id;
}

namespace {

// readOne takes these columns by position, 0 to 3, and fills StoredAccount in the same order, so a
// change here must be made in both other places.
constexpr const char* kColumns = "id, email, display_name, password_hash";
constexpr const char* kSetOnce = "the nickname is set once, at sign-up, and cannot be changed";

// For calls that find the database already failed and so never touch their statement.
std::string unavailable(const SqliteDatabase& database) {
  return fmt::format("account store unavailable: {}", database.error());
}

}  // namespace

// insert_ leaves name_key null; rename_ writes the key along with the name. nameHolder_ leaves out
// the asking account (?1) and also compares the exact name (?3), which finds accounts that have a
// name but no key. A reserved name gives it an empty id, because only the presence of a row
// counts.
AccountTable::AccountTable(SqliteDatabase& database)
    : database_(database),
      byEmail_(
          database.prepare(fmt::format("SELECT {} FROM accounts WHERE email_key = ?1", kColumns).c_str())),
      byId_(database.prepare(fmt::format("SELECT {} FROM accounts WHERE id = ?1", kColumns).c_str())),
      insert_(database.prepare(
          "INSERT INTO accounts (id, email, email_key, password_hash, display_name, created_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")),
      nameKeyHolder_(database.prepare("SELECT display_name FROM accounts WHERE name_key = ?1 UNION ALL "
                                      "SELECT display_name FROM reserved_names WHERE name_key = ?1 LIMIT 1")),
      nameHolder_(database.prepare(
          "SELECT id FROM accounts WHERE (name_key = ?2 OR display_name = ?3) AND id <> ?1 UNION ALL "
          "SELECT '' FROM reserved_names WHERE name_key = ?2 LIMIT 1")),
      rename_(database.prepare(
          "UPDATE accounts SET display_name = ?2, name_key = ?3 WHERE id = ?1 AND display_name = '' "
          "RETURNING id")),
      setPassword_(database.prepare("UPDATE accounts SET password_hash = ?2 WHERE id = ?1 RETURNING id")),
      rehash_(
          database.prepare("UPDATE accounts SET password_hash = ?3 WHERE id = ?1 AND password_hash = ?2")) {}

// Searches by emailKey of the address, the same form insert stores, rather than by the address as
// typed.
AccountLookup AccountTable::findByEmail(std::string_view email) {
  if (!database_.ok()) return {std::nullopt, unavailable(database_)};
  auto run = byEmail_.run();
  run.bind(1, std::string_view(emailKey(email)));
  return readOne(run);
}

AccountLookup AccountTable::findById(std::string_view id) {
  if (!database_.ok()) return {std::nullopt, unavailable(database_)};
  auto run = byId_.run();
  run.bind(1, id);
  return readOne(run);
}

// Expects a run whose parameters are bound and steps it once. No row is an answer, not an error:
// both fields of the result stay empty.
AccountLookup AccountTable::readOne(SqliteStatement::Run& run) {
  switch (run.step()) {
    case StepResult::Row:
      return {StoredAccount{std::string(run.columnText(0)), std::string(run.columnText(1)),
                            std::string(run.columnText(2)), std::string(run.columnText(3))},
              std::nullopt};
    case StepResult::Done:
      return {};
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("reading an account");
  return {std::nullopt, database_.error()};
}

// An INSERT without RETURNING gives no row, so Done is the only success; a broken constraint
// arrives as a failed step and returns the database's error.
std::optional<std::string> AccountTable::insert(const StoredAccount& account, Timestamp createdAt) {
  if (!database_.ok()) return unavailable(database_);
  auto run = insert_.run();
  run.bind(1, std::string_view(account.id))
      .bind(2, std::string_view(account.email))
      .bind(3, std::string_view(emailKey(account.email)))
      .bind(4, std::string_view(account.passwordHash))
      .bind(5, std::string_view(account.displayName))
      .bind(6, std::int64_t{createdAt.time_since_epoch().count()});
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("creating an account");
  return database_.error();
}

// A nickname with an empty key is reported as held by no one, yet setDisplayName refuses it, so an
// empty answer here does not promise that the name can be set.
NicknameLookup AccountTable::findNicknameHolder(std::string_view nickname) {
  if (!database_.ok()) return {std::nullopt, unavailable(database_)};
  const auto key = nicknameKey(nickname);
  if (key.empty()) return {};
  auto run = nameKeyHolder_.run();
  run.bind(1, std::string_view(key));
  switch (run.step()) {
    case StepResult::Row:
      return {std::string(run.columnText(0)), std::nullopt};
    case StepResult::Done:
      return {};
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("looking up a nickname");
  return {std::nullopt, database_.error()};
}

std::optional<std::string> AccountTable::setDisplayName(std::string_view id, std::string_view displayName) {
  if (!database_.ok()) return unavailable(database_);
  const auto current = findById(id);
  if (current.error) return current.error;
  if (!current.account) return "the signed-in account no longer exists";
  // The comparison is exact: an account named "Ada" may send "Ada" again, but "ada" gets kSetOnce.
  // An empty name for an account still unnamed also ends here, with nothing written.
  if (current.account->displayName == displayName) return std::nullopt;  // set already: a repeat
  if (!current.account->displayName.empty()) return kSetOnce;
  const auto key = nicknameKey(displayName);
  if (key.empty()) return "the nickname cannot be compared with the others'";
  auto holder = nameHolder_.run();
  holder.bind(1, id).bind(2, std::string_view(key)).bind(3, displayName);
  switch (holder.step()) {
    case StepResult::Row:
      return "the nickname is taken";
    case StepResult::Done:
      break;
    case StepResult::Failed:
      database_.noteFailure("checking the display name");
      return database_.error();
  }
  // The update matches only while display_name is still empty, so a name stored after the check
  // above is not overwritten. RETURNING tells the cases apart: a row means renamed, Done means
  // nothing matched.
  auto run = rename_.run();
  run.bind(1, id).bind(2, displayName).bind(3, std::string_view(key));
  switch (run.step()) {
    case StepResult::Row:
      return std::nullopt;
    case StepResult::Done:
      return kSetOnce;  // named meanwhile
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("setting the display name");
  return database_.error();
}

namespace {

// For each row of `names` (a text, and the name to key), runs `keep` with the text as ?1 and the
// name's key as ?2.
bool keyEach(SqliteDatabase& database, const char* names, const char* keep, std::string_view doing) {
  // A name without a key is passed over and does not fail the whole run.
  auto rows = database.prepare(names);
  auto keeper = database.prepare(keep);
  auto run = rows.run();
  StepResult step;
  while ((step = run.step()) == StepResult::Row) {
    const auto key = nicknameKey(run.columnText(1));
    if (key.empty()) continue;
    auto kept = keeper.run();
    kept.bind(1, run.columnText(0)).bind(2, std::string_view(key));
    // Leaves step at Row, so the test after the loop reports a failed write just as it does a
    // failed read.
    if (kept.step() == StepResult::Failed) break;
  }
  if (step == StepResult::Done) return true;
  database.noteFailure(doing);
  return false;
}

// The new column is the sign by which addNicknameKeys knows the work is done, so column, keys and
// reservations are committed together. Accounts come first because the reservations skip keys an
// account already has. If two accounts share a key, the first by created_at gets it and NOT EXISTS
// leaves the second one's null. Documents select their id twice, as it is both the text to store
// and the name to key.
bool fillNicknameKeys(SqliteDatabase& database) {
  SqliteTransaction transaction(database);
  return transaction.begun() && database.execute("ALTER TABLE accounts ADD COLUMN name_key TEXT") &&
         keyEach(database,
                 "SELECT id, display_name FROM accounts WHERE display_name <> '' ORDER BY created_at, id",
                 "UPDATE accounts SET name_key = ?2 WHERE id = ?1 AND NOT EXISTS "
                 "(SELECT 1 FROM accounts WHERE name_key = ?2)",
                 "giving the accounts their nickname keys") &&
         keyEach(
             database,
             ("SELECT DISTINCT id, id FROM documents WHERE collection IN ('users', " +
              scoreCollectionsSqlList() + ") AND id NOT IN (SELECT display_name FROM accounts) ORDER BY id")
                 .c_str(),
             "INSERT INTO reserved_names (name_key, display_name) SELECT ?2, ?1 WHERE NOT EXISTS "
             "(SELECT 1 FROM accounts WHERE name_key = ?2) ON CONFLICT DO NOTHING",
             "reserving the names of documents no account holds") &&
         transaction.commit();
}

}  // namespace

// A row means the column exists and the filling is skipped; Done means it is still to be added.
// The index comes after the filling and is asked for on both paths. SQLite's unique indexes accept
// many nulls, so accounts without a key do not collide.
bool addNicknameKeys(SqliteDatabase& database) {
  const auto found = [&] {
    auto columns = database.prepare("SELECT 1 FROM pragma_table_info('accounts') WHERE name = 'name_key'");
    return columns.run().step();
  }();
  if (found == StepResult::Failed) {
    database.noteFailure("reading the accounts table's columns");
    return false;
  }
  if (found == StepResult::Done && !fillNicknameKeys(database)) return false;
  return database.execute("CREATE UNIQUE INDEX IF NOT EXISTS account_name_key ON accounts (name_key)");
}

std::optional<std::string> AccountTable::setPasswordHash(std::string_view id, std::string_view passwordHash) {
  if (!database_.ok()) return unavailable(database_);
  auto run = setPassword_.run();
  run.bind(1, id).bind(2, passwordHash);
  switch (run.step()) {
    case StepResult::Row:
      // The first step yields the RETURNING row; success is reported only once a second step shows
      // that the statement ran to its end.
      if (run.step() == StepResult::Done) return std::nullopt;
      break;
    case StepResult::Done:
      return "the account no longer exists";
    case StepResult::Failed:
      break;
  }
  database_.noteFailure("setting a new password");
  return database_.error();
}

// Done is returned whether or not a row matched. If a sign-in checked hash A and a reset has since
// stored B, the WHERE finds nothing, B stays and the call still succeeds; an account that is gone
// gives the same result.
std::optional<std::string> AccountTable::rehashPassword(std::string_view id, std::string_view verifiedHash,
                                                        std::string_view newHash) {
  if (!database_.ok()) return unavailable(database_);
  auto run = rehash_.run();
  run.bind(1, id).bind(2, verifiedHash).bind(3, newHash);
  if (run.step() == StepResult::Done) return std::nullopt;
  database_.noteFailure("storing a password hash of the current cost");
  return database_.error();
}

}  // namespace platform
