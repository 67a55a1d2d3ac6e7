#pragma once

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/harness.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "tests/determinism/play_hash.h"
#include "tests/support/temp_folder.h"

namespace determinism {

// A minute of a game's bot from the hub's start, with a fixed seed and an instant cloud: the bot's
// report line and where every object ends up, hashed.
inline std::uint64_t botMinuteHash(const std::string& game) {
  testing_support::TempFolder folder;
  hub::Config config;
  config.dataDir = folder.path();
  config.cloudLatencySeconds = 0;
  config.seed = 2024;
  runcheck::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  hub.runtime().start();
  engine::Harness harness(hub.runtime());
  std::string report;
  EXPECT_TRUE(runcheck::playBot(harness, game, 60, report)) << game;
  PlayHash hash;
  hash.add(report);
  hash.addObjects(hub.runtime());
  return hash.value();
}

// Checks that two runs hash alike, and to the golden value; the failure prints the new hash.
inline void expectGoldenMinute(const std::string& game, std::uint64_t golden) {
  const std::uint64_t played = botMinuteHash(game);
  EXPECT_EQ(played, botMinuteHash(game)) << "two runs with the same seed played differently";
  char printed[32];
  std::snprintf(printed, sizeof printed, "0x%016" PRIx64 "ull", played);
  EXPECT_EQ(played, golden) << game << " plays differently; the new hash is " << printed;
}

}  // namespace determinism
