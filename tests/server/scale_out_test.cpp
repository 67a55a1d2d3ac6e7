#include <gtest/gtest.h>

#include "server/routes.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using testing::Device;
using testing::scoreFields;
using testing::ServedCloud;

class ScaleOutTest : public ::testing::TestWithParam<const char*> {};

bool ranks(Device& reader, const std::string& nickname, std::int32_t score) {
  const auto ranking = reader.query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  for (const auto& document : ranking.documents) {
    const auto* stored = std::get_if<std::int32_t>(document.find("score"));
    if (document.id == nickname && stored && *stored == score) return true;
  }
  return false;
}

// Two servers share one store; each keeps its rankings in memory. A best written through one is
// in the top ten read through the other within a second.
TEST_P(ScaleOutTest, AScoreWrittenThroughOneServerIsRankedByTheOther) {
  testing_support::TempFolder folder;
  std::string skip;
  auto store = testing::makeStore(GetParam(), folder.path(), skip);
  if (!store) GTEST_SKIP() << skip;
  // PostgreSQL announces each change, so there the second server is made to trust its memory for a
  // minute: only the announcement can bring the new score in time. SQLite announces nothing; there
  // the ranking's age limit of a second does it.
  auto options = ServedCloud::cheapOptions();
  if (std::string(GetParam()) == "postgresql") options.rankingMaxAge = 60s;
  ServedCloud first(std::move(store));
  ServedCloud second(testing::reopenStore(GetParam(), folder.path()), options);
  Device writer(first.url(), folder.path() / "writer");
  Device reader(second.url(), folder.path() / "reader");
  writer.signUp("Ayla");

  for (std::int32_t score : {10, 20}) {
    EXPECT_FALSE(ranks(reader, "Ayla", score));  // the second server's ranking is in memory now
    ASSERT_TRUE(testing::rankScore(first.port(), writer, "lanedash", "Ayla", score));
    const auto written = std::chrono::steady_clock::now();
    while (!ranks(reader, "Ayla", score) && std::chrono::steady_clock::now() - written < 2s) {
      std::this_thread::sleep_for(20ms);
    }
    const auto seen = std::chrono::steady_clock::now() - written;
    EXPECT_LT(seen, 1100ms) << "score " << score << " took "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(seen).count() << " ms";
  }
  // The writing server ranks its own write at once.
  EXPECT_TRUE(ranks(writer, "Ayla", 20));
}

// The place of a score follows the writes through both servers: its own at once, the other's
// from its announcement on PostgreSQL (SQLite announces nothing: only the writing server knows).
TEST_P(ScaleOutTest, PlacesFollowWritesThroughEitherServer) {
  testing_support::TempFolder folder;
  std::string skip;
  auto store = testing::makeStore(GetParam(), folder.path(), skip);
  if (!store) GTEST_SKIP() << skip;
  const bool announced = std::string(GetParam()) == "postgresql";
  ServedCloud first(std::move(store));
  ServedCloud second(testing::reopenStore(GetParam(), folder.path()));
  Device ayla(first.url(), folder.path() / "ayla");
  Device deniz(second.url(), folder.path() / "deniz");
  ayla.signUp("Ayla");
  deniz.signUp("Deniz");
  ASSERT_TRUE(testing::rankScore(first.port(), ayla, "lanedash", "Ayla", 50));
  EXPECT_EQ(deniz.rank("lanedash", 40).place, 2u);  // loaded from the store
  EXPECT_EQ(ayla.rank("lanedash", 40).place, 2u);

  ASSERT_TRUE(testing::rankScore(second.port(), deniz, "lanedash", "Deniz", 60));
  EXPECT_EQ(deniz.rank("lanedash", 40).place, 3u);
  ASSERT_TRUE(testing::rankScore(first.port(), ayla, "lanedash", "Ayla", 70));
  EXPECT_EQ(ayla.rank("lanedash", 65).place, 2u);
  EXPECT_EQ(ayla.rank("skyhoop", 1).place, 1u);
  if (!announced) return;
  // The place the other server's write makes, once its announcement has arrived (within 2 s).
  const auto eventually = [](Device& device, std::int32_t score, std::size_t place) {
    const auto asked = std::chrono::steady_clock::now();
    while (device.rank("lanedash", score).place != place && std::chrono::steady_clock::now() - asked < 2s)
      std::this_thread::sleep_for(5ms);
    return device.rank("lanedash", score).place;
  };
  EXPECT_EQ(eventually(deniz, 65, 2), 2u);
  EXPECT_EQ(eventually(ayla, 55, 3), 3u);
}

TEST_P(ScaleOutTest, MalformedRanksAreRefusedWithAReason) {
  testing_support::TempFolder folder;
  std::string skip;
  auto store = testing::makeStore(GetParam(), folder.path(), skip);
  if (!store) GTEST_SKIP() << skip;
  ServedCloud cloud(std::move(store));
  for (const char* body :
       {"{not json", "[]", R"({"collection": "lanedash"})", R"({"score": 5})",
        R"({"collection": "lanedash", "score": "5"})", R"({"collection": "lanedash", "score": 1.5})",
        R"({"collection": "lanedash", "score": 4294967296})",
        R"({"collection": "lanedash", "score": 18446744073709551615})",
        R"({"collection": "users", "score": 5})"}) {
    const auto reply = route(cloud.service(), Request{"POST", "/v1/ranks", "", body, "127.0.0.1"});
    EXPECT_EQ(reply.status, 400u) << body;
    EXPECT_TRUE(reply.body.contains("error")) << reply.body.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, ScaleOutTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
