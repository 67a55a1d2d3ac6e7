#pragma once

#include <string>
#include <string_view>

namespace server {

// The key under which limits count a client's address. One IPv6 subscriber is given a whole /64
// and may use any address in it, so an IPv6 address counts for its /64 ("2001:db8:1:2::/64"). An
// IPv4 address, also one written as IPv6 (::ffff:192.0.2.1, as a dual-stack socket reports it),
// counts for itself ("192.0.2.1"). Text that is not an address is its own key.
std::string clientAddressKey(std::string_view address);

}  // namespace server
