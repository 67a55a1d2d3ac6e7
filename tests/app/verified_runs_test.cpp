/*
 * Sends recorded Skyhoop runs to a local cloud that plays them again, and checks which of them
 * reach the ranking. One bot recording serves both tests, and the fixture adds the verifier and
 * the ranking query. A score is first written as a claim, which stays pending; sending the run
 * under the same collection and name then gets it ranked. Altered or unreadable runs are refused
 * with a reason and are not kept.
 */
#include <gtest/gtest.h>

#include "engine/replay/replay_format.h"
#include "runcheck/run_verifier.h"
#include "tests/platform/cloud_fixture.h"
#include "tests/replay/recorded_run.h"

namespace {

using platform::RunState;
using platform::testing::scoreFields;

// What a device's Skyhoop bot recorded in a minute of play, made once for all the tests here.
const replay_tests::BotRecording& recording() {
  // The lambda runs on the first call and later calls reuse its result. Its temporary folder is
  // gone once it returns, so the recording has to stand without it.
  static const replay_tests::BotRecording made = [] {
    testing_support::TempFolder device;
    return replay_tests::recordBot("skyhoop", 60, replay_tests::deviceConfig(device));
  }();
  return made;
}

// The local cloud as the app makes it: it plays the runs it is sent with this build's games.
class VerifiedRunsTest : public platform::testing::LocalCloudTest {
 protected:
  // Runs are checked against the default config's app version, which is why the "0.9" case below
  // is refused.
  VerifiedRunsTest() { verifier = std::make_shared<runcheck::ReplayVerifier>(hub::Config{}.appVersion); }

  std::vector<platform::Document> ranking() {
    return query({.collection = "skyhoop", .orderByDescending = "score", .limit = 10}).documents;
  }
};

TEST_F(VerifiedRunsTest, TheKeptRunOfABestIsPlayedAgainAndRankedWithTheScoreItReaches) {
  ASSERT_TRUE(recording().best);
  const engine::replay::Replay& best = *recording().best;
  ASSERT_TRUE(best.end.gameOver);
  ASSERT_GT(best.end.score, 0);
  signUp("Kartal");
  platform::Fields claimed = scoreFields("Kartal", best.end.score);
  // Replaces the last field, so this relies on scoreFields putting the game time at the end.
  claimed.back().value = std::int32_t{60};  // its game time
  const auto claim = write("skyhoop", "Kartal", claimed);
  ASSERT_TRUE(claim.ok() && claim.pending) << claim.error.value_or("not pending");
  EXPECT_TRUE(ranking().empty()) << "a claim is not ranked by itself";

  const auto result = sendRun("skyhoop", "Kartal", engine::replay::encode(best));
  ASSERT_TRUE(result.ok()) << *result.error;
  ASSERT_EQ(result.state, RunState::Verified) << result.reason;
  EXPECT_EQ(result.score, best.end.score);
  const auto top = ranking();
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(*top[0].find("score"), platform::Value(std::int32_t{best.end.score}));
  const auto* gametime = top[0].find("gametime");
  ASSERT_NE(gametime, nullptr);
  EXPECT_GT(std::get<std::int32_t>(*gametime), 0);
  EXPECT_EQ(fetchRun("skyhoop", "Kartal").replay, engine::replay::encode(best));
}

TEST_F(VerifiedRunsTest, ChangedRunsAndRunsOfAnotherVersionAreRefusedWithTheirReason) {
  ASSERT_TRUE(recording().best);
  signUp("Kartal");
  struct Case {
    const char* what;
    void (*change)(engine::replay::Replay&);
    const char* reason;
  };
  // Each change breaks the match between the inputs and the recorded end. If a run really ends at
  // 120 and its end is raised to 121, playing it again still gives 120, and the reason names the
  // differing claim.
  const Case cases[] = {
      {"the claimed score raised by one", [](engine::replay::Replay& run) { ++run.end.score; }, "but claims"},
      {"a frame removed",
       [](engine::replay::Replay& run) { run.frames.erase(run.frames.begin() + run.frames.size() / 2); },
       "but claims"},
      {"another seed", [](engine::replay::Replay& run) { ++run.seed; }, "but claims"},
      {"another app version", [](engine::replay::Replay& run) { run.appVersion = "0.9"; }, "version 0.9"},
  };
  for (const Case& c : cases) {
    // Changes go to a copy, so the shared recording stays intact for the next case and the other
    // test.
    engine::replay::Replay run = *recording().best;
    c.change(run);
    const auto result = sendRun("skyhoop", "Kartal", engine::replay::encode(run));
    // A refusal is still a successful call: ok() holds and the verdict is in state.
    ASSERT_TRUE(result.ok()) << c.what << ": " << *result.error;
    EXPECT_EQ(result.state, RunState::Refused) << c.what;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.what << ": " << result.reason;
  }
  const auto unreadable = sendRun("skyhoop", "Kartal", "AHRP and nothing else");
  EXPECT_EQ(unreadable.state, RunState::Refused);
  EXPECT_NE(unreadable.reason.find("cannot be read"), std::string::npos) << unreadable.reason;
  EXPECT_TRUE(ranking().empty());
  EXPECT_FALSE(fetchRun("skyhoop", "Kartal").ok());
}

}  // namespace
