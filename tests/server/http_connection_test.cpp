// The server's connections as a client's bytes meet them: requests split across reads or sent
// together, the same ranking asked again after it changed, oversized and malformed requests,
// and connections left idle.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <string>

#include "platform/remote/asio.h"
#include "platform/remote/wire.h"
#include "server/sqlite_store.h"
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

// A bare keep-alive socket to the server, whose reads give up after two seconds.
class RawClient {
 public:
  explicit RawClient(unsigned short port) : socket_(io_) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), port});
    // Sends small pieces at once and does not collect them, so a request sent byte by byte can
    // reach the server in pieces.
    socket_.set_option(tcp::no_delay(true));
    const timeval wait{2, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }

  void send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // One answer, or a status of 0 when the connection ended first.
  http::response<http::string_body> answer() {
    http::response<http::string_body> response;
    boost::beast::error_code ec;
    // buffer_ is a member because a read may take in more than one answer. The surplus stays there
    // for the next call; with a local buffer, answers to requests sent together would be lost.
    http::read(socket_, buffer_, response, ec);
    if (ec) response.result(0);
    return response;
  }
  // Whether the server has closed the connection (the read ends rather than times out).
  bool closedByServer() {
    char byte;
    boost::beast::error_code ec;
    const auto got = socket_.read_some(asio::buffer(&byte, 1), ec);
    // A reset counts as closed too, since TCP may send one when the server closes with input still
    // unread. The read takes a byte from the socket, so an unread answer gives false: a test that
    // expects an answer must fetch it first.
    return got == 0 && (ec == asio::error::eof || ec == asio::error::connection_reset);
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
  explicit HttpConnectionTest(std::chrono::milliseconds idleTimeout = std::chrono::seconds(30),
                              std::chrono::microseconds spin = ServerOptions{}.spinBeforeSleep)
      : cloud(std::make_unique<SqliteStore>(folder.path() / "cloud.db"), ServedCloud::cheapOptions(),
              serverWith(idleTimeout, spin)) {}

  // Static because it runs in the constructor's initialiser list, before the cloud member exists.
  static ServerOptions serverWith(std::chrono::milliseconds idleTimeout, std::chrono::microseconds spin) {
    auto options = ServedCloud::smallServer();
    options.idleTimeout = idleTimeout;
    options.spinBeforeSleep = spin;
    return options;
  }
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
  ASSERT_TRUE(ada.write("lanedash", "Adaline", scoreFields("Adaline", 100)).ok());
  RawClient client(port());
  client.send(kRanking);
  EXPECT_EQ(topNickname(client.answer()), "Adaline");
  // Asked twice before the scores change, so an answer kept from the earlier asks would show up as
  // "Adaline" once Bobby's 900 has passed her 100.
  client.send(kRanking);
  EXPECT_EQ(topNickname(client.answer()), "Adaline");

  Device bobby(cloud.url(), folder.path() / "bobby");
  bobby.signUp("Bobby");
  ASSERT_TRUE(bobby.write("lanedash", "Bobby", scoreFields("Bobby", 900)).ok());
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
  // A timeout of 300 ms keeps the test short, and a spin of zero is what sends the loops to sleep
  // straight away.
  IdleConnectionTest() : HttpConnectionTest(std::chrono::milliseconds(300), std::chrono::microseconds(0)) {}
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

}  // namespace
}  // namespace server
