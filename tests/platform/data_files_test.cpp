/*
 * Checks the files that the local cloud and the settings leave on disk: their permission bits, and
 * what becomes of a cloud database that is damaged while closed. The tests act through the
 * fixture's calls and then look at the files directly with stat, byte reads and checkSqliteFile.
 * Order matters, since restart() closes the cloud so that its file can be altered, and the next
 * use of the cloud opens it again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/cloud/cloud_database.h"
#include "platform/settings/sqlite_settings.h"
#include "platform/sqlite/sqlite_database.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::LocalCloudTest;
using testing::scoreFields;
using testing::userFields;
using testing_support::readBytes;
using testing_support::writeBytes;

// Gives 0 when stat fails, so a missing file fails a comparison with 0600 or 0644 instead of
// passing unnoticed. The mask drops the file type bits and keeps the nine permission bits.
unsigned modeOf(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return 0;
  return status.st_mode & 0777;
}

class DataFilesTest : public LocalCloudTest {
 protected:
  fs::path cloudFile() const { return cloudDatabaseFile(cloudFolder()); }

  // A database set aside may bring its -wal and -shm companions along. They are skipped here so
  // that one damaged cloud counts as one entry.
  std::vector<fs::path> movedAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(cloudFolder())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("cloud.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
        found.push_back(entry.path());
    }
    return found;
  }

  // A cloud of a few hundred players, closed so everything is in the main file.
  void fillCloud() {
    // The generator keeps its own counter and ends the batch with nullopt after 400 documents. The
    // id is built before the increment takes effect in the score, so player0 gets 1 and player399
    // gets 400.
    const auto added = admin().setAll("lanedash", [i = 0]() mutable -> std::optional<Document> {
      if (i == 400) return std::nullopt;
      const std::string id = "player" + std::to_string(i++);
      return Document{id, scoreFields(id, i)};
    });
    ASSERT_TRUE(added.ok()) << *added.error;
    restart();
  }
};

TEST_F(DataFilesTest, TheCloudAndTheSettingsAreReadableByTheirOwnerOnly) {
  signUp("Adaline");
  ASSERT_TRUE(write("users", "Adaline", userFields("Adaline")).ok());
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path file = cloudFile().string() + suffix;
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(modeOf(file), 0600u) << file;
  }
  EXPECT_EQ(modeOf(SessionFile(deviceFolder()).path()), 0600u);

  SqliteSettings settings(deviceFolder(), log);
  settings.setInt("Highscore", 3);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path file = (deviceFolder() / "settings.db").string() + suffix;
    EXPECT_EQ(modeOf(file), 0600u) << file;
  }
}

TEST_F(DataFilesTest, AFileLeftReadableByAnEarlierVersionIsMadePrivate) {
  fillCloud();
  fs::permissions(cloudFile(), fs::perms(0644));
  ASSERT_EQ(modeOf(cloudFile()), 0644u);
  // Asking the closed cloud whether it is available makes it open the file, and that opening has
  // to tighten the mode.
  ASSERT_FALSE(admin().unavailable().has_value());
  EXPECT_EQ(modeOf(cloudFile()), 0600u);
}

TEST_F(DataFilesTest, ADamagedCloudIsMovedAsideWithOneLineAndAFreshOneWorks) {
  struct Damage {
    const char* name;
    std::function<void(std::string&)> make;
  };
  const Damage damages[] = {
      {"truncated", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
      {"garbage", [](std::string& bytes) { bytes.assign(bytes.size(), '\x5a'); }},
      {"a damaged page in the middle",
       [](std::string& bytes) {
         // Integer division rounds the middle down to a multiple of 4096, so exactly one aligned
         // block is overwritten: for 100000 bytes, 50000 / 4096 is 12 and the block starts at
         // 49152.
         const std::size_t middle = bytes.size() / 2 / 4096 * 4096;
         std::fill(bytes.begin() + static_cast<long>(middle),
                   bytes.begin() + static_cast<long>(middle) + 4096, '\xab');
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Each round starts from empty folders, or files set aside by the round before would break the
    // count of one.
    fs::remove_all(cloudFolder());
    fs::remove_all(deviceFolder());
    fillCloud();
    std::string bytes = readBytes(cloudFile());
    // With more than eight blocks, the middle one lies well past the file's start and fits wholly
    // inside it.
    ASSERT_GT(bytes.size(), 8 * 4096u);
    damage.make(bytes);
    writeBytes(cloudFile(), bytes);
    ASSERT_TRUE(checkSqliteFile(cloudFile()).damage.has_value()) << "the full check sees the damage";
    log.clear();

    signUp("Adaline");  // opens the cloud
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, base::LogLevel::Error);
    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(lines[0].text.find(cloudFile().string() + " was damaged"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(moved[0].string()), std::string::npos) << lines[0].text;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole databases.
    EXPECT_TRUE(readBytes(moved[0]) == bytes) << "kept as found";

    ASSERT_TRUE(write("users", "Adaline", userFields("Adaline")).ok());
    ASSERT_TRUE(write("lanedash", "Adaline", scoreFields("Adaline", 9)).ok());
    EXPECT_EQ(query({.collection = "users", .whereEqual = Field{"nickname", "Adaline"}}).documents.size(),
              1u);
    restart();
    EXPECT_TRUE(checkSqliteFile(cloudFile()).sound());
    EXPECT_EQ(movedAside().size(), 1u) << "a sound file stays where it is";
  }
}

}  // namespace
}  // namespace platform
