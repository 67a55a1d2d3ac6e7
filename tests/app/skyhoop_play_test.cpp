// Skyhoop in the whole hub: its bot over long runs, and a scripted round from the Lanedash menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "engine/harness.h"
#include "engine/physics2d/rigidbody2d.h"
#include "runcheck/bot_run.h"
#include "runcheck/hub_process.h"
#include "skyhoop/ball_move.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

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
  runcheck::HubProcess hub;
  engine::Harness harness{hub.runtime()};
};

// From the Lanedash menu into a round of the first map, started with a tap.
const std::string kIntoARound = R"(seconds 2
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
)";

TEST(SkyhoopPlayTest, HalfAnHourOfBotPlayEndsRoundsAndKeepsTheLiveObjectsBounded) {
  testing_support::TempFolder folder;
  Device device(folder.path(), 1);
  runcheck::SkyhoopBotRun run = runcheck::playSkyhoop(device.harness, 30 * 60);
  EXPECT_GE(run.stats.games, 5);
  EXPECT_GT(run.stats.best, 100);
  EXPECT_LT(run.stats.maxLiveObjects, 400u);
  EXPECT_NEAR(static_cast<double>(run.frames), 30.0 * 60 * 60, 1);
  EXPECT_EQ(device.hub.runtime().settings().getInt("Highscore"), run.stats.best)
      << "the best round's score is the stored best";
}

TEST(SkyhoopPlayTest, TheSameSeedPlaysTheSameRounds) {
  auto report = [](std::uint32_t seed) {
    testing_support::TempFolder folder;
    Device device(folder.path(), seed);
    std::string line;
    EXPECT_TRUE(runcheck::playBot(device.harness, "skyhoop", 90, line));
    return line;
  };
  const std::string first = report(4);
  EXPECT_EQ(first, report(4));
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
  std::istringstream script(kIntoARound + R"(seconds 3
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
  EXPECT_TRUE(runner.run(script, error)) << error << "\n" << out.str();
}

// Taps while the world stands still (paused, on the pause button again and again, a key resume)
// never store up flaps: the ball never rises faster than one flap lifts it, and a tap on the pause
// button while paused leaves the round paused where it was. The world's physics clock stops at a
// different point of its step at each pause, so each case is tried at each point.
TEST(SkyhoopPlayTest, TapsWhileTheRoundIsStoppedNeverAddUpToAStackOfFlaps) {
  // A finger on the pause button's centre, and one away from every control.
  const auto tap = [](const char* at) {
    return std::vector<std::string>{std::string("pointer down ") + at, "frames 1",
                                    std::string("pointer up ") + at};
  };
  const auto tapPause = tap("980 100");
  const auto tapAway = tap("540 1150");
  std::vector<std::string> tapsOnPause;
  for (int i = 0; i < 6; ++i) {
    tapsOnPause.insert(tapsOnPause.end(), tapPause.begin(), tapPause.end());
    tapsOnPause.push_back("frames " + std::to_string(1 + i % 3));
  }
  struct Case {
    const char* what;
    std::vector<std::string> whileStopped, resume;
  };
  const Case cases[] = {
      {"a tap that resumes", {}, tapAway},
      {"taps on the pause button, then a tap that resumes", tapsOnPause, tapAway},
      {"taps on the pause button, then P", tapsOnPause, {"key press P"}},
  };
  for (const Case& c : cases) {
    for (int phase = 0; phase < 6; ++phase) {
      const std::string what = std::string(c.what) + ", pause at phase " + std::to_string(phase);
      testing_support::TempFolder folder;
      Device device(folder.path(), 2);
      std::ostringstream out;
      ScriptRunner runner(device.harness, out);
      std::string error;
      std::istringstream start(kIntoARound + "seconds 0.4\nframes " + std::to_string(phase + 1) + "\n");
      ASSERT_TRUE(runner.run(start, error)) << error << "\n" << out.str();
      engine::Runtime& rt = device.hub.runtime();
      skyhoop::BallMove* ball = skyhoop::BallMove::Instance(rt);
      ASSERT_NE(ball, nullptr);
      auto* body = ball->object().get<engine::Rigidbody2D>();
      const float oneFlap = ball->force * static_cast<float>(rt.fixedDeltaTime()) / body->mass;
      float fastestRise = 0;
      auto play = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
          ASSERT_TRUE(runner.runLine(line, error)) << error;
          fastestRise = std::max(fastestRise, body->velocity().y);
        }
      };
      play(tapPause);
      play({"frames 1"});
      ASSERT_EQ(rt.timeScale(), 0) << what << ": the pause button paused the round";
      const float pausedAt = ball->transform().position().x;

      play(c.whileStopped);
      EXPECT_EQ(rt.timeScale(), 0) << what << ": still paused";
      EXPECT_EQ(ball->transform().position().x, pausedAt) << what << ": the round stood still";
      play(c.resume);
      for (int frame = 0; frame < 30; ++frame) play({"frames 1"});
      EXPECT_EQ(rt.timeScale(), 1) << what;
      EXPECT_LE(fastestRise, oneFlap + 1e-3f) << what << ": the ball rose faster than one flap lifts it";
    }
  }
}

}  // namespace
}  // namespace app
