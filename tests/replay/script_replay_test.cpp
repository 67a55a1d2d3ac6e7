/*
 * Plays a fixed script for each game in a recording hub, then replays the recording and compares
 * how the two end. Data goes from the script text through the runner into the hub, out of its
 * recorder as a run, and through the encoded form into the verdict. The scripts set both the frame
 * lengths and the moments of input.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "app/script_runner.h"
#include "engine/replay/replay_format.h"
#include "runcheck/replay_run.h"
#include "tests/replay/recorded_run.h"

namespace replay_tests {
namespace {

struct ScriptCase {
  const char* game;
  const char* scene;
  const char* script;
};

// Play as a window gives it: frames of uneven length, the controls pressed and held between them.
constexpr ScriptCase kCases[] = {
    {"lanedash", "Main",
     "press StartButton\nframe-time 0.0123\nkey down Left\nframes 40\nframe-time 0.0211\nkey up Left\n"
     "key down Right\nframes 30\nframe-time 0.0079\nkey up Right\nframes 100\nframe-time 0.0333\n"
     "key press Left\nframes 90\nframe-time 0.016\nframes 200\n"},
    {"skyhoop", "Map1",
     "frame-time 0.0143\npointer down 540 1200\nframes 1\npointer up 540 1200\nframes 20\n"
     "frame-time 0.0221\npointer down 540 1200\nframes 2\npointer up 540 1200\nframes 15\n"
     "frame-time 0.0069\npointer down 300 900\nframes 1\npointer up 300 900\nframes 40\n"
     "frame-time 0.0316\npointer down 540 1200\nframes 1\npointer up 540 1200\nframes 200\n"},
    {"splashrun", "Splashrun",
     "press PopUpClose\nframes 2\npress Start_Panels\nframes 2\npress PlayButton\nframe-time 0.0151\nframes "
     "60\nkey press Left\nframe-time 0.0093\nframes 45\n"
     "key press Right\nframe-time 0.0277\nframes 30\nkey press Up\nframes 20\nframe-time 0.0172\n"
     "frames 300\n"},
};

class ScriptReplayTest : public testing::TestWithParam<ScriptCase> {};

// A run played through the automation runner with uneven frame times plays again exactly.
TEST_P(ScriptReplayTest, AScriptedRunWithUnevenFramesPlaysAgainExactly) {
  const ScriptCase& c = GetParam();
  testing_support::TempFolder folder;
  const hub::Config config = deviceConfig(folder);
  // Declared outside the block so the recording outlives its hub, which is gone before the replay
  // starts.
  std::optional<engine::replay::Replay> run;
  {
    runcheck::HubProcess hub(config, true);
    hub.runtime().log().setEcho(false);
    engine::Harness harness(hub.runtime());
    hub.startAt(harness, c.scene);
    std::ostringstream out;
    app::ScriptRunner runner(harness, out);
    std::istringstream script(c.script);
    std::string error;
    ASSERT_TRUE(runner.run(script, error)) << error;
    // The scripts stop after a set number of frames, game over or not, so the run in progress is
    // closed before it is read as the last one.
    hub.services().recorder().finish();
    run = hub.services().recorder().lastRun();
  }
  ASSERT_TRUE(run);
  EXPECT_EQ(run->game, c.game);
  std::set<double> times;
  for (const auto& frame : run->frames) times.insert(frame.time);
  // The lanedash script sets five different frame times and the others four each, so a recording
  // that evened them out would fall short.
  EXPECT_GE(times.size(), 4u);

  const runcheck::ReplayVerdict verdict = runcheck::replayStored(engine::replay::encode(*run), config);
  ASSERT_TRUE(verdict.played) << verdict.error;
  EXPECT_TRUE(verdict.matches);
  EXPECT_EQ(verdict.end.endHash, run->end.endHash);
}

// Test names must be unique, so each game can have only one case here.
INSTANTIATE_TEST_SUITE_P(EachGame, ScriptReplayTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.game); });

}  // namespace
}  // namespace replay_tests
