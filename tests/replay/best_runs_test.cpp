#include "runcheck/best_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/log.h"
#include "tests/support/temp_folder.h"

namespace replay_tests {
namespace {

engine::replay::Replay endedWith(const std::string& game, int score, bool gameOver = true) {
  engine::replay::Replay run;
  run.appVersion = "1.0";
  run.game = game;
  run.scene = "Main";
  run.end = {gameOver, score, 10, 0x1234};
  return run;
}

// Only a run that made its game's stored best, and beats the kept one, is kept; each game has its
// own file; no temporary file is left behind.
TEST(BestRunsTest, KeepsTheRunThatMadeTheBest) {
  testing_support::TempFolder folder;
  base::Log log;
  log.setEcho(false);
  std::map<std::string, int> stored{{"lanedash", 50}, {"skyhoop", 0}};
  runcheck::BestRuns bests(folder.path(), log, [&](const std::string& game) { return stored[game]; });

  bests.offer(endedWith("lanedash", 40));  // below a best from before replays were kept
  EXPECT_FALSE(bests.best("lanedash"));
  bests.offer(endedWith("lanedash", 60, false));  // no game over: no score to keep
  EXPECT_FALSE(bests.best("lanedash"));

  stored["lanedash"] = 60;
  bests.offer(endedWith("lanedash", 60));
  bests.offer(endedWith("skyhoop", 7));
  bests.offer(endedWith("lanedash", 30));
  ASSERT_TRUE(bests.best("lanedash"));
  EXPECT_EQ(bests.best("lanedash")->end.score, 60);
  EXPECT_EQ(bests.best("skyhoop")->end.score, 7);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "replays")) {
    EXPECT_EQ(entry.path().extension(), ".replay") << entry.path();
  }
}

// After the bests were reset, the kept run (above the stored best now) belongs to no best: the next
// run that makes the best replaces it, is announced once on disk, and is what the cloud is given.
TEST(BestRunsTest, AKeptRunAboveTheStoredBestGivesWayToTheRunOfTheNewBest) {
  testing_support::TempFolder folder;
  base::Log log;
  log.setEcho(false);
  int stored = 500;
  std::vector<std::string> announced;
  runcheck::BestRuns bests(
      folder.path(), log, [&](const std::string&) { return stored; },
      [&](const std::string& game) { announced.push_back(game); });
  bests.offer(endedWith("skyhoop", 500));
  stored = 30;  // the reset erased the bests, and a new one was made
  bests.offer(endedWith("skyhoop", 30));
  EXPECT_EQ(announced, (std::vector<std::string>{"skyhoop", "skyhoop"}));
  const auto kept = bests.keptRun("skyhoop");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->score, 30);
  EXPECT_EQ(kept->replay, testing_support::readBytes(bests.pathFor("skyhoop")));
  EXPECT_FALSE(bests.keptRun("lanedash"));
  bests.offer(endedWith("skyhoop", 30));  // as good, not better: the kept one stays, unannounced
  EXPECT_EQ(announced.size(), 2u);
}

// A kept file that is damaged is reported and counts as none, so the next best replaces it.
TEST(BestRunsTest, ADamagedKeptRunIsReportedAndReplaced) {
  testing_support::TempFolder folder;
  base::Log log;
  log.setEcho(false);
  runcheck::BestRuns bests(folder.path(), log, [](const std::string&) { return 0; });
  bests.offer(endedWith("splashrun", 5));
  std::filesystem::resize_file(bests.pathFor("splashrun"), 20);
  EXPECT_FALSE(bests.best("splashrun"));
  ASSERT_FALSE(log.lines().empty());
  EXPECT_NE(log.lines().back().text.find("cannot be read"), std::string::npos) << log.lines().back().text;
  bests.offer(endedWith("splashrun", 3));
  ASSERT_TRUE(bests.best("splashrun"));
  EXPECT_EQ(bests.best("splashrun")->end.score, 3);
}

}  // namespace
}  // namespace replay_tests
