#include <gtest/gtest.h>

#include "tests/server/served_cloud.h"
#include "tests/server/test_certificate.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using testing::Device;
using testing::ServedCloud;

TEST(TlsTest, DevicesTrustOnlyACertificateTheyCanCheck) {
  testing_support::TempFolder folder;
  testing::makeCertificate(folder.path());
  auto options = ServedCloud::smallServer();
  options.tlsCertificate = folder.path() / "cert.pem";
  options.tlsKey = folder.path() / "key.pem";
  ServedCloud cloud(std::make_unique<SqliteStore>(folder.path() / "cloud"), ServedCloud::cheapOptions(),
                    options);

  Device trusting(cloud.url("https"), folder.path() / "trusting", 5000ms, folder.path() / "cert.pem");
  trusting.signUp("Ayla");
  EXPECT_TRUE(trusting.write("lanedash", "Ayla", testing::scoreFields("Ayla", 5)).ok());

  // The system's authorities know nothing of this certificate: the device refuses the server.
  Device doubting(cloud.url("https"), folder.path() / "doubting", 5000ms);
  const auto refused = doubting.createAccount("bora@example.org", "secret1");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error->message.find("certificate verify failed"), std::string::npos)
      << refused.error->message;

  // Plain HTTP to a TLS port gets no answer that looks like success.
  Device plain(cloud.url("http"), folder.path() / "plain", 2000ms);
  EXPECT_FALSE(plain.createAccount("cem@example.org", "secret1").ok());
}

}  // namespace
}  // namespace server
