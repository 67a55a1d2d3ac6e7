// The service's sign-in limits as a guesser meets them: per account, per client address (an IPv6
// client per /64), and for sign-ins sent together.

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "server/competition_service.h"
#include "server/sqlite_store.h"
#include "tests/support/temp_folder.h"

namespace server {
namespace {

using platform::wire::Json;

// Drives a CompetitionService directly, with no HTTP server, over a SQLite store in a temporary
// folder. Googletest builds a new fixture for each test, so its counts start from zero. The
// constructor signs up the one account from an address the tests leave alone, so that attempt
// costs their addresses nothing. After that signIn reduces each reply to its status: 200 accepted,
// 401 wrong password, 429 over a limit.
class SignInLimitsTest : public ::testing::Test {
 protected:
  // Kept below kPerAddress, so three wrong passwords from one address reach the account's limit
  // first.
  static constexpr std::size_t kPerAccount = 3;
  static constexpr std::size_t kPerAddress = 4;

  SignInLimitsTest() : store(folder.path()), service(store, limits()) {
    EXPECT_EQ(service.createAccount(credentials("secret1"), "192.0.2.99").status, 200u);
  }

  static ServiceOptions limits() {
    ServiceOptions options;
    options.hashCost = platform::PasswordHashCost::cheapest();
    options.failedSignInsPerAccount = kPerAccount;
    options.attemptsPerAddress = kPerAddress;
    return options;
  }
  static Json credentials(const char* password) {
    return {{"email", "ada@example.org"}, {"password", password}};
  }
  unsigned signIn(const char* password, const char* address) {
    return service.signIn(credentials(password), address).status;
  }

  // Built in this order and destroyed in reverse: the store needs its folder, and the service its
  // store.
  testing_support::TempFolder folder;
  SqliteStore store;
  CompetitionService service;
};

TEST_F(SignInLimitsTest, WrongPasswordsLockTheAccountAndARightOneClearsThem) {
  // Two failures, one short of the lock.
  for (std::size_t i = 0; i + 1 < kPerAccount; ++i) EXPECT_EQ(signIn("wrong", "192.0.2.1"), 401u);
  EXPECT_EQ(signIn("secret1", "192.0.2.2"), 200u) << "within the allowance";
  // Had the two earlier failures stayed counted, the second of these would already get 429.
  for (std::size_t i = 0; i < kPerAccount; ++i)
    EXPECT_EQ(signIn("wrong", "192.0.2.3"), 401u) << "counted anew";
  EXPECT_EQ(signIn("secret1", "192.0.2.4"), 429u) << "locked, the right password too";
}

TEST_F(SignInLimitsTest, AnAddressAndItsSlash64HaveOneAllowance) {
  // The third differs only after its first 64 bits.
  const char* sameSlash64[] = {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2:ffff::1",
                               "2001:db8:1:2::3"};
  for (const auto* address : sameSlash64) EXPECT_EQ(signIn("secret1", address), 200u) << address;
  EXPECT_EQ(signIn("secret1", "2001:db8:1:2::4"), 429u);
  EXPECT_EQ(signIn("secret1", "2001:db8:1:3::1"), 200u) << "another /64";
}

// Guesses sent at once all start before any has failed: no more of them than the allowance may be
// tried.
TEST_F(SignInLimitsTest, GuessesSentTogetherAreTriedNoMoreThanTheAllowance) {
  constexpr int kGuesses = 12;
  std::latch together(kGuesses);
  std::vector<unsigned> answers(kGuesses);
  std::vector<std::thread> guessers;
  for (int i = 0; i < kGuesses; ++i) {
    guessers.emplace_back([&, i] {
      together.arrive_and_wait();
      // Each guesser has its own address and its own slot, so only the account's limit applies and
      // the answers need no lock.
      answers[i] = signIn("wrong", ("192.0.2." + std::to_string(i + 1)).c_str());
    });
  }
  for (auto& guesser : guessers) guesser.join();
  // Of 12 guesses, 3 are tried and 9 refused.
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 401u), static_cast<long>(kPerAccount));
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 429u), static_cast<long>(kGuesses - kPerAccount));
}

}  // namespace
}  // namespace server
