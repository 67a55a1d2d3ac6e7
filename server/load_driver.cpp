#include "server/load_driver.h"

#include <fmt/format.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "platform/remote/asio.h"

namespace server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Outcome = SimulatedDevice::Outcome;

// A write's answer or a top ten is a few hundred bytes; anything far larger is not an answer.
constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
constexpr auto kNoRequest = Clock::time_point::max();

// Awaits an operation, its failure going to `ec` rather than thrown.
auto into(beast::error_code& ec) {
  return asio::redirect_error(asio::use_awaitable, ec);
}

// What every driver thread reads and none changes once they start.
struct Shared {
  const LoadDriverOptions& options;
  const LoadAnswered& answered;
  tcp::resolver::results_type endpoints;
  ssl::context tls{ssl::context::tls_client};
  std::string setupError;  // why no connection can be made, when none can
};

// One device on its thread's event loop: its connection (plain or TLS) and the request in flight.
template <class Stream>
class DrivenDevice {
 public:
  DrivenDevice(Shared& shared, asio::io_context& io, std::size_t index, const LoadDevice& device)
      : shared_(shared), io_(io), index_(index), device_(device) {
    buffer_.reserve(16 * 1024);  // an answer is mostly read at one go
  }

  // Writes and reads until the deadline, one request at a time.
  asio::awaitable<void> run() {
    const auto& options = shared_.options;
    const auto read = SimulatedDevice::topTenRead(options.game);
    for (std::int32_t score = 1; Clock::now() < options.deadline; ++score) {
      const auto write = SimulatedDevice::bestWrite(options.game, device_.nickname, device_.email, score);
      answer(LoadAnswer::kWrite, score, co_await exchange("PUT", write));
      answer(LoadAnswer::kRead, 0, co_await exchange("POST", read));
    }
  }

  // Ends the request in flight if it has taken longer than the timeout (its connection is closed,
  // which ends whatever the device awaits on it).
  void expireIfLate(Clock::time_point now) {
    if (sentAt_ == kNoRequest || now - sentAt_ < shared_.options.timeout) return;
    expired_ = true;
    disconnect();
  }

 private:
  void answer(LoadAnswer::Kind kind, std::int32_t score, Outcome outcome) {
    shared_.answered({index_, kind, score, std::move(outcome), Clock::now()});
  }

  tcp::socket& lowest() { return beast::get_lowest_layer(*stream_); }

  void disconnect() {
    if (stream_) {
      beast::error_code ignored;
      lowest().close(ignored);
    }
  }
  void drop() {
    disconnect();
    stream_.reset();
  }

  // One request, timed from when it is due (a connection opened for it included) to its whole
  // answer.
  asio::awaitable<Outcome> exchange(std::string_view method, const SimulatedDevice::Request& request) {
    Outcome outcome;
    const auto started = Clock::now();
    sentAt_ = started;
    expired_ = false;
    unsigned status = 0;
    outcome.error = co_await send(method, request, status);
    sentAt_ = kNoRequest;
    outcome.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    if (expired_) outcome.error = "the cloud server did not answer in time";
    outcome.ok = outcome.error.empty();
    // A connection that broke or gave no whole answer in time is of no more use: the next
    // request opens a fresh one.
    if (expired_ || (!outcome.ok && status == 0)) drop();
    co_return outcome;
  }

  // Sends the request on the device's connection (a new one when it has none) and reads its
  // answer, whose status goes to `status`; why it failed (a status other than 200 included), or
  // empty.
  asio::awaitable<std::string> send(std::string_view method, const SimulatedDevice::Request& request,
                                    unsigned& status) {
    const auto& url = shared_.options.url;
    if (!shared_.setupError.empty()) co_return shared_.setupError;
    beast::error_code ec;
    if (!stream_) {
      if (auto problem = co_await connect(); !problem.empty())
        co_return "cannot reach the cloud server: " + problem;
    }
    // The request as the app's HTTP client sends it (the same headers in the same order), written
    // here into a buffer kept between requests.
    message_.clear();
    const auto out = std::back_inserter(message_);
    fmt::format_to(out,
                   "{} {}{} HTTP/1.1\r\nHost: {}\r\nAccept: application/json, application/octet-stream\r\n",
                   method, url.basePath, request.path, url.host);
    if (!device_.token.empty()) fmt::format_to(out, "Authorization: Bearer {}\r\n", device_.token);
    fmt::format_to(out, "Content-Type: application/json\r\nContent-Length: {}\r\n\r\n", request.body.size());
    message_.append(request.body);
    co_await asio::async_write(*stream_, asio::buffer(message_), into(ec));
    if (ec) co_return "the cloud request failed: " + ec.message();

    http::response_parser<http::string_body> parser;
    parser.body_limit(kMaxReplyBytes);
    co_await http::async_read(*stream_, buffer_, parser, into(ec));
    if (ec) co_return "the cloud request failed: " + ec.message();
    const auto response = parser.release();
    if (!response.keep_alive()) drop();
    status = response.result_int();
    if (status != 200) co_return fmt::format("HTTP {}: {}", status, response.body());
    co_return std::string{};
  }

  // Opens the connection (and over TLS shakes hands, checking the server's certificate for the
  // host); why not, or empty.
  asio::awaitable<std::string> connect() {
    beast::error_code ec;
    buffer_.clear();
    if constexpr (std::is_same_v<Stream, tcp::socket>) {
      stream_.emplace(io_);
    } else {
      stream_.emplace(io_, shared_.tls);
      const auto& host = shared_.options.url.host;
      if (!SSL_set_tlsext_host_name(stream_->native_handle(), host.c_str())) co_return "the TLS setup failed";
      stream_->set_verify_callback(ssl::host_name_verification(host));
    }
    co_await asio::async_connect(lowest(), shared_.endpoints, into(ec));
    if (ec) co_return ec.message();
    lowest().set_option(tcp::no_delay(true), ec);  // requests go at once
    if constexpr (!std::is_same_v<Stream, tcp::socket>) {
      co_await stream_->async_handshake(ssl::stream_base::client, into(ec));
      if (ec) co_return ec.message();
    }
    co_return std::string{};
  }

  Shared& shared_;
  asio::io_context& io_;
  const std::size_t index_;
  const LoadDevice& device_;
  std::optional<Stream> stream_;
  std::string message_;
  beast::flat_buffer buffer_;
  Clock::time_point sentAt_ = kNoRequest;
  bool expired_ = false;
};

// One driver thread: its devices on one event loop, and a watch that ends requests past the
// timeout, until every device is done.
template <class Stream>
void driveOnThisThread(Shared& shared, const std::vector<LoadDevice>& devices, std::size_t first,
                       std::size_t step) {
  asio::io_context io(1);  // one thread: no locking inside the loop
  std::vector<std::unique_ptr<DrivenDevice<Stream>>> driven;
  for (std::size_t i = first; i < devices.size(); i += step)
    driven.push_back(std::make_unique<DrivenDevice<Stream>>(shared, io, i, devices[i]));

  asio::steady_timer watch(io);
  auto running = driven.size();
  for (auto& device : driven) {
    asio::co_spawn(io, device->run(), [&](std::exception_ptr failure) {
      if (--running == 0) watch.cancel();
      if (failure) std::rethrow_exception(failure);
    });
  }
  // Looked at a few times within the timeout: a late request ends at most a tick after it.
  const auto tick =
      std::min<std::chrono::milliseconds>(shared.options.timeout / 4, std::chrono::milliseconds(100));
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        beast::error_code ec;
        while (running > 0) {
          watch.expires_after(tick);
          co_await watch.async_wait(into(ec));
          const auto now = Clock::now();
          for (auto& device : driven) device->expireIfLate(now);
        }
      },
      asio::detached);
  io.run();
}

}  // namespace

void driveDevices(const LoadDriverOptions& options, const std::vector<LoadDevice>& devices,
                  const LoadAnswered& answered) {
  if (devices.empty()) return;
  Shared shared{options, answered, {}, ssl::context(ssl::context::tls_client), {}};
  beast::error_code ec;
  asio::io_context resolving;
  tcp::resolver resolver(resolving);
  shared.endpoints = resolver.resolve(options.url.host, options.url.port, ec);
  if (ec) shared.setupError = "cannot reach the cloud server: " + ec.message();
  if (options.url.tls) {
    shared.tls.set_verify_mode(ssl::verify_peer);
    if (options.caFile.empty()) {
      shared.tls.set_default_verify_paths(ec);
    } else {
      shared.tls.load_verify_file(options.caFile.string(), ec);
    }
    if (ec) shared.setupError = "cannot load the certificate authorities: " + ec.message();
  }

  const auto count = std::clamp<std::size_t>(options.threads, 1, devices.size());
  std::vector<std::thread> threads;
  for (std::size_t first = 0; first < count; ++first) {
    threads.emplace_back([&, first] {
      if (options.url.tls) {
        driveOnThisThread<beast::ssl_stream<tcp::socket>>(shared, devices, first, count);
      } else {
        driveOnThisThread<tcp::socket>(shared, devices, first, count);
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace server
