/*
 * Checks the client's side of the cloud protocol, from parsing a server's URL to living with a
 * server that fails. The URL and wire tests call the parsing and encoding functions directly, and
 * the wire ones send values there and back. The failure tests drive a whole Device, first against
 * ports where no answer can come, then against a real server with a low limit on failed sign-ins.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/remote/asio.h"
#include "platform/remote/cloud_url.h"
#include "platform/remote/wire.h"
#include "tests/server/served_cloud.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using testing::Device;
using testing::scoreFields;
using testing_support::TempFolder;

TEST(CloudUrlTest, PlainHttpOnlyOnLoopback) {
  struct Case {
    const char* url;
    bool accepted;
    const char* host;
    const char* port;
  };
  // A missing port becomes 443 for https and 80 for http, a path is allowed, and [::1] loses its
  // brackets. All of 127.x.x.x counts as loopback, but 127.0.0.1.example.org is an ordinary name
  // that could lead anywhere, so plain http to it is refused.
  const Case cases[] = {
      {"https://cloud.example.org", true, "cloud.example.org", "443"},
      {"https://cloud.example.org:8443/api/", true, "cloud.example.org", "8443"},
      {"http://127.0.0.1:8787", true, "127.0.0.1", "8787"},
      {"http://127.3.4.5", true, "127.3.4.5", "80"},
      {"http://localhost:1", true, "localhost", "1"},
      {"http://[::1]:8787", true, "::1", "8787"},
      {"http://cloud.example.org", false, "", ""},
      {"http://10.0.0.2:8787", false, "", ""},
      {"http://127.0.0.1.example.org", false, "", ""},
      {"ftp://127.0.0.1", false, "", ""},
      {"https://user@cloud.example.org", false, "", ""},
      {"https://cloud.example.org?x=1", false, "", ""},
      {"https://cloud.example.org#top", false, "", ""},
      {"https://cloud.example.org/api?x=1", false, "", ""},
      {"https://cloud.example.org:99999", false, "", ""},
      {"https://cloud.example.org:0", false, "", ""},
      {"https://:443", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string why;
    const auto url = platform::parseCloudUrl(c.url, why);
    ASSERT_EQ(url.has_value(), c.accepted) << c.url << ": " << why;
    if (!url) {
      // A refused URL must come with a reason for the user.
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(url->host, c.host) << c.url;
    EXPECT_EQ(url->port, c.port) << c.url;
  }
}

TEST(WireTest, FieldsKeepTheirTypesAndOrder) {
  // Values that easily change type in JSON: the lowest 32-bit integer, 5.0, which must not return
  // as the integer 5, and a time with microseconds. The lowest integer is written as a subtraction
  // because 2147483648 does not fit an int.
  const platform::Fields fields = {
      {"nickname", std::string("Çağrı")},
      {"score", std::int32_t{-2147483647 - 1}},
      {"ratio", 0.1},
      {"referencecode", platform::Null{}},
      {"regtime", platform::ServerTimestamp{}},
      {"at", platform::Timestamp(std::chrono::microseconds(1'700'000'000'123'456))},
      {"five", 5.0},
  };
  const auto text = platform::wire::toJson(fields).dump();
  std::string why;
  const auto back = platform::wire::readFields(*platform::wire::parse(text), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, fields);
}

TEST(WireTest, PathSegmentsSurviveEncoding) {
  for (std::string id : {"Çağrı", "a b/c%d", "..", "x?y#z"}) {
    const auto encoded = platform::wire::encodePathSegment(id);
    // Both searches must stop at the same place, so no reserved character comes before the first
    // '%'. In "a%20b" both give 1; with nothing to escape both give npos.
    EXPECT_EQ(encoded.find_first_of("/?# %"), encoded.find('%')) << encoded;
    EXPECT_EQ(platform::wire::decodePathSegment(encoded), id);
  }
  // G is not a hexadecimal digit, and "%4" ends too early; both are refused instead of being
  // passed on as they stand.
  EXPECT_FALSE(platform::wire::decodePathSegment("%G0"));
  EXPECT_FALSE(platform::wire::decodePathSegment("abc%4"));
}

// A failed or slow server ends every request in a failure within the timeout, and the device
// can go on: nothing waits for ever.
TEST(RemoteFailureTest, UnreachableAndSilentServersEndInFailures) {
  TempFolder folder;
  boost::asio::io_context io;
  // Accepts connections (the kernel does, from the backlog) but never answers.
  boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto silentPort = silent.local_endpoint().port();
  boost::asio::ip::tcp::acceptor closed(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto closedPort = closed.local_endpoint().port();
  // The port was free a moment ago and nobody listens on it now, so connecting is refused at once.
  closed.close();

  struct Case {
    unsigned short port;
    const char* error;
  };
  for (const auto& c :
       {Case{closedPort, "cannot reach the cloud server"}, Case{silentPort, "did not answer in time"}}) {
    Device device("http://127.0.0.1:" + std::to_string(c.port), folder.path() / std::to_string(c.port),
                  300ms);
    const auto started = std::chrono::steady_clock::now();
    const auto written = device.write("lanedash", "Ada", scoreFields("Ada", 10));
    const auto signIn = device.signIn("ada@example.org", "secret1");
    const auto ranking = device.query({.collection = "lanedash", .orderByDescending = "score", .limit = 10});
    // Three requests of at most 300 ms each take about 0.9 s, well inside the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    ASSERT_TRUE(written.error);
    EXPECT_NE(written.error->find(c.error), std::string::npos) << *written.error;
    ASSERT_FALSE(signIn.ok());
    // An outage must not look like a wrong password.
    EXPECT_EQ(signIn.error->code, platform::AuthErrorCode::Failure);
    EXPECT_FALSE(ranking.ok());
  }
}

TEST(RemoteFailureTest, TooManyWrongPasswordsLockTheAccountForAWhile) {
  TempFolder folder;
  auto options = testing::ServedCloud::cheapOptions();
  options.failedSignInsPerAccount = 3;
  testing::ServedCloud cloud(std::make_unique<SqliteStore>(folder.path() / "cloud"), options);
  Device device(cloud.url(), folder.path() / "device");
  ASSERT_TRUE(device.createAccount("ada@example.org", "secret1").ok());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(device.signIn("ada@example.org", "wrong12").error->code,
              platform::AuthErrorCode::WrongPassword);
  // The password is right, yet the three failures before it hold the account. The capitals show
  // that failures are counted per account, not per spelling of the address.
  const auto locked = device.signIn("ADA@example.org", "secret1");
  ASSERT_FALSE(locked.ok());
  EXPECT_EQ(locked.error->code, platform::AuthErrorCode::TooManyAttempts);
  // Other accounts are not held up by it.
  EXPECT_TRUE(device.createAccount("bob@example.org", "secret1").ok());
}

}  // namespace
}  // namespace server
