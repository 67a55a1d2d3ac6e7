/*
 * Keeps the settings in one SQLite table and copies them into the caller's SettingsMap. open()
 * connects, passing foreignLayout along as the test that tells this store from another file, then
 * creates the table, prepares the write statements and loads the rows; the first step that fails
 * closes everything again. write(), erase() and eraseAll() need a successful open() and share
 * run(), which turns a failed step into lastError_. readSaved() stands apart: it is static and
 * reads through its own read-only connection, so it still serves after open() has failed.
 */
#include "platform/settings/settings_database.h"

#include <fmt/format.h>

#include <limits>

namespace platform {

namespace {

// Marks the file as this app's settings store, so a foreign SQLite file is not taken for one.
constexpr int kApplicationId = 0x41484753;  // "AHGS"
// Raising this makes foreignLayout reject stores that carry the old number, so existing files need
// converting before that check sees them.
constexpr int kLayoutVersion = 1;
// Only this app writes the file; the wait covers another program briefly holding the write lock.
constexpr std::chrono::milliseconds kBusyTimeout{500};

// Why the file is not a settings store of this app, or nothing when it is one or is new.
std::optional<std::string> foreignLayout(SqliteDatabase& database) {
  SqliteStatement layout = database.prepare(
      "SELECT (SELECT count(*) FROM sqlite_schema), application_id, user_version, "
      "(SELECT group_concat(name || ':' || pk, ',') FROM "
      "(SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid)) "
      "FROM pragma_application_id, pragma_user_version");
  auto run = layout.run();
  if (run.step() != StepResult::Row) return "its layout cannot be read";
  const auto objects = run.columnInt(0);
  const auto applicationId = run.columnInt(1);
  const auto version = run.columnInt(2);
  const std::string columns(run.columnText(3));
  // A new, empty database has no schema objects and zero in both header fields. One that holds a
  // table but still has application id 0 is not fresh, and is reported as foreign.
  const bool fresh = objects == 0 && applicationId == 0 && version == 0;
  const bool ours =
      applicationId == kApplicationId && version == kLayoutVersion && columns == "key:1,value:0";
  if (fresh || ours) return std::nullopt;
  return fmt::format("not a settings store of this app (application id {}, version {}, columns '{}')",
                     applicationId, version, columns);
}

// Puts one stored row into `values`: false when its value is neither a 32-bit integer nor text.
bool takeValue(SettingsMap& values, std::string_view key, int type, std::int64_t number,
               std::string_view text) {
  // Both limits are included: 2147483647 is kept, while 2147483648 returns false instead of being
  // cut down to an int. Reals and blobs also end in false, and the caller counts them.
  if (type == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
      number <= std::numeric_limits<int>::max()) {
    values.insert_or_assign(std::string(key), static_cast<int>(number));
  } else if (type == SQLITE_TEXT) {
    values.insert_or_assign(std::string(key), std::string(text));
  } else {
    return false;
  }
  return true;
}

// A file: address for SQLite, with the characters a path may hold and an address may not escaped.
std::string fileUri(const std::filesystem::path& file, std::string_view parameters) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    // In a file: address '?' starts the parameters, '#' starts a fragment and '%' starts an
    // escape, so a bare one would make SQLite open a different path. For example, "/a/50%#1.db"
    // with "mode=ro" becomes "file:/a/50%25%231.db?mode=ro".
    if (c == '%' || c == '?' || c == '#') {
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      uri += c;
    }
  }
  return uri + "?" + std::string(parameters);
}

std::optional<std::string> readRows(const std::string& uri, SettingsMap& values, int& unusable) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(uri.c_str(), &raw,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite usually hands back a connection even when opening fails, and it must be closed too, so
  // it gets its owner before the result is checked. It is null only when no memory could be had
  // for it, hence the two sources of the error text below.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection(raw, &sqlite3_close);
  if (opened != SQLITE_OK) return raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened);
  sqlite3_stmt* rawStatement = nullptr;
  // The application id is tested inside the query, so a file with another id yields no rows and
  // ends as a success with an empty map, not as an error.
  const std::string sql = fmt::format(
      "SELECT key, value FROM settings WHERE (SELECT application_id FROM pragma_application_id) = {}",
      kApplicationId);
  if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &rawStatement, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(raw);
  // Declared after the connection so that it is destroyed first: sqlite3_close refuses to close a
  // connection that still has an unfinalized statement.
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement, &sqlite3_finalize);
  SettingsMap read;
  int left = 0;
  int step;
  while ((step = sqlite3_step(rawStatement)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rawStatement, 0));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rawStatement, 1));
    const std::string_view textView(
        text ? text : "", text ? static_cast<std::size_t>(sqlite3_column_bytes(rawStatement, 1)) : 0);
    if (!takeValue(read, key ? key : "", sqlite3_column_type(rawStatement, 1),
                   sqlite3_column_int64(rawStatement, 1), textView))
      ++left;
  }
  if (step != SQLITE_DONE) return sqlite3_errmsg(raw);
  // The caller's map and count change only here, after the last row was read. A failure halfway
  // leaves both as they were, so readSaved can try again with another address.
  values = std::move(read);
  unusable = left;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SettingsDatabase::readSaved(const std::filesystem::path& file, SettingsMap& values,
                                                       int& unusable) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(file, missing)) return "there is no settings file";
  auto error = readRows(fileUri(file, "mode=ro"), values, unusable);
  if (!error) return std::nullopt;
  // Reading a WAL file needs its shared-memory companion; without one (a full disk, a read-only
  // folder) the file alone is read as it stands, but only when no log of later writes sits beside it.
  const auto log = std::filesystem::path(file.string() + "-wal");
  // If the size cannot be read, file_size returns its largest value, not 0, so the log counts as
  // holding later writes and the first error is returned. Opening as immutable ignores the log,
  // which would silently give outdated values.
  const bool noLaterWrites =
      !std::filesystem::exists(log, missing) || std::filesystem::file_size(log, missing) == 0;
  if (!noLaterWrites) return error;
  return readRows(fileUri(file, "immutable=1"), values, unusable);
}

SettingsDatabase::OpenResult SettingsDatabase::open(const std::filesystem::path& file, SettingsMap& values) {
  close();
  values.clear();
  database_ = std::make_unique<SqliteDatabase>(file, SqliteOptions{kBusyTimeout, foreignLayout});
  int unusable = 0;
  // The chain stops at the first step that fails, and its order matters: the statements can be
  // prepared only once the table exists, and load() runs last.
  const char* failedStep = !database_->ok()          ? "opening"
                           : !createLayout()         ? "creating the settings table"
                           : !prepareStatements()    ? "preparing the statements"
                           : !load(values, unusable) ? "reading the settings"
                                                     : nullptr;
  if (failedStep == nullptr) return {true, {}, database_->damageReport(), unusable};
  // The reason is built before close(), which destroys the connection that holds the error text.
  // The map is cleared because load() may have added some rows before it failed.
  std::string reason = fmt::format("{}: {}", failedStep, database_->error());
  values.clear();
  close();
  return {false, std::move(reason), std::nullopt, 0};
}

// The statements go before the connection because they belong to it. Calling this when nothing is
// open changes nothing, which lets open() begin with it.
void SettingsDatabase::close() {
  write_ = {};
  erase_ = {};
  eraseAll_ = {};
  database_.reset();
}

bool SettingsDatabase::createLayout() {
  // The table and both header numbers are committed together. If the table alone reached the disk,
  // the next open would find one object with application id 0 and take the file for a foreign one.
  // On an existing store this leaves the rows alone.
  const std::string sql = fmt::format(
      "BEGIN;"
      "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
      "PRAGMA application_id = {};"
      "PRAGMA user_version = {};"
      "COMMIT;",
      kApplicationId, kLayoutVersion);
  if (database_->execute(sql.c_str())) return true;
  // A statement that fails after BEGIN can leave the transaction open, so it is rolled back. The
  // message is copied first because the rollback uses the same connection and may replace it.
  const std::string error = database_->error();
  database_->execute("ROLLBACK");
  lastError_ = error;
  return false;
}

bool SettingsDatabase::prepareStatements() {
  write_ = database_->prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)");
  erase_ = database_->prepare("DELETE FROM settings WHERE key = ?1");
  eraseAll_ = database_->prepare("DELETE FROM settings");
  return write_.valid() && erase_.valid() && eraseAll_.valid();
}

bool SettingsDatabase::load(SettingsMap& values, int& unusable) {
  SqliteStatement all = database_->prepare("SELECT key, value FROM settings");
  auto rows = all.run();
  StepResult step;
  while ((step = rows.step()) == StepResult::Row) {
    // The type is read before the value, since SQLite no longer defines a column's type once
    // reading it as text has converted it.
    const int type = rows.columnType(1);
    if (!takeValue(values, rows.columnText(0), type, type == SQLITE_INTEGER ? rows.columnInt(1) : 0,
                   rows.columnText(1)))
      ++unusable;
  }
  if (step == StepResult::Done) return true;
  database_->noteFailure("reading the settings");
  return false;
}

bool SettingsDatabase::write(std::string_view key, const SettingValue& value) {
  auto statement = write_.run();
  statement.bind(1, key);
  if (const int* number = std::get_if<int>(&value)) {
    statement.bind(2, std::int64_t{*number});
  } else {
    statement.bind(2, std::string_view(std::get<std::string>(value)));
  }
  return run(statement);
}

// Erasing a key that has no row still succeeds, because a DELETE that matches nothing also ends
// with Done.
bool SettingsDatabase::erase(std::string_view key) {
  auto statement = erase_.run();
  statement.bind(1, key);
  return run(statement);
}

bool SettingsDatabase::eraseAll() {
  auto statement = eraseAll_.run();
  return run(statement);
}

// None of the three write statements returns rows, so any result but Done is a failure. The
// failure path uses database_ unchecked, which is one reason callers test isOpen() first.
bool SettingsDatabase::run(SqliteStatement::Run& statement) {
  if (statement.step() == StepResult::Done) return true;
  database_->noteFailure("writing");
  lastError_ = database_->error();
  return false;
}

}  // namespace platform
