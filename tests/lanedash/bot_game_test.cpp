#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.h"
#include "hub/game_manager.h"
#include "lanedash/bot.h"
#include "tests/lanedash/lanedash_fixture.h"

namespace lanedash {
namespace {

using test::LanedashProcess;

// Watches the games from a persistent object made before the bot, so its frame step sees each
// game over before the bot presses restart in the same frame.
class GameWatcher : public engine::Component {
 public:
  std::vector<int> finalScores;  // as the game-over panel showed them
  std::vector<float> playTimes;
  std::vector<int> stagesReached;
  int managers = 0;  // play scenes built: the first game and every restart
  int shownScoreMismatches = 0;

  void update() override {
    GameManager_Lanedash* manager = GameManager_Lanedash::Instance(runtime());
    if (!manager) return;
    if (manager != current_.get()) {
      current_ = manager;
      ++managers;
      EXPECT_EQ(manager->life, 1);
      EXPECT_EQ(manager->score, 0);
    }
    if (!manager->isPlaying && ended_.get() != manager) {
      ended_ = manager;
      finalScores.push_back(manager->score);
      playTimes.push_back(manager->elapsedTime);
      stagesReached.push_back(manager->stage);
      if (manager->gameoverScoreText->text != std::to_string(manager->score)) ++shownScoreMismatches;
    }
  }

 private:
  engine::Ref<GameManager_Lanedash> current_;
  engine::Ref<GameManager_Lanedash> ended_;
};

class BotGameTest : public ::testing::Test {
 protected:
  BotGameTest() {
    engine::Object& hubObject = p.runtime.createObject("GameManager");
    hubObject.add<hub::GameManager>();
    engine::Object& watcherObject = p.runtime.createObject("GameWatcher");
    p.runtime.keepAcrossLoads(watcherObject);
    watcher = &watcherObject.add<GameWatcher>();
    bot = &addLanedashBot(p.runtime);
  }

  // Plays until the bot has counted `games` games or `limit` seconds have passed.
  void play(int games, double limit) {
    const double until = p.runtime.unscaledTime() + limit;
    while (bot->stats().games < games && p.runtime.unscaledTime() < until) {
      p.harness.frames(1);
      if (p.runtime.activeSceneName() == "Main") reachedPlayScene = true;
    }
  }

  LanedashProcess p{3};
  GameWatcher* watcher = nullptr;
  LanedashBot* bot = nullptr;
  bool reachedPlayScene = false;
};

TEST_F(BotGameTest, PlaysFromTheMenuThroughGameOverAndRestartsWithAFreshGame) {
  p.open("MainMenu");
  play(2, 30 * 60);
  p.harness.frames(3);  // the bot restarts after the second game over too

  ASSERT_EQ(bot->stats().games, 2);
  EXPECT_TRUE(reachedPlayScene);  // past the sign-up gate without signing up
  EXPECT_FALSE(p.settings.hasKey("LoggedIn"));
  ASSERT_EQ(watcher->finalScores.size(), 2u);
  EXPECT_EQ(watcher->shownScoreMismatches, 0);
  EXPECT_EQ(watcher->managers, 3);  // the restart after each game reloads the play scene
  const int best = *std::max_element(watcher->finalScores.begin(), watcher->finalScores.end());
  EXPECT_EQ(bot->stats().best, best);
  EXPECT_EQ(p.settings.getInt("Lanedash_Highscore"), best);
  // The menu's opening one, then one at every game over.
  EXPECT_EQ(p.ads.interstitialsShown(), 1 + 2);
  for (float played : watcher->playTimes) EXPECT_GT(played, 5);
  for (const base::LogLine& line : p.runtime.log().lines()) {
    EXPECT_NE(line.level, base::LogLevel::Error) << line.text;
  }
  EXPECT_LT(p.runtime.liveObjectCount(), 400u);
}

// The bot is meant for soak runs and benchmarks: its games should reach the last stage.
TEST_F(BotGameTest, TenMinutesOfPlayReachTheLastStageWithAGoodBest) {
  p.open("MainMenu");
  play(1000, 10 * 60);
  // A long game may still run after ten minutes: it counts as well.
  std::vector<int> stages = watcher->stagesReached;
  std::vector<int> scores = watcher->finalScores;
  if (GameManager_Lanedash* running = p.manager(); running && running->isPlaying) {
    stages.push_back(running->stage);
    scores.push_back(running->score);
  }
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(*std::max_element(stages.begin(), stages.end()), 5);
  EXPECT_GE(*std::max_element(scores.begin(), scores.end()), 500);
}

}  // namespace
}  // namespace lanedash
