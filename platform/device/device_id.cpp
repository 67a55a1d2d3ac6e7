#include "platform/device/device_id.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace platform {

namespace {

constexpr size_t kIdDigits = 32;
// Enough to tell an id (with a line end) from anything longer without reading a huge file.
constexpr std::streamsize kMaxReadBytes = 128;

// Why the stored id cannot be used is written to `problem`; it stays empty when there is no file.
std::optional<std::string> readStoredId(const std::filesystem::path& file, std::string& problem) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    if (error) problem = fmt::format("cannot be checked: {}", error.message());
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxReadBytes, '\0');
  in.read(text.data(), kMaxReadBytes);
  text.resize(static_cast<size_t>(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) {
    problem = "empty or unreadable";
    return std::nullopt;
  }
  if (!isDeviceId(text)) {
    problem = "not a 32-digit hexadecimal id";
    return std::nullopt;
  }
  return text;
}

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes a temporary file, syncs it and renames it over `file`, so a crash leaves either the old
// file or the whole new one. Returns why it failed, or an empty text.
std::string storeId(const std::filesystem::path& file, const std::string& id) {
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) return fmt::format("cannot create its folder: {}", error.message());

  const std::string temporary = file.string() + ".tmp";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) return fmt::format("cannot create {}: {}", temporary, std::strerror(errno));
  const bool written = writeAll(descriptor, id + "\n") && ::fsync(descriptor) == 0;
  const int writeErrno = errno;
  ::close(descriptor);
  if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const std::string reason = std::strerror(written ? errno : writeErrno);
    ::unlink(temporary.c_str());
    return fmt::format("cannot write it: {}", reason);
  }
  // Make the rename itself durable; the id is in place even if this sync is refused.
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    ::fsync(folderDescriptor);
    ::close(folderDescriptor);
  }
  return {};
}

}  // namespace

bool isDeviceId(std::string_view text) {
  return text.size() == kIdDigits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string makeDeviceId() {
  if (sodium_init() < 0) {
    // No secure random source on this system. A guessable id is worse than stopping.
    std::fputs("error: no secure random source to make the device id\n", stderr);
    std::abort();
  }
  unsigned char bytes[kIdDigits / 2];
  randombytes_buf(bytes, sizeof bytes);
  constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  id.reserve(kIdDigits);
  for (unsigned char byte : bytes) {
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0x0f];
  }
  return id;
}

std::string loadOrCreateDeviceId(const std::filesystem::path& file, base::Log& log) {
  std::string problem;
  if (std::optional<std::string> stored = readStoredId(file, problem)) return *stored;

  std::string id = makeDeviceId();
  const std::string error = storeId(file, id);
  const std::string path = file.string();
  if (!error.empty() && problem.empty()) {
    log.error(
        fmt::format("Cannot store the device id in {} ({}); using a new id for this run only", path, error));
  } else if (!error.empty()) {
    log.error(fmt::format(
        "Device id file {} was damaged ({}) and cannot be replaced ({}); using a new id for this run only",
        path, problem, error));
  } else if (!problem.empty()) {
    log.warning(fmt::format("Device id file {} was damaged ({}); replaced it with a new id", path, problem));
  }
  return id;
}

}  // namespace platform
