#include "server/load_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/remote/http_client.h"
#include "tests/server/served_cloud.h"
#include "tests/server/store_kinds.h"
#include "tests/server/test_certificate.h"

namespace server {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// What the driver reported, device by device.
struct Report {
  struct Device {
    std::vector<LoadAnswer> answers;
    std::set<std::thread::id> threads;
  };
  std::mutex lock;
  std::map<std::size_t, Device> devices;

  LoadAnswered recorder() {
    return [this](const LoadAnswer& answer) {
      std::lock_guard guard(lock);
      auto& device = devices[answer.device];
      device.answers.push_back(answer);
      device.threads.insert(std::this_thread::get_id());
    };
  }
};

LoadDriverOptions optionsFor(const std::string& url, std::chrono::milliseconds length, unsigned threads = 2) {
  std::string why;
  LoadDriverOptions options;
  options.url = *platform::parseCloudUrl(url, why);
  options.game = "lanedash";
  options.threads = threads;
  options.timeout = 5s;
  options.deadline = std::chrono::steady_clock::now() + length;
  return options;
}

// Devices signed up and in on the server, and a driver writing and reading for them on fewer
// threads: each device alternates a write of its next best and a read, every request answered,
// and each acknowledged best is the claim the server keeps.
TEST(LoadDriverTest, DevicesWriteRisingBestsAndReadInTurnAndEveryAcknowledgedWriteIsKept) {
  testing_support::TempFolder folder;
  std::string skip;
  testing::ServedCloud cloud(testing::makeStore("sqlite", folder.path(), skip));
  std::string why;
  const auto url = *platform::parseCloudUrl(cloud.url(), why);
  std::vector<std::unique_ptr<SimulatedDevice>> signedIn;
  std::vector<LoadDevice> devices;
  for (int i = 0; i < 5; ++i) {
    auto& device = *signedIn.emplace_back(std::make_unique<SimulatedDevice>(url, 5s));
    ASSERT_TRUE(device.signUp("Driven" + std::to_string(i), "password-1").ok);
    ASSERT_TRUE(device.signIn("password-1").ok);
    devices.push_back({device.nickname(), device.email(), device.token()});
  }

  Report report;
  driveDevices(optionsFor(cloud.url(), 300ms), devices, report.recorder());

  ASSERT_EQ(report.devices.size(), devices.size());
  for (auto& [index, device] : report.devices) {
    SCOPED_TRACE(devices[index].nickname);
    EXPECT_EQ(device.threads.size(), 1u);
    ASSERT_GE(device.answers.size(), 2u);
    EXPECT_EQ(device.answers.size() % 2, 0u) << "a write is always followed by its read";
    std::int32_t best = 0;
    for (std::size_t i = 0; i < device.answers.size(); ++i) {
      const auto& answer = device.answers[i];
      EXPECT_TRUE(answer.outcome.ok) << answer.outcome.error;
      EXPECT_GT(answer.outcome.seconds, 0);
      EXPECT_EQ(answer.kind, i % 2 == 0 ? LoadAnswer::kWrite : LoadAnswer::kRead);
      if (answer.kind == LoadAnswer::kWrite) {
        EXPECT_EQ(answer.score, ++best);
      }
    }
    const auto kept = signedIn[index]->claimedBest("lanedash", why);
    ASSERT_TRUE(kept.has_value()) << why;
    EXPECT_EQ(*kept, best);
  }
}

// Over TLS the driver checks the server's certificate for the host: a device that trusts it writes
// and reads, one that cannot check it writes nothing.
TEST(LoadDriverTest, DrivesDevicesOverTlsOnlyToAServerItCanCheck) {
  testing_support::TempFolder folder;
  testing::makeCertificate(folder.path());
  auto serverOptions = testing::ServedCloud::smallServer();
  serverOptions.tlsCertificate = folder.path() / "cert.pem";
  serverOptions.tlsKey = folder.path() / "key.pem";
  testing::ServedCloud cloud(std::make_unique<SqliteStore>(folder.path() / "cloud"),
                             testing::ServedCloud::cheapOptions(), serverOptions);
  testing::Device signedIn(cloud.url("https"), folder.path() / "device", 5s, folder.path() / "cert.pem");
  signedIn.signUp("Secure");
  const LoadDevice device{"Secure", "Secure@example.org", signedIn.bearer()};

  for (const bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "trusted" : "not trusted");
    auto options = optionsFor(cloud.url("https"), 100ms);
    if (trusted) options.caFile = folder.path() / "cert.pem";
    Report report;
    driveDevices(options, {device}, report.recorder());
    const auto& answers = report.devices[0].answers;
    ASSERT_GE(answers.size(), 2u);
    for (const auto& answer : answers) {
      EXPECT_EQ(answer.outcome.ok, trusted) << answer.outcome.error;
      EXPECT_TRUE(trusted || answer.outcome.error.find("cannot reach the cloud server") != std::string::npos);
    }
  }
}

// A server on loopback that answers each connection's first `answers` requests with 200 and then
// closes it on the next one without answering; with no answers at all, it takes requests and
// never answers. One connection at a time, for one device. It keeps the first request it read,
// as its method, target, headers in order and body.
class ClosingServer {
 public:
  explicit ClosingServer(unsigned answers)
      : answers_(answers), acceptor_(io_, {asio::ip::address_v4::loopback(), 0}) {
    thread_ = std::thread([this] { serve(); });
  }
  ~ClosingServer() {
    stopping_ = true;
    tcp::socket wake(io_);
    beast::error_code ignored;
    wake.connect(acceptor_.local_endpoint(), ignored);
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()); }
  unsigned connections() const { return connections_; }
  std::string firstRequest() {
    std::lock_guard guard(lock_);
    return first_;
  }

 private:
  void serve() {
    while (!stopping_) {
      tcp::socket socket(io_);
      beast::error_code ec;
      acceptor_.accept(socket, ec);
      if (ec || stopping_) return;
      ++connections_;
      beast::flat_buffer buffer;
      for (unsigned answered = 0;; ++answered) {
        http::request<http::string_body> request;
        http::read(socket, buffer, request, ec);
        if (ec) break;  // the device closed it
        keepIfFirst(request);
        if (answers_ > 0 && answered == answers_) break;
        if (answers_ == 0) continue;
        http::response<http::string_body> response{http::status::ok, 11, "{}"};
        response.prepare_payload();
        http::write(socket, response, ec);
      }
    }
  }

  void keepIfFirst(const http::request<http::string_body>& request) {
    std::lock_guard guard(lock_);
    if (!first_.empty()) return;
    first_ = std::string(request.method_string()) + " " + std::string(request.target()) + "\n";
    for (const auto& field : request)
      first_ += std::string(field.name_string()) + ": " + std::string(field.value()) + "\n";
    first_ += request.body();
  }

  const unsigned answers_;
  std::mutex lock_;
  std::string first_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
  std::atomic<unsigned> connections_{0};
  std::thread thread_;
};

// The driver's write is what the app's HTTP client sends for the same write.
TEST(LoadDriverTest, SendsAWriteAsTheAppsClientDoes) {
  const LoadDevice device{"Wire", "Wire@load.example", "token"};
  ClosingServer driven(1), sentByTheApp(1);
  Report report;
  driveDevices(optionsFor(driven.url(), 50ms), {device}, report.recorder());
  ASSERT_FALSE(report.devices[0].answers.empty());
  std::string why;
  platform::HttpClient client(*platform::parseCloudUrl(sentByTheApp.url(), why), 5s);
  const auto write = SimulatedDevice::bestWrite("lanedash", device.nickname, device.email, 1);
  ASSERT_TRUE(client.send("PUT", write.path, write.body, device.token).reply.has_value());
  EXPECT_EQ(driven.firstRequest(), sentByTheApp.firstRequest());
  EXPECT_NE(driven.firstRequest().find("\"score\""), std::string::npos) << driven.firstRequest();
}

// A device whose connection the server closes counts that request's error and goes on over a
// fresh connection; one whose server never answers counts each request as not answered in time,
// and the run ends all the same.
TEST(LoadDriverTest, ADeviceGoesOnAfterItsConnectionIsClosedOrItsRequestTimesOut) {
  const LoadDevice device{"Closed", "Closed@load.example", "token"};
  {
    ClosingServer server(3);
    Report report;
    driveDevices(optionsFor(server.url(), 200ms), {device}, report.recorder());
    const auto& answers = report.devices[0].answers;
    // Per connection: three answered, the fourth request broken.
    ASSERT_GE(answers.size(), 8u);
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ(answers[i].outcome.ok, i % 4 != 3) << i << ": " << answers[i].outcome.error;
      EXPECT_TRUE(answers[i].outcome.ok ||
                  answers[i].outcome.error.find("the cloud request failed") != std::string::npos);
    }
    EXPECT_GE(server.connections(), answers.size() / 4);
  }
  {
    ClosingServer server(0);
    Report report;
    auto options = optionsFor(server.url(), 100ms);
    options.timeout = 300ms;
    driveDevices(options, {device}, report.recorder());
    const auto& answers = report.devices[0].answers;
    ASSERT_EQ(answers.size(), 2u);  // the write due before the deadline, and its read
    for (const auto& answer : answers) {
      EXPECT_FALSE(answer.outcome.ok);
      EXPECT_EQ(answer.outcome.error, "the cloud server did not answer in time");
      EXPECT_GE(answer.outcome.seconds, 0.3);
    }
    EXPECT_EQ(server.connections(), 2u);
  }
}

}  // namespace
}  // namespace server
