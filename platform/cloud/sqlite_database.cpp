/*
 * Wraps a SQLite connection, its prepared statements and its transactions so that failures come
 * back as return values, with their text kept in error_. A statement is prepared once and used
 * through a Run: bind the parameters, step, read the columns, and the destructor readies it for
 * the next use. Without a connection, prepare returns a default statement, and step reports Failed
 * when there is no statement behind it. A transaction that began rolls back on destruction unless
 * commit was called.
 */
#include "platform/cloud/sqlite_database.h"

#include <fmt/format.h>

namespace platform {

SqliteStatement::Run::~Run() {
  if (statement_ == nullptr) return;
  // Resetting ends the execution but keeps the bound values, so they are cleared separately; a
  // parameter left unbound in the next run is then null.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

SqliteStatement::Run& SqliteStatement::Run::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's view may end before step.
  // Parameters count from 1, columns from 0.
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement::Run& SqliteStatement::Run::bindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement::Run& SqliteStatement::Run::bind(int index, std::int64_t number) {
  sqlite3_bind_int64(statement_, index, number);
  return *this;
}

SqliteStatement::Run& SqliteStatement::Run::bind(int index, double number) {
  sqlite3_bind_double(statement_, index, number);
  return *this;
}

SqliteStatement::Run& SqliteStatement::Run::bindNull(int index) {
  sqlite3_bind_null(statement_, index);
  return *this;
}

StepResult SqliteStatement::Run::step() {
  if (statement_ == nullptr) return StepResult::Failed;
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
      return StepResult::Row;
    case SQLITE_DONE:
      return StepResult::Done;
    default:
      return StepResult::Failed;
  }
}

int SqliteStatement::Run::columnType(int index) const {
  return sqlite3_column_type(statement_, index);
}

std::string_view SqliteStatement::Run::columnText(int index) const {
  // The text is fetched before its length because fetching may convert the value. The view lasts
  // no longer than the next step or reset.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))};
}

std::string_view SqliteStatement::Run::columnBlob(int index) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
  if (bytes == nullptr) return {};
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))};
}

std::int64_t SqliteStatement::Run::columnInt(int index) const {
  return sqlite3_column_int64(statement_, index);
}

double SqliteStatement::Run::columnDouble(int index) const {
  return sqlite3_column_double(statement_, index);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) {
  sqlite3* connection = nullptr;
  const int opened = sqlite3_open_v2(
      file.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails; it carries the message and
    // must still be closed, after the message is read.
    error_ = fmt::format("cannot open {}: {}", file.string(),
                         connection ? sqlite3_errmsg(connection) : sqlite3_errstr(opened));
    sqlite3_close(connection);
    return;
  }
  connection_.reset(connection);
  // Another connection (the operator's tool, a second service) may hold the write lock briefly.
  sqlite3_busy_timeout(connection, 5000);
  if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=FULL")) {
    error_ = fmt::format("cannot set up {}: {}", file.string(), error_);
    connection_.reset();
  }
}

bool SqliteDatabase::execute(const char* sql) {
  // error_ stays as it is, so the reason the connection is missing is not overwritten.
  if (!connection_) return false;
  char* message = nullptr;
  if (sqlite3_exec(connection_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error_ = message ? message : sqlite3_errmsg(connection_.get());
    sqlite3_free(message);
    return false;
  }
  return true;
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
  if (!connection_) return {};
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(connection_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    noteFailure("preparing a statement");
    return {};
  }
  return SqliteStatement(statement);
}

void SqliteDatabase::noteFailure(std::string_view doing) {
  error_ =
      fmt::format("{}: {}", doing, connection_ ? sqlite3_errmsg(connection_.get()) : "database not open");
}

void SqliteDatabase::closeAfterFailure(std::string_view doing) {
  // The message is read from the connection, so it must be noted before the connection goes.
  noteFailure(doing);
  connection_.reset();
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at a
  // later write.
  begun_ = database_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  if (begun_ && !finished_) database_.execute("ROLLBACK");
}

bool SqliteTransaction::commit() {
  if (!begun_ || finished_) return false;
  finished_ = true;
  if (database_.execute("COMMIT")) return true;
  // A failed COMMIT can leave the transaction open, and finished_ already keeps the destructor
  // from ending it.
  database_.execute("ROLLBACK");
  return false;
}

}  // namespace platform
