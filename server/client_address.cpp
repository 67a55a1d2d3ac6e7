/*
 * Parses the address as IPv6 and writes it back from its bytes, so that different spellings of one
 * IPv6 address share a key.
 */
#include "server/client_address.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

namespace server {

std::string clientAddressKey(std::string_view address) {
  const std::string text(address);
  in6_addr ipv6{};
  if (inet_pton(AF_INET6, text.c_str(), &ipv6) != 1) return text;
  std::array<char, INET6_ADDRSTRLEN> shown{};
  if (IN6_IS_ADDR_V4MAPPED(&ipv6)) {
    in_addr ipv4{};
    // The last 4 of the 16 bytes hold the IPv4 address.
    std::memcpy(&ipv4, ipv6.s6_addr + 12, sizeof ipv4);
    inet_ntop(AF_INET, &ipv4, shown.data(), shown.size());
    return shown.data();
  }
  std::memset(ipv6.s6_addr + 8, 0, 8);
  inet_ntop(AF_INET6, &ipv6, shown.data(), shown.size());
  return std::string(shown.data()) + "/64";
}

}  // namespace server
