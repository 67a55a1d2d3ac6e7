#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// Keeps a second hub off a data folder that a running one uses. Each run holds its settings in
// memory and writes what changes, so two runs on one folder would write over each other's bests
// and purchases. The lock is the kernel's (flock), so it goes with the process, however it ends.
class DataFolderLock {
 public:
  explicit DataFolderLock(const std::filesystem::path& dataFolder);
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  // Why the folder could not be claimed: another run holds it. A lock that cannot be made at all
  // (a full or read-only folder) claims nothing and refuses nothing; the stores report that.
  const std::optional<std::string>& refusal() const { return refusal_; }

 private:
  int descriptor_ = -1;
  std::optional<std::string> refusal_;
};

}  // namespace app
