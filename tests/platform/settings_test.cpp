/*
 * Tests SqliteSettings on real files in a temporary folder: values and their types, erasing,
 * damaged files, and files that are busy or cannot be written. Many tests write through one store,
 * destroy it and open another on the same folder, because a live store can answer from memory and
 * so proves nothing about the file. The fixture's stores share one log, so exact line counts show
 * what was reported and how often. runSql and WriteLock work on the file through separate
 * connections, to plant odd content or to make writes fail.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/settings/sqlite_settings.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::TempFolder;
using testing_support::writeBytes;

// Runs SQL on the file through a connection of its own, as another program would.
void runSql(const fs::path& file, const char* sql) {
  sqlite3* connection = nullptr;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &connection), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(connection);
  sqlite3_close(connection);
}

// Holds the write lock of the file from a second connection, so the store's writes fail (busy).
class WriteLock {
 public:
  explicit WriteLock(const fs::path& file) {
    sqlite3_open(file.c_str(), &connection_);
    // BEGIN IMMEDIATE takes the write lock at once, while a plain BEGIN would wait for the first
    // write. If the lock cannot be had, locked() is false, so tests assert it before relying on
    // failing writes.
    locked_ = sqlite3_exec(connection_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Closing the connection rolls back an open transaction, so the lock goes even when a test ends
  // without release().
  ~WriteLock() { sqlite3_close(connection_); }
  bool locked() const { return locked_; }
  void release() { sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr); }

 private:
  sqlite3* connection_ = nullptr;
  bool locked_ = false;
};

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() { log.setEcho(false); }

  std::unique_ptr<SqliteSettings> open() { return std::make_unique<SqliteSettings>(folder.path(), log); }
  fs::path storeFile() const { return folder.path() / "settings.db"; }

  // Files the store moved aside, without their -wal/-shm companions.
  std::vector<fs::path> movedAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      // The companions share the prefix, so without the suffix checks one moved database and its
      // WAL would count as two files.
      if (name.starts_with("settings.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
        found.push_back(entry.path());
      }
    }
    return found;
  }

  TempFolder folder;
  base::Log log;
};

TEST_F(SettingsTest, AbsentKeysGiveTheDefaults) {
  auto store = open();
  EXPECT_FALSE(store->hasKey("LoggedIn"));
  EXPECT_EQ(store->getInt("LoggedIn"), 0);
  EXPECT_EQ(store->getInt("LoggedIn", 7), 7);
  EXPECT_EQ(store->getString("username"), "");
  EXPECT_EQ(store->getString("username", "PLAYER"), "PLAYER");
  EXPECT_TRUE(store->isPersistent());
  // Starting without a file is normal and must not be reported.
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsTest, ValuesSurviveReopenWithTheirType) {
  struct Case {
    std::string key;
    SettingValue value;
  };
  // Covers the edges of both types: the int limits, zero, empty and very long text, and text with
  // a nul inside, whose length of 3 is passed so that it does not end at "a".
  const std::vector<Case> cases = {
      {"zero", 0},
      {"Highscore", 4242},
      {"negative", -17},
      {"smallest", INT_MIN},
      {"largest", INT_MAX},
      {"empty", std::string()},
      {"username", std::string("Oyuncu ğüşıİöç")},
      {"with nul", std::string("a\0b", 3)},
      {"long", std::string(20000, 'x')},
      {"", std::string("empty key")},
      {"WatchedAdCharacter3", 1},
  };
  {
    auto store = open();
    store->setInt("Highscore", 1);  // overwritten below
    for (const auto& c : cases) {
      if (const int* number = std::get_if<int>(&c.value)) {
        store->setInt(c.key, *number);
      } else {
        store->setString(c.key, std::get<std::string>(c.value));
      }
    }
  }
  auto store = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(store->hasKey(c.key));
    if (const int* number = std::get_if<int>(&c.value)) {
      EXPECT_EQ(store->getInt(c.key, 99), *number);
      // Asking for the other type gives the default although the key exists: "Highscore" holds
      // 4242, yet getString returns "not text".
      EXPECT_EQ(store->getString(c.key, "not text"), "not text");
    } else {
      EXPECT_EQ(store->getString(c.key), std::get<std::string>(c.value));
      EXPECT_EQ(store->getInt(c.key, 99), 99);
    }
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsTest, WritingTheOtherTypeReplacesTheValue) {
  // Run on the live store and again after reopening, so neither memory nor the file may keep the
  // value of the old type.
  const auto check = [](const SqliteSettings& store) {
    EXPECT_EQ(store.getInt("was int", -1), -1);
    EXPECT_EQ(store.getString("was int"), "now text");
    EXPECT_EQ(store.getString("was text", "fallback"), "fallback");
    EXPECT_EQ(store.getInt("was text"), 3);
  };
  {
    auto store = open();
    store->setInt("was int", 5);
    store->setString("was int", "now text");
    store->setString("was text", "text");
    store->setInt("was text", 3);
    check(*store);
  }
  check(*open());
}

TEST_F(SettingsTest, DeleteAllErasesEverythingDurably) {
  {
    auto store = open();
    store->setInt("LoggedIn", 1);
    store->setString("username", "Oyuncu");
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("LoggedIn"));
    EXPECT_FALSE(store->hasKey("username"));
    // A write after deleteAll must survive, so the erase may not reach past the moment it was
    // called.
    store->setInt("firstOpen", 1);
  }
  auto store = open();
  EXPECT_FALSE(store->hasKey("LoggedIn"));
  EXPECT_FALSE(store->hasKey("username"));
  EXPECT_EQ(store->getInt("firstOpen"), 1);
}

TEST_F(SettingsTest, DeleteKeyErasesOneKeyDurablyEvenWhenTheFileWasBusy) {
  {
    auto store = open();
    store->setInt("LoggedIn", 1);
    store->setString("username", "Oyuncu");
    store->setInt("Highscore", 4);
    store->deleteKey("LoggedIn");
    EXPECT_FALSE(store->hasKey("LoggedIn"));
    // Deleting an absent key is no error: the one log line counted below belongs to the failed
    // erase of "username".
    store->deleteKey("never-set");

    WriteLock lock(storeFile());
    ASSERT_TRUE(lock.locked());
    store->deleteKey("username");  // fails on the file, is kept to do
    EXPECT_FALSE(store->hasKey("username"));
    EXPECT_EQ(log.lines().size(), 1u);
    lock.release();
    store->setInt("Highscore", 5);  // the next write that succeeds erases it too
  }
  auto store = open();
  EXPECT_FALSE(store->hasKey("LoggedIn"));
  EXPECT_FALSE(store->hasKey("username"));
  EXPECT_EQ(store->getInt("Highscore"), 5);
}

TEST_F(SettingsTest, WriteSurvivesTheProcessBeingKilledRightAfterIt) {
  // The temporary store is closed at the end of this statement, so no SQLite connection is carried
  // across the fork.
  open()->setInt("Highscore", 1);

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    base::Log childLog;
    childLog.setEcho(false);
    SqliteSettings store(folder.path(), childLog);
    store.setInt("Highscore", 4242);
    store.setString("username", "Oyuncu");
    // SIGKILL cannot be caught and no destructor runs, so both values must already be in the file
    // when the setters return.
    kill(getpid(), SIGKILL);
    // Reached only if kill failed; the normal exit then fails the WIFSIGNALED check in the parent.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  auto store = open();
  EXPECT_EQ(store->getInt("Highscore"), 4242);
  EXPECT_EQ(store->getString("username"), "Oyuncu");
}

TEST_F(SettingsTest, DamagedFileIsMovedAsideAndAFreshStoreStarted) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const std::vector<Damage> damages = {
      {"garbage bytes with a garbage WAL",
       [](const fs::path& file) {
         writeBytes(file, std::string(5000, '\x5a') + "not a database");
         writeBytes(file.string() + "-wal", std::string(3000, '\x17'));
       }},
      {"another program's database",
       [](const fs::path& file) { runSql(file, "CREATE TABLE scores(name TEXT, score INTEGER)"); }},
      {"a settings store with overwritten pages",
       [this](const fs::path& file) {
         {
           auto store = open();
           // 300 values of 100 bytes are at least 30,000 bytes, well over the 12,288 that the
           // overwriting below needs.
           for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(100, 'v'));
         }
         std::string bytes = readBytes(file);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites bytes 4096 to 12287 and spares the start, so the file still has its SQLite
         // header and the damage lies further in.
         std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xab');
         writeBytes(file, bytes);
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Each damage starts from an empty folder, or files moved aside in an earlier round would be
    // counted again.
    fs::remove_all(folder.path());
    fs::create_directories(folder.path());
    damage.make(storeFile());
    // Taken before the store opens, since opening moves the file away.
    const std::string damagedBytes = readBytes(storeFile());
    const bool hadWal = fs::exists(storeFile().string() + "-wal");
    const std::string walBytes = hadWal ? readBytes(storeFile().string() + "-wal") : "";
    log.clear();

    {
      auto store = open();
      EXPECT_TRUE(store->isPersistent());
      // In the third case "key0" was in the damaged file; the fresh store takes nothing over from
      // it.
      EXPECT_FALSE(store->hasKey("key0"));
      store->setInt("Highscore", 12);
    }

    const std::vector<fs::path> moved = movedAside();
    ASSERT_EQ(moved.size(), 1u);
    // Kept exactly as it was found, companions included.
    EXPECT_TRUE(readBytes(moved[0]) == damagedBytes);
    if (hadWal) {
      EXPECT_TRUE(readBytes(moved[0].string() + "-wal") == walBytes);
    }

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(storeFile().string()), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(moved[0].string()), std::string::npos) << lines[0].text;

    auto reopened = open();
    EXPECT_EQ(reopened->getInt("Highscore"), 12);
    // Still one line: the second open accepted the new file without moving or reporting it.
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

TEST_F(SettingsTest, ValuesEditedInToOtherTypesAreLeftOut) {
  open()->setInt("Highscore", 5);
  // None of these fits an int or text: a real, a blob, and 1099511627776, which is above INT_MAX
  // (2147483647).
  runSql(storeFile(), "INSERT INTO settings VALUES('real', 1.5), ('huge', 1099511627776), ('blob', x'00')");

  auto store = open();
  EXPECT_EQ(store->getInt("Highscore"), 5);
  for (const char* key : {"real", "huge", "blob"}) EXPECT_FALSE(store->hasKey(key)) << key;
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, base::LogLevel::Warning);
  EXPECT_NE(lines[0].text.find("left out 3"), std::string::npos) << lines[0].text;
  // A left-out key can be used again: the new int replaces the odd row in the file, as a second
  // store shows.
  store->setInt("real", 2);
  EXPECT_EQ(open()->getInt("real"), 2);
}

TEST_F(SettingsTest, MissingDataFolderIsCreated) {
  const fs::path nested = folder.path() / "a" / "b";
  {
    SqliteSettings store(nested, log);
    EXPECT_TRUE(store.isPersistent());
    store.setInt("Map", 2);
  }
  EXPECT_TRUE(fs::exists(nested / "settings.db"));
  EXPECT_EQ(SqliteSettings(nested, log).getInt("Map"), 2);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsTest, UnusableFolderKeepsTheValuesInMemory) {
  // A folder below a plain file can never be created, whoever runs the test.
  writeBytes(folder.path() / "plain-file", "x");
  SqliteSettings store(folder.path() / "plain-file" / "data", log);

  EXPECT_FALSE(store.isPersistent());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, base::LogLevel::Error);
  EXPECT_NE(lines[0].text.find("memory only"), std::string::npos) << lines[0].text;

  store.setInt("Highscore", 8);
  store.setString("username", "Oyuncu");
  EXPECT_EQ(store.getInt("Highscore"), 8);
  EXPECT_EQ(store.getString("username"), "Oyuncu");
  store.deleteAll();
  EXPECT_FALSE(store.hasKey("Highscore"));
  // The loss of the file is reported once on opening; the writes and the erase after it add no
  // lines.
  EXPECT_EQ(log.lines().size(), 1u);
}

// A file that can be read but not written (a full disk or a read-only folder leaves no room for its
// shared-memory companion; a folder in that place stands in for them here) still shows what the
// player saved, and the run's changes never reach the file.
TEST_F(SettingsTest, AFileThatCannotBeWrittenIsReadAndLeftAsItWas) {
  {
    auto store = open();
    store->setInt("LoggedIn", 1);
    store->setInt("Lanedash_Highscore", 480);
    store->setString("username", "Kartal");
  }
  const fs::path companion = storeFile().string() + "-shm";
  // The first store has to be closed by now, because its own -shm file would otherwise occupy this
  // name.
  fs::create_directory(companion);
  {
    auto store = open();
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(store->getInt("LoggedIn"), 1);
    EXPECT_EQ(store->getInt("Lanedash_Highscore"), 480);
    EXPECT_EQ(store->getString("username"), "Kartal");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("read the saved settings"), std::string::npos) << lines[0].text;
    // Both changes stay in this run: once the folder is gone, the file still gives 480, not 10,
    // and the name outlives deleteAll.
    store->setInt("Lanedash_Highscore", 10);
    store->deleteAll();
  }
  fs::remove(companion);
  auto store = open();
  EXPECT_TRUE(store->isPersistent());
  EXPECT_EQ(store->getInt("Lanedash_Highscore"), 480);
  EXPECT_EQ(store->getString("username"), "Kartal");
}

TEST_F(SettingsTest, FailedWriteIsKeptInMemoryAndSavedWithTheNextWrite) {
  auto store = open();
  WriteLock lock(storeFile());
  ASSERT_TRUE(lock.locked());

  store->setInt("Highscore", 10);
  // The store answers with the new value although the file refused it.
  EXPECT_EQ(store->getInt("Highscore"), 10);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, base::LogLevel::Error);
  EXPECT_NE(lines[0].text.find("\"Highscore\""), std::string::npos) << lines[0].text;

  lock.release();
  store->setString("username", "Oyuncu");
  // Closed before reopening, so the values checked below are read from the file.
  store.reset();
  auto reopened = open();
  EXPECT_EQ(reopened->getInt("Highscore"), 10);
  EXPECT_EQ(reopened->getString("username"), "Oyuncu");
}

TEST_F(SettingsTest, FailedWriteIsSavedWhenTheStoreCloses) {
  auto store = open();
  WriteLock lock(storeFile());
  ASSERT_TRUE(lock.locked());
  store->setInt("Highscore", 10);
  // Released before the reset, because closing is the last chance to write the value kept in
  // memory.
  lock.release();
  store.reset();
  EXPECT_EQ(open()->getInt("Highscore"), 10);
}

TEST_F(SettingsTest, FailedEraseIsRedoneBeforeTheNextWrite) {
  auto store = open();
  store->setInt("LoggedIn", 1);
  WriteLock lock(storeFile());
  ASSERT_TRUE(lock.locked());

  store->deleteAll();
  // The key is gone for the caller while the file still holds it.
  EXPECT_FALSE(store->hasKey("LoggedIn"));
  ASSERT_EQ(log.lines().size(), 1u);

  lock.release();
  // The pending erase has to run before this write; the other way round it would wipe "firstOpen"
  // as well.
  store->setInt("firstOpen", 1);
  store.reset();
  auto reopened = open();
  EXPECT_FALSE(reopened->hasKey("LoggedIn"));
  EXPECT_EQ(reopened->getInt("firstOpen"), 1);
}

}  // namespace
}  // namespace platform
