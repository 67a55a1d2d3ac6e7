#include "splashrun/bot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "splashrun_fixture.h"

namespace splashrun::test {
namespace {

// The bot on a scripted device whose videos are watched to the end, for `minutes` of play.
BotStats playFor(std::uint32_t seed, double minutes, int* restarts = nullptr) {
  SplashrunProcess process(seed);
  SplashrunBot& bot = addSplashrunBot(process.runtime);
  process.open();
  engine::Ref<Level_Manager_Script> run;  // a new run's manager may sit where the last one was
  int runs = 0;
  int score = 0;         // of the run in play
  int finishedBest = 0;  // of the runs restarted
  const int frames = static_cast<int>(minutes * 60 * 60);
  for (int frame = 0; frame < frames; ++frame) {
    process.harness.frames(1);
    // Finishes videos until none is left on screen, so the bot does not wait on one.
    while (process.ads.endRewarded(platform::AdOutcome::Finished)) {
    }
    if (!run || run.get() != process.manager()) {
      // score still holds the replaced run's last value here, because it is read at the end of
      // each frame. On the first frame it is 0 and changes nothing.
      finishedBest = std::max(finishedBest, score);
      run = process.manager();
      ++runs;
    }
    score = run ? run->High_Score_Count : 0;
    EXPECT_LE(process.runtime.liveObjectCount(), 2000u);
  }
  EXPECT_EQ(process.settings.getInt("High_Score_Index"), finishedBest)
      << "every finished game's best was committed";
  EXPECT_EQ(bot.stats().best, std::max(finishedBest, score)) << "the game in play counts too";
  // The first run is counted too, so there is one restart fewer than runs.
  if (restarts) *restarts = runs - 1;
  return bot.stats();
}

TEST(SplashrunBot, PlaysHalfAnHourThroughGamesOversContinuesAndRestarts) {
  int restarts = 0;
  const BotStats stats = playFor(1, 30, &restarts);
  EXPECT_GE(stats.games, 1);
  EXPECT_EQ(restarts, stats.games) << "each finished game was restarted";
  EXPECT_GT(stats.best, 300) << "the bot gets well past the tutorial";
  EXPECT_LT(stats.maxLiveObjects, 2000u);
  // Outside the bonus stage a run scores 10 a second of its play time, never more: the figure a
  // score's plausibility is judged by.
  EXPECT_LE(stats.peakPointsPerSecond, 10.0 + 1e-9);
  EXPECT_NEAR(stats.best, 10 * stats.bestSeconds, 10);
  EXPECT_NE(botReportJson(stats, 60, 3600).find(R"("best_seconds":)"), std::string::npos);
}

TEST(SplashrunBot, PassesTheTutorialWithinASecondWhateverTheSeed) {
  for (std::uint32_t seed = 0; seed < 10; ++seed) {
    SplashrunProcess process(seed);
    addSplashrunBot(process.runtime);
    process.open();
    process.harness.seconds(1);
    ASSERT_NE(process.manager(), nullptr);
    EXPECT_TRUE(process.manager()->Is_Start) << "seed " << seed;
    EXPECT_TRUE(process.manager()->Is_Passed_Tutorial) << "seed " << seed;
    EXPECT_GT(process.manager()->High_Score_Count, 0) << "seed " << seed << ": the score runs";
  }
}

// Started in the game's own scene (`--scene Splashrun`), not from the Lanedash menu.
TEST(SplashrunBot, PassesTheTutorialWhenItJoinsARunningScene) {
  SplashrunProcess process(3);
  process.open();
  process.harness.seconds(1);
  addSplashrunBot(process.runtime);
  process.harness.seconds(2);
  ASSERT_NE(process.manager(), nullptr);
  EXPECT_TRUE(process.manager()->Is_Passed_Tutorial);
  EXPECT_GT(process.manager()->High_Score_Count, 0);
}

TEST(SplashrunBot, TheSameSeedPlaysTheSameGames) {
  const BotStats a = playFor(5, 3);
  // A second process with the same seed must repeat the first one's games, best score and peak
  // object count exactly.
  const BotStats b = playFor(5, 3);
  EXPECT_EQ(a.games, b.games);
  EXPECT_EQ(a.best, b.best);
  EXPECT_EQ(a.maxLiveObjects, b.maxLiveObjects);
}

}  // namespace
}  // namespace splashrun::test
