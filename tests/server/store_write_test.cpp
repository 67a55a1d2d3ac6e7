#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/server/store_kinds.h"
#include "tests/support/temp_folder.h"

namespace server {
namespace {

// Two stores over the same data, as two servers sharing it would open them.
class StoreWriteTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string skip;
    first = testing::makeStore(GetParam(), folder.path(), skip);
    if (!first) GTEST_SKIP() << skip;
    second = testing::reopenStore(GetParam(), folder.path());
    ASSERT_TRUE(second);
  }

  testing_support::TempFolder folder;
  std::unique_ptr<Store> first;
  std::unique_ptr<Store> second;
};

std::int32_t scoreOf(const platform::Document& document) {
  const auto* score = std::get_if<std::int32_t>(document.find("score"));
  return score ? *score : -1;
}

platform::Fields scoreFields(std::int32_t score) {
  return {{"nickname", std::string("Ayla")}, {"score", score}};
}

// A rule that lets a score rise or stay, never fall.
WriteRule notLowerThan(std::int32_t score) {
  return [score](const platform::Document* stored) -> std::optional<std::string> {
    if (stored && scoreOf(*stored) > score) return "lower than the stored score";
    return std::nullopt;
  };
}

// Writers on two stores over the same data (two servers) race for one document, each write allowed
// only when it does not lower the score. Every write must be judged against the document it then
// replaces: once a score is acknowledged, no write below it is accepted, and in the end the stored
// score and the ranking index hold the highest write accepted.
TEST_P(StoreWriteTest, RacingWritersOfOneDocumentNeverLowerIt) {
  constexpr int kThreads = 16;
  constexpr int kWrites = 60;
  std::atomic<std::int32_t> highestAccepted{-1};
  std::atomic<int> refused{0};
  std::atomic<int> lowered{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      auto& store = t % 2 == 0 ? *first : *second;
      for (int w = 0; w < kWrites; ++w) {
        // Scores that rise on the whole but jump about, so writers keep undercutting each other.
        const std::int32_t score = w * 10 + (t * 7919 + w * 104729) % 50;
        const auto acknowledgedBefore = highestAccepted.load();
        const auto result = store.write("lanedash", "Ayla", scoreFields(score), notLowerThan(score));
        if (!result.ok()) {
          EXPECT_EQ(result.error, "lower than the stored score");
          ++refused;
          continue;
        }
        if (score < acknowledgedBefore) ++lowered;
        auto seen = highestAccepted.load();
        while (seen < score && !highestAccepted.compare_exchange_weak(seen, score)) {
        }
      }
    });
  }
  for (auto& writer : writers) writer.join();

  EXPECT_EQ(lowered.load(), 0) << "writes judged against a document older than the one they replaced";
  EXPECT_GT(refused.load(), 0) << "the writers never undercut each other: the race was not run";
  const auto stored = first->get("lanedash", "Ayla");
  ASSERT_TRUE(stored.ok()) << *stored.error;
  ASSERT_EQ(stored.documents.size(), 1u);
  EXPECT_EQ(scoreOf(stored.documents[0]), highestAccepted.load());
  const auto ranking = second->query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  ASSERT_TRUE(ranking.ok()) << *ranking.error;
  ASSERT_EQ(ranking.documents.size(), 1u);
  EXPECT_EQ(scoreOf(ranking.documents[0]), highestAccepted.load());
}

// A store may remember what it wrote last instead of reading it again; another server's change
// since (here a lower score, as only an operator could write) must still be what a write is judged
// against, whether that accepts or refuses it.
TEST_P(StoreWriteTest, WritesAreJudgedAgainstAnotherServersChange) {
  const WriteRule anything = [](const platform::Document*) { return std::nullopt; };

  ASSERT_TRUE(first->write("lanedash", "Ayla", scoreFields(10), notLowerThan(10)).ok());
  ASSERT_TRUE(second->write("lanedash", "Ayla", scoreFields(5), anything).ok());
  EXPECT_TRUE(first->write("lanedash", "Ayla", scoreFields(7), notLowerThan(7)).ok());
  ASSERT_TRUE(second->write("lanedash", "Ayla", scoreFields(30), anything).ok());
  EXPECT_EQ(first->write("lanedash", "Ayla", scoreFields(20), notLowerThan(20)).error,
            "lower than the stored score");

  const auto stored = first->get("lanedash", "Ayla");
  ASSERT_EQ(stored.documents.size(), 1u);
  EXPECT_EQ(scoreOf(stored.documents[0]), 30);
}

// Writes that arrive together may be committed together: each still stands or falls alone, and
// the index follows every accepted one.
TEST_P(StoreWriteTest, WritesArrivingTogetherStandOrFallAlone) {
  auto& store = first;

  constexpr int kThreads = 16;
  constexpr int kWrites = 20;
  const auto refuseOdd = [](std::int32_t score) -> WriteRule {
    return [score](const platform::Document*) -> std::optional<std::string> {
      if (score % 2 == 1) return "odd";
      return std::nullopt;
    };
  };
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      const auto id = fmt::format("P{}", t);
      for (std::int32_t score = 0; score < kWrites; ++score) {
        const auto result = store->write("lanedash", id, scoreFields(score), refuseOdd(score));
        EXPECT_EQ(result.error, score % 2 == 0 ? std::nullopt : std::optional<std::string>("odd"))
            << id << " " << score;
      }
    });
  }
  for (auto& writer : writers) writer.join();

  for (int t = 0; t < kThreads; ++t) {
    const auto stored = store->get("lanedash", fmt::format("P{}", t));
    ASSERT_EQ(stored.documents.size(), 1u) << t;
    EXPECT_EQ(scoreOf(stored.documents[0]), kWrites - 2) << t;
  }
  const auto ranking = store->query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  ASSERT_EQ(ranking.documents.size(), 10u);
  for (const auto& document : ranking.documents) EXPECT_EQ(scoreOf(document), kWrites - 2) << document.id;
}

// A document that loses an indexed field leaves the index under it, whether the store judged the
// write on the body it wrote itself or on one another server wrote since; the fields it keeps stay
// found.
TEST_P(StoreWriteTest, AFieldADocumentLosesLeavesTheIndex) {
  const WriteRule anything = [](const platform::Document*) { return std::nullopt; };
  const platform::Fields named = {{"nickname", std::string("Ayla")}};
  const auto ranked = [&](Store& store) {
    const auto ranking = store.query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
    EXPECT_TRUE(ranking.ok()) << *ranking.error;
    return ranking.documents.size();
  };

  ASSERT_TRUE(first->write("lanedash", "Own", scoreFields(10), anything).ok());
  ASSERT_TRUE(first->write("lanedash", "Own", named, anything).ok());
  ASSERT_TRUE(first->write("lanedash", "Other", scoreFields(10), anything).ok());
  ASSERT_TRUE(second->write("lanedash", "Other", scoreFields(12), anything).ok());
  ASSERT_TRUE(first->write("lanedash", "Other", named, anything).ok());
  EXPECT_EQ(ranked(*first), 0u);
  EXPECT_EQ(ranked(*second), 0u);

  const platform::Fields user = {{"nickname", std::string("Ayla")}, {"email", std::string("a@b.example")}};
  ASSERT_TRUE(first->write("users", "u1", user, anything).ok());
  ASSERT_TRUE(first->write("users", "u1", named, anything).ok());
  const auto equal = [&](const char* field, const std::string& value) {
    const auto found =
        second->query({.collection = "users", .whereEqual = platform::Field{field, value}, .limit = 10});
    EXPECT_TRUE(found.ok()) << *found.error;
    return found.documents.size();
  };
  EXPECT_EQ(equal("email", "a@b.example"), 0u);
  EXPECT_EQ(equal("nickname", "Ayla"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreWriteTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
