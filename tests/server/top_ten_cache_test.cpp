#include "server/top_ten_cache.h"

#include <gtest/gtest.h>

#include <chrono>

namespace server {
namespace {

using namespace std::chrono_literals;

platform::Document scored(const std::string& id, std::int32_t score) {
  return {id, {{"nickname", id}, {"score", score}}};
}

const platform::Query kTopTen{.collection = "lanedash", .orderByDescending = "score", .limit = 10};

// A cache over a pretend store holding `stored`, counting the loads it makes.
class TopTenCacheTest : public ::testing::Test {
 protected:
  explicit TopTenCacheTest(std::chrono::milliseconds maxAge = 1h) : cache(maxAge) {
    for (int n = 1; n <= 12; ++n) {
      std::string id = "p";
      id += std::to_string(n);
      stored.push_back(scored(id, n * 10));
    }
  }

  // The ids of the ten, read through the cache.
  std::vector<std::string> read() {
    std::vector<std::string> ids;
    for (const auto& document : cache.read(kTopTen, load).documents) ids.push_back(document.id);
    return ids;
  }
  void write(const std::string& id, std::int32_t score) {
    std::erase_if(stored, [&](const auto& d) { return d.id == id; });
    stored.push_back(scored(id, score));
    cache.written("lanedash", scored(id, score));
  }

  TopTenCache cache;
  std::vector<platform::Document> stored;
  int loads = 0;
  std::function<void()> duringLoad;
  std::function<platform::QueryResult(const platform::Query&)> load = [this](const platform::Query& query) {
    ++loads;
    auto sorted = stored;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      const auto sa = std::get<std::int32_t>(*a.find("score")), sb = std::get<std::int32_t>(*b.find("score"));
      return sa > sb || (sa == sb && a.id < b.id);
    });
    sorted.resize(std::min(sorted.size(), *query.limit));
    if (duringLoad) std::exchange(duringLoad, nullptr)();
    return platform::QueryResult{sorted, std::nullopt};
  };
};

using Ids = std::vector<std::string>;
const Ids kFirstTen = {"p12", "p11", "p10", "p9", "p8", "p7", "p6", "p5", "p4", "p3"};

TEST_F(TopTenCacheTest, WritesThroughThisServerArePlacedWithoutALoad) {
  EXPECT_EQ(read(), kFirstTen);
  write("p2", 25);  // below the tenth: nothing changes
  EXPECT_EQ(read(), kFirstTen);
  write("new", 95);  // enters at the fourth place
  EXPECT_EQ(read(), (Ids{"p12", "p11", "p10", "new", "p9", "p8", "p7", "p6", "p5", "p4"}));
  write("p4", 200);  // one of the ten rises to the top
  EXPECT_EQ(read(), (Ids{"p4", "p12", "p11", "p10", "new", "p9", "p8", "p7", "p6", "p5"}));
  write("p8", 100);  // equal scores by id
  EXPECT_EQ(read(), (Ids{"p4", "p12", "p11", "p10", "p8", "new", "p9", "p7", "p6", "p5"}));
  EXPECT_EQ(loads, 1);
}

// Under steady writes every load has a write landing while it reads: the loaded ten must be kept
// (with the write placed in them), or every read goes to the store.
TEST_F(TopTenCacheTest, AWriteWhileLoadingIsPlacedInWhatTheLoadBrings) {
  duringLoad = [this] { write("fast", 500); };
  read();
  EXPECT_EQ(read().front(), "fast");
  for (int n = 0; n < 5; ++n) {
    duringLoad = [this, n] { write("fast", 600 + n); };
    cache.changed({"lanedash", std::nullopt});  // a load is due
    read();
  }
  EXPECT_EQ(read().front(), "fast");
  EXPECT_EQ(loads, 6);
}

TEST_F(TopTenCacheTest, AnotherServersScoreLoadsTheTenOnlyWhenItCouldEnterThem) {
  struct Case {
    const char* what;
    std::optional<std::vector<ScoreChange>> scores;
    bool loads;
  };
  const Case cases[] = {
      {"below the tenth", std::vector<ScoreChange>{{"p1", 15}, {"other", 29}}, false},
      {"one of the ten, as held", std::vector<ScoreChange>{{"p9", 90}}, false},
      {"one of the ten, higher", std::vector<ScoreChange>{{"p9", 95}}, true},
      {"a newcomer above the tenth", std::vector<ScoreChange>{{"other", 31}}, true},
      {"scores not known", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    read();
    const int before = loads;
    cache.changed({"lanedash", c.scores});
    cache.changed({"skyhoop", std::nullopt});  // another game's board is another entry
    read();
    EXPECT_EQ(loads - before, c.loads ? 1 : 0);
  }
}

TEST_F(TopTenCacheTest, AScoreAnnouncedWhileLoadingThatTheLoadMissedLoadsAgain) {
  read();
  cache.changed({"lanedash", std::nullopt});
  // Announced while the load reads, but not in what it read.
  duringLoad = [this] { cache.changed({"lanedash", std::vector<ScoreChange>{{"elsewhere", 1000}}}); };
  read();
  stored.push_back(scored("elsewhere", 1000));
  EXPECT_EQ(read().front(), "elsewhere");
  EXPECT_EQ(loads, 3);
}

class StaleTopTenCacheTest : public TopTenCacheTest {
 protected:
  StaleTopTenCacheTest() : TopTenCacheTest(0ms) {}
};

// While one reader loads a ten grown old, the others read the held ten rather than all loading.
TEST_F(StaleTopTenCacheTest, ReadersDuringAReloadGetTheHeldTen) {
  read();
  Ids meanwhile;
  duringLoad = [this, &meanwhile] { meanwhile = read(); };
  read();
  EXPECT_EQ(meanwhile, kFirstTen);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(cache.peekRendered(kTopTen, [](auto) { return std::string("text"); }), nullptr);
}

}  // namespace
}  // namespace server
