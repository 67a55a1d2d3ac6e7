#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "runcheck/run_verifier.h"
#include "runcheck/sample_runs.h"

namespace replay_tests {
namespace {

// A server verifies runs on a pool of threads with one verifier: runs of every game, good and
// tampered, verified on three threads at once, each in its own hub, get the answers they get
// alone. (Built with the thread sanitizer too: scripts/test runs it there.)
TEST(ParallelVerifyTest, RunsVerifiedOnThreadsAtOnceGetTheirOwnAnswers) {
  std::vector<runcheck::SampleRun> runs;
  for (const char* game : {"lanedash", "skyhoop", "splashrun"}) {
    auto samples = runcheck::recordSampleRuns({game, 1, 20, "1.0", 5});
    ASSERT_FALSE(samples.empty()) << game;
    runs.push_back(samples[0]);  // the run itself
    runs.push_back(samples[1]);  // a tampered copy
  }
  const runcheck::ReplayVerifier verifier("1.0");
  std::vector<std::future<std::vector<platform::RunCheck>>> threads;
  for (int thread = 0; thread < 3; ++thread) {
    threads.push_back(std::async(std::launch::async, [&verifier, &runs, thread] {
      std::vector<platform::RunCheck> checks(runs.size());
      // Each thread takes the runs from another place, so different games play at once.
      for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::size_t at = (i + 2 * static_cast<std::size_t>(thread)) % runs.size();
        checks[at] = verifier.verify(runs[at].replay);
      }
      return checks;
    }));
  }
  for (auto& thread : threads) {
    const std::vector<platform::RunCheck> checks = thread.get();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(checks[i].verified, runs[i].expect == runcheck::SampleRun::Expect::verified)
          << runs[i].collection << " " << runs[i].what << ": " << checks[i].reason;
    }
  }
}

}  // namespace
}  // namespace replay_tests
