/*
 * Keeps one replay file per game, that of its best run, and hands it out decoded or as raw bytes.
 * offer() compares a finished run with the stored best score and the replay on disk, then writes
 * it through writeWholeFile; best() and keptRun() both read through load(). The files live in the
 * "replays" folder, which is created by the first offer that gets as far as writing.
 */
#include "runcheck/best_runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/log.h"
#include "engine/replay/replay_format.h"
#include "runcheck/run_verifier.h"
#include "runcheck/scenes.h"

namespace runcheck {

// The bytes go to a ".part" file beside the target, which is then renamed over it, so a reader
// finds the old content or the new, not a half-written file.
bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
  const std::filesystem::path temporary = path.string() + ".part";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write() may take fewer bytes than asked: if 4 of 10 are taken, the next round starts at
    // offset 4 with 6 left.
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  // Synced before the rename; otherwise a power cut could leave the new name on a file whose data
  // never reached the disk.
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot put " + path.string() + " in place: " + std::strerror(errno);
    return false;
  }
  // Syncing the folder makes the rename itself durable. It is an extra: a folder that cannot be
  // opened does not turn the result into a failure.
  if (const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool readWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string();
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  bytes = std::move(all).str();
  return true;
}

BestRuns::BestRuns(std::filesystem::path dataFolder, base::Log& log,
                   std::function<int(const std::string&)> storedBest,
                   std::function<void(const std::string&)> kept)
    : folder_(std::move(dataFolder) / "replays"),
      log_(log),
      storedBest_(std::move(storedBest)),
      kept_(std::move(kept)) {}

std::filesystem::path BestRuns::pathFor(const std::string& game) const {
  return folder_ / (game + ".replay");
}

std::optional<engine::replay::Replay> BestRuns::best(const std::string& game) const {
  std::string bytes;
  return load(game, bytes);
}

// A missing file is normal and gives nothing without a log line; one that cannot be read or
// decoded gives nothing and a warning. `bytes` receives the file's raw content for keptRun.
std::optional<engine::replay::Replay> BestRuns::load(const std::string& game, std::string& bytes) const {
  const std::filesystem::path path = pathFor(game);
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) return std::nullopt;
  std::string error;
  std::optional<engine::replay::Replay> run;
  if (readWholeFile(path, bytes, error)) run = engine::replay::decode(bytes, error);
  if (!run) log_.warning("The best run's replay " + path.string() + " cannot be read: " + error);
  return run;
}

void BestRuns::offer(const engine::replay::Replay& run) {
  const int storedBest = storedBest_(run.game);
  // An equal score passes, so a run still counts when the stored best already includes it.
  if (!run.end.gameOver || run.end.score < storedBest) return;
  // The kept replay stays if it is at least as good, but only while its score does not exceed the
  // stored best. With 500 stored, a kept 500 stays when another 500 is offered, a kept 450 is
  // replaced, and a kept 700 is replaced even by a 600.
  if (auto kept = best(run.game); kept && kept->end.score >= run.end.score && kept->end.score <= storedBest)
    return;
  std::error_code failure;
  std::filesystem::create_directories(folder_, failure);
  std::string error;
  if (failure) {
    error = "cannot make " + folder_.string() + ": " + failure.message();
  } else if (writeWholeFile(pathFor(run.game), engine::replay::encode(run), error)) {
    // Called only once the file is in place, so the callback can load the replay.
    if (kept_) kept_(run.game);
    return;
  }
  log_.error("The replay of the new best of " + run.game + " is not kept: " + error);
}

std::optional<account::KeptRun> BestRuns::keptRun(std::string_view collection) const {
  for (const auto& [scene, game] : playScenes()) {
    // The first game with this collection decides: if it has no readable replay, the search does
    // not go on.
    if (scoreCollection(game) != collection) continue;
    std::string bytes;
    auto run = load(game, bytes);
    if (!run) return std::nullopt;
    return account::KeptRun{run->end.score, std::move(bytes)};
  }
  return std::nullopt;
}

}  // namespace runcheck
