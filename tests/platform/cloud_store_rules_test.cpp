#include <gtest/gtest.h>

#include "platform/cloud/store_operator.h"
#include "tests/platform/cloud_fixture.h"

namespace platform {
namespace {

using testing::LocalCloudTest;
using testing::scoreFields;

class StoreRulesTest : public LocalCloudTest {
 protected:
  std::int32_t storedScore(const std::string& collection, const std::string& id) {
    const auto result = query({.collection = collection});
    for (const auto& document : result.documents) {
      if (document.id != id) continue;
      if (const auto* score = std::get_if<std::int32_t>(document.find("score"))) return *score;
    }
    return -1;
  }
};

TEST_F(StoreRulesTest, PlayersWriteOnlyTheirOwnDocuments) {
  signUp("Ada");
  struct Case {
    const char* collection;
    const char* id;
    bool accepted;
  };
  const Case cases[] = {
      {"users", "Ada", true},
      {"skyhoop", "Ada", true},
      {"lanedash", "Ada", true},
      {"splashrun2", "Ada", true},
      {"users", "Bob", false},
      {"skyhoop", "Bob", false},
      {"users", "ada", false},  // ids are exact: another player's name
      {"forceupdate", "current", false},
      {"remainingtime", "current", false},
      {"anything", "Ada", false},
  };
  for (const auto& c : cases) {
    const auto result = write(c.collection, c.id, scoreFields(c.id, 10));
    EXPECT_EQ(result.ok(), c.accepted) << c.collection << "/" << c.id << ": " << result.error.value_or("");
    if (c.accepted) continue;
    EXPECT_EQ(result.error->rfind("permission denied", 0), 0u) << *result.error;
  }
  EXPECT_TRUE(query({.collection = "forceupdate"}).documents.empty());
  EXPECT_EQ(query({.collection = "users"}).documents.size(), 1u);
}

TEST_F(StoreRulesTest, SignedOutDevicesWriteNothing) {
  const auto result = write("users", "Ada", scoreFields("Ada", 1));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error->find("signed-in"), std::string::npos) << *result.error;
}

TEST_F(StoreRulesTest, AnAccountWithoutADisplayNameOwnsNoDocument) {
  ASSERT_TRUE(createAccount("ada@example.org", "secret1").ok());
  EXPECT_FALSE(write("users", "Ada", scoreFields("Ada", 1)).ok());
  EXPECT_FALSE(write("users", "", scoreFields("", 1)).ok());
}

TEST_F(StoreRulesTest, TheRulesFollowTheAccountSignedInWhenTheRequestIsMade) {
  signUp("Ada");
  ASSERT_TRUE(setDisplayName("Adele").ok());
  EXPECT_FALSE(write("users", "Ada", scoreFields("Ada", 1)).ok());
  EXPECT_TRUE(write("users", "Adele", scoreFields("Adele", 1)).ok());
}

// Documents belong to the account of that display name, so no second account may take it.
TEST_F(StoreRulesTest, ADisplayNameNamesOneAccountSoNoOtherCanWriteItsDocuments) {
  signUp("Ada");
  ASSERT_TRUE(write("users", "Ada", scoreFields("Ada", 1)).ok());
  ASSERT_TRUE(createAccount("eve@example.org", "secret1").ok());
  const auto taken = setDisplayName("Ada");
  ASSERT_FALSE(taken.ok());
  EXPECT_NE(taken.error->message.find("another account"), std::string::npos);
  EXPECT_FALSE(write("users", "Ada", scoreFields("Ada", 2)).ok());
  EXPECT_TRUE(setDisplayName("Eve").ok()) << "a free name is still taken";
}

TEST_F(StoreRulesTest, ACloudBestNeverGoesDown) {
  signUp("Ada");
  ASSERT_TRUE(write("skyhoop", "Ada", scoreFields("Ada", 100)).ok());

  const auto lower = write("skyhoop", "Ada", scoreFields("Ada", 99));
  ASSERT_FALSE(lower.ok());
  EXPECT_NE(lower.error->find("lower than the stored best 100"), std::string::npos) << *lower.error;
  EXPECT_EQ(storedScore("skyhoop", "Ada"), 100);

  EXPECT_TRUE(write("skyhoop", "Ada", scoreFields("Ada", 100)).ok());
  EXPECT_TRUE(write("skyhoop", "Ada", scoreFields("Ada", 150)).ok());
  EXPECT_EQ(storedScore("skyhoop", "Ada"), 150);

  // A score document without a number for "score" would wipe the best out: refused.
  EXPECT_FALSE(write("skyhoop", "Ada", {{"nickname", "Ada"}}).ok());
  EXPECT_FALSE(write("skyhoop", "Ada", {{"nickname", "Ada"}, {"score", "200"}}).ok());
  EXPECT_EQ(storedScore("skyhoop", "Ada"), 150);
  // Each game has its own best.
  EXPECT_TRUE(write("lanedash", "Ada", scoreFields("Ada", 3)).ok());
}

TEST_F(StoreRulesTest, TheOperatorMaintainsReadOnlyCollectionsThatClientsRead) {
  StoreOperator admin(cloudFolder());
  ASSERT_FALSE(admin.unavailable().has_value());
  ASSERT_TRUE(admin.set("forceupdate", "current", {{"version", "1.5"}}).ok());
  ASSERT_TRUE(
      admin.set("skyhoop", "Bob", scoreFields("Bob", 5)).ok());  // the operator may lower or fix scores

  const auto read = query({.collection = "forceupdate"});
  ASSERT_EQ(read.documents.size(), 1u);
  EXPECT_EQ(read.documents[0].fields, (Fields{{"version", "1.5"}}));
  signUp("Ada");
  EXPECT_FALSE(write("forceupdate", "current", {{"version", "9.9"}}).ok());
  EXPECT_EQ(query({.collection = "forceupdate"}).documents[0].fields, (Fields{{"version", "1.5"}}));
}

}  // namespace
}  // namespace platform
