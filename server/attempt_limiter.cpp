/*
 * Keeps a start time and a count per key behind one mutex; expired windows are noticed on use,
 * without a timer.
 */
#include "server/attempt_limiter.h"

namespace server {

AttemptLimiter::AttemptLimiter(std::size_t allowed, std::chrono::seconds window, std::size_t maxKeys)
    : allowed_(allowed), window_(window), maxKeys_(maxKeys) {}

bool AttemptLimiter::allows(std::string_view key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(std::string(key));
  if (it == windows_.end() || now - it->second.start >= window_) return true;
  return it->second.events < allowed_;
}

void AttemptLimiter::count(std::string_view key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto [it, added] = windows_.try_emplace(std::string(key), Window{now, 0});
  // A window starts at the key's first event: with 600 seconds, an event at second 599 still joins
  // it, and one at second 600 opens a new window with a count of 1.
  if (!added && now - it->second.start >= window_) it->second = Window{now, 0};
  ++it->second.events;
  if (windows_.size() <= maxKeys_) return;
  std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.start >= window_; });
  if (windows_.size() > maxKeys_) windows_.clear();
}

void AttemptLimiter::forget(std::string_view key) {
  std::lock_guard lock(mutex_);
  windows_.erase(std::string(key));
}

}  // namespace server
