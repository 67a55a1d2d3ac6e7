#include <gtest/gtest.h>

#include <cinttypes>

#include "app/bot_run.h"
#include "app/hub_process.h"
#include "engine/harness.h"
#include "tests/determinism/play_hash.h"
#include "tests/support/temp_folder.h"

namespace determinism {
namespace {

// A minute of the Lanedash bot from the hub's menu, with a fixed seed and an instant cloud: the
// bot's report line and where every object ends up, hashed.
std::uint64_t lanedashPlayHash() {
  testing_support::TempFolder folder;
  hub::Config config;
  config.dataDir = folder.path();
  config.cloudLatencySeconds = 0;
  config.seed = 2024;
  app::HubProcess hub(config, true);
  hub.runtime().log().setEcho(false);
  hub.runtime().start();
  engine::Harness harness(hub.runtime());
  constexpr double kSeconds = 60;
  const app::BotRun run = app::playLanedash(harness, kSeconds);
  PlayHash hash;
  hash.add(lanedash::botReportJson(run.stats, kSeconds, run.frames));
  hash.addObjects(hub.runtime());
  return hash.value();
}

// Any change to how Lanedash plays (rules, speeds, spawning, physics, the frame order, the bot)
// changes this hash. When such a change is meant, run this test, check that the new play is
// what you wanted (for example with `arcadehub --headless --bot lanedash --seconds 60 --seed 2024`),
// and put the hash the failure prints in place of the golden value below.
TEST(DeterminismTest, LanedashBotMinuteHashesToTheGoldenValue) {
  constexpr std::uint64_t kGolden = 0xc5eece56c8b14b3cull;
  const std::uint64_t played = lanedashPlayHash();
  EXPECT_EQ(played, lanedashPlayHash()) << "two runs with the same seed played differently";
  char printed[32];
  std::snprintf(printed, sizeof printed, "0x%016" PRIx64 "ull", played);
  EXPECT_EQ(played, kGolden) << "Lanedash plays differently; the new hash is " << printed;
}

}  // namespace
}  // namespace determinism
