/*
 * Keeps a map from each key to its window and a list of the same keys, both changed under one
 * mutex. A new or restarted window puts its key at the end of the list. So makeRoom() can drop
 * keys from the front and stop at the first one worth keeping.
 */
#include "server/attempt_limiter.h"

namespace server {

AttemptLimiter::AttemptLimiter(std::size_t allowed, std::chrono::seconds window, std::size_t maxKeys)
    : allowed_(allowed), window_(window), maxKeys_(std::max<std::size_t>(1, maxKeys)) {}

bool AttemptLimiter::attempt(std::string_view key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(std::string(key));
  if (it == windows_.end()) {
    makeRoom(now);
    oldest_.emplace_back(key);
    it = windows_.emplace(oldest_.back(), Window{now, 0, std::prev(oldest_.end())}).first;
  } else if (now - it->second.start >= window_) {
    it->second.start = now;
    it->second.events = 0;
    oldest_.splice(oldest_.end(), oldest_, it->second.age);  // its window is now the newest
  }
  // With an allowance of 3, the third attempt raises `events` to 3 and passes; the fourth is
  // refused here and `events` stays 3.
  if (it->second.events >= allowed_) return false;
  ++it->second.events;
  return true;
}

// Before a new key is added to a full table: the keys whose window is over go, then the oldest.
void AttemptLimiter::makeRoom(Clock::time_point now) {
  while (!oldest_.empty() &&
         (windows_.size() >= maxKeys_ || now - windows_.at(oldest_.front()).start >= window_)) {
    // The front of the list names the map entry to erase, so it is popped last.
    windows_.erase(oldest_.front());
    oldest_.pop_front();
  }
}

bool AttemptLimiter::exhausted(std::string_view key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(std::string(key));
  return it != windows_.end() && now - it->second.start < window_ && it->second.events >= allowed_;
}

void AttemptLimiter::forget(std::string_view key) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(std::string(key));
  if (it == windows_.end()) return;
  oldest_.erase(it->second.age);
  windows_.erase(it);
}

}  // namespace server
