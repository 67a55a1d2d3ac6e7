// The allowance of sign-ups and sign-ins one client address may make in a window.
#include <gtest/gtest.h>

#include "tests/server/served_cloud.h"

namespace server {
namespace {

using platform::AuthErrorCode;
using testing::Device;
using testing_support::TempFolder;

ServiceOptions allowance(std::size_t attemptsPerAddress) {
  auto options = testing::ServedCloud::cheapOptions();
  options.attemptsPerAddress = attemptsPerAddress;
  return options;
}

// Sign-ups and sign-ins, right or wrong, draw on one allowance; once it is spent the device is
// refused both, right password or not, and is told to wait.
TEST(SignInLimitTest, SignUpsAndSignInsOfOneAddressShareItsAllowance) {
  TempFolder folder;
  testing::ServedCloud cloud(std::make_unique<SqliteStore>(folder.path() / "cloud"), allowance(4));
  Device device(cloud.url(), folder.path() / "device");
  ASSERT_TRUE(device.createAccount("ada@example.org", "secret1").ok());
  ASSERT_TRUE(device.signIn("ada@example.org", "secret1").ok());
  EXPECT_EQ(device.signIn("ada@example.org", "wrong12").error->code, AuthErrorCode::WrongPassword);
  ASSERT_TRUE(device.createAccount("bob@example.org", "secret1").ok());

  const auto signIn = device.signIn("ada@example.org", "secret1");
  ASSERT_FALSE(signIn.ok());
  EXPECT_EQ(signIn.error->code, AuthErrorCode::TooManyAttempts);
  const auto signUp = device.createAccount("cem@example.org", "secret1");
  ASSERT_FALSE(signUp.ok());
  EXPECT_EQ(signUp.error->code, AuthErrorCode::TooManyAttempts);
}

// The allowance is the address's own: another address signs in while the first waits.
TEST(SignInLimitTest, AnAddressThatSpentItsAllowanceDoesNotHoldUpAnother) {
  TempFolder folder;
  testing::ServedCloud cloud(std::make_unique<SqliteStore>(folder.path() / "cloud"), allowance(2));
  CompetitionService& service = cloud.service();
  const platform::wire::Json ada = {{"email", "ada@example.org"}, {"password", "secret1"}};
  ASSERT_EQ(service.createAccount(ada, "192.0.2.1").status, 200u);
  ASSERT_EQ(service.signIn(ada, "192.0.2.1").status, 200u);

  const Reply refused = service.signIn(ada, "192.0.2.1");
  ASSERT_EQ(refused.status, 429u);
  EXPECT_EQ(refused.body.at("error").at("code"), static_cast<int>(AuthErrorCode::TooManyAttempts));
  EXPECT_EQ(service.signIn(ada, "198.51.100.7").status, 200u);
  EXPECT_EQ(service.signIn(ada, "192.0.2.1").status, 429u) << "still spent after the other's sign-in";
}

}  // namespace
}  // namespace server
