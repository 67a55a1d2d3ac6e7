/*
 * Follows a sent run through the local store: it waits as pending, a verifier's check settles it,
 * and a verified one can be ranked with its replay. A ScriptedVerifier returns the check that the
 * test has set, so an outcome is chosen without playing a game. The verifier has to be assigned
 * before the store is first used, because the fixture hands it over when it creates the store. The
 * last test works on RunTable directly, over a database in a folder of its own.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/run_table.h"
#include "platform/cloud/run_verifier.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

using testing::LocalCloudTest;
using testing::scoreFields;

// Answers every run with the check the test sets, and counts the runs it was given.
class ScriptedVerifier final : public RunVerifier {
 public:
  // Change it only between sends: sendRun flushes the store before it returns, so verify() is not
  // reading the check at that moment.
  RunCheck check;
  // Mutable because verify() is const, and atomic so that runs may be counted on another thread
  // than the one that reads the count.
  mutable std::atomic<int> played = 0;

  std::string appVersion() const override { return "1.0"; }
  RunCheck verify(std::string_view) const override {
    ++played;
    return check;
  }
};

// The seconds end up as the gametime of the ranked document: 61 in the test below is stored as 61.
RunCheck verified(std::string collection, std::int32_t score, std::int32_t seconds = 0) {
  RunCheck check;
  check.verified = true;
  check.collection = std::move(collection);
  check.score = score;
  check.playSeconds = seconds;
  return check;
}

// Leaves verified at its default, which has to be false for the store to settle the run as
// Refused.
RunCheck refused(std::string reason, bool otherVersion = false) {
  RunCheck check;
  check.reason = std::move(reason);
  check.otherVersion = otherVersion;
  return check;
}

class RunStoreTest : public LocalCloudTest {
 protected:
  // Asks through the client store, so it returns what players get to see. The operator's query on
  // the same collection also returns the e-mail.
  QueryResult ranking(const std::string& collection) {
    return query({.collection = collection, .orderByDescending = "score", .limit = 10});
  }
};

// The fixture's verifier stays null here, so nothing moves a claim or a run on to the ranking.
// That is why fetchRun fails too: it serves the run of a ranked score, not a pending one.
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
  // 39 is measured against the claim of 40, although that score was never ranked.
  const WriteResult lower = write("lanedash", "Kartal", scoreFields("Kartal", 39));
  EXPECT_NE(lower.error.value_or("").find("lower than the stored best 40"), std::string::npos)
      << lower.error.value_or("accepted");
}

TEST_F(RunStoreTest, ARunIsKeptOnlyFromItsSignedInPlayerForAScoreAndWithinTheSizeLimit) {
  auto scripted = std::make_shared<ScriptedVerifier>();
  verifier = scripted;
  // The order of the sign-ups matters: Kartal comes last and stays signed in for the cases, which
  // makes Bobby's document another player's.
  signUp("Bobby");
  signUp("Kartal");
  struct Case {
    const char* what;
    std::string collection;
    std::string id;
    // Length of the replay to send. Its content is filler, since these runs are turned away before
    // the verifier sees them.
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
    // A run that is turned away at the door has an error and is not ok(). A run that was played
    // and then refused is ok() with the state Refused, as the next test shows.
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error->find(c.refusal), std::string::npos) << c.what << ": " << *result.error;
  }
  ASSERT_TRUE(signOut().ok());
  const RunResult signedOut = sendRun("lanedash", "Kartal", "the run");
  EXPECT_NE(signedOut.error.value_or("").find("needs a signed-in player"), std::string::npos)
      << signedOut.error.value_or("accepted");
  // The count spans the whole test, so it would also reveal a run that was played first and turned
  // away afterwards.
  EXPECT_EQ(scripted->played, 0) << "nothing refused is played";
}

TEST_F(RunStoreTest, AVerifiedRunIsRankedWithItsReplayAndNeverLowersTheRankedScore) {
  auto scripted = std::make_shared<ScriptedVerifier>();
  verifier = scripted;
  signUp("Kartal");
  // The check has to be in place before sendRun, because the verifier hands it out while sendRun
  // waits for the answer.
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
      {"a run of another game", verified("skyhoop", 500), RunState::Refused,
       "is of skyhoop, not of lanedash"},
      {"a run that does not reproduce", refused("the run does not reproduce"), RunState::Refused,
       "the run does not reproduce"},
      {"a run of another version", refused("the run was recorded by version 0.9; this is version 1.0", true),
       RunState::Refused, "version 0.9"},
  };
  // Run A stays ranked all the way through, so each case meets the same ranked score of 120.
  for (const Later& c : later) {
    const RunResult result = send(c.check, "run B");
    ASSERT_TRUE(result.ok()) << c.what << ": " << *result.error;
    // Verified says that the run reproduced, not that it took the ranking: 90 settles as Verified
    // while 120 stays on top.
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

// A verifier that cannot play a run now (its own means failed) neither refuses nor ranks it: the
// run stays pending, and a run sent once it works again is ranked.
TEST_F(RunStoreTest, ARunTheVerifierCouldNotPlayStaysPending) {
  auto scripted = std::make_shared<ScriptedVerifier>();
  verifier = scripted;
  signUp("Kartal");
  // The verified flag is still false here, so unplayable is what keeps this check from counting as
  // a refusal.
  scripted->check.unplayable = true;
  scripted->check.reason = "the run could not be played now: no throwaway folder";
  const RunResult waiting = sendRun("lanedash", "Kartal", "run A");
  ASSERT_TRUE(waiting.ok()) << *waiting.error;
  EXPECT_EQ(waiting.state, RunState::Pending);
  EXPECT_TRUE(ranking("lanedash").documents.empty());
  {
    // A second connection to the store's own file, to read the run table directly. The inner block
    // closes it before the next run is sent.
    auto database = openCloudDatabase(cloudFolder());
    const auto pending = RunTable(*database).pending();
    ASSERT_EQ(pending.runs.size(), 1u);
    EXPECT_EQ(pending.runs[0].id, "Kartal");
  }
  // Replaces the whole check, which also drops the unplayable flag set above.
  scripted->check = verified("lanedash", 70);
  const RunResult played = sendRun("lanedash", "Kartal", "run B");
  ASSERT_TRUE(played.ok()) << *played.error;
  EXPECT_EQ(played.state, RunState::Verified);
  EXPECT_EQ(ranking("lanedash").documents.size(), 1u);
}

// The table both SQLite stores keep runs in: a newer run of a score replaces the older, a run
// settles once, and dropping takes one player's runs or a whole game's.
TEST(RunTableTest, RunsReplaceSettleOnceAndDrop) {
  testing_support::TempFolder folder;
  auto database = openCloudDatabase(folder.path());
  RunTable runs(*database);
  const auto older = runs.keepPending("lanedash", "Kartal", "account-1", "run A");
  const auto newer = runs.keepPending("lanedash", "Kartal", "account-1", "run B");
  const auto other = runs.keepPending("lanedash", "Serçe", "account-2", "run C");
  const auto skyhoop = runs.keepPending("skyhoop", "Kartal", "account-1", "run D");
  for (const auto* kept : {&older, &newer, &other, &skyhoop}) ASSERT_FALSE(kept->error) << *kept->error;
  // A replacement gets a higher number of its own instead of taking over the old one, so a late
  // result for run A cannot settle run B.
  EXPECT_GT(newer.number, older.number);

  EXPECT_FALSE(runs.pendingRun(older.number).run) << "replaced by the newer run";
  const auto lookup = runs.pendingRun(newer.number);
  ASSERT_TRUE(lookup.run);
  EXPECT_EQ(lookup.run->replay, "run B");
  EXPECT_EQ(lookup.run->accountId, "account-1");
  const auto listed = runs.pending();
  // Four runs were kept and B replaced A, which leaves B, C and D.
  ASSERT_EQ(listed.runs.size(), 3u);
  EXPECT_EQ(listed.runs[0].number, newer.number) << "oldest first";
  EXPECT_TRUE(listed.runs[0].replay.empty()) << "a list carries no replays";

  // The settled flag tells whether this very call took the run out of pending: no for the replaced
  // run A, yes for run B, and no when B is settled again.
  EXPECT_FALSE(runs.settle(older.number).settled);
  const auto settled = runs.settle(newer.number);
  EXPECT_TRUE(settled.settled && !settled.error);
  EXPECT_FALSE(runs.settle(newer.number).settled);

  // putRanked and drop return an error, so a result without a value means success.
  ASSERT_FALSE(runs.putRanked("lanedash", "Kartal", "run B"));
  ASSERT_FALSE(runs.putRanked("lanedash", "Serçe", "run C"));
  ASSERT_FALSE(runs.drop("lanedash", "Kartal"));
  EXPECT_FALSE(runs.ranked("lanedash", "Kartal").bytes);
  EXPECT_EQ(runs.ranked("lanedash", "Serçe").bytes, "run C");
  // This call takes the whole game: the ranked replay of Serçe goes, and so does the pending run
  // C, which leaves run D of skyhoop.
  ASSERT_FALSE(runs.drop("lanedash", ""));
  EXPECT_FALSE(runs.ranked("lanedash", "Serçe").bytes);
  const auto left = runs.pending();
  ASSERT_EQ(left.runs.size(), 1u);
  EXPECT_EQ(left.runs[0].collection, "skyhoop");
}

}  // namespace
}  // namespace platform
