#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/replay/replay_format.h"
#include "runcheck/replay_run.h"
#include "tests/replay/recorded_run.h"

namespace replay_tests {
namespace {

using engine::replay::Replay;

// One recorded run of each game (the last run of a minute of its bot), shared by the cases:
// recording them is the slow part.
class TamperTest : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<testing_support::TempFolder>();
    for (const char* game : {"lanedash", "skyhoop", "splashrun"}) {
      runs_[game] = *recordBot(game, 60, deviceConfig(*folder_)).lastRun;
    }
  }
  static void TearDownTestSuite() {
    runs_.clear();
    folder_.reset();
  }
  static const Replay& run() { return runs_.at(GetParam()); }
  static hub::Config config() { return deviceConfig(*folder_); }
  // The frame in the middle of the run where the input changes.
  static std::size_t inputChangeNearMiddle() {
    for (std::size_t i = run().frames.size() / 2; i + 1 < run().frames.size(); ++i) {
      if (!(run().frames[i].input == run().frames[i - 1].input)) return i;
    }
    ADD_FAILURE() << "no input change in the second half of the run";
    return 1;
  }

 private:
  static inline std::unique_ptr<testing_support::TempFolder> folder_;
  static inline std::map<std::string, Replay> runs_;
};

TEST_P(TamperTest, TheUntouchedRunMatches) {
  EXPECT_TRUE(runcheck::replayRun(run(), config()).matches);
}

// Each change to what drove the run, or to what it claims, leaves a run that does not match.
TEST_P(TamperTest, AChangedRunDoesNotMatch) {
  const std::size_t change = inputChangeNearMiddle();
  const std::pair<const char*, std::function<void(Replay&)>> cases[] = {
      {"an input moved one frame later",
       [&](Replay& r) {
         r.frames[change + 1].input = r.frames[change].input;
         r.frames[change].input = r.frames[change - 1].input;
       }},
      {"a frame removed", [&](Replay& r) { r.frames.erase(r.frames.begin() + static_cast<long>(change)); }},
      {"another seed", [](Replay& r) { r.seed += 1; }},
      {"a score one higher", [](Replay& r) { r.end.score += 1; }},
  };
  for (const auto& [what, tamper] : cases) {
    Replay changed = run();
    tamper(changed);
    const runcheck::ReplayVerdict verdict = runcheck::replayStored(engine::replay::encode(changed), config());
    EXPECT_FALSE(verdict.matches) << what;
  }
}

TEST_P(TamperTest, ARunOfAnotherVersionIsRefused) {
  Replay other = run();
  other.appVersion = "0.9";
  const runcheck::ReplayVerdict verdict = runcheck::replayRun(other, config());
  EXPECT_FALSE(verdict.played);
  EXPECT_NE(verdict.error.find("version 0.9"), std::string::npos) << verdict.error;
}

// A stored form that is damaged, cut short or of another format is refused with its reason.
TEST_P(TamperTest, ADamagedFileIsRefused) {
  const std::string stored = engine::replay::encode(run());
  std::string flipped = stored;
  flipped[flipped.size() / 2] ^= 0x20;
  std::string otherFormat = stored;
  otherFormat[4] = 2;
  const std::pair<const char*, std::string> cases[] = {
      {"a byte changed", flipped},
      {"cut short", stored.substr(0, stored.size() - 12)},
      {"only the header", stored.substr(0, 8)},
      {"another format", otherFormat},
      {"not a replay", "hello"},
  };
  for (const auto& [what, bytes] : cases) {
    const runcheck::ReplayVerdict verdict = runcheck::replayStored(bytes, config());
    EXPECT_FALSE(verdict.played) << what;
    EXPECT_FALSE(verdict.error.empty()) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(EachGame, TamperTest, testing::Values("lanedash", "skyhoop", "splashrun"));

}  // namespace
}  // namespace replay_tests
