#include <gtest/gtest.h>

#include <sstream>

#include "app/script_runner.h"
#include "engine/replay/replay_format.h"
#include "runcheck/replay_run.h"
#include "tests/replay/recorded_run.h"

namespace replay_tests {
namespace {

struct VideoCase {
  const char* game;
  double seconds;
  platform::AdPolicy policy;
  bool watched;
};

class RewardedVideoReplayTest : public testing::TestWithParam<VideoCase> {};

// A run whose game over offered a rewarded video (a continue) keeps how each video ended, and
// plays again to the same end; a watched video told as closed (or the other way) does not.
TEST_P(RewardedVideoReplayTest, VideosEndInTheReplayAsTheyDidInTheRun) {
  const VideoCase& c = GetParam();
  testing_support::TempFolder folder;
  hub::Config config = deviceConfig(folder);
  config.adPolicy = c.policy;
  const BotRecording recording = recordBot(c.game, c.seconds, config);
  ASSERT_TRUE(recording.best) << "no run with a game over was kept";
  const engine::replay::Replay& run = *recording.best;
  ASSERT_FALSE(run.videos.empty()) << "the run asked for no rewarded video";
  for (const auto& video : run.videos) EXPECT_EQ(video.watched, c.watched);

  const runcheck::ReplayVerdict verdict = runcheck::replayStored(engine::replay::encode(run), config);
  ASSERT_TRUE(verdict.played) << verdict.error;
  EXPECT_TRUE(verdict.matches);
  EXPECT_EQ(verdict.end.score, run.end.score);

  engine::replay::Replay otherEnding = run;
  for (auto& video : otherEnding.videos) {
    // A video told as watched grants its reward in the frame after it was asked for.
    video = {!video.watched, 0, "reward", 1};
  }
  EXPECT_FALSE(runcheck::replayRun(otherEnding, config).matches);
}

INSTANTIATE_TEST_SUITE_P(Continues, RewardedVideoReplayTest,
                         testing::Values(VideoCase{"skyhoop", 60, platform::AdPolicy::WatchToEnd, true},
                                         VideoCase{"skyhoop", 60, platform::AdPolicy::CloseEarly, false}));

// Splashrun played by a script to a game over, the continue video, a second game over and the
// restart (the press that ends the run comes between frames).
constexpr const char* kSplashrunContinue = R"(press PopUpClose
frames 2
press Start_Panels
frames 2
press PlayButton
frames 5
key press Left
frames 3
key press Right
frames 3
key press Up
seconds 1.5
key press Down
wait-until-label GameOverTitle OYUN BİTTİ 180
press continueButton
frames 5
wait-until-label GameOverTitle OYUN BİTTİ 180
press RestartButton
frames 2
)";

// Lanedash with the extra life of a video (asked for once the scene's opening interstitial is
// over), played without turning until both lives are gone.
constexpr const char* kLanedashExtraLife = R"(seconds 3
press ExtraLifeButton
frames 3
press StartButton
seconds 40
press RestartButton
frames 2
)";

struct ScriptedVideoCase {
  const char* game;
  const char* scene;
  const char* script;
  platform::AdPolicy policy;
  bool watched;
};

class ScriptedVideoTest : public testing::TestWithParam<ScriptedVideoCase> {};

TEST_P(ScriptedVideoTest, TheVideoEndsInTheReplayAsItDidInTheRun) {
  const ScriptedVideoCase& c = GetParam();
  testing_support::TempFolder folder;
  hub::Config config = deviceConfig(folder);
  config.adPolicy = c.policy;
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
    run = hub.services().bestRuns().best(c.game);
  }
  ASSERT_TRUE(run) << "no run with a game over was kept";
  ASSERT_EQ(run->videos.size(), 1u);
  EXPECT_EQ(run->videos[0].watched, c.watched);
  const runcheck::ReplayVerdict verdict = runcheck::replayStored(engine::replay::encode(*run), config);
  ASSERT_TRUE(verdict.played) << verdict.error;
  EXPECT_TRUE(verdict.matches);
  EXPECT_EQ(verdict.end.frame, run->end.frame);
}

INSTANTIATE_TEST_SUITE_P(WatchedAndClosed, ScriptedVideoTest,
                         testing::Values(ScriptedVideoCase{"splashrun", "Splashrun", kSplashrunContinue,
                                                           platform::AdPolicy::WatchToEnd, true},
                                         ScriptedVideoCase{"splashrun", "Splashrun", kSplashrunContinue,
                                                           platform::AdPolicy::CloseEarly, false},
                                         ScriptedVideoCase{"lanedash", "Main", kLanedashExtraLife,
                                                           platform::AdPolicy::WatchToEnd, true},
                                         ScriptedVideoCase{"lanedash", "Main", kLanedashExtraLife,
                                                           platform::AdPolicy::CloseEarly, false}));

}  // namespace
}  // namespace replay_tests
