#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class StepResult { Row, Done, Failed };

// One prepared statement. Values are bound by position (1-based); nothing is ever spliced into
// SQL text. A run of the statement is a `Run`, which resets the statement when it ends so no read
// snapshot is held open between calls.
class SqliteStatement {
 public:
  class Run {
   public:
    explicit Run(sqlite3_stmt* statement) : statement_(statement) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run();

    Run& bind(int index, std::string_view text);
    Run& bindBlob(int index, std::string_view bytes);
    Run& bind(int index, std::int64_t number);
    Run& bind(int index, double number);
    Run& bindNull(int index);

    StepResult step();
    int columnType(int index) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_NULL, ...
    std::string_view columnText(int index) const;
    std::string_view columnBlob(int index) const;
    std::int64_t columnInt(int index) const;
    double columnDouble(int index) const;

   private:
    sqlite3_stmt* statement_;
  };

  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}

  bool valid() const { return statement_ != nullptr; }
  Run run() { return Run(statement_.get()); }

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

class SqliteDatabase;

struct SqliteOptions {
  // How long a statement waits for another connection's write lock before it fails.
  std::chrono::milliseconds busyTimeout{5000};
  // The owner's own look at a file that passed the check, before anything writes to it: why the
  // file is not one of the owner's (another program's database), or nothing. Such a file is
  // treated as damaged.
  std::function<std::optional<std::string>(SqliteDatabase&)> recognise = {};
  // Opens an existing file only, to read it (see openSqliteReadOnly): nothing is created, made
  // private, moved aside or written; a damaged file is reported, and left as it is.
  bool readOnly = false;
};

// One connection to an SQLite file in WAL mode with full sync: a committed write is on disk.
// Used by one thread at a time. Failures never throw: `error()` says what went wrong last.
//
// Opening makes the file private (0600; SQLite gives its -wal and -shm files the same mode) and
// quick-checks it before anything writes to it. A damaged file (not a database, or failing the
// check) is moved aside with its companions, kept, never deleted (see damaged_file.h), and a fresh
// one is started; damageReport() then holds one line that says what was moved where.
class SqliteDatabase {
 public:
  explicit SqliteDatabase(std::filesystem::path file, SqliteOptions options = {});

  bool ok() const { return connection_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::filesystem::path& file() const { return file_; }
  // "FILE was damaged (REASON); moved it to TARGET and started a fresh one", when that happened.
  const std::optional<std::string>& damageReport() const { return damageReport_; }

  // Runs SQL that takes no values (schema, pragmas, transaction control).
  bool execute(const char* sql);
  // An invalid statement when preparing failed; `error()` says why.
  SqliteStatement prepare(const char* sql);
  // Records the connection's last error message, prefixed with what was being done.
  void noteFailure(std::string_view doing);
  // Records the failure as noteFailure does and closes the connection: ok() is false from now on.
  void closeAfterFailure(std::string_view doing);
  // How many failures of SQLite's the connection has recorded: a caller that compares the count
  // before and after a call tells a failure of the database from a refusal of its own.
  std::uint64_t failures() const { return failures_; }
  // Rolls back the transaction that is open, if one is (SQLite ends some itself when a statement
  // fails, on a full disk for one), keeping error() as the failure that made it end.
  void rollback();

 private:
  enum class Opened { Ready, Damaged, Failed };
  Opened open(std::string& damage);
  Opened failedOpening(std::string_view doing, std::string& damage);
  bool moveAsideAndReopen(const std::string& damage);

  struct Closer {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
  };
  std::filesystem::path file_;
  SqliteOptions options_;
  std::unique_ptr<sqlite3, Closer> connection_;
  std::string error_;
  std::uint64_t failures_ = 0;
  std::optional<std::string> damageReport_;
};

// What a full integrity check of a file found.
struct SqliteFileCheck {
  std::optional<std::string> damage;      // SQLite's findings, one a line
  std::optional<std::string> unreadable;  // why the file could not be checked (it is not known damaged)

  bool sound() const { return !damage && !unreadable; }
};

// A full integrity check of the file, on a read-only connection that changes nothing.
SqliteFileCheck checkSqliteFile(const std::filesystem::path& file);

// Opens an existing file read-only into `connection` (an SQLite result code). A file in WAL mode is
// read with its -shm file beside it, which SQLite makes when it is missing. In a folder that cannot
// be written, where that file can neither be made nor opened, a file whose log is empty is read
// as it stands (immutable): all of it is in the file, and a reader could not do otherwise.
int openSqliteReadOnly(const std::filesystem::path& file, sqlite3*& connection);

// BEGIN IMMEDIATE on construction (so a read-then-write cannot lose a race with another writer),
// ROLLBACK on destruction unless committed.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& database);
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();

  bool begun() const { return begun_; }
  bool commit();

 private:
  SqliteDatabase& database_;
  bool begun_ = false;
  bool finished_ = false;
};

}  // namespace platform
