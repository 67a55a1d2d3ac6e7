#include "platform/settings/settings_database.h"

#include <fmt/format.h>

#include <limits>

namespace platform {

namespace {

// Marks the file as this app's settings store, so a foreign SQLite file is not taken for one.
constexpr int kApplicationId = 0x41484753;  // "AHGS"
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
  const bool fresh = objects == 0 && applicationId == 0 && version == 0;
  const bool ours =
      applicationId == kApplicationId && version == kLayoutVersion && columns == "key:1,value:0";
  if (fresh || ours) return std::nullopt;
  return fmt::format("not a settings store of this app (application id {}, version {}, columns '{}')",
                     applicationId, version, columns);
}

}  // namespace

SettingsDatabase::OpenResult SettingsDatabase::open(const std::filesystem::path& file, SettingsMap& values) {
  close();
  values.clear();
  database_ = std::make_unique<SqliteDatabase>(file, SqliteOptions{kBusyTimeout, foreignLayout});
  int unusable = 0;
  const char* failedStep = !database_->ok()          ? "opening"
                           : !createLayout()         ? "creating the settings table"
                           : !prepareStatements()    ? "preparing the statements"
                           : !load(values, unusable) ? "reading the settings"
                                                     : nullptr;
  if (failedStep == nullptr) return {true, {}, database_->damageReport(), unusable};
  std::string reason = fmt::format("{}: {}", failedStep, database_->error());
  values.clear();
  close();
  return {false, std::move(reason), std::nullopt, 0};
}

void SettingsDatabase::close() {
  write_ = {};
  erase_ = {};
  eraseAll_ = {};
  database_.reset();
}

bool SettingsDatabase::createLayout() {
  const std::string sql = fmt::format(
      "BEGIN;"
      "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
      "PRAGMA application_id = {};"
      "PRAGMA user_version = {};"
      "COMMIT;",
      kApplicationId, kLayoutVersion);
  if (database_->execute(sql.c_str())) return true;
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
    std::string key(rows.columnText(0));
    const int type = rows.columnType(1);
    const std::int64_t number = type == SQLITE_INTEGER ? rows.columnInt(1) : 0;
    if (type == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
        number <= std::numeric_limits<int>::max()) {
      values.insert_or_assign(std::move(key), static_cast<int>(number));
    } else if (type == SQLITE_TEXT) {
      values.insert_or_assign(std::move(key), std::string(rows.columnText(1)));
    } else {
      ++unusable;
    }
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

bool SettingsDatabase::erase(std::string_view key) {
  auto statement = erase_.run();
  statement.bind(1, key);
  return run(statement);
}

bool SettingsDatabase::eraseAll() {
  auto statement = eraseAll_.run();
  return run(statement);
}

bool SettingsDatabase::run(SqliteStatement::Run& statement) {
  if (statement.step() == StepResult::Done) return true;
  database_->noteFailure("writing");
  lastError_ = database_->error();
  return false;
}

}  // namespace platform
