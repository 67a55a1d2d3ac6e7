// The server's connections as a client's bytes meet them: requests split across reads or sent
// together, the same ranking or place asked again after it changed, oversized and malformed requests,
// connections left idle, and one address dripping bytes on many connections.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/remote/asio.h"
#include "platform/remote/wire.h"
#include "server/routes.h"
#include "server/sqlite_store.h"
#include "tests/server/captured_log.h"
#include "tests/server/served_cloud.h"

namespace server {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using testing::Device;
using testing::scoreFields;
using testing::ServedCloud;
using testing_support::TempFolder;

// A bare keep-alive socket to the server (from a loopback address of its choice), whose reads give
// up after two seconds.
class RawClient {
 public:
  explicit RawClient(unsigned short port, const char* from = "127.0.0.1") : socket_(io_) {
    socket_.open(tcp::v4());
    socket_.bind({asio::ip::make_address(from), 0});
    socket_.connect({asio::ip::make_address("127.0.0.1"), port});
    socket_.set_option(tcp::no_delay(true));
    const timeval wait{2, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }

  void send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // Sends what the socket takes, and says whether it took it (false once the server has closed it).
  bool trySend(const std::string& bytes) {
    boost::beast::error_code ec;
    asio::write(socket_, asio::buffer(bytes), ec);
    return !ec;
  }
  // One answer, or a status of 0 when the connection ended first.
  http::response<http::string_body> answer() {
    http::response<http::string_body> response;
    boost::beast::error_code ec;
    http::read(socket_, buffer_, response, ec);
    if (ec) response.result(0);
    return response;
  }
  // Whether the server has closed the connection (the read ends rather than times out).
  bool closedByServer() {
    char byte;
    boost::beast::error_code ec;
    const auto got = socket_.read_some(asio::buffer(&byte, 1), ec);
    return got == 0 && (ec == asio::error::eof || ec == asio::error::connection_reset);
  }
  // Whether the server has closed the connection by now, without waiting.
  bool closedAlready() {
    char byte;
    const auto got = recv(socket_.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// Builds the raw text of a request. Content-Length comes from the body, so it is 0 for a GET
// without one. Each line in extraHeaders has to bring its own line end, as they are joined on
// unchanged.
std::string request(const std::string& method, const std::string& target, const std::string& body,
                    const std::string& extraHeaders = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Kept as one constant so that repeated rankings are the same bytes each time.
const std::string kRanking =
    request("POST", "/v1/queries", R"({"collection":"lanedash","orderByDescending":"score","limit":10})");
const std::string kHealth = request("GET", "/v1/health", "");

class HttpConnectionTest : public ::testing::Test {
 protected:
  explicit HttpConnectionTest(ServerOptions options = ServedCloud::smallServer())
      : cloud(std::make_unique<SqliteStore>(folder.path() / "cloud.db"), ServedCloud::cheapOptions(),
              std::move(options)) {}
  unsigned short port() const { return cloud.port(); }

  // Must stay declared before cloud: the database file is created inside this folder, and members
  // are destroyed in reverse, so the server is gone before the folder is.
  TempFolder folder;
  ServedCloud cloud;
};

// Nickname of the first document, which is the highest score because the ranking is sorted
// downwards. An unreadable body, an empty ranking or a document without that field gives an empty
// string, so a wrong answer fails the comparison and does not crash the test.
std::string topNickname(const http::response<http::string_body>& answer) {
  const auto body = platform::wire::parse(answer.body());
  if (!body || !body->contains("documents") || (*body)["documents"].empty()) return "";
  for (const auto& field : (*body)["documents"][0]["fields"])
    if (field["name"] == "nickname") return field["string"];
  return "";
}

TEST_F(HttpConnectionTest, RequestsSplitOrSentTogetherAreAnsweredInOrder) {
  RawClient client(port());
  // One write per byte, so the server has to put the request together from many pieces.
  for (const char byte : kHealth) client.send(std::string(1, byte));
  EXPECT_EQ(client.answer().result_int(), 200u);

  // Four requests in one write. The answers are told apart by their order alone: health, two
  // rankings, then 401 because this client never signed in.
  client.send(kHealth + kRanking + kRanking + request("GET", "/v1/accounts/me", ""));
  EXPECT_EQ(client.answer().body(), R"({"ok":true})");
  const auto first = client.answer();
  const auto again = client.answer();
  EXPECT_EQ(first.result_int(), 200u);
  // Nothing was written between the two rankings, so their bodies must match exactly.
  EXPECT_EQ(again.body(), first.body());
  EXPECT_EQ(client.answer().result_int(), 401u);
}

TEST_F(HttpConnectionTest, TheSameRankingAskedAgainShowsTheScoresWrittenMeanwhile) {
  Device ada(cloud.url(), folder.path() / "ada");
  ada.signUp("Adaline");
  ASSERT_TRUE(rankScore(port(), ada, "lanedash", "Adaline", 100));
  RawClient client(port());
  client.send(kRanking);
  EXPECT_EQ(topNickname(client.answer()), "Adaline");
  client.send(kRanking);
  EXPECT_EQ(topNickname(client.answer()), "Adaline");

  Device bobby(cloud.url(), folder.path() / "bobby");
  bobby.signUp("Bobby");
  ASSERT_TRUE(rankScore(port(), bobby, "lanedash", "Bobby", 900));
  client.send(kRanking);
  EXPECT_EQ(topNickname(client.answer()), "Bobby");

  // The same bytes with the connection to be closed afterwards are another request.
  client.send(request("POST", "/v1/queries",
                      R"({"collection":"lanedash","orderByDescending":"score","limit":10})",
                      "Connection: close\r\n"));
  const auto last = client.answer();
  EXPECT_EQ(topNickname(last), "Bobby");
  EXPECT_FALSE(last.keep_alive());
  EXPECT_TRUE(client.closedByServer());
}

std::size_t placeIn(const http::response<http::string_body>& answer) {
  const auto body = platform::wire::parse(answer.body());
  if (answer.result_int() != 200 || !body || !body->contains("place")) return 0;
  return (*body)["place"].get<std::size_t>();
}

// The place is answered from memory once the game's scores are loaded, and the same bytes asked
// again on one connection show each score written meanwhile, while the writes go on.
TEST_F(HttpConnectionTest, TheSamePlaceAskedAgainFollowsTheWritesAsTheyLand) {
  Device ada(cloud.url(), folder.path() / "ada");
  ada.signUp("Adaline");
  ASSERT_TRUE(rankScore(port(), ada, "lanedash", "Adaline", 300));
  const auto rank = request("POST", "/v1/ranks", R"({"collection":"lanedash","score":100})");
  const Request asked{"POST", "/v1/ranks", "", R"({"collection":"lanedash","score":100})", "127.0.0.1"};
  EXPECT_FALSE(routeFromMemory(cloud.service(), asked));  // not loaded yet: a thread that may wait loads it
  RawClient client(port());
  client.send(rank);
  EXPECT_EQ(placeIn(client.answer()), 2u);
  const auto fromMemory = routeFromMemory(cloud.service(), asked);
  ASSERT_TRUE(fromMemory && fromMemory->reply.rendered);
  EXPECT_EQ(*fromMemory->reply.rendered, R"({"place":2})");

  Device bobby(cloud.url(), folder.path() / "bobby");
  bobby.signUp("Bobby");
  std::thread writer([&] {
    for (std::int32_t score = 1; score <= 150; score += 7)
      EXPECT_TRUE(rankScore(port(), bobby, "lanedash", "Bobby", score));
  });
  std::size_t last = 2;
  for (int ask = 0; ask < 200; ++ask) {
    client.send(rank);
    const auto place = placeIn(client.answer());
    EXPECT_GE(place, last);  // scores only rise: a place never comes back
    EXPECT_LE(place, 3u);
    last = place;
  }
  writer.join();
  client.send(rank);
  EXPECT_EQ(placeIn(client.answer()), 3u);
}

TEST_F(HttpConnectionTest, OversizedAndMalformedRequestsEndTheConnection) {
  {
    RawClient client(port());
    // A body of 17,408 bytes. This client gets a 413 that explains itself before the connection
    // ends, unlike the two below.
    client.send(request("POST", "/v1/queries", std::string(17 * 1024, ' ')));
    const auto answer = client.answer();
    EXPECT_EQ(answer.result_int(), 413u);
    EXPECT_NE(answer.body().find("too large"), std::string::npos);
    EXPECT_TRUE(client.closedByServer());
  }
  {
    RawClient client(port());
    client.send("NOT HTTP AT ALL\r\n\r\n");
    // closedByServer is true only if its first read brings no bytes, so this also checks that the
    // server closes without an answer.
    EXPECT_TRUE(client.closedByServer());
  }
  {
    RawClient client(port());
    // 9,216 bytes in a single header, so here the head of the request is too long and not the
    // body.
    client.send("GET /v1/health HTTP/1.1\r\nX-Long: " + std::string(9 * 1024, 'x') + "\r\n\r\n");
    EXPECT_TRUE(client.closedByServer());
  }
  RawClient client(port());  // the server serves on
  client.send(kHealth);
  EXPECT_EQ(client.answer().result_int(), 200u);
}

// Its loops sleep as soon as they have nothing to do, so the quiet connections are found by a
// loop woken by its timer.
class IdleConnectionTest : public HttpConnectionTest {
 protected:
  IdleConnectionTest() : HttpConnectionTest(quickToClose()) {}

  static ServerOptions quickToClose() {
    auto options = ServedCloud::smallServer();
    options.idleTimeout = std::chrono::milliseconds(300);
    options.spinBeforeSleep = std::chrono::microseconds(0);
    return options;
  }
};

TEST_F(IdleConnectionTest, AConnectionThatGoesQuietIsClosedAndOneInUseIsNot) {
  RawClient silent(port());
  RawClient halfway(port());
  // The blank line that ends the head is never sent, so this connection waits in the middle of a
  // request, while the silent one has sent nothing at all.
  halfway.send("GET /v1/health HTTP/1.1\r\n");
  RawClient busy(port());
  for (int i = 0; i < 6; ++i) {  // asks every 100 ms, for twice the timeout
    busy.send(kHealth);
    EXPECT_EQ(busy.answer().result_int(), 200u);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(silent.closedByServer());
  EXPECT_TRUE(halfway.closedByServer());
  // The busy connection has been open for at least 600 ms by now, so what kept it alive is its use
  // and not its age.
  busy.send(kHealth);
  EXPECT_EQ(busy.answer().result_int(), 200u);
}

// A few connections a client address, and a request deadline a test can wait for.
class SlowClientTest : public HttpConnectionTest {
 protected:
  static constexpr std::size_t kPerAddress = 8;
  static constexpr auto kRequestTimeout = std::chrono::milliseconds(600);

  SlowClientTest() : HttpConnectionTest(capped()) {}

  static ServerOptions capped() {
    auto options = ServedCloud::smallServer();
    options.maxConnectionsPerAddress = kPerAddress;
    options.requestTimeout = kRequestTimeout;
    return options;
  }
};

// One address opens three times its share of connections and drips a byte of a request head on
// each every 50 ms, which would keep each of them from ever being idle. It holds its share, no
// more; a device at another address is answered while it holds them; and once the request
// deadline is over, every one of its connections is closed, drip or no drip.
TEST_F(SlowClientTest, ADrippingAddressHoldsItsShareOfConnectionsOnlyUntilTheRequestDeadline) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::unique_ptr<RawClient>> attack;
  for (std::size_t i = 0; i < 3 * kPerAddress; ++i) {
    attack.push_back(std::make_unique<RawClient>(port(), "127.0.0.1"));
    attack.back()->trySend("GET /v1/health HTTP/1.1\r\nX-Drip: ");
  }
  const auto attackStarted = Clock::now();
  const auto drip = [&] {
    std::size_t open = 0;
    for (auto& client : attack)
      if (!client->closedAlready() && client->trySend("x")) ++open;
    return open;
  };

  RawClient device(port(), "127.0.0.2");
  const auto asked = Clock::now();
  device.send(kHealth);
  EXPECT_EQ(device.answer().result_int(), 200u);
  const auto answeredAfter = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
  RecordProperty("device_answered_ms", std::to_string(answeredAfter));
  EXPECT_EQ(drip(), kPerAddress) << "the attack holds its share while the device is answered";

  std::size_t open = kPerAddress;
  while (open > 0 && Clock::now() - attackStarted < 4 * kRequestTimeout) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    open = drip();
  }
  EXPECT_EQ(open, 0u) << "dripping connections outlived the request deadline";
  EXPECT_GE(Clock::now() - attackStarted, kRequestTimeout);

  device.send(kHealth);  // a whole request in time keeps its connection
  EXPECT_EQ(device.answer().result_int(), 200u);
}

// While the process has no file descriptor to spare, accept fails: the server says so in its log and
// tries again after a pause, and the waiting connection is answered once descriptors are free.
TEST_F(HttpConnectionTest, AFailedAcceptIsLoggedAndTriedAgainOnceDescriptorsAreFree) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens a pipe to check a call: with no descriptor left, it reports
  // errors that are not there.
  GTEST_SKIP() << "not under the sanitizers, which need descriptors of their own";
#endif
  testing::CapturedLog log;
  // Nothing below may need a descriptor while none is left, so what it needs is made first.
  const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port());
  asio::io_context io;
  tcp::socket waiting(io);
  waiting.open(tcp::v4());
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  {
    // No descriptor above those open now: the server's next accept has none.
    const rlimit none{static_cast<rlim_t>(fcntl(waiting.native_handle(), F_DUPFD, 0)), files.rlim_max};
    close(static_cast<int>(none.rlim_cur));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    waiting.connect(server);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);
  }
  const std::string health = kHealth;
  asio::write(waiting, asio::buffer(health));
  const timeval wait{3, 0};
  setsockopt(waiting.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> answer;
  boost::beast::error_code ec;
  http::read(waiting, buffer, answer, ec);
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(answer.result_int(), 200u);
  const auto logged = log.text();
  EXPECT_NE(logged.find("cannot accept a connection (Too many open files); trying again in"),
            std::string::npos)
      << logged;
}

}  // namespace
}  // namespace server
