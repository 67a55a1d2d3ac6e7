#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "account/kept_runs.h"
#include "engine/replay/replay.h"

namespace engine {
class Log;
}

namespace runcheck {

// The replay of each game's best run, kept in the data folder beside the best
// (replays/GAME.replay). A run that ended in a game over with the game's stored best (so it made
// that best) and beats the kept one replaces it; a best from before replays were kept has none
// until a run beats it. A kept run above the stored best (the bests were reset since) no longer
// belongs to it and gives way to the next run that makes the best. The file is written whole to a
// temporary name and renamed over, so a crash leaves the old one or the new one.
class BestRuns final : public account::KeptRuns {
 public:
  // `storedBest` reads a game's best score as the device stores it; `kept` hears of each run kept
  // (its game), once it is on disk.
  BestRuns(std::filesystem::path dataFolder, base::Log& log,
           std::function<int(const std::string&)> storedBest,
           std::function<void(const std::string&)> kept = {});

  // Keeps the run if it made its game's best and beats the kept run of its game.
  void offer(const engine::replay::Replay& run);
  std::optional<account::KeptRun> keptRun(std::string_view collection) const override;
  // The kept run of a game; nothing when there is none (or it cannot be read: then logged).
  std::optional<engine::replay::Replay> best(const std::string& game) const;
  std::filesystem::path pathFor(const std::string& game) const;

 private:
  // The kept run of a game and its stored form (`bytes`).
  std::optional<engine::replay::Replay> load(const std::string& game, std::string& bytes) const;

  std::filesystem::path folder_;
  base::Log& log_;
  std::function<int(const std::string&)> storedBest_;
  std::function<void(const std::string&)> kept_;
};

// Reads a whole file; false (with the reason) when it cannot.
bool readWholeFile(const std::filesystem::path& path, std::string& bytes, std::string& error);
// Writes a whole file: to a temporary name beside it, flushed to the disk and renamed over the old
// one, then the folder flushed, so a crash leaves the old file or the new one. False (with the
// reason) when it cannot.
bool writeWholeFile(const std::filesystem::path& path, const std::string& bytes, std::string& error);

}  // namespace runcheck
