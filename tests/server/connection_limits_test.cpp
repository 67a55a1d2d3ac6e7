/*
 * Admits connections against a total of five and a share of two per client, where a connection
 * counts for as long as its place is held.
 */
#include "server/connection_limits.h"

#include <gtest/gtest.h>

#include <vector>

namespace server {
namespace {

TEST(ConnectionLimitsTest, CapsConnectionsInAllAndPerClientUntilTheirPlacesGo) {
  ConnectionLimits limits(5, 2);
  std::vector<ConnectionLimits::Place> held;
  // Keeps each granted place in held; otherwise it would be released on return and no limit would
  // be reached.
  const auto admit = [&](const char* address) {
    auto place = limits.admit(address);
    const bool admitted = static_cast<bool>(place);
    if (place) held.push_back(std::move(place));
    return admitted;
  };
  EXPECT_TRUE(admit("192.0.2.1"));
  EXPECT_TRUE(admit("192.0.2.1"));
  EXPECT_FALSE(admit("192.0.2.1")) << "its share";
  EXPECT_FALSE(admit("::ffff:192.0.2.1")) << "the same address written as IPv6";
  EXPECT_TRUE(admit("2001:db8:1:2::1"));
  EXPECT_TRUE(admit("2001:db8:1:2::2"));
  EXPECT_FALSE(admit("2001:db8:1:2::3")) << "the same /64";
  EXPECT_TRUE(admit("192.0.2.2"));
  EXPECT_FALSE(admit("192.0.2.3")) << "five in all";

  // The total drops from five to four and this client's count from two to one, so one more fits.
  held.erase(held.begin());  // one of 192.0.2.1's connections closes
  EXPECT_TRUE(admit("192.0.2.1"));
  EXPECT_FALSE(admit("192.0.2.3"));
  held.clear();
  EXPECT_TRUE(admit("192.0.2.3"));
}

}  // namespace
}  // namespace server
