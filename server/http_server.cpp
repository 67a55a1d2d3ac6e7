#include "server/http_server.h"

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/remote/asio.h"
#include "server/routes.h"
#include "server/thread_name.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kIdleTimeout = std::chrono::seconds(30);

// What every connection shares: the service, the pools its requests run on and the limits.
struct Dispatcher {
  CompetitionService& service;
  const ServerOptions& options;
  asio::thread_pool storePool;
  asio::thread_pool readPool;
  asio::thread_pool hashingPool;
  std::atomic<std::size_t> waitingSignIns{0};

  // Requests started without a thread waiting for them (see routeWithoutWaiting): the server
  // goes only once each is answered, as its answer goes to a connection of the server's.
  std::mutex startedMutex;
  std::condition_variable startedAnswered;
  std::size_t started = 0;

  void start() {
    std::lock_guard lock(startedMutex);
    ++started;
  }
  void answered() {
    std::lock_guard lock(startedMutex);
    if (--started == 0) startedAnswered.notify_all();
  }
  void waitForStarted() {
    std::unique_lock lock(startedMutex);
    startedAnswered.wait(lock, [this] { return started == 0; });
  }

  Dispatcher(CompetitionService& service, const ServerOptions& options)
      : service(service),
        options(options),
        storePool(std::max(1u, options.storeThreads)),
        readPool(std::max(1u, options.readThreads)),
        hashingPool(std::max(1u, options.hashingThreads)) {}
};

std::string bearerOf(const http::request<http::string_body>& request) {
  const auto field = request[http::field::authorization];
  const std::string_view header(field.data(), field.size());
  constexpr std::string_view kScheme = "Bearer ";
  if (header.size() <= kScheme.size() || header.substr(0, kScheme.size()) != kScheme) return {};
  return std::string(header.substr(kScheme.size()));
}

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  template <class... StreamArgs>
  Connection(Dispatcher& dispatcher, std::string address, StreamArgs&&... streamArgs)
      : dispatcher_(dispatcher),
        address_(std::move(address)),
        stream_(std::forward<StreamArgs>(streamArgs)...) {}

  void start() {
    if constexpr (kTls) {
      beast::get_lowest_layer(stream_).expires_after(kIdleTimeout);
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (!ec) self->read();
                              });
    } else {
      read();
    }
  }

 private:
  void read() {
    parser_.emplace();
    parser_->body_limit(dispatcher_.options.maxBodyBytes);
    parser_->header_limit(8 * 1024);
    beast::get_lowest_layer(stream_).expires_after(kIdleTimeout);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      keepAlive_ = false;
      respond({413, platform::wire::errorBody(1, "the request body is too large")});
      return;
    }
    if (ec) return close();
    auto message = parser_->release();
    keepAlive_ = message.keep_alive();
    Request request{std::string(message.method_string()), std::string(message.target()), bearerOf(message),
                    std::move(message.body()), address_};
    beast::get_lowest_layer(stream_).expires_never();

    if (auto reply = routeFromMemory(dispatcher_.service, request)) {
      respond(std::move(*reply));
      return;
    }
    if (request.method == "PUT") {
      CompetitionService::Respond later = [self = this->shared_from_this()](Reply reply) mutable {
        // The answer runs on the connection's own thread. This reference goes before the server
        // is told, which may then go too.
        auto connection = std::move(self);
        auto& dispatcher = connection->dispatcher_;
        auto executor = connection->stream_.get_executor();
        asio::post(executor, [connection = std::move(connection), reply = std::move(reply)]() mutable {
          connection->respond(std::move(reply));
        });
        dispatcher.answered();
      };
      dispatcher_.start();
      if (routeWithoutWaiting(dispatcher_.service, request, later)) return;
      dispatcher_.answered();
    }
    const auto lane = laneOf(request);
    const bool hashing = lane == Lane::Hashing;
    if (hashing && ++dispatcher_.waitingSignIns > dispatcher_.options.maxWaitingSignIns) {
      --dispatcher_.waitingSignIns;
      respond({429, platform::wire::errorBody(static_cast<int>(platform::AuthErrorCode::TooManyAttempts),
                                              "the server is busy with other sign-ins; try again shortly")});
      return;
    }
    auto& pool = hashing               ? dispatcher_.hashingPool
                 : lane == Lane::Reads ? dispatcher_.readPool
                                       : dispatcher_.storePool;
    asio::post(pool, [self = this->shared_from_this(), request = std::move(request), hashing]() mutable {
      auto reply = route(self->dispatcher_.service, request);
      if (hashing) --self->dispatcher_.waitingSignIns;
      asio::post(self->stream_.get_executor(),
                 [self, reply = std::move(reply)]() mutable { self->respond(std::move(reply)); });
    });
  }

  void respond(Reply reply) {
    response_ = {};
    response_.result(reply.status);
    response_.version(11);
    response_.set(http::field::content_type, "application/json");
    response_.keep_alive(keepAlive_);
    response_.body() = reply.rendered
                           ? *reply.rendered
                           : reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    response_.prepare_payload();
    beast::get_lowest_layer(stream_).expires_after(kIdleTimeout);
    http::async_write(stream_, response_,
                      [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec || !self->keepAlive_) return self->close();
                        self->read();
                      });
  }

  void close() {
    beast::error_code ignored;
    if constexpr (kTls) {
      beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    } else {
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Dispatcher& dispatcher_;
  std::string address_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  bool keepAlive_ = true;
};

}  // namespace

// Each I/O thread runs an event loop of its own, and a connection lives on one of them from accept
// to close: its reads, writes and answers from memory never wait for another thread's lock.
struct HttpServer::Impl {
  using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

  ServerOptions options;
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<WorkGuard> keepRunning;  // a loop without connections waits for one
  std::size_t nextLoop = 0;
  tcp::acceptor acceptor;
  std::optional<ssl::context> tls;
  Dispatcher dispatcher;

  Impl(CompetitionService& service, ServerOptions serverOptions)
      : options(std::move(serverOptions)),
        loops(makeLoops(options.ioThreads)),
        acceptor(*loops.front()),
        dispatcher(service, options) {
    for (auto& loop : loops) keepRunning.push_back(asio::make_work_guard(*loop));
  }

  static std::vector<std::unique_ptr<asio::io_context>> makeLoops(unsigned count) {
    std::vector<std::unique_ptr<asio::io_context>> made;
    for (unsigned i = 0; i < std::max(1u, count); ++i) made.push_back(std::make_unique<asio::io_context>(1));
    return made;
  }

  void accept() {
    auto& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        beast::error_code ignored;
        auto address = socket.remote_endpoint(ignored).address().to_string();
        if (tls) {
          std::make_shared<Connection<ssl::stream<beast::tcp_stream>>>(dispatcher, std::move(address),
                                                                       std::move(socket), *tls)
              ->start();
        } else {
          std::make_shared<Connection<beast::tcp_stream>>(dispatcher, std::move(address), std::move(socket))
              ->start();
        }
      }
      accept();
    });
  }
};

HttpServer::HttpServer(CompetitionService& service, ServerOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpServer::~HttpServer() {
  stop();
  impl_->dispatcher.storePool.join();
  impl_->dispatcher.readPool.join();
  impl_->dispatcher.hashingPool.join();
  impl_->dispatcher.waitForStarted();
}

std::optional<std::string> HttpServer::listen() {
  auto& options = impl_->options;
  const bool certificate = !options.tlsCertificate.empty();
  if (certificate != !options.tlsKey.empty()) return "--tls-cert and --tls-key go together";
  if (certificate) {
    auto& tls = impl_->tls.emplace(ssl::context::tls_server);
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code ec;
    tls.use_certificate_chain_file(options.tlsCertificate.string(), ec);
    if (ec)
      return fmt::format("cannot read the certificate {}: {}", options.tlsCertificate.string(), ec.message());
    tls.use_private_key_file(options.tlsKey.string(), ssl::context::pem, ec);
    if (ec) return fmt::format("cannot read the private key {}: {}", options.tlsKey.string(), ec.message());
  }
  beast::error_code ec;
  const auto address = asio::ip::make_address(options.address, ec);
  if (ec) return fmt::format("\"{}\" is not an IP address", options.address);
  const tcp::endpoint endpoint(address, options.port);
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fmt::format("cannot listen on {}:{}: {}", options.address, options.port, ec.message());
  impl_->accept();
  return std::nullopt;
}

unsigned short HttpServer::port() const {
  beast::error_code ignored;
  return impl_->acceptor.local_endpoint(ignored).port();
}

void HttpServer::run() {
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < impl_->loops.size(); ++i)
    others.emplace_back([loop = impl_->loops[i].get()] {
      nameThisThread("hubcloud-io");
      loop->run();
    });
  impl_->loops.front()->run();
  for (auto& thread : others) thread.join();
}

void HttpServer::stop() {
  for (auto& loop : impl_->loops) loop->stop();
}

}  // namespace server
