/*
 * Keeps the settings in a map and copies each change to a SQLite file. Reads are answered from
 * values_ alone; set and deleteKey change the map first and then call save, which takes what to
 * write from the map as it stands. A failed file operation leaves its key in unsavedKeys_ or sets
 * eraseUnsaved_, and saveUnsaved works off this backlog before the next write and once more on
 * destruction. When the file could not be opened, only the map is used.
 */
#include "platform/settings/sqlite_settings.h"

#include <fmt/format.h>

namespace platform {

namespace {
constexpr std::string_view kMemoryOnly = "settings are kept in memory only and are lost when the app closes";
}

SqliteSettings::SqliteSettings(const std::filesystem::path& dataFolder, base::Log& log,
                               std::string_view fileName)
    : log_(log), file_(dataFolder / fileName) {
  open();
}

SqliteSettings::~SqliteSettings() {
  // With nothing pending saveUnsaved returns true at once. A store that runs in memory only is
  // skipped here, since open() has already logged that its changes will be lost.
  if (database_.isOpen() && !saveUnsaved()) {
    log_.error(fmt::format(
        "Settings store {}: the last changes could not be saved before closing ({}); they are lost",
        file_.string(), database_.lastError()));
  }
}

void SqliteSettings::open() {
  const std::string path = file_.string();
  std::error_code error;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  if (error) {
    log_.error(fmt::format("Settings store {} cannot be opened (cannot create its folder: {}); {}", path,
                           error.message(), kMemoryOnly));
    return;
  }

  const SettingsDatabase::OpenResult result = database_.open(file_, values_);
  if (!result.opened) {
    // The saved values still count for this run: the player's bests, sign-in and purchases show.
    int unusable = 0;
    // readSaved returns the reason it failed, so a true condition means that the saved values
    // could not be read either.
    if (SettingsDatabase::readSaved(file_, values_, unusable)) {
      log_.error(
          fmt::format("Settings store {} cannot be opened ({}); {}", path, result.reason, kMemoryOnly));
    } else {
      log_.error(
          fmt::format("Settings store {} cannot be opened for writing ({}); read the saved settings, "
                      "and changes are kept in memory only and are lost when the app closes",
                      path, result.reason));
    }
    return;
  }
  if (result.damageReport) log_.error("Settings store " + *result.damageReport);
  if (result.unusableValues > 0) {
    log_.warning(
        fmt::format("Settings store {}: left out {} values that are neither a 32-bit integer nor text", path,
                    result.unusableValues));
  }
}

int SqliteSettings::getInt(std::string_view key, int fallback) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  // No conversion between types: a key that holds the text "12" gives the fallback here, although
  // hasKey is true for it.
  const int* number = std::get_if<int>(&found->second);
  return number ? *number : fallback;
}

std::string SqliteSettings::getString(std::string_view key, std::string_view fallback) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::string(fallback);
  const std::string* text = std::get_if<std::string>(&found->second);
  return text ? *text : std::string(fallback);
}

void SqliteSettings::setInt(std::string_view key, int value) {
  set(key, value);
}

void SqliteSettings::setString(std::string_view key, std::string_view value) {
  set(key, std::string(value));
}

bool SqliteSettings::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void SqliteSettings::deleteKey(std::string_view key) {
  const auto entry = values_.find(key);
  if (entry == values_.end()) return;
  values_.erase(entry);
  // The key is gone from the map by now, which makes saveKey erase it from the file instead of
  // writing it.
  save(std::string(key));
}

void SqliteSettings::deleteAll() {
  values_.clear();
  // Erasing the whole file covers each pending key, so none of them has to be retried.
  unsavedKeys_.clear();
  if (!database_.isOpen()) return;
  if (database_.eraseAll()) {
    eraseUnsaved_ = false;
    return;
  }
  eraseUnsaved_ = true;
  log_.error(
      fmt::format("Could not erase the settings in {} ({}); they are erased in memory and the file is erased "
                  "with the next "
                  "write that succeeds",
                  file_.string(), database_.lastError()));
}

void SqliteSettings::set(std::string_view key, SettingValue value) {
  auto entry = values_.find(key);
  if (entry == values_.end()) {
    entry = values_.emplace(std::string(key), std::move(value)).first;
  } else {
    entry->second = std::move(value);
  }
  save(entry->first);
}

// Goes by the map at the time of the call, not by the change that failed: a key set to 5 and then
// to 7 while writes fail is later written once, as 7, and one deleted meanwhile is erased.
bool SqliteSettings::saveKey(const std::string& key) {
  const auto entry = values_.find(key);
  return entry == values_.end() ? database_.erase(key) : database_.write(key, entry->second);
}

void SqliteSettings::save(const std::string& key) {
  if (!database_.isOpen()) return;
  // The backlog goes first, because a pending erase that ran after this write would wipe it out.
  // If the backlog fails, this key is not tried and joins it.
  if (saveUnsaved() && saveKey(key)) return;
  unsavedKeys_.insert(key);
  log_.error(
      fmt::format("Could not save setting \"{}\" to {} ({}); the value is kept in memory and saved with the "
                  "next write that "
                  "succeeds",
                  key, file_.string(), database_.lastError()));
}

bool SqliteSettings::saveUnsaved() {
  if (!eraseUnsaved_ && unsavedKeys_.empty()) return true;
  if (eraseUnsaved_) {
    if (!database_.eraseAll()) return false;
    // Cleared before the keys are written: if one of them fails below, the next call goes on with
    // those left and does not erase the ones already saved.
    eraseUnsaved_ = false;
    // Everything in memory was written after the erase that failed; none of it is in the file yet.
    for (const auto& entry : values_) unsavedKeys_.insert(entry.first);
  }
  while (!unsavedKeys_.empty()) {
    const auto key = unsavedKeys_.begin();
    // A key leaves the set only once it is saved. With a, b and c pending and b failing, a is gone
    // while b and c wait for the next call.
    if (!saveKey(*key)) return false;
    unsavedKeys_.erase(key);
  }
  log_.info(
      fmt::format("Settings store {}: saved the changes that earlier writes could not save", file_.string()));
  return true;
}

}  // namespace platform
