#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "engine/replay/replay_format.h"
#include "runcheck/replay_run.h"
#include "tests/replay/recorded_run.h"

namespace replay_tests {
namespace {

// A server verifies runs on a pool of threads: runs of every game played again at the same time,
// each in its own hub, reach the ends they were recorded with.
TEST(ParallelReplayTest, RunsPlayedAgainOnThreadsAtOnceEachReachTheirEnd) {
  testing_support::TempFolder folder;
  const hub::Config config = deviceConfig(folder);
  std::vector<std::string> stored;
  for (const char* game : {"lanedash", "skyhoop", "splashrun"}) {
    stored.push_back(engine::replay::encode(*recordBot(game, 20, config).lastRun));
  }
  std::vector<std::future<runcheck::ReplayVerdict>> verdicts;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& run : stored) {
      verdicts.push_back(
          std::async(std::launch::async, [&config, &run] { return runcheck::replayStored(run, config); }));
    }
  }
  for (auto& verdict : verdicts) {
    const runcheck::ReplayVerdict played = verdict.get();
    EXPECT_TRUE(played.matches) << (played.played ? "played to another end" : played.error);
  }
}

}  // namespace
}  // namespace replay_tests
