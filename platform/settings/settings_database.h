#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/setting_value.h"
#include "platform/sqlite/sqlite_database.h"

namespace platform {

// The SQLite file behind the settings store: one table of (key, value) where the value keeps its
// SQLite type (INTEGER or TEXT). Each write is its own transaction in WAL mode with full sync, so it
// is on disk before the call returns. A damaged file, or one that is not a settings store of this
// app, is moved aside and a fresh store started (see SqliteDatabase).
class SettingsDatabase {
 public:
  struct OpenResult {
    bool opened = false;
    std::string reason;                       // why it could not be opened
    std::optional<std::string> damageReport;  // what was moved aside, when something was
    int unusableValues = 0;  // rows whose value is neither a 32-bit integer nor text; left out
  };

  // Opens or creates the file, checks it and loads every value into `values`.
  OpenResult open(const std::filesystem::path& file, SettingsMap& values);
  void close();
  // Reads the values of an existing file that cannot be opened for writing, without changing it:
  // nothing on success, otherwise why it cannot be read.
  static std::optional<std::string> readSaved(const std::filesystem::path& file, SettingsMap& values,
                                              int& unusable);
  bool isOpen() const { return database_ && database_->ok(); }

  // Each returns false on failure; lastError() then says why.
  bool write(std::string_view key, const SettingValue& value);
  bool erase(std::string_view key);
  bool eraseAll();
  const std::string& lastError() const { return lastError_; }

 private:
  bool createLayout();
  bool prepareStatements();
  bool load(SettingsMap& values, int& unusable);
  bool run(SqliteStatement::Run& run);

  std::unique_ptr<SqliteDatabase> database_;
  // Declared after the connection so they are finalized before it is closed.
  SqliteStatement write_;
  SqliteStatement erase_;
  SqliteStatement eraseAll_;
  std::string lastError_;
};

}  // namespace platform
