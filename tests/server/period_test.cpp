// Periods: a fresh store's end in the future, closing into the archive, and the server that closes
// a period whose end has passed.

#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include "platform/sqlite/sqlite_database.h"
#include "server/period_keeper.h"
#include "tests/server/run_hubcloud.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using testing::Device;
using testing::runHubcloud;
using testing::scoreFields;
using testing::ServedCloud;

// A write rule returns a reason to refuse, or nothing. This one never refuses, so the tests can
// put scores and period ends straight into the store.
const WriteRule kAnyWrite = [](const platform::Document*) { return std::nullopt; };

// Gives nothing if the read fails, the period document is missing or it holds no end for the
// second game.
std::optional<platform::WallClockTime> secondGameEnd(Store& store) {
  const auto period = store.get(platform::kPeriodCollection, platform::kPeriodDocument);
  if (!period.ok() || period.documents.empty()) return std::nullopt;
  return platform::periodEndIn(period.documents.front().fields, platform::PeriodGame::Second);
}

// Asks through the server, not the store, and sees at most ten documents: twelve scores count as
// 10.
std::size_t ranked(Device& reader, const char* game) {
  return reader.query({.collection = game, .orderByDescending = "score", .limit = 10}).documents.size();
}

class PeriodTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string skip;
    store_ = testing::makeStore(GetParam(), folder.path(), skip);
    if (!store_) GTEST_SKIP() << skip;
  }
  // A failed assertion leaves only this helper; the calling test is marked as failed but goes on.
  void score(Store& store, const char* game, const std::string& nickname, std::int32_t value) {
    ASSERT_TRUE(store.write(game, nickname, scoreFields(nickname, value), kAnyWrite).ok());
  }

  // How many score documents the archive keeps of the period.
  std::int64_t archivedDocuments(int period) {
    // The archive table is read directly, since standings() lists only the best ten of a game and
    // would hide whether the rest were kept.
    const auto sql = "SELECT count(*) FROM archived_documents WHERE period = " + std::to_string(period);
    if (std::string(GetParam()) == "sqlite") {
      platform::SqliteDatabase database(folder.path() / "cloud" / "cloud.db");
      auto statement = database.prepare(sql.c_str());
      auto run = statement.run();
      // A missing row gives -1, which no real count can equal.
      return run.step() == platform::StepResult::Row ? run.columnInt(0) : -1;
    }
    // For PostgreSQL the store's address is itself the connection string.
    pqxx::connection connection(testing::storeAddress(GetParam(), folder.path()));
    return pqxx::nontransaction(connection).exec(sql)[0][0].as<std::int64_t>();
  }

  testing_support::TempFolder folder;
  std::unique_ptr<Store> store_;
};

TEST_P(PeriodTest, AFreshStoresPeriodEndsInTheFutureForBothGames) {
  const auto period = store_->get(platform::kPeriodCollection, platform::kPeriodDocument);
  ASSERT_TRUE(period.ok() && !period.documents.empty());
  // Period ends are wall-clock times, so they are compared with the local time.
  const auto now = platform::localNow();
  for (const auto game : {platform::PeriodGame::First, platform::PeriodGame::Second}) {
    const auto end = platform::periodEndIn(period.documents.front().fields, game);
    ASSERT_TRUE(end);
    EXPECT_GT(*end, now);
    EXPECT_LT(*end, now + std::chrono::days{62});
  }
}

TEST_P(PeriodTest, ClosingArchivesTheTopTenEmptiesTheRankingsAndStandingsPrintIt) {
  // The scores run from 100 to 111. Oyuncu11 is the best, Oyuncu2 with 102 is the tenth, and
  // Oyuncu0 and Oyuncu1 miss the top ten.
  for (int i = 0; i < 12; ++i) score(*store_, "lanedash", "Oyuncu" + std::to_string(i), 100 + i);
  score(*store_, "skyhoop", "Ayla", 7);
  // The server gets its own handle on the same store, so what store_ does later reaches it as a
  // change from outside.
  ServedCloud cloud(testing::reopenStore(GetParam(), folder.path()));
  Device reader(cloud.url(), folder.path() / "reader");
  // This also makes the server load the ranking into memory, so the wait below shows that the
  // remembered one is replaced.
  ASSERT_EQ(ranked(reader, "lanedash"), 10u);

  const auto closed =
      store_->closePeriod({.now = platform::localNow(), .onlyWhenEnded = false, .by = "operator"});
  ASSERT_FALSE(closed.error) << *closed.error;
  EXPECT_EQ(closed.closed, 1);
  // The close went past the server, whose remembered ranking may lag a little, so the test polls
  // for up to two seconds.
  const auto start = std::chrono::steady_clock::now();
  while (ranked(reader, "lanedash") > 0 && std::chrono::steady_clock::now() - start < 2s)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ranked(reader, "lanedash"), 0u);
  EXPECT_EQ(ranked(reader, "skyhoop"), 0u);

  // The next period starts empty and is archived on its own.
  score(*store_, "lanedash", "Bora", 5);
  EXPECT_EQ(
      store_->closePeriod({.now = platform::localNow(), .onlyWhenEnded = false, .by = "operator"}).closed, 2);

  const auto standings = store_->standings();
  ASSERT_FALSE(standings.error) << *standings.error;
  ASSERT_EQ(standings.periods.size(), 2u);
  const auto& first = standings.periods[0];
  EXPECT_FALSE(first.startedAt);
  // The periods join without a gap: the second starts at the moment the first closed.
  EXPECT_EQ(standings.periods[1].startedAt, first.closedAt);
  // One standing for skyhoop and ten for lanedash.
  ASSERT_EQ(first.standings.size(), 11u);
  EXPECT_EQ(first.standings[0].game, "skyhoop");
  EXPECT_EQ(first.standings[0].nickname, "Ayla");
  for (int place = 1; place <= 10; ++place) {
    // The skyhoop entry takes index 0, so a lanedash place is also its index. Place 1 is Oyuncu11
    // with 111 and place 10 is Oyuncu2 with 102.
    const auto& standing = first.standings[static_cast<std::size_t>(place)];
    EXPECT_EQ(standing.game, "lanedash");
    EXPECT_EQ(standing.place, place);
    EXPECT_EQ(standing.nickname, "Oyuncu" + std::to_string(12 - place));
    EXPECT_EQ(standing.score, 112 - place);
  }
  ASSERT_EQ(standings.periods[1].standings.size(), 1u);
  EXPECT_EQ(standings.periods[1].standings[0].nickname, "Bora");
  // Twelve lanedash scores and one of skyhoop.
  EXPECT_EQ(archivedDocuments(1), 13);  // all of them, not only the ten best
  EXPECT_EQ(archivedDocuments(2), 1);

  const auto address = testing::storeAddress(GetParam(), folder.path());
  const auto csv = runHubcloud(address, "standings --period 1 --format csv");
  EXPECT_NE(csv.find("period,started,closed,game,place,nickname,score\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",skyhoop,1,Ayla,7\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",lanedash,10,Oyuncu2,102\n"), std::string::npos) << csv;
  // Bora scored only in period 2, so the name must not appear when period 1 is asked for.
  EXPECT_EQ(csv.find("Bora"), std::string::npos) << csv;
  // Without --period the closed periods are all printed, Bora's included.
  const auto json = runHubcloud(address, "standings --format json");
  EXPECT_NE(json.find("\"nickname\": \"Bora\""), std::string::npos) << json;
  const auto text = runHubcloud(address, "standings --period 2");
  EXPECT_NE(text.find("period 2"), std::string::npos) << text;
  EXPECT_NE(text.find("1. Bora 5"), std::string::npos) << text;
  EXPECT_NE(runHubcloud(address, "standings --period 3").find("there is no closed period 3"),
            std::string::npos);
}

// The end time itself closes the period, once, whichever of two servers looks first; the next
// period's end is set in the future so the countdown runs again.
TEST_P(PeriodTest, AnEndThatHasPassedClosesThePeriodOnceOnEveryServer) {
  score(*store_, "splashrun2", "Cem", 300);
  ServedCloud first(testing::reopenStore(GetParam(), folder.path()));
  ServedCloud second(testing::reopenStore(GetParam(), folder.path()));
  PeriodKeeper firstKeeper(first.service(), 1h);
  PeriodKeeper secondKeeper(second.service(), 1h);
  // check() returns the number of the period it closed, or nothing if none was due.
  EXPECT_FALSE(firstKeeper.check());  // a fresh store's end is still to come

  const auto now = platform::localNow();
  // Only the second game's end has passed; the first game's is a day ahead. One passed end is
  // enough to close the period for both.
  auto fields = platform::withPeriodEnd({}, platform::PeriodGame::Second, now - 1h);
  fields = platform::withPeriodEnd(std::move(fields), platform::PeriodGame::First, now + 24h);
  ASSERT_TRUE(store_->write(platform::kPeriodCollection, platform::kPeriodDocument, fields, kAnyWrite).ok());
  EXPECT_EQ(secondKeeper.check(), 1);
  // The close has already moved the passed end into the future, so neither keeper finds anything
  // due and the period is not closed twice.
  EXPECT_FALSE(firstKeeper.check());
  EXPECT_FALSE(secondKeeper.check());

  const auto end = secondGameEnd(*store_);
  ASSERT_TRUE(end);
  EXPECT_GT(*end, now);
  const auto period = store_->get(platform::kPeriodCollection, platform::kPeriodDocument);
  // Ends are kept to the full hour: if now is 14:37, the end set 24 hours ahead reads as 14:00
  // tomorrow.
  EXPECT_EQ(platform::periodEndIn(period.documents.front().fields, platform::PeriodGame::First),
            std::chrono::floor<std::chrono::hours>(now + 24h));  // an end still to come stays
  const auto standings = store_->standings();
  ASSERT_EQ(standings.periods.size(), 1u);
  EXPECT_EQ(standings.periods[0].standings.at(0).nickname, "Cem");
  const auto audit = store_->audit();
  ASSERT_FALSE(audit.entries.empty());
  // The newest entry is at the back of the audit list.
  EXPECT_EQ(audit.entries.back().action, "close-period");
  EXPECT_NE(audit.entries.back().detail.find("closed by the server"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, PeriodTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
