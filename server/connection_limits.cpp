/*
 * Counts open connections in total and per client key under one mutex, keeping a key only while
 * its count is above zero.
 */
#include "server/connection_limits.h"

#include "server/client_address.h"

namespace server {

ConnectionLimits::Place ConnectionLimits::admit(const std::string& address) {
  auto key = clientAddressKey(address);
  std::lock_guard lock(mutex_);
  if (open_ >= total_) return {};
  auto& fromAddress = byAddress_[key];
  if (fromAddress >= perAddress_) {
    // With a cap of 0, the lookup above has just inserted this zero count, so it is removed again.
    if (fromAddress == 0) byAddress_.erase(key);
    return {};
  }
  ++fromAddress;
  ++open_;
  return Place(*this, std::move(key));
}

void ConnectionLimits::release(const std::string& key) {
  std::lock_guard lock(mutex_);
  --open_;
  const auto it = byAddress_.find(key);
  if (--it->second == 0) byAddress_.erase(it);
}

}  // namespace server
