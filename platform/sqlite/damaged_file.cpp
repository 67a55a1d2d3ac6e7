/*
 * Moves a database file out of the way under a new name so that another can be started in its
 * place. It first looks for a name that is free for the file and its companions alike, then
 * renames the main file and after it each companion that exists. The first failure ends the work
 * and is returned as text.
 */
#include "platform/sqlite/damaged_file.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <string_view>

namespace platform {

namespace {

constexpr std::array<std::string_view, 2> kCompanionSuffixes = {"-wal", "-shm"};
constexpr int kMaxNameAttempts = 1000;

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  return std::filesystem::path(file.string() + std::string(suffix));
}

// The companion names count too, since renaming onto an existing file can replace it.
bool isTaken(const std::filesystem::path& candidate) {
  std::error_code ignored;
  if (std::filesystem::exists(candidate, ignored)) return true;
  for (std::string_view suffix : kCompanionSuffixes) {
    if (std::filesystem::exists(withSuffix(candidate, suffix), ignored)) return true;
  }
  return false;
}

std::filesystem::path freeDamagedName(const std::filesystem::path& file) {
  const std::string base =
      fmt::format("{}.damaged-{:%Y%m%d-%H%M%S}", file.string(),
                  fmt::gmtime(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())));
  std::filesystem::path candidate = base;
  // The names tried are the base, then "-2" up to "-1000". The last one leaves the loop unchecked,
  // hence the test that follows.
  for (int attempt = 2; isTaken(candidate) && attempt <= kMaxNameAttempts; ++attempt) {
    candidate = fmt::format("{}-{}", base, attempt);
  }
  if (isTaken(candidate)) return {};
  return candidate;
}

}  // namespace

MoveAsideResult moveDamagedAside(const std::filesystem::path& file) {
  const std::filesystem::path target = freeDamagedName(file);
  if (target.empty()) return {{}, "no free name to move the damaged file to"};

  std::error_code error;
  std::filesystem::rename(file, target, error);
  if (error)
    return {{}, fmt::format("cannot rename {} to {}: {}", file.string(), target.string(), error.message())};

  for (std::string_view suffix : kCompanionSuffixes) {
    const std::filesystem::path companion = withSuffix(file, suffix);
    if (!std::filesystem::exists(companion, error)) continue;
    std::filesystem::rename(companion, withSuffix(target, suffix), error);
    if (error) {
      // The main file has already moved at this point and is not moved back; movedTo stays empty,
      // and only the message tells where it went.
      return {{},
              fmt::format("moved the file to {} but cannot move {}: {}", target.string(), companion.string(),
                          error.message())};
    }
  }
  return {target, {}};
}

}  // namespace platform
