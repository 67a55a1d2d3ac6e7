// Skyhoop in the whole hub: its bot over long runs, and a scripted round from the Lanedash menu.
#include <gtest/gtest.h>

#include <sstream>

#include "app/bot_run.h"
#include "app/hub_process.h"
#include "app/script_runner.h"
#include "engine/harness.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

// A started hub without cloud delay and with a fixed seed, so that a test's result depends on its
// seed and its folder. The hub is declared before the harness because the harness is built from
// its runtime.
struct Device {
  Device(const std::filesystem::path& folder, std::uint32_t seed) : hub(config(folder, seed), true) {
    hub.runtime().log().setEcho(false);
    hub.runtime().start();
  }
  static hub::Config config(const std::filesystem::path& folder, std::uint32_t seed) {
    hub::Config c;
    c.dataDir = folder;
    c.cloudLatencySeconds = 0;
    c.seed = seed;
    return c;
  }
  HubProcess hub;
  engine::Harness harness{hub.runtime()};
};

TEST(SkyhoopPlayTest, HalfAnHourOfBotPlayEndsRoundsAndKeepsTheLiveObjectsBounded) {
  testing_support::TempFolder folder;
  Device device(folder.path(), 1);
  SkyhoopBotRun run = playSkyhoop(device.harness, 30 * 60);
  EXPECT_GE(run.stats.games, 5);
  EXPECT_GT(run.stats.best, 100);
  EXPECT_LT(run.stats.maxLiveObjects, 400u);
  // 30 × 60 seconds at 60 frames each are 108000 frames, give or take one.
  EXPECT_NEAR(static_cast<double>(run.frames), 30.0 * 60 * 60, 1);
  // Compares two separate records of the same score: what the bot counted and what the game saved.
  EXPECT_EQ(device.hub.runtime().settings().getInt("Highscore"), run.stats.best)
      << "the best round's score is the stored best";
}

TEST(SkyhoopPlayTest, TheSameSeedPlaysTheSameRounds) {
  // A new folder for each call keeps the first run's stored best out of the second. playBot
  // returns false for failure and hands its report back through line.
  auto report = [](std::uint32_t seed) {
    testing_support::TempFolder folder;
    Device device(folder.path(), seed);
    std::string line;
    EXPECT_TRUE(playBot(device.harness, "skyhoop", 90, line));
    return line;
  };
  const std::string first = report(4);
  EXPECT_EQ(first, report(4));
  // 90 seconds at 60 frames each give the 5400 in the report.
  EXPECT_NE(first.find(R"("game":"skyhoop","seconds":90,"frames":5400)"), std::string::npos) << first;
}

TEST(SkyhoopPlayTest, TheBotFindsSkyhoopThroughTheLanedashMenu) {
  testing_support::TempFolder folder;
  Device device(folder.path(), 3);
  // Leaves the normal start time to reach the menu; the bot is added only after that is confirmed.
  device.harness.seconds(1);
  ASSERT_EQ(device.hub.runtime().activeSceneName(), "MainMenu");
  skyhoop::addSkyhoopBot(device.hub.runtime());
  // The test presses nothing itself, so reaching Map1 shows that the bot went through the menus on
  // its own.
  device.harness.seconds(5);
  EXPECT_EQ(device.hub.runtime().activeSceneName(), "Map1");
}

// From the Lanedash menu into a round that ends on the ground, a continue, a second crash and
// the way back to the Skyhoop menu.
TEST(SkyhoopPlayTest, AScriptedRoundFromTheLanedashMenuToGameOverAContinueAndBack) {
  testing_support::TempFolder folder;
  Device device(folder.path(), 2);
  std::istringstream script(R"(seconds 2
expect-scene MainMenu
press SkyhoopButton
frames 2
expect-scene Start
press PopUpCloseButton
press PlayButton
frames 2
expect-scene Map1
pointer down 540 1150
frames 1
pointer up 540 1150
seconds 3
expect-label ContinueText 3/3
press ContinueButton
expect-label ContinueText 2/3
frames 2
pointer down 540 1150
frames 1
pointer up 540 1150
seconds 3
expect-label ContinueText 2/3
press RestartButton
frames 2
expect-scene Start
)");
  std::ostringstream out;
  ScriptRunner runner(device.harness, out);
  std::string error;
  // On failure the message names the script line, and the printed output shows how far the script
  // came.
  EXPECT_TRUE(runner.run(script, error)) << error << "\n" << out.str();
}

}  // namespace
}  // namespace app
