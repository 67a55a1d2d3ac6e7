#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/harness.h"
#include "engine/replay/run_recorder.h"
#include "runcheck/best_runs.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "tests/support/temp_folder.h"

namespace replay_tests {

// A device as a player has it, its cloud answering with a latency (a replay gets its answers at
// once, so a run that changed on the frame of an answer would not match).
inline hub::Config deviceConfig(const testing_support::TempFolder& folder) {
  hub::Config config;
  config.dataDir = folder.path();
  config.cloudLatencySeconds = 0.25;
  config.seed = 2024;
  return config;
}

// What a device recorded while a game's bot played from the hub's start for a while.
struct BotRecording {
  std::optional<engine::replay::Replay> lastRun;  // the run in progress when the bot stopped
  std::optional<engine::replay::Replay> best;     // the best run the device kept
  std::vector<engine::replay::Replay> all;        // every run, in the order they ended
};

inline BotRecording recordBot(const std::string& game, double seconds, const hub::Config& config) {
  runcheck::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  hub.runtime().start();
  std::vector<engine::replay::Replay> all;
  hub.services().recorder().addListener([&all](const engine::replay::Replay& run) { all.push_back(run); });
  engine::Harness harness(hub.runtime());
  std::string report;
  EXPECT_TRUE(runcheck::playBot(harness, game, seconds, report)) << game;
  hub.services().recorder().finish();
  return {hub.services().recorder().lastRun(), hub.services().bestRuns().best(game), std::move(all)};
}

}  // namespace replay_tests
