#include "platform/settings/settings_database.h"

#include <fmt/format.h>

#include <limits>

namespace platform {

namespace {

// Marks the file as this app's settings store, so a foreign SQLite file is not taken for one.
constexpr int kApplicationId = 0x41484753;  // "AHGS"
constexpr int kLayoutVersion = 1;
// Only this app writes the file; the wait covers another program briefly holding the write lock.
constexpr int kBusyTimeoutMs = 500;

bool isDamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

SettingsDatabase::OpenResult SettingsDatabase::open(const std::filesystem::path& file, SettingsMap& values) {
  close();
  values.clear();
  sqlite3* raw = nullptr;
  const int code = sqlite3_open_v2(file.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  connection_.reset(raw);
  OpenResult result;
  if (code != SQLITE_OK) {
    result = failure("opening");
  } else {
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    result = checkAndLoad(values);
  }
  if (result.status != OpenStatus::Opened) {
    values.clear();
    close();
  }
  return result;
}

void SettingsDatabase::close() {
  write_.reset();
  erase_.reset();
  eraseAll_.reset();
  connection_.reset();
}

SettingsDatabase::OpenResult SettingsDatabase::failure(std::string_view step) const {
  sqlite3* connection = connection_.get();
  const int code = connection ? sqlite3_errcode(connection) : SQLITE_NOMEM;
  const char* message = connection ? sqlite3_errmsg(connection) : "out of memory";
  return {isDamageCode(code) ? OpenStatus::Damaged : OpenStatus::Unavailable,
          fmt::format("{}: {}", step, message), 0};
}

SettingsDatabase::OpenResult SettingsDatabase::checkAndLoad(SettingsMap& values) {
  // Until the file has passed its checks nothing may write to it: no change of journal mode and no
  // checkpoint when the connection closes, so a damaged file and its WAL are moved aside as found.
  sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // The first statement reads the file header, so a file that is not a database fails here.
  Statement integrity = prepare("PRAGMA integrity_check(1)");
  if (!integrity || sqlite3_step(integrity.get()) != SQLITE_ROW) return failure("integrity check");
  const std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(integrity.get(), 0));
  integrity.reset();
  if (verdict != "ok") return {OpenStatus::Damaged, fmt::format("integrity check: {}", verdict), 0};

  Statement layout = prepare(
      "SELECT (SELECT count(*) FROM sqlite_schema), application_id, user_version, "
      "(SELECT group_concat(name || ':' || pk, ',') FROM "
      "(SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid)) "
      "FROM pragma_application_id, pragma_user_version");
  if (!layout || sqlite3_step(layout.get()) != SQLITE_ROW) return failure("reading the layout");
  const int objects = sqlite3_column_int(layout.get(), 0);
  const int applicationId = sqlite3_column_int(layout.get(), 1);
  const int version = sqlite3_column_int(layout.get(), 2);
  const unsigned char* columnsText = sqlite3_column_text(layout.get(), 3);
  const std::string columns = columnsText ? reinterpret_cast<const char*>(columnsText) : "";
  layout.reset();

  if (objects == 0 && applicationId == 0 && version == 0) {
    const std::string createLayout = fmt::format(
        "BEGIN;"
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        "PRAGMA application_id = {};"
        "PRAGMA user_version = {};"
        "COMMIT;",
        kApplicationId, kLayoutVersion);
    if (!execute(createLayout.c_str())) {
      OpenResult result = failure("creating the settings table");
      execute("ROLLBACK");
      return result;
    }
  } else if (applicationId != kApplicationId || version != kLayoutVersion || columns != "key:1,value:0") {
    return {OpenStatus::Damaged,
            fmt::format("not a settings store of this app (application id {}, version {}, columns '{}')",
                        applicationId, version, columns),
            0};
  }

  if (!execute("PRAGMA journal_mode = WAL")) return failure("switching to WAL journal");
  if (!execute("PRAGMA synchronous = FULL")) return failure("setting full sync");
  sqlite3_db_config(connection_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  write_ = prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)");
  if (!write_) return failure("preparing the write statement");
  erase_ = prepare("DELETE FROM settings WHERE key = ?1");
  if (!erase_) return failure("preparing the erase statement");
  eraseAll_ = prepare("DELETE FROM settings");
  if (!eraseAll_) return failure("preparing the erase statement");

  Statement all = prepare("SELECT key, value FROM settings");
  if (!all) return failure("reading the settings");
  OpenResult result{OpenStatus::Opened, {}, 0};
  int code;
  while ((code = sqlite3_step(all.get())) == SQLITE_ROW) {
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 0)),
                    sqlite3_column_bytes(all.get(), 0));
    const int type = sqlite3_column_type(all.get(), 1);
    const sqlite3_int64 number = type == SQLITE_INTEGER ? sqlite3_column_int64(all.get(), 1) : 0;
    if (type == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max()) {
      values.insert_or_assign(std::move(key), static_cast<int>(number));
    } else if (type == SQLITE_TEXT) {
      values.insert_or_assign(std::move(key),
                              std::string(reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 1)),
                                          sqlite3_column_bytes(all.get(), 1)));
    } else {
      ++result.unusableValues;
    }
  }
  if (code != SQLITE_DONE) return failure("reading the settings");
  return result;
}

bool SettingsDatabase::write(std::string_view key, const SettingValue& value) {
  sqlite3_stmt* statement = write_.get();
  // SQLITE_STATIC: the bound text is only read by the step below, before this call returns.
  int code = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (code == SQLITE_OK) {
    if (const int* number = std::get_if<int>(&value)) {
      code = sqlite3_bind_int(statement, 2, *number);
    } else {
      const std::string& text = std::get<std::string>(value);
      code = sqlite3_bind_text64(statement, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
  }
  if (code != SQLITE_OK) {
    lastError_ = sqlite3_errstr(code);
    return false;
  }
  return run(statement);
}

bool SettingsDatabase::erase(std::string_view key) {
  const int code = sqlite3_bind_text64(erase_.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (code != SQLITE_OK) {
    lastError_ = sqlite3_errstr(code);
    return false;
  }
  return run(erase_.get());
}

bool SettingsDatabase::eraseAll() {
  return run(eraseAll_.get());
}

bool SettingsDatabase::execute(const char* sql) {
  return sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SettingsDatabase::Statement SettingsDatabase::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v3(connection_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  return Statement(statement);
}

bool SettingsDatabase::run(sqlite3_stmt* statement) {
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  if (!done) lastError_ = sqlite3_errmsg(connection_.get());
  sqlite3_reset(statement);
  return done;
}

}  // namespace platform
