#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

// Counts events per key (an account's e-mail, a client's address) in fixed windows of time and
// says when a key has had its share. Memory stays bounded: when the table grows past `maxKeys`,
// the keys whose window is over go, and if that is not enough, the keys whose window started
// first (a flood of new keys pushes out the oldest locks, never all of them at once).
class AttemptLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  AttemptLimiter(std::size_t allowed, std::chrono::seconds window, std::size_t maxKeys = 100'000);

  // Counts an attempt for `key` and says whether it is within the allowance of the current window.
  // One step: of requests that arrive together, no more than the allowance pass. A refused attempt
  // is not counted.
  bool attempt(std::string_view key, Clock::time_point now = Clock::now());
  // Whether `key` has used up its allowance of the current window (its next attempt is refused):
  // for the one log line a lock deserves, not for deciding (attempt() does that in one step).
  bool exhausted(std::string_view key, Clock::time_point now = Clock::now());
  // Forgets `key` (a successful sign-in clears its failures).
  void forget(std::string_view key);

 private:
  struct Window {
    Clock::time_point start;
    std::size_t events = 0;
    std::list<std::string>::iterator age;  // the key's place in oldest_
  };

  void makeRoom(Clock::time_point now);

  const std::size_t allowed_;
  const std::chrono::seconds window_;
  const std::size_t maxKeys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
  std::list<std::string> oldest_;  // the keys, by the start of their window, oldest first
};

}  // namespace server
