// Bans and removed scores, as two servers sharing one store see them.

#include <gtest/gtest.h>

#include "tests/server/run_hubcloud.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using testing::Device;
using testing::scoreFields;
using testing::ServedCloud;

bool ranks(Device& reader, const std::string& nickname) {
  // Ten is the limit of the query, so a nickname in eleventh place counts as not ranked.
  const auto ranking = reader.query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
  return std::any_of(ranking.documents.begin(), ranking.documents.end(),
                     [&](const platform::Document& document) { return document.id == nickname; });
}

// How long until both readers agree that the nickname is (or is not) ranked; 2 s at most.
std::chrono::milliseconds untilBoth(Device& one, Device& other, const std::string& nickname, bool ranked) {
  // Polls every 20 ms until neither reader disagrees. The second reader is not asked while the
  // first still disagrees.
  const auto start = std::chrono::steady_clock::now();
  while ((ranks(one, nickname) != ranked || ranks(other, nickname) != ranked) &&
         std::chrono::steady_clock::now() - start < 2s)
    std::this_thread::sleep_for(20ms);
  // After a timeout this is 2 s or more, so a caller's bound of 1100 ms fails instead of the test
  // hanging.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// The parameter is the kind of store, passed on to the helpers that make, reopen or address one.
class ModerationTest : public ::testing::TestWithParam<const char*> {};

// Both servers trust their memory for a minute (rankings and sessions alike): only the store's
// announcement of the ban (NOTIFY on PostgreSQL, the change count on SQLite) can act in time.
TEST_P(ModerationTest, ABanTakesALeaderOutOfTheTopTenOnEveryServerAtOnceAndKeepsItsData) {
  // Declared before the stores and servers so that it is destroyed after them.
  testing_support::TempFolder folder;
  std::string skip;
  auto store = testing::makeStore(GetParam(), folder.path(), skip);
  // A null store means this kind cannot be used here, with the reason in skip; the test is then
  // skipped, not failed.
  if (!store) GTEST_SKIP() << skip;
  auto options = ServedCloud::cheapOptions();
  options.rankingMaxAge = 60s;
  options.sessionCacheMaxAge = 60s;
  ServedCloud first(std::move(store), options);
  // The second server has its own handle on the folder the first store was made in, so makeStore
  // has to run before this.
  ServedCloud second(testing::reopenStore(GetParam(), folder.path()), options);
  // The cheat talks to the first server, the player and the reader to the second. That is why
  // untilBoth(cheat, reader, ...) asks both servers.
  Device cheat(first.url(), folder.path() / "cheat");
  Device player(second.url(), folder.path() / "player");
  Device reader(second.url(), folder.path() / "reader");
  cheat.signUp("Ayla");
  player.signUp("Bora");
  ASSERT_TRUE(testing::rankScore(first.port(), cheat, "lanedash", "Ayla", 9999));
  ASSERT_TRUE(testing::rankScore(second.port(), player, "lanedash", "Bora", 50));
  // Both servers must show the score before the ban, or its absence afterwards would prove
  // nothing. The 200 for the run on the next line is the same kind of baseline for the 404 below.
  ASSERT_LT(untilBoth(cheat, reader, "Ayla", true), 1100ms);
  ASSERT_EQ(testing::httpGet(first.port(), "/v1/runs/lanedash/Ayla").status, 200u);

  // A third handle, so the ban passes through neither server's own store object.
  auto operatorStore = testing::reopenStore(GetParam(), folder.path());
  const auto banned = operatorStore->ban("Ayla", "forged scores");
  ASSERT_TRUE(banned.ok()) << banned.refusal.value_or("") << banned.error.value_or("");
  // untilBoth waits up to 2 s, longer than the 1100 ms allowed, so a slow ban is reported with its
  // measured time.
  const auto took = untilBoth(cheat, reader, "Ayla", false);
  EXPECT_LT(took, 1100ms) << "the ban took " << took.count() << " ms to reach both servers";
  // Bora must stay, which tells a removed entry from a ranking that merely came back empty.
  EXPECT_TRUE(ranks(reader, "Bora"));
  // Its run can no longer be watched.
  EXPECT_EQ(testing::httpGet(second.port(), "/v1/runs/lanedash/Ayla").status, 404u);

  // Its writes and sign-ins are refused with their own code, on either server.
  EXPECT_LT(untilBoth(cheat, reader, "Ayla", false), 100ms);
  // The cheat still holds the session from its sign-up, which a server may remember for 60 s. The
  // refusal must come all the same, and must carry the reason given to ban.
  const auto write = cheat.write("lanedash", "Ayla", scoreFields("Ayla", 100000));
  ASSERT_FALSE(write.ok());
  EXPECT_NE(write.error->find("banned: forged scores"), std::string::npos) << *write.error;
  Device again(second.url(), folder.path() / "again");
  // The same address and password are accepted after the unban below, so it is the ban that
  // refuses them here.
  const auto signIn = again.signIn("Ayla@example.org", "secret1");
  ASSERT_FALSE(signIn.ok());
  EXPECT_EQ(signIn.error->code, platform::AuthErrorCode::AccountBanned) << signIn.error->message;
  EXPECT_FALSE(ranks(reader, "Ayla"));

  // Nothing was deleted: an unban brings the score back, everywhere.
  const auto lifted = operatorStore->unban("Ayla");
  ASSERT_TRUE(lifted.ok()) << lifted.refusal.value_or("") << lifted.error.value_or("");
  // The outcome tells how many scores returned: Ayla had one, the 9999 in lanedash.
  EXPECT_NE(lifted.done.find("1 score back"), std::string::npos) << lifted.done;
  EXPECT_LT(untilBoth(cheat, reader, "Ayla", true), 1100ms);
  EXPECT_TRUE(again.signIn("Ayla@example.org", "secret1").ok());
}

TEST_P(ModerationTest, ARemovedScoreLeavesTheRankingAndEveryActionIsAudited) {
  testing_support::TempFolder folder;
  std::string skip;
  auto store = testing::makeStore(GetParam(), folder.path(), skip);
  if (!store) GTEST_SKIP() << skip;
  ServedCloud cloud(std::move(store));
  Device player(cloud.url(), folder.path() / "player");
  player.signUp("Bora");
  ASSERT_TRUE(testing::rankScore(cloud.port(), player, "lanedash", "Bora", 50));
  // One server serves both the score and the query, so the ranking is expected to show it without
  // a wait.
  ASSERT_TRUE(ranks(player, "Bora"));

  auto operatorStore = testing::reopenStore(GetParam(), folder.path());
  // The operator's tool logs the action as a warning, once.
  const auto removed =
      testing::runHubcloud(testing::storeAddress(GetParam(), folder.path()), "remove-score lanedash Bora");
  // The action runs through the operator's command, outside the served cloud, and its printed
  // output is what is searched here.
  EXPECT_NE(removed.find("removed the score of Bora from lanedash"), std::string::npos) << removed;
  std::size_t warnings = 0;
  // Each search starts one character past the previous match, so every occurrence is counted once.
  for (auto at = removed.find(" warning moderation: "); at != std::string::npos;
       at = removed.find(" warning moderation: ", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << removed;
  const auto start = std::chrono::steady_clock::now();
  // The running server did not make this change itself and may need a moment to notice it, hence
  // the polling for up to 2 s.
  while (ranks(player, "Bora") && std::chrono::steady_clock::now() - start < 2s)
    std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(ranks(player, "Bora"));
  EXPECT_EQ(testing::httpGet(cloud.port(), "/v1/runs/lanedash/Bora").status, 404u);
  // The player may send a fair score again, lower than the one removed, and its run ranks it.
  EXPECT_TRUE(player.write("lanedash", "Bora", scoreFields("Bora", 40)).ok());
  // 40 is below the removed 50, so a store that still compared with the old best would not rank
  // it.
  EXPECT_TRUE(testing::rankScore(cloud.port(), player, "lanedash", "Bora", 40));
  EXPECT_TRUE(ranks(player, "Bora"));

  struct Refused {
    OperatorOutcome outcome;
    const char* why;
  };
  // This ban has to come first: the second refusal below depends on Bora being banned already.
  EXPECT_TRUE(operatorStore->ban("Bora", "rude nickname").ok());
  // The calls run in the order written while the array is filled, before the loop looks at an
  // outcome.
  const Refused refusals[] = {
      {operatorStore->removeScore("skyhoop", "Bora"), "there is no score of Bora in skyhoop"},
      {operatorStore->ban("Bora", "again"), "Bora is banned already"},
      {operatorStore->unban("Cem"), "Cem is not banned"},
      {operatorStore->ban("Cem", "who?"), "there is no player Cem"},
  };
  for (const auto& [outcome, why] : refusals) {
    // A request turned down by the rules fills refusal and leaves error empty.
    EXPECT_EQ(outcome.refusal.value_or(""), why);
    EXPECT_FALSE(outcome.error) << *outcome.error;
  }
  EXPECT_TRUE(operatorStore->unban("Bora").ok());

  // Three actions succeeded: the removal by the command, then the ban and the unban through
  // operatorStore. The four refused ones must leave no entry.
  const auto audit = operatorStore->audit();
  ASSERT_FALSE(audit.error) << *audit.error;
  std::vector<std::string> actions;
  for (const auto& entry : audit.entries)
    actions.push_back(entry.action + " " + entry.subject + " " + entry.detail);
  // The last entry ends in a space because an unban has an empty detail.
  EXPECT_EQ(actions, (std::vector<std::string>{"remove-score Bora lanedash", "ban Bora rude nickname",
                                               "unban Bora "}));
}

// Runs both moderation tests once for each kind in kStoreKinds.
INSTANTIATE_TEST_SUITE_P(Stores, ModerationTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
