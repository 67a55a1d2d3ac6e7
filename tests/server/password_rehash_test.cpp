// Password hashes of a lower cost are renewed on sign-in, on each kind of store.

#include <gtest/gtest.h>

#include "platform/cloud/credential_checks.h"
#include "platform/cloud/password_hash.h"
#include "server/competition_service.h"
#include "tests/server/store_kinds.h"
#include "tests/support/temp_folder.h"

namespace server {
namespace {

using platform::PasswordHashCost;
using platform::wire::Json;

// The tests below sign up, sign in and look up under this one address, so stored() can find the
// account without being told which.
constexpr const char* kEmail = "ada@example.org";
constexpr const char* kAddress = "192.0.2.1";

// Dearer than the cheapest cost, yet quick enough for a test.
PasswordHashCost higherCost() {
  // Derived from cheapest() rather than from fixed numbers, so both limits stay above it whatever
  // its values are.
  const auto cheapest = PasswordHashCost::cheapest();
  return {cheapest.opsLimit + 1, cheapest.memLimit * 2};
}

class PasswordRehashTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string skip;
    // A store kind that cannot be set up here yields null and a reason in skip, and the test is
    // then skipped, not failed.
    store = testing::makeStore(GetParam(), folder.path(), skip);
    if (!store) GTEST_SKIP() << skip;
  }

  static ServiceOptions costing(PasswordHashCost cost) {
    ServiceOptions options;
    options.hashCost = cost;
    return options;
  }
  static Json credentials(const char* password) { return {{"email", kEmail}, {"password", password}}; }
  // Reads the account anew on each call, so a comparison sees what the store holds now. If no
  // account is found, an empty one is returned and the hash comparisons fail without a crash.
  platform::StoredAccount stored() {
    const auto lookup = store->accountByEmail(kEmail);
    EXPECT_FALSE(lookup.error.has_value()) << *lookup.error;
    return lookup.account.value_or(platform::StoredAccount{});
  }

  // Declared before the store, so it is destroyed after it and the store never outlives its files.
  testing_support::TempFolder folder;
  std::unique_ptr<Store> store;
};

TEST_P(PasswordRehashTest, ARightSignInAtAHigherCostStoresAHashOfThatCost) {
  {
    // The first service ends with this block; only what it wrote to the store reaches the dearer
    // one.
    CompetitionService cheap(*store, costing(PasswordHashCost::cheapest()));
    ASSERT_EQ(cheap.createAccount(credentials("secret1"), kAddress).status, 200u);
  }
  const auto before = stored().passwordHash;
  // Without this check, the test could pass on a hash that never needed renewal.
  ASSERT_TRUE(platform::needsRehash(before, higherCost()));

  CompetitionService dearer(*store, costing(higherCost()));
  EXPECT_EQ(dearer.signIn(credentials("wrong-one"), kAddress).status, 401u);
  EXPECT_EQ(stored().passwordHash, before) << "a wrong password renews nothing";
  ASSERT_EQ(dearer.signIn(credentials("secret1"), kAddress).status, 200u);
  const auto after = stored().passwordHash;
  EXPECT_FALSE(platform::needsRehash(after, higherCost())) << after;
  EXPECT_TRUE(platform::verifyPassword(after, "secret1"));

  EXPECT_EQ(dearer.signIn(credentials("secret1"), kAddress).status, 200u) << "the renewed hash signs in";
  EXPECT_EQ(stored().passwordHash, after) << "a hash of the current cost is kept as it is";
}

// A sign-in checks the old hash, then a reset sets a new password before the sign-in's renewed
// hash is stored: the reset's password stays.
TEST_P(PasswordRehashTest, ARenewalLosesToAPasswordSetMeanwhile) {
  const auto cheapest = PasswordHashCost::cheapest();
  // The local account keeps the hash of "secret1" after the store has moved on, just as a sign-in
  // in progress would.
  const platform::StoredAccount account{platform::newAccountId(), kEmail, "",
                                        platform::hashPassword("secret1", cheapest).value()};
  ASSERT_FALSE(store->addAccount(account, platform::timestampNow()));
  const auto reset = platform::hashPassword("secret2", cheapest).value();
  ASSERT_FALSE(store->finishReset(platform::emailKey(kEmail), account.id, reset));

  const auto renewed = platform::hashPassword("secret1", higherCost()).value();
  // The old hash goes along with the renewed one. After the reset the store holds another hash, so
  // the renewal finds no match and "secret2" stays valid.
  EXPECT_FALSE(store->rehashPassword(account.id, account.passwordHash, renewed));
  EXPECT_EQ(stored().passwordHash, reset);
}

INSTANTIATE_TEST_SUITE_P(Stores, PasswordRehashTest, ::testing::ValuesIn(testing::kStoreKinds));

}  // namespace
}  // namespace server
