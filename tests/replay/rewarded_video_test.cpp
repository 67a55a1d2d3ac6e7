#include <gtest/gtest.h>

#include "app/replay_run.h"
#include "engine/replay/replay_format.h"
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

  const app::ReplayVerdict verdict = app::replayStored(engine::replay::encode(run), config);
  ASSERT_TRUE(verdict.played) << verdict.error;
  EXPECT_TRUE(verdict.matches);
  EXPECT_EQ(verdict.end.score, run.end.score);

  engine::replay::Replay otherEnding = run;
  for (auto& video : otherEnding.videos) {
    // A video told as watched grants its reward in the frame after it was asked for.
    video = {!video.watched, 0, "reward", 1};
  }
  EXPECT_FALSE(app::replayRun(otherEnding, config).matches);
}

INSTANTIATE_TEST_SUITE_P(Continues, RewardedVideoReplayTest,
                         testing::Values(VideoCase{"skyhoop", 60, platform::AdPolicy::WatchToEnd, true},
                                         VideoCase{"skyhoop", 60, platform::AdPolicy::CloseEarly, false}));

}  // namespace
}  // namespace replay_tests
