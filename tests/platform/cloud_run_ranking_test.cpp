/*
 * Tests the two decisions taken on a played run, without a store or a database: whether
 * refusePlayedRun turns it away for a game, and whether keepsRankedScore leaves the stored ranking
 * as it is. In both, an empty optional lets the run through and a text gives the reason against
 * it. The cases sit in tables, and a failure prints the label of its case.
 */
#include <gtest/gtest.h>

#include "platform/cloud/run_ranking.h"

namespace platform {
namespace {

RunCheck check(bool verified, std::string collection, std::int32_t score, std::string reason = {}) {
  RunCheck made;
  made.verified = verified;
  made.collection = std::move(collection);
  made.score = score;
  made.reason = std::move(reason);
  return made;
}

TEST(RunRankingTest, APlayedRunIsRefusedUnlessItReproducesAndIsOfItsScoresGame) {
  const struct {
    const char* what;
    RunCheck check;
    std::optional<std::string> refusal;
  } cases[] = {
      {"verified, its game", check(true, "lanedash", 10), std::nullopt},
      {"of another game", check(true, "skyhoop", 10), "the run is of skyhoop, not of lanedash"},
      {"does not reproduce", check(false, "lanedash", 10, "the run ends at frame 9"),
       "the run ends at frame 9"},
      {"refused without a reason", check(false, "lanedash", 10), "the run does not reproduce"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusePlayedRun(c.check, "lanedash"), c.refusal) << c.what;
}

TEST(RunRankingTest, AVerifiedRunNeverLowersTheRankedScoreAndAnEqualOneTakesItsPlace) {
  const auto ranked = [](Fields fields) { return Document{"Kartal", std::move(fields)}; };
  const Document at100 = ranked({{"nickname", std::string("Kartal")}, {"score", std::int32_t{100}}});
  const Document noScore = ranked({{"nickname", std::string("Kartal")}});
  const struct {
    const char* what;
    const Document* stored;
    std::int32_t score;
    bool replaces;
  } cases[] = {
      {"nothing ranked yet", nullptr, 5, true},
      {"higher", &at100, 101, true},
      {"equal", &at100, 100, true},
      {"lower", &at100, 99, false},
      {"a ranked document without a score", &noScore, 0, true},
  };
  for (const auto& c : cases) {
    const auto kept = keepsRankedScore(check(true, "lanedash", c.score), c.stored);
    // A text means the stored score stays, so replaces is the opposite of kept: 99 against 100
    // gives a reason that quotes "(100)", while 100 against 100 gives none.
    EXPECT_EQ(!kept, c.replaces) << c.what;
    if (kept) {
      EXPECT_NE(kept->find("(100)"), std::string::npos) << *kept;
    }
  }
}

}  // namespace
}  // namespace platform
