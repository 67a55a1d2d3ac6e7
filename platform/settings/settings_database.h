#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/settings/setting_value.h"

namespace platform {

// The SQLite file behind the settings store: one table of (key, value) where the value keeps its
// SQLite type (INTEGER or TEXT). Each write is its own transaction in WAL mode with full sync, so it
// is on disk before the call returns.
class SettingsDatabase {
 public:
  enum class OpenStatus {
    Opened,
    Damaged,      // not a database, not our layout, or failing its integrity check
    Unavailable,  // cannot be opened or created (permissions, locked, missing folder)
  };

  struct OpenResult {
    OpenStatus status = OpenStatus::Unavailable;
    std::string reason;      // why it is damaged or unavailable
    int unusableValues = 0;  // rows whose value is neither a 32-bit integer nor text; left out
  };

  // Opens or creates the file, checks it and loads every value into `values`.
  OpenResult open(const std::filesystem::path& file, SettingsMap& values);
  void close();
  bool isOpen() const { return connection_ != nullptr; }

  // Each returns false on failure; lastError() then says why.
  bool write(std::string_view key, const SettingValue& value);
  bool erase(std::string_view key);
  bool eraseAll();
  const std::string& lastError() const { return lastError_; }

 private:
  struct ConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

  OpenResult failure(std::string_view step) const;
  OpenResult checkAndLoad(SettingsMap& values);
  bool execute(const char* sql);
  Statement prepare(const char* sql);
  bool run(sqlite3_stmt* statement);

  // Statements are declared after the connection so they are finalized before it is closed.
  std::unique_ptr<sqlite3, ConnectionCloser> connection_;
  Statement write_;
  Statement erase_;
  Statement eraseAll_;
  std::string lastError_;
};

}  // namespace platform
