#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/replay/replay.h"

namespace engine {
class Harness;
}

namespace runcheck {

class HubProcess;

// Lets the game's bot play `seconds` on a started hub, then lets the round in play go on to its
// game over (the bot lets go of the controls, taking them back one second in ten to answer a
// continue offer or a restart, for at most ten minutes), and returns the longest run the hub
// recorded meanwhile that ended in a game over: a device sends only those. `report` gets the
// bot's JSON line of its seconds. False for a game no bot plays, or when no run had a game over.
bool recordBotRun(HubProcess& hub, engine::Harness& harness, const std::string& game, double seconds,
                  engine::replay::Replay& run, std::string& report);

// Copies of a run each changed in one way a cheat or a damaged upload would change it: an input
// moved one frame later, a frame removed, another seed, a claimed score one higher. None of them
// plays again to the end it claims. The moved input is a press before the run's last game over
// whose move is felt (tried by playing; a run with none among its first few presses of the second
// half has no moved-input copy), the removed frame is that press's or the last press's (a run
// without a press has no removed-frame copy).
std::vector<std::pair<std::string, engine::replay::Replay>> tamperedCopies(const engine::replay::Replay& run);

// A run for a verifier, and what the verifier must answer to it.
struct SampleRun {
  enum class Expect { verified, refused, otherVersion };
  std::string collection;  // the score collection of its game
  std::string what;        // "seed 7", "a frame removed", ...
  std::string replay;      // the stored form, as a device sends it
  Expect expect = Expect::verified;
};

struct SampleRunOptions {
  std::string game;  // "skyhoop", "lanedash" or "splashrun"
  int runs = 1;
  double seconds = 60;
  std::string appVersion = "1.0";  // the version the runs are recorded by
  std::uint32_t firstSeed = 1;     // run i plays with seed firstSeed + i
};

// Records `runs` bot runs of the game (one headless hub each, in a throwaway folder, with distinct
// seeds) and returns their stored forms, then the tampered copies of the first one and a copy
// of it marked with another app version: runs for load tests and for showing a verification.
// Nothing for a game no bot plays or no runs; a failure of the throwaway folder throws.
std::vector<SampleRun> recordSampleRuns(const SampleRunOptions& options);

}  // namespace runcheck
