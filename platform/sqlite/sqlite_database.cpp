/*
 * Wraps SQLite connections, statements and transactions, and decides at opening whether a file can
 * be used. The SqliteDatabase constructor runs open(), which checks the file before it changes the
 * journal mode; a damaged file is moved aside and open() runs once more, unless the database is
 * read-only. After that, callers prepare a statement, bind and step it through a Run, and read
 * columns before the next step. Failures are returned as values, with the text kept in error_. Two
 * free functions at the end open a file read-only and check its integrity on a connection of their
 * own.
 */
#include "platform/sqlite/sqlite_database.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/sqlite/damaged_file.h"

namespace platform {

// Resetting ends the statement's read or write, and clearing the bindings sets the parameters back
// to NULL, so the next Run cannot pick up values from this one.
SqliteStatement::Run::~Run() {
  if (statement_ == nullptr) return;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

SqliteStatement::Run& SqliteStatement::Run::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may be gone
  // before step().
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement::Run& SqliteStatement::Run::bindBlob(int index, std::string_view bytes) {
  // A view whose data pointer is null binds NULL, not an empty blob; the text overload behaves the
  // same way.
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
  // Run on an invalid statement ends here, so a caller that did not check valid() still gets
  // Failed.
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
  // The text has to be fetched before its size, because this call may convert the value and so
  // change the byte count. The view points into SQLite's memory and ends with the next step or
  // with the Run.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  // NULL and empty text both come back as an empty view; columnType tells them apart.
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))};
}

std::string_view SqliteStatement::Run::columnBlob(int index) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
  if (bytes == nullptr) return {};
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))};
}

std::int64_t SqliteStatement::Run::columnInt(int index) const {
  // SQLite converts when the stored type differs: NULL reads as 0 and the text "12" as 12. Check
  // columnType first where that matters.
  return sqlite3_column_int64(statement_, index);
}

double SqliteStatement::Run::columnDouble(int index) const {
  return sqlite3_column_double(statement_, index);
}

namespace {

constexpr std::array<std::string_view, 2> kCompanions = {"-wal", "-shm"};

bool isDamageCode(int code) {
  // Extended codes carry the primary one in the low eight bits: SQLITE_CORRUPT_VTAB is 267, and
  // 267 & 0xff is 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Creates the file private when it is missing and makes an existing one (and its companions)
// private, so nobody else on the machine reads accounts, sessions or settings.
std::optional<std::string> makePrivate(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fmt::format("cannot create {}: {}", file.string(), std::strerror(errno));
  // The mode given to open() applies only to a file it creates, so an existing file needs this
  // call.
  const bool privateNow = ::fchmod(fd, 0600) == 0;
  // Copied before the close, which may change errno.
  const std::string chmodError = privateNow ? "" : std::strerror(errno);
  ::close(fd);
  if (!privateNow) return fmt::format("cannot make {} private: {}", file.string(), chmodError);
  for (std::string_view suffix : kCompanions) {
    std::error_code ignored;  // a companion that is not there is made with the file's mode later
    std::filesystem::permissions(file.string() + std::string(suffix),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ignored);
  }
  return std::nullopt;
}

}  // namespace

SqliteDatabase::SqliteDatabase(std::filesystem::path file, SqliteOptions options)
    : file_(std::move(file)), options_(std::move(options)) {
  std::string damage;
  // Ready and Failed both end here; ok() tells them apart, as a failed opening leaves no
  // connection.
  if (open(damage) != Opened::Damaged) return;
  if (!options_.readOnly) {
    moveAsideAndReopen(damage);
    return;
  }
  connection_.reset();
  error_ = fmt::format("{} is damaged ({}); left as it is", file_.string(), damage);
}

// Ready leaves the connection in place. Failed sets error_ and leaves connection_ empty. Damaged
// puts the reason in `damage` and may leave the connection open, so the caller has to reset it
// before it touches the file.
SqliteDatabase::Opened SqliteDatabase::open(std::string& damage) {
  connection_.reset();
  if (options_.readOnly && !std::filesystem::exists(file_)) {
    error_ = fmt::format("there is no {}", file_.string());
    return Opened::Failed;
  }
  if (auto error = options_.readOnly ? std::nullopt : makePrivate(file_)) {
    error_ = *error;
    return Opened::Failed;
  }
  sqlite3* connection = nullptr;
  const int opened =
      options_.readOnly
          ? openSqliteReadOnly(file_, connection)
          : sqlite3_open_v2(file_.c_str(), &connection,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before the result is looked at: SQLite usually hands out a handle even when opening
  // fails, and it must be closed.
  connection_.reset(connection);
  if (opened != SQLITE_OK) {
    error_ = fmt::format("cannot open {}: {}", file_.string(),
                         connection ? sqlite3_errmsg(connection) : sqlite3_errstr(opened));
    connection_.reset();
    return Opened::Failed;
  }
  // Another connection (the operator's tool, a second service) may hold the write lock briefly.
  sqlite3_busy_timeout(connection, static_cast<int>(options_.busyTimeout.count()));
  // Until the file has passed its check nothing may write to it, not even the checkpoint a closing
  // connection makes, so a damaged file and its WAL are moved aside exactly as found.
  sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // The first statement reads the file header, so a file that is not a database fails here.
  std::string verdict;
  {
    // The inner block ends the statement before the journal mode is changed below, which SQLite
    // refuses while another statement is running. The verdict is copied because columnText's view
    // dies with the run.
    SqliteStatement check = prepare("PRAGMA quick_check(1)");
    auto run = check.run();
    if (!check.valid() || run.step() != StepResult::Row) return failedOpening("check", damage);
    verdict = std::string(run.columnText(0));
  }
  if (verdict != "ok") {
    damage = "quick check: " + verdict;
    return Opened::Damaged;
  }
  if (options_.recognise) {
    if (auto foreign = options_.recognise(*this)) {
      damage = *foreign;
      return Opened::Damaged;
    }
  }
  if (options_.readOnly) return Opened::Ready;
  if (!execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=FULL"))
    return failedOpening("set up", damage);
  // The file is accepted, so closing may checkpoint the WAL into it again.
  sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return Opened::Ready;
}

// A step of opening failed: the file is damaged when SQLite says so, and cannot be used otherwise.
SqliteDatabase::Opened SqliteDatabase::failedOpening(std::string_view doing, std::string& damage) {
  // Taken as a string now, since the message belongs to the connection that is reset below.
  const std::string message = sqlite3_errmsg(connection_.get());
  if (isDamageCode(sqlite3_extended_errcode(connection_.get()))) {
    damage = message;
    return Opened::Damaged;
  }
  error_ = fmt::format("cannot {} {}: {}", doing, file_.string(), message);
  connection_.reset();
  return Opened::Failed;
}

bool SqliteDatabase::moveAsideAndReopen(const std::string& damage) {
  // Closed before the rename so that no connection still holds the old files. The checkpoint on
  // close is still switched off here, which leaves the WAL as it was.
  connection_.reset();
  const MoveAsideResult moved = moveDamagedAside(file_);
  if (!moved.error.empty()) {
    error_ =
        fmt::format("{} is damaged ({}) and cannot be moved aside ({})", file_.string(), damage, moved.error);
    return false;
  }
  std::string again;
  const Opened fresh = open(again);
  if (fresh != Opened::Ready) {
    // A second Damaged verdict has its reason in `again`, not in error_; copying it lets one
    // message serve both outcomes. There is no third attempt.
    if (fresh == Opened::Damaged) error_ = again;
    connection_.reset();
    error_ = fmt::format("{} was damaged ({}); moved it to {}, but a fresh one cannot be started ({})",
                         file_.string(), damage, moved.movedTo.string(), error_);
    return false;
  }
  damageReport_ = fmt::format("{} was damaged ({}); moved it to {} and started a fresh one", file_.string(),
                              damage, moved.movedTo.string());
  return true;
}

bool SqliteDatabase::execute(const char* sql) {
  // error_ and failures_ stay untouched here, so the reason the opening failed can still be read.
  if (!connection_) return false;
  char* message = nullptr;
  if (sqlite3_exec(connection_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // Copied into error_ before sqlite3_free releases it. SQLite may supply no message, and then
    // the connection's own is used.
    error_ = message ? message : sqlite3_errmsg(connection_.get());
    ++failures_;
    sqlite3_free(message);
    return false;
  }
  return true;
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
  if (!connection_) return {};
  sqlite3_stmt* statement = nullptr;
  // The persistent flag tells SQLite that the statement will be kept and reused for long.
  if (sqlite3_prepare_v3(connection_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
      SQLITE_OK) {
    noteFailure("preparing a statement");
    return {};
  }
  return SqliteStatement(statement);
}

void SqliteDatabase::noteFailure(std::string_view doing) {
  // sqlite3_errmsg describes the latest call on the connection, so this has to run before any
  // other SQLite call.
  error_ =
      fmt::format("{}: {}", doing, connection_ ? sqlite3_errmsg(connection_.get()) : "database not open");
  ++failures_;
}

void SqliteDatabase::rollback() {
  // Autocommit is on when no transaction is open, for example after SQLite has rolled back by
  // itself; a ROLLBACK would then fail.
  if (!connection_ || sqlite3_get_autocommit(connection_.get())) return;
  // Saved because a failing ROLLBACK overwrites error_ in execute().
  const auto cause = error_;
  if (!execute("ROLLBACK"))
    error_ = fmt::format("{} (and the rollback failed: {})", cause, error_);
  else
    error_ = cause;
}

void SqliteDatabase::closeAfterFailure(std::string_view doing) {
  // Must come before the reset: the message is read from the open connection.
  noteFailure(doing);
  connection_.reset();
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  begun_ = database_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  if (begun_ && !finished_) database_.rollback();
}

bool SqliteTransaction::commit() {
  if (!begun_ || finished_) return false;
  // Set before COMMIT runs, so a second call returns false and the destructor does not roll back
  // again. A COMMIT that fails, for instance on a busy file, can leave the transaction open, hence
  // the rollback here.
  finished_ = true;
  if (database_.execute("COMMIT")) return true;
  database_.rollback();
  return false;
}

namespace {

// A path as an SQLite URI's path: the characters that end or escape one percent-encoded.
std::string uriPath(const std::filesystem::path& file) {
  std::string path;
  for (const char c : std::filesystem::absolute(file).string()) {
    // One pass over the characters, so an added percent sign is not encoded again:
    // "/data/50%#1.db" becomes "/data/50%25%231.db".
    if (c == '?' || c == '#' || c == '%') {
      path += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      path += c;
    }
  }
  return path;
}

bool nonEmptyFile(const std::filesystem::path& file) {
  std::error_code missing;
  const auto size = std::filesystem::file_size(file, missing);
  // A file that is missing, or whose size cannot be read, counts as empty.
  return !missing && size > 0;
}

}  // namespace

// On entry `connection` must be null or an open handle, because the lambda closes it before each
// attempt. The caller owns whatever it holds afterwards and must close it even when the result is
// an error.
int openSqliteReadOnly(const std::filesystem::path& file, sqlite3*& connection) {
  const auto open = [&](bool asItStands) {
    sqlite3_close(connection);
    connection = nullptr;
    const auto uri = fmt::format("file:{}?mode=ro{}", uriPath(file), asItStands ? "&immutable=1" : "");
    return sqlite3_open_v2(uri.c_str(), &connection,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  };
  // The normal attempt honours locks and the WAL. Other read errors are not reported here: the
  // opening result is returned and the caller's first query meets them.
  const int opened = open(false);
  // The first read shows whether the -shm file can be opened, or made.
  if (opened != SQLITE_OK ||
      sqlite3_exec(connection, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_CANTOPEN)
    return opened;
  const auto folder = std::filesystem::absolute(file).parent_path();
  // Immutable mode ignores the WAL, so it is used only when the log is empty; otherwise committed
  // changes in it would be missing from what is read. In a writable folder the failure has some
  // other cause.
  if (::access(folder.c_str(), W_OK) == 0 || nonEmptyFile(file.string() + "-wal")) return opened;
  return open(true);
}

SqliteFileCheck checkSqliteFile(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::is_regular_file(file, missing))
    return {{}, fmt::format("{} is not a file", file.string())};
  sqlite3* raw = nullptr;
  const int opened = openSqliteReadOnly(file, raw);
  // Declared before the statement's owner, so the statement is finalized first and the connection
  // can close.
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection(raw, &sqlite3_close);
  if (opened != SQLITE_OK) {
    return {
        {},
        fmt::format("cannot open {}: {}", file.string(), raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened))};
  }
  // A failure that is not SQLite finding damage leaves the file's state unknown.
  const auto failed = [&] {
    const std::string message = fmt::format("{}: {}", file.string(), sqlite3_errmsg(raw));
    if (isDamageCode(sqlite3_extended_errcode(raw))) return SqliteFileCheck{message, {}};
    return SqliteFileCheck{{}, fmt::format("cannot read {}", message)};
  };
  sqlite3_stmt* rawStatement = nullptr;
  if (sqlite3_prepare_v2(raw, "PRAGMA integrity_check(100)", -1, &rawStatement, nullptr) != SQLITE_OK)
    return failed();
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement, &sqlite3_finalize);
  std::string findings;
  int step;
  // A sound file gives the single row "ok"; otherwise each row is one finding, up to the limit of
  // 100.
  while ((step = sqlite3_step(rawStatement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rawStatement, 0));
    const std::string_view line = text ? text : "";
    if (line == "ok") continue;
    if (!findings.empty()) findings += '\n';
    findings += line;
  }
  if (step != SQLITE_DONE) {
    // A step that fails after some findings still counts as damage, with the error as its last
    // line. With no findings, failed() decides from the error code.
    if (findings.empty()) return failed();
    findings += '\n';
    findings += sqlite3_errmsg(raw);
  }
  if (findings.empty()) return {};
  return {findings, {}};
}

}  // namespace platform
