/*
 * Keeps one session token as a single line in a file, which save replaces by way of a second file
 * beside it. load gives nothing for a missing or unusable file, while save returns a message when
 * it fails.
 */
#include "platform/cloud/session_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

constexpr std::size_t kMaxIdBytes = 128;

std::string lastSystemError() {
  return std::strerror(errno);
}

}  // namespace

SessionFile::SessionFile(std::filesystem::path deviceFolder)
    : path_(std::move(deviceFolder) / "cloud_session") {}

std::optional<std::string> SessionFile::load() const {
  std::ifstream file(path_, std::ios::binary);
  if (!file) return std::nullopt;
  std::string id;
  std::getline(file, id);
  // A first line of 128 bytes is accepted; one of 129 is treated as no saved session.
  if (id.empty() || id.size() > kMaxIdBytes) return std::nullopt;
  return id;
}

std::optional<std::string> SessionFile::save(std::string_view token) const {
  std::error_code ignored;
  // The error can be ignored because a folder that is still missing makes the open below fail, and
  // that is reported.
  std::filesystem::create_directories(path_.parent_path(), ignored);
  const auto aside = std::filesystem::path(path_.string() + ".new");
  const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fmt::format("cannot write {}: {}", aside.string(), lastSystemError());
  const std::string content = fmt::format("{}\n", token);
  // A short write counts as failure, and fsync runs only after a full write.
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && ::fsync(fd) == 0;
  // Read before close, which may overwrite errno.
  const std::string writeError = written ? "" : lastSystemError();
  ::close(fd);
  if (!written) return fmt::format("cannot write {}: {}", aside.string(), writeError);
  std::error_code renamed;
  // Both names are in the same folder, so the rename swaps the file in one step and a failed write
  // leaves the old token in place.
  std::filesystem::rename(aside, path_, renamed);
  if (renamed) return fmt::format("cannot replace {}: {}", path_.string(), renamed.message());
  return std::nullopt;
}

void SessionFile::clear() const {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace platform
