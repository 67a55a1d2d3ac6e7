#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// Counts events per key (an account's e-mail, a client's address) in fixed windows of time and
// says when a key has had its share. Memory stays bounded: when the table grows past `maxKeys`,
// the keys whose window is over are dropped, and if that is not enough, all of them.
class AttemptLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  AttemptLimiter(std::size_t allowed, std::chrono::seconds window, std::size_t maxKeys = 100'000);

  // Whether `key` may make another attempt now (its count in the current window is below the
  // allowance). Does not count.
  bool allows(std::string_view key, Clock::time_point now = Clock::now());
  // Counts one event for `key`.
  void count(std::string_view key, Clock::time_point now = Clock::now());
  // Forgets `key` (a successful sign-in clears its failures).
  void forget(std::string_view key);

 private:
  struct Window {
    Clock::time_point start;
    std::size_t events = 0;
  };

  const std::size_t allowed_;
  const std::chrono::seconds window_;
  const std::size_t maxKeys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace server
