#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/cloud/auth.h"

namespace server {

// Sessions this server has checked lately, so that a device's run of score writes costs one
// store round trip each rather than two. An entry is trusted for `maxAge` only: a session that
// expires in the store is refused here at most that much later, unless its account's change is
// heard sooner (forgetAccount, told by every server sharing the store). Only accounts that carry
// their display name are kept (it never changes once set).
class SessionCache {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SessionCache(std::chrono::milliseconds maxAge, std::size_t maxEntries = 100'000);

  std::optional<platform::Account> find(const std::string& tokenHash, Clock::time_point now = Clock::now());
  void remember(const std::string& tokenHash, const platform::Account& account,
                Clock::time_point now = Clock::now());
  void forgetAccount(std::string_view accountId);
  void forget(const std::string& tokenHash);
  // Forgets every session: each is checked with the store again at its next use.
  void clear();

 private:
  struct Entry {
    platform::Account account;
    Clock::time_point checkedAt;
  };

  const std::chrono::milliseconds maxAge_;
  const std::size_t maxEntries_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace server
