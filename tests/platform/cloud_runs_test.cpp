#include <gtest/gtest.h>

#include <atomic>

#include "platform/cloud/run_verifier.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

using testing::LocalCloudTest;
using testing::scoreFields;

// Answers every run with the check the test sets, and counts the runs it was given.
class ScriptedVerifier final : public RunVerifier {
 public:
  RunCheck check;
  mutable std::atomic<int> played = 0;

  std::string appVersion() const override { return "1.0"; }
  RunCheck verify(std::string_view) const override {
    ++played;
    return check;
  }
};

RunCheck verified(std::string collection, std::int32_t score, std::int32_t seconds = 0) {
  RunCheck check;
  check.verified = true;
  check.collection = std::move(collection);
  check.score = score;
  check.playSeconds = seconds;
  return check;
}

RunCheck refused(std::string reason, bool otherVersion = false) {
  RunCheck check;
  check.reason = std::move(reason);
  check.otherVersion = otherVersion;
  return check;
}

class RunStoreTest : public LocalCloudTest {
 protected:
  QueryResult ranking(const std::string& collection) {
    return query({.collection = collection, .orderByDescending = "score", .limit = 10});
  }
};

TEST_F(RunStoreTest, WithoutAVerifierScoresAndRunsWaitAsClaimsAndNothingIsRanked) {
  signUp("Kartal");
  const WriteResult claim = write("lanedash", "Kartal", scoreFields("Kartal", 40));
  ASSERT_TRUE(claim.ok()) << *claim.error;
  EXPECT_TRUE(claim.pending);
  const RunResult run = sendRun("lanedash", "Kartal", "the run");
  ASSERT_TRUE(run.ok()) << *run.error;
  EXPECT_EQ(run.state, RunState::Pending);
  EXPECT_TRUE(ranking("lanedash").documents.empty());
  const ReplayResult fetched = fetchRun("lanedash", "Kartal");
  ASSERT_FALSE(fetched.ok());
  EXPECT_NE(fetched.error->find("has no ranked run"), std::string::npos) << *fetched.error;

  // The claim outlives the app: a lower best is still refused after a restart.
  restart();
  ASSERT_TRUE(signIn("Kartal@example.org", "secret1").ok());
  const WriteResult lower = write("lanedash", "Kartal", scoreFields("Kartal", 39));
  EXPECT_NE(lower.error.value_or("").find("lower than the stored best 40"), std::string::npos)
      << lower.error.value_or("accepted");
}

TEST_F(RunStoreTest, ARunIsKeptOnlyFromItsSignedInPlayerForAScoreAndWithinTheSizeLimit) {
  auto scripted = std::make_shared<ScriptedVerifier>();
  verifier = scripted;
  signUp("Bobby");
  signUp("Kartal");
  struct Case {
    const char* what;
    std::string collection;
    std::string id;
    std::size_t bytes;
    const char* refusal;
  };
  const Case cases[] = {
      {"another player's run", "lanedash", "Bobby", 10, "belongs to another player"},
      {"a run of no score", "users", "Kartal", 10, "not a score collection"},
      {"a run above the limit", "skyhoop", "Kartal", kMaxReplayBytes + 1, "at most 1048576"},
  };
  for (const Case& c : cases) {
    const RunResult result = sendRun(c.collection, c.id, std::string(c.bytes, 'r'));
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error->find(c.refusal), std::string::npos) << c.what << ": " << *result.error;
  }
  ASSERT_TRUE(signOut().ok());
  const RunResult signedOut = sendRun("lanedash", "Kartal", "the run");
  EXPECT_NE(signedOut.error.value_or("").find("needs a signed-in player"), std::string::npos)
      << signedOut.error.value_or("accepted");
  EXPECT_EQ(scripted->played, 0) << "nothing refused is played";
}

TEST_F(RunStoreTest, AVerifiedRunIsRankedWithItsReplayAndNeverLowersTheRankedScore) {
  auto scripted = std::make_shared<ScriptedVerifier>();
  verifier = scripted;
  signUp("Kartal");
  const auto send = [&](RunCheck check, std::string replay) {
    scripted->check = std::move(check);
    return sendRun("lanedash", "Kartal", std::move(replay));
  };
  const RunResult first = send(verified("lanedash", 120, 61), "run A");
  ASSERT_TRUE(first.ok()) << *first.error;
  EXPECT_EQ(first.state, RunState::Verified);
  EXPECT_EQ(first.score, 120);
  // The ranked document is the store's own: the account's name and address, the run's score and time.
  const auto ranked = admin().query({.collection = "lanedash"});
  ASSERT_EQ(ranked.documents.size(), 1u);
  EXPECT_EQ(ranked.documents[0].fields, (Fields{{"nickname", std::string("Kartal")},
                                                {"email", std::string("Kartal@example.org")},
                                                {"score", std::int32_t{120}},
                                                {"gametime", std::int32_t{61}}}));

  struct Later {
    const char* what;
    RunCheck check;
    RunState state;
    const char* reason;
  };
  const Later later[] = {
      {"a lower verified run", verified("lanedash", 90), RunState::Verified, ""},
      {"a run of another game", verified("skyhoop", 500), RunState::Refused, "is of \"skyhoop\""},
      {"a run that does not reproduce", refused("the run does not reproduce"), RunState::Refused,
       "the run does not reproduce"},
      {"a run of another version", refused("the run was recorded by version 0.9; this is version 1.0", true),
       RunState::Refused, "version 0.9"},
  };
  for (const Later& c : later) {
    const RunResult result = send(c.check, "run B");
    ASSERT_TRUE(result.ok()) << c.what << ": " << *result.error;
    EXPECT_EQ(result.state, c.state) << c.what;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.what << ": " << result.reason;
  }
  const auto top = ranking("lanedash");
  ASSERT_EQ(top.documents.size(), 1u);
  EXPECT_EQ(*top.documents[0].find("score"), Value(std::int32_t{120}));
  EXPECT_EQ(top.documents[0].find("email"), nullptr) << "rankings show no address";
  // The run of the ranked score is the one kept to be watched, to anyone signed in or not.
  ASSERT_TRUE(signOut().ok());
  const ReplayResult watched = fetchRun("lanedash", "Kartal");
  ASSERT_TRUE(watched.ok()) << *watched.error;
  EXPECT_EQ(watched.replay, "run A");
  EXPECT_FALSE(fetchRun("users", "Kartal").ok());
}

}  // namespace
}  // namespace platform
