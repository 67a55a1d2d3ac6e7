/*
 * Claims a data folder for one process by holding an exclusive flock on a file inside it until the
 * object is destroyed.
 */
#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace app {

DataFolderLock::DataFolderLock(const std::filesystem::path& dataFolder) {
  std::error_code ignored;
  std::filesystem::create_directories(dataFolder, ignored);
  const std::filesystem::path file = dataFolder / "instance.lock";
  descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // An existing file that refuses writing can still be locked, because flock also works on a
  // read-only descriptor.
  if (descriptor_ < 0) descriptor_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return;
  // LOCK_NB makes a held lock fail at once instead of waiting.
  if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK) {
    refusal_ = "another arcadehub is using the data folder " + dataFolder.string() +
               "; close it first, or give this one a folder of its own with --data-dir";
  }
  ::close(descriptor_);
  descriptor_ = -1;
}

DataFolderLock::~DataFolderLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace app
