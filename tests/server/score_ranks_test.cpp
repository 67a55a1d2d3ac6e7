/*
 * Checks the in-memory score ranking and the messages by which servers tell each other of new
 * scores. ScoreBoard is compared with a plain count; ScoreRanks is driven through a fixture whose
 * fake loader counts its calls, so a test can tell an answer from memory from one that needed a
 * load. The announcement tests turn scores into payloads and read them back as a different server,
 * the same server, and a server on another schema would. A change without scores links the two
 * halves: it makes ScoreRanks drop what it holds and load again.
 */
#include "server/score_ranks.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "server/score_announcement.h"

namespace server {
namespace {

// The board against counting by hand, over random scores that rise, with many ties.
TEST(ScoreBoardTest, CountsHigherScoresAsCountingByHandDoes) {
  // The fixed seed repeats the engine's sequence, so a failing step can be run again.
  std::mt19937 random(7);
  // 2,001 ids over 20,000 steps raise a player about ten times; 551 possible scores for that many
  // players force ties.
  std::uniform_int_distribution<int> ids(0, 2'000), scores(-50, 500);
  ScoreBoard board;
  std::map<std::string, std::int32_t> held;
  for (int step = 0; step < 20'000; ++step) {
    const auto id = fmt::format("p{}", ids(random));
    const auto score = scores(random);
    board.raise(id, score);
    // A new id starts with this score; a known one returns its entry, and the maximum keeps a
    // lower score from replacing it.
    auto& best = held.try_emplace(id, score).first->second;
    best = std::max(best, score);
    if (step % 500 != 0) continue;
    // -51 lies below every possible score and so counts all players; 500 and 501 must count none,
    // as only strictly higher scores count.
    for (const auto probe : {-51, -50, 0, 17, 250, 499, 500, 501, scores(random)}) {
      std::size_t higher = 0;
      for (const auto& [key, value] : held) higher += value > probe ? 1 : 0;
      ASSERT_EQ(board.higherThan(probe), higher) << "score " << probe << " at step " << step;
    }
  }
  // Raising an id again must not add a second entry.
  EXPECT_EQ(board.size(), held.size());
}

class ScoreRanksTest : public ::testing::Test {
 protected:
  std::size_t placeOf(std::int32_t score) {
    const auto place = ranks.placeOf("lanedash", score, load);
    // The message dereferences the error, which works because it is evaluated only once the
    // expectation has failed.
    EXPECT_FALSE(place.error) << *place.error;
    return place.place;
  }

  ScoreRanks ranks;
  ScoreList stored{{{"a", 50}, {"b", 40}, {"c", 40}, {"d", 10}}, std::nullopt};
  int loads = 0;
  std::function<void()> duringLoad;
  std::function<ScoreList(const std::string&)> load = [this](const std::string&) {
    ++loads;
    // The hook is cleared before it runs, so it acts during one load only. What it reports is not
    // in the list returned afterwards.
    if (duringLoad) std::exchange(duringLoad, nullptr)();
    return stored;
  };
};

TEST_F(ScoreRanksTest, PlacesFollowWritesAndOtherServersScoresWithoutLoading) {
  EXPECT_EQ(placeOf(60), 1u);
  EXPECT_EQ(placeOf(50), 1u);
  EXPECT_EQ(placeOf(40), 2u);  // equal scores share a place
  EXPECT_EQ(placeOf(39), 4u);
  EXPECT_EQ(placeOf(0), 5u);
  ranks.written("lanedash", "d", 45);   // rises above the forties
  ranks.written("lanedash", "a", 20);   // scores only rise: the lower one is no change
  ranks.written("skyhoop", "z", 1000);  // another game's board
  ranks.changed({"lanedash", std::vector<ScoreChange>{{"e", 70}}});
  // The board is now 70, 50, 45, 40, 40: three scores beat 40, hence place 4, and one beats 60,
  // hence place 2.
  EXPECT_EQ(placeOf(40), 4u);
  EXPECT_EQ(placeOf(60), 2u);
  EXPECT_EQ(loads, 1);
  ranks.changed({"lanedash", std::nullopt});  // what changed is not known: loaded again
  EXPECT_EQ(placeOf(60), 1u);
  EXPECT_EQ(loads, 2);
}

TEST_F(ScoreRanksTest, MemoryAloneAnswersOnlyWhileTheScoresAreLoaded) {
  EXPECT_FALSE(ranks.placeFromMemory("lanedash", 45));  // never asked: not loaded
  // A load in progress does not count as loaded yet.
  duringLoad = [this] { EXPECT_FALSE(ranks.placeFromMemory("lanedash", 45)); };
  EXPECT_EQ(placeOf(45), 2u);
  EXPECT_EQ(ranks.placeFromMemory("lanedash", 45), 2u);
  ranks.written("lanedash", "d", 60);
  ranks.changed({"lanedash", std::vector<ScoreChange>{{"e", 55}}});
  // 60, 55 and 50 are above 45.
  EXPECT_EQ(ranks.placeFromMemory("lanedash", 45), 4u);
  EXPECT_FALSE(ranks.placeFromMemory("skyhoop", 45));
  ranks.changed({"lanedash", std::nullopt});
  EXPECT_FALSE(ranks.placeFromMemory("lanedash", 45));
  EXPECT_EQ(loads, 1);
}

TEST_F(ScoreRanksTest, WhatArrivesWhileLoadingIsKept) {
  duringLoad = [this] {
    ranks.written("lanedash", "new", 100);
    ranks.changed({"lanedash", std::vector<ScoreChange>{{"d", 55}}});
  };
  // The loaded list still has d at 10, but the 55 heard meanwhile wins; with 100 and 55 above it,
  // 50 is third.
  EXPECT_EQ(placeOf(50), 3u);
  EXPECT_EQ(loads, 1);
  // A change of unknown scores while loading: the next place is asked of a fresh load.
  ranks.changed({"lanedash", std::nullopt});
  duringLoad = [this] { ranks.changed({"lanedash", std::nullopt}); };
  // This load is the second, and the hook outdates it before it returns, so the next call has to
  // make the third.
  placeOf(50);
  placeOf(50);
  EXPECT_EQ(loads, 3);
}

TEST_F(ScoreRanksTest, AFailedLoadIsReportedAndTriedAgain) {
  stored.error = "PostgreSQL: gone";
  // Asked directly, since the fixture's helper expects no error.
  EXPECT_EQ(ranks.placeOf("lanedash", 1, load).error, "PostgreSQL: gone");
  stored.error.reset();
  EXPECT_EQ(placeOf(45), 2u);
  EXPECT_EQ(loads, 2);
}

TEST(ScoreAnnouncementTest, ManyScoresSplitUnderTheLimitAndReadBack) {
  std::vector<ScoreChange> scores;
  // The quotes in the names need escaping, which adds to the payload size; scores run from -1000
  // to 19993, so negatives are covered too.
  for (int n = 0; n < 3'000; ++n) scores.push_back({fmt::format("player \"{}\"", n), n * 7 - 1000});
  const AnnouncementOrigin me{"me", "public"}, other{"other", "public"}, elsewhere{"other", "test_7"};
  const auto payloads = announcementsOf(me, "lanedash", scores);
  EXPECT_GT(payloads.size(), 1u);
  std::vector<ScoreChange> heard;
  for (const auto& payload : payloads) {
    EXPECT_LT(payload.size(), 8000u);
    EXPECT_FALSE(announcedChange(payload, me));         // its own
    EXPECT_FALSE(announcedChange(payload, elsewhere));  // about another schema's tables
    const auto change = announcedChange(payload, other);
    ASSERT_TRUE(change && change->scores);
    EXPECT_EQ(change->collection, "lanedash");
    for (const auto& score : *change->scores) heard.push_back(score);
  }
  // Payloads joined in order must give the scores in their original order, with none lost or
  // doubled at a split.
  ASSERT_EQ(heard.size(), scores.size());
  for (std::size_t i = 0; i < scores.size(); ++i) {
    EXPECT_EQ(heard[i].id, scores[i].id);
    EXPECT_EQ(heard[i].score, scores[i].score);
  }
  // No scores means no payload at all, since a payload without scores would announce an unknown
  // change.
  EXPECT_TRUE(announcementsOf(me, "lanedash", {}).empty());
}

TEST(ScoreAnnouncementTest, PayloadsWithoutScoresAnnounceAnUnknownChange) {
  struct Case {
    const char* payload;
    std::optional<std::string> collection;
  };
  // A null collection means the payload is ignored: it comes from this server, names no schema, or
  // cannot be read. A score that is not a number still announces its collection, but as an unknown
  // change.
  const Case cases[] = {
      {"abc lanedash", "lanedash"},  // the form of earlier servers
      {"me lanedash", std::nullopt},
      {R"({"from":"abc","schema":"public","collection":"skyhoop","scores":[["a","high"]]})", "skyhoop"},
      {R"({"from":"abc","schema":"public","collection":"skyhoop"})", "skyhoop"},
      {R"({"from":"abc","collection":"skyhoop","scores":[]})", std::nullopt},
      {R"({"from":"abc"})", std::nullopt},
      {"nonsense", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const auto change = announcedChange(c.payload, {"me", "public"});
    ASSERT_EQ(change.has_value(), c.collection.has_value());
    if (!change) continue;
    EXPECT_EQ(change->collection, *c.collection);
    EXPECT_FALSE(change->scores);
  }
}

}  // namespace
}  // namespace server
