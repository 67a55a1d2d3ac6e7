#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace server {

// Places for the server's connections: at most `total` open at once, and at most `perAddress`
// from one client (an address, or an IPv6 client's /64: see clientAddressKey), so that one client
// cannot take every place, nor every file descriptor the process may open. Safe from any thread.
class ConnectionLimits {
 public:
  // A connection's place, given back when the place goes.
  class Place {
   public:
    Place() = default;
    Place(ConnectionLimits& limits, std::string key) : limits_(&limits), key_(std::move(key)) {}
    Place(Place&& other) noexcept
        : limits_(std::exchange(other.limits_, nullptr)), key_(std::move(other.key_)) {}
    Place& operator=(Place&& other) noexcept {
      Place given(std::move(*this));  // the place held until now goes back
      limits_ = std::exchange(other.limits_, nullptr);
      key_ = std::move(other.key_);
      return *this;
    }
    ~Place() {
      if (limits_) limits_->release(key_);
    }
    explicit operator bool() const { return limits_ != nullptr; }

   private:
    ConnectionLimits* limits_ = nullptr;
    std::string key_;
  };

  ConnectionLimits(std::size_t total, std::size_t perAddress) : total_(total), perAddress_(perAddress) {}

  // A place for a connection from `address`, or an empty one when a cap is reached.
  Place admit(const std::string& address);

 private:
  void release(const std::string& key);

  const std::size_t total_;
  const std::size_t perAddress_;
  std::mutex mutex_;
  std::size_t open_ = 0;
  std::unordered_map<std::string, std::size_t> byAddress_;
};

}  // namespace server
