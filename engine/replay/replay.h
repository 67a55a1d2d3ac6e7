#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/input.h"
#include "engine/runtime.h"

namespace engine::replay {

// The version of the stored form; a file of another version is refused, never guessed at.
inline constexpr std::uint32_t kFormatVersion = 1;

// A button pressed by code (a script or a bot) rather than through the pointer: before the
// frame began, or during it (a bot's update).
struct Click {
  std::string control;
  bool duringFrame = false;
};

struct Frame {
  double time = 0;  // the unscaled frame time, to the microsecond
  InputState input;
  std::vector<Click> clicks;
};

// A rewarded video the run asked for, in the order asked: watched to the end (its reward action
// ran at that frame of the run, with that reward) or not.
struct RewardedVideo {
  bool watched = false;
  std::uint32_t frame = 0;
  std::string rewardType;
  int rewardAmount = 0;
};

struct Setting {
  std::string key;
  std::variant<int, std::string> value;
};

// How a run ended: its last game over, its score and a hash of the state it ended in.
struct RunEnd {
  bool gameOver = false;
  int score = 0;
  std::uint32_t frame = 0;
  std::uint64_t endHash = 0;
  bool operator==(const RunEnd&) const = default;
};

// Everything a play scene's run depends on, so the same game code plays it again.
struct Replay {
  std::string appVersion;
  std::string game;
  std::string scene;
  std::uint32_t seed = 0;
  Runtime::Clocks clocks;
  // The settings the run found (every key it read before writing it), as they were.
  std::vector<Setting> settings;
  std::vector<Frame> frames;
  std::vector<RewardedVideo> videos;
  RunEnd end;
};

}  // namespace engine::replay
