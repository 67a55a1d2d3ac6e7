/*
 * Keeps checked accounts in a map keyed by token hash, behind one mutex that each lookup and
 * change takes. An entry ages from the moment it was remembered, and a hit does not renew it. A
 * lookup that finds it too old erases it, so the caller has to check again and remember the answer
 * anew.
 */
#include "server/session_cache.h"

namespace server {

SessionCache::SessionCache(std::chrono::milliseconds maxAge, std::size_t maxEntries)
    : maxAge_(maxAge), maxEntries_(maxEntries) {}

std::optional<platform::Account> SessionCache::find(const std::string& tokenHash, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(tokenHash);
  if (it == entries_.end()) return std::nullopt;
  if (now - it->second.checkedAt >= maxAge_) {
    entries_.erase(it);
    return std::nullopt;
  }
  return it->second.account;
}

void SessionCache::remember(const std::string& tokenHash, const platform::Account& account,
                            Clock::time_point now) {
  if (account.displayName.empty() || maxAge_.count() <= 0) return;
  std::lock_guard lock(mutex_);
  // A full map first loses its stale entries. If too few are stale it is emptied, which costs one
  // new check per session.
  if (entries_.size() >= maxEntries_) {
    std::erase_if(entries_, [&](const auto& entry) { return now - entry.second.checkedAt >= maxAge_; });
    if (entries_.size() >= maxEntries_) entries_.clear();
  }
  entries_.insert_or_assign(tokenHash, Entry{account, now});
}

void SessionCache::forgetAccount(std::string_view accountId) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const auto& entry) { return entry.second.account.id == accountId; });
}

void SessionCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void SessionCache::forget(const std::string& tokenHash) {
  std::lock_guard lock(mutex_);
  entries_.erase(tokenHash);
}

}  // namespace server
