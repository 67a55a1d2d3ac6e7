#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/settings.h"
#include "platform/settings/setting_value.h"
#include "platform/settings/settings_database.h"

namespace platform {

// The device settings store: every value lives in memory for fast reads and each write goes
// straight to an SQLite file in the data folder, durable before the call returns.
//
// Trouble never stops the game. A damaged file is moved aside (kept) and a fresh store started;
// when no file can be used at all the values stay in memory for this run. A failed write keeps the
// value in memory and is saved again with the next write that succeeds. Each case logs one line.
// Used from the main thread only.
class SqliteSettings final : public base::Settings {
 public:
  static constexpr std::string_view kDefaultFileName = "settings.db";

  // Creates the data folder when it does not exist.
  SqliteSettings(const std::filesystem::path& dataFolder, base::Log& log,
                 std::string_view fileName = kDefaultFileName);
  ~SqliteSettings() override;

  SqliteSettings(const SqliteSettings&) = delete;
  SqliteSettings& operator=(const SqliteSettings&) = delete;

  int getInt(std::string_view key, int fallback = 0) const override;
  std::string getString(std::string_view key, std::string_view fallback = "") const override;
  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) const override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

  // False when no file could be opened and the values live in memory only.
  bool isPersistent() const { return database_.isOpen(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  void open();
  void set(std::string_view key, SettingValue value);
  // Brings the file's entry for `key` in line with memory: written, or erased when absent.
  void save(const std::string& key);
  bool saveKey(const std::string& key);
  bool saveUnsaved();

  base::Log& log_;
  std::filesystem::path file_;
  SettingsMap values_;
  SettingsDatabase database_;
  // Keys whose writes or erasures failed and wait for the file to work again.
  std::set<std::string, std::less<>> unsavedKeys_;
  bool eraseUnsaved_ = false;
};

}  // namespace platform
