/*
 * Plays Lanedash with its bot in a complete hub, without a window, to check long-run stability and
 * repeatability. A session builds and starts the hub on a temporary folder, and play() then drives
 * its frames and returns the statistics that the tests compare.
 */
#include "app/bot_run.h"

#include <gtest/gtest.h>

#include "app/hub_process.h"
#include "engine/harness.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

hub::Config deviceConfig(const std::filesystem::path& folder, std::uint32_t seed) {
  hub::Config config;
  config.dataDir = folder;
  config.cloudLatencySeconds = 0;
  config.seed = seed;
  return config;
}

struct BotSession {
  BotSession(const std::filesystem::path& folder, std::uint32_t seed)
      : hub(deviceConfig(folder, seed), true) {
    hub.runtime().log().setEcho(false);
    hub.runtime().start();
  }
  BotRun play(double seconds) { return playLanedash(harness, seconds); }

  // Must stay above harness, whose initializer calls hub.runtime(): members are built in the order
  // of declaration.
  HubProcess hub;
  engine::Harness harness{hub.runtime()};
};

// Half an hour of play from the menu: games end and restart, nothing piles up.
TEST(BotRunTest, HalfAnHourOfPlayKeepsTheLiveObjectsBounded) {
  testing_support::TempFolder folder;
  BotSession session(folder.path(), 1);
  BotRun run = session.play(30 * 60);

  EXPECT_GE(run.stats.games, 3);
  EXPECT_GT(run.stats.best, 0);
  EXPECT_LT(run.stats.maxLiveObjects, 400u);
  EXPECT_LT(session.hub.runtime().liveObjectCount(), 400u);
  // 30 minutes × 60 seconds × 60 frames make 108000; one frame either way allows for rounding.
  EXPECT_NEAR(static_cast<double>(run.frames), 30.0 * 60 * 60, 1);
}

TEST(BotRunTest, TheSameSeedPlaysTheSameGames) {
  auto report = [](std::uint32_t seed) {
    // Each report starts on an empty folder, so a best score saved by the first run cannot change
    // the second.
    testing_support::TempFolder folder;
    BotSession session(folder.path(), seed);
    BotRun run = session.play(120);
    return lanedash::botReportJson(run.stats, 120, run.frames);
  };
  std::string first = report(5);
  EXPECT_EQ(first, report(5));
  EXPECT_NE(first.find("\"game\":\"lanedash\""), std::string::npos);
}

}  // namespace
}  // namespace app
