#include <gtest/gtest.h>

#include "engine/replay/replay_format.h"
#include "runcheck/replay_run.h"
#include "tests/replay/recorded_run.h"

namespace replay_tests {
namespace {

void expectReplaysTo(const engine::replay::Replay& run, const hub::Config& config) {
  const runcheck::ReplayVerdict verdict = runcheck::replayStored(engine::replay::encode(run), config);
  ASSERT_TRUE(verdict.played) << verdict.error;
  EXPECT_EQ(verdict.end.gameOver, run.end.gameOver);
  EXPECT_EQ(verdict.end.score, run.end.score);
  EXPECT_EQ(verdict.end.frame, run.end.frame);
  EXPECT_EQ(verdict.end.endHash, run.end.endHash);
  EXPECT_TRUE(verdict.matches);
}

class BotReplayTest : public testing::TestWithParam<const char*> {};

// Every run of a minute of a bot's play, stored and played again by the same game code from its
// stored form, ends in the same state.
TEST_P(BotReplayTest, EveryRecordedBotRunPlaysAgainToTheSameEnd) {
  testing_support::TempFolder folder;
  const hub::Config config = deviceConfig(folder);
  const BotRecording recording = recordBot(GetParam(), 60, config);
  ASSERT_FALSE(recording.all.empty());
  std::size_t frames = 0;
  for (const auto& run : recording.all) {
    EXPECT_EQ(run.game, GetParam());
    frames += run.frames.size();
    expectReplaysTo(run, config);
  }
  EXPECT_GT(frames, 3000u);
}

INSTANTIATE_TEST_SUITE_P(EachGame, BotReplayTest, testing::Values("lanedash", "skyhoop", "splashrun"));

// A run that ends in a game over beating the kept one is kept in the data folder, and plays
// again to its score.
TEST(BestRunTest, TheBestRunIsKeptAndPlaysAgainToItsScore) {
  testing_support::TempFolder folder;
  const hub::Config config = deviceConfig(folder);
  const BotRecording recording = recordBot("skyhoop", 60, config);
  ASSERT_TRUE(recording.best);
  ASSERT_TRUE(recording.best->end.gameOver);
  EXPECT_GT(recording.best->end.score, 0);
  expectReplaysTo(*recording.best, config);
}

}  // namespace
}  // namespace replay_tests
