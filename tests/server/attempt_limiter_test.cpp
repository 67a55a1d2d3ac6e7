/*
 * Checks how attempts are counted per key within a time window, and how client addresses become
 * those keys. Most cases pass their own times to the limiter, so windows elapse without waiting;
 * the threaded one and the last use its default time. The last test joins both halves, feeding
 * address keys into the limiter.
 */
#include "server/attempt_limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "server/client_address.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using Clock = AttemptLimiter::Clock;

TEST(AttemptLimiterTest, AKeyHasItsAllowanceInEachWindowUntilForgotten) {
  AttemptLimiter limiter(2, 60s);
  const auto start = Clock::now();
  EXPECT_TRUE(limiter.attempt("ada", start));
  EXPECT_TRUE(limiter.attempt("ada", start + 1s));
  EXPECT_FALSE(limiter.attempt("ada", start + 2s));
  EXPECT_TRUE(limiter.attempt("bob", start + 2s)) << "keys are counted apart";
  // Ada's window runs from her first attempt: second 59 is still inside it, second 60 is not.
  EXPECT_FALSE(limiter.attempt("ada", start + 59s));
  EXPECT_TRUE(limiter.attempt("ada", start + 60s)) << "a new window";

  // Bob's attempt at second 2 is under 60 s old at second 61. If it still counted, only one of the
  // next two would pass.
  limiter.forget("bob");
  EXPECT_TRUE(limiter.attempt("bob", start + 61s));
  EXPECT_TRUE(limiter.attempt("bob", start + 61s));
  EXPECT_FALSE(limiter.attempt("bob", start + 61s));
}

// A full table lets the oldest lock go for a new key; the other locks hold.
TEST(AttemptLimiterTest, WhenFullTheOldestKeyMakesRoom) {
  AttemptLimiter limiter(1, 600s, 3);
  const auto start = Clock::now();
  for (const auto* key : {"a", "b", "c"}) ASSERT_TRUE(limiter.attempt(key, start));
  EXPECT_TRUE(limiter.attempt("d", start + 1s));
  // The refusals are checked before "a" returns, because letting "a" back into the full table
  // would push out another key.
  EXPECT_FALSE(limiter.attempt("b", start + 2s));
  EXPECT_FALSE(limiter.attempt("c", start + 2s));
  EXPECT_FALSE(limiter.attempt("d", start + 2s));
  EXPECT_TRUE(limiter.attempt("a", start + 2s)) << "the oldest key was dropped";
}

// Many attempts at once for the same keys: exactly the allowance of each passes.
TEST(AttemptLimiterTest, AttemptsMadeTogetherPassNoMoreThanTheAllowance) {
  constexpr int kThreads = 8;
  constexpr int kKeys = 2000;
  // The default table must hold all 2000 keys, since a dropped key could pass twice. The long
  // window keeps any key from starting afresh during the test.
  AttemptLimiter limiter(1, 600s);
  std::vector<std::atomic<int>> passed(kKeys);
  std::latch together(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // The latch releases all eight threads at once, so they compete for the same keys.
      together.arrive_and_wait();
      for (int key = 0; key < kKeys; ++key)
        if (limiter.attempt(std::to_string(key))) ++passed[key];
    });
  }
  for (auto& thread : threads) thread.join();
  for (int key = 0; key < kKeys; ++key) ASSERT_EQ(passed[key], 1) << "key " << key;
}

TEST(ClientAddressKeyTest, AnIpv6AddressCountsForItsSlash64AndIpv4ForItself) {
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"not an address", "not an address"},
  };
  // An IPv4 address written as IPv6 gets the plain IPv4 key, and text that is no address is its
  // own key.
  for (const auto& [address, key] : cases) EXPECT_EQ(clientAddressKey(address), key) << address;
}

TEST(ClientAddressKeyTest, AddressesOfOneSlash64ShareTheirAllowance) {
  AttemptLimiter limiter(2, 600s);
  EXPECT_TRUE(limiter.attempt(clientAddressKey("2001:db8:1:2::1")));
  EXPECT_TRUE(limiter.attempt(clientAddressKey("2001:db8:1:2::2")));
  EXPECT_FALSE(limiter.attempt(clientAddressKey("2001:db8:1:2:ffff::9")));
  EXPECT_TRUE(limiter.attempt(clientAddressKey("2001:db8:1:3::1")));
}

}  // namespace
}  // namespace server
