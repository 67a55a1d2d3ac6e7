#include "server/http_server.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cloud/run_verifier.h"
#include "platform/remote/asio.h"
#include "server/connection_limits.h"
#include "server/routes.h"
#include "server/thread_name.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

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

// One client's connection. It reads a request, answers it and only then reads the next, so a
// client that sends several at once (pipelining) gets its answers in order.
//
// A plain connection writes an answer at once when the socket takes it, and Asio reads a request
// when its bytes wake the loop, so a request costs one wake-up, one read and one write. The
// deadlines are checked lazily: one timer, set once per idle timeout, looks at when the connection
// last moved, instead of a deadline being set again around every read and write. Only a request
// that does not arrive in one read sets it sooner, to the deadline of the whole request, which no
// byte of it moves (a client that drips a byte now and then cannot hold the connection).
template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

  template <class... StreamArgs>
  Connection(Dispatcher& dispatcher, std::string address, ConnectionLimits::Place place,
             StreamArgs&&... streamArgs)
      : dispatcher_(dispatcher),
        address_(std::move(address)),
        place_(std::move(place)),
        stream_(std::forward<StreamArgs>(streamArgs)...),
        idle_(socket().get_executor()) {
    dispatcher_.service.telemetry().metrics().connectionOpened();
  }
  ~Connection() { dispatcher_.service.telemetry().metrics().connectionClosed(); }

  void start() {
    lastMoved_ = Clock::now();
    watchIdle(dispatcher_.options.idleTimeout);
    if constexpr (kTls) {
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (ec) return self->close();
                                self->lastMoved_ = Clock::now();
                                self->readRequest();
                              });
    } else {
      beast::error_code ec;
      socket().non_blocking(true, ec);
      if (ec) return close();
      readRequest();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kReadChunk = 4096;
  static constexpr std::size_t kRepeatableBytes = 2048;

  tcp::socket& socket() {
    if constexpr (kTls) {
      return stream_.next_layer();
    } else {
      return stream_;
    }
  }

  void watchIdle(Clock::duration after) {
    idle_.expires_after(after);
    idle_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (!ec) self->checkIdle();
    });
  }

  // A connection waiting for the service is never idle; one that has not moved for the whole
  // idle timeout, or whose request is not whole by its deadline, is closed, which ends the read or
  // write it waits on.
  void checkIdle() {
    if (closed_) return;
    const auto timeout = dispatcher_.options.idleTimeout;
    if (answering_) return watchIdle(timeout);
    auto deadline = lastMoved_ + timeout;
    if (requestStarted_) deadline = std::min(deadline, *requestStarted_ + dispatcher_.options.requestTimeout);
    const auto now = Clock::now();
    if (now < deadline) return watchIdle(deadline - now);
    closed_ = true;
    beast::error_code ignored;
    socket().close(ignored);
  }

  // The first bytes of a request that did not come whole start its deadline.
  void requestBegun() {
    if (requestStarted_ || !parser_->got_some()) return;
    requestStarted_ = Clock::now();
    const auto deadline = *requestStarted_ + dispatcher_.options.requestTimeout;
    if (idle_.expiry() > deadline) watchIdle(dispatcher_.options.requestTimeout);
  }

  // Parses what has arrived, and answers once a whole request is there; reads more until then.
  void readRequest() {
    if (!parser_) {
      if (answerRepeatedRequest()) return;
      parser_.emplace();
      // The head first: the body's limit depends on the path (see limitBody).
      parser_->eager(false);
      parser_->body_limit(
          std::max<std::uint64_t>(dispatcher_.options.maxBodyBytes, platform::kMaxReplayBytes));
      parser_->header_limit(8 * 1024);
      bodyLimited_ = false;
      requestBytes_.clear();
      repeatable_ = true;
    }
    while (buffer_.size() > 0) {
      beast::error_code ec;
      const auto used = parser_->put(buffer_.data(), ec);
      repeatable_ = repeatable_ && requestBytes_.size() + used <= kRepeatableBytes;
      if (repeatable_) requestBytes_.append(static_cast<const char*>(buffer_.data().data()), used);
      buffer_.consume(used);
      if (ec == http::error::need_more) break;
      if (ec) return refuse(ec);
      if (!bodyLimited_ && parser_->is_header_done() && !limitBody()) return refuse(http::error::body_limit);
      if (parser_->is_done()) return answer();
      if (used == 0) break;
    }
    requestBegun();
    waitForBytes();
  }

  // Once the head is read: a run sent may have a body of up to platform::kMaxReplayBytes, any other
  // request one of up to maxBodyBytes. False: the body it announces is larger.
  bool limitBody() {
    bodyLimited_ = true;
    const auto& head = parser_->get();
    const Request asked{std::string(head.method_string()), std::string(head.target()), {}, {}, {}};
    const std::uint64_t limit =
        isRunSent(asked) ? platform::kMaxReplayBytes : dispatcher_.options.maxBodyBytes;
    if (const auto length = parser_->content_length(); length && *length > limit) return false;
    parser_->body_limit(limit);
    parser_->eager(true);
    return true;
  }

  // A device that watches the ranking (or its own place in it) sends the same bytes each time.
  // When the next request is byte for byte the one answered from memory last, it is the same
  // request, and is answered again without being parsed, as long as memory still holds the answer.
  bool answerRepeatedRequest() {
    const auto& bytes = repeated_.bytes;
    if (bytes.empty() || buffer_.size() < bytes.size() ||
        std::memcmp(buffer_.data().data(), bytes.data(), bytes.size()) != 0)
      return false;
    auto reply = answerFromMemory(dispatcher_.service, repeated_.asked);
    if (!reply) return false;
    buffer_.consume(bytes.size());
    answerStarted_ = Clock::now();
    // A write may have come between: the answer is told as the repeated request's.
    requestMethod_ = repeated_.method;
    requestPath_ = repeated_.path;
    respond(std::move(*reply));
    return true;
  }

  void waitForBytes() {
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t bytes) {
                              self->onBytes(ec, bytes);
                            });
  }

  void onBytes(beast::error_code ec, std::size_t bytes) {
    if (ec) return close();
    buffer_.commit(bytes);
    lastMoved_ = Clock::now();
    readRequest();
  }

  // A request that cannot be parsed ends the connection; one whose body is too large is told so
  // first.
  void refuse(beast::error_code ec) {
    if (ec != http::error::body_limit) return close();
    keepAlive_ = false;
    answerStarted_ = Clock::now();
    requestMethod_.clear();
    requestPath_.clear();
    respond({413, platform::wire::errorBody(1, "the request body is too large")});
  }

  void answer() {
    auto message = parser_->release();
    parser_.reset();
    requestStarted_.reset();
    keepAlive_ = message.keep_alive();
    Request request{std::string(message.method_string()), std::string(message.target()), bearerOf(message),
                    std::move(message.body()), address_};
    answering_ = true;
    answerStarted_ = Clock::now();
    requestMethod_ = request.method;
    requestPath_ = request.target;

    if (auto fromMemory = routeFromMemory(dispatcher_.service, request)) {
      if (keepAlive_ && repeatable_)
        repeated_ = {std::move(requestBytes_), std::move(fromMemory->asked), requestMethod_, requestPath_};
      respond(std::move(fromMemory->reply));
      return;
    }
    if (request.method == "PUT" && !isRunSent(request)) {
      auto later = answerLater();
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
      if (isRunSent(request)) {
        auto later = self->answerLater();
        routeLater(self->dispatcher_.service, request, later);
        return;
      }
      auto reply = route(self->dispatcher_.service, request);
      if (hashing) --self->dispatcher_.waitingSignIns;
      asio::post(self->socket().get_executor(),
                 [self, reply = std::move(reply)]() mutable { self->respond(std::move(reply)); });
    });
  }

  // Where the service answers a request it starts without a thread waiting for it. The server
  // waits for every answer so promised before it goes; one not given (the function dropped
  // uncalled) must be told to the dispatcher with answered().
  CompetitionService::Respond answerLater() {
    dispatcher_.start();
    return [self = this->shared_from_this()](Reply reply) mutable {
      // This reference goes before the server is told, which may then go too.
      auto connection = std::move(self);
      auto& dispatcher = connection->dispatcher_;
      answerFromAnyThread(std::move(connection), std::move(reply));
      dispatcher.answered();
    };
  }

  // The answer of a request the service finished on a thread of its own. A plain connection sends
  // it from that thread at once, so that the client does not wait for the connection's thread to
  // wake or to finish with its other connections: while a connection waits for its answer, nothing
  // on its own thread touches its socket (no read or write is pending, and the idle check leaves an
  // answering connection alone). Everything after the send (the telemetry, what the socket did not
  // take, reading the next request) happens on the connection's own thread.
  static void answerFromAnyThread(std::shared_ptr<Connection> connection, Reply reply) {
    std::shared_ptr<Answer> answer;  // none over TLS: the stream is the connection's thread's
    if constexpr (!kTls) {
      answer = std::make_shared<Answer>(render(reply, connection->keepAlive_));
      answer->written = connection->sendNow(*answer);
      answer->sentAt = Clock::now();
    }
    auto executor = connection->socket().get_executor();
    asio::post(executor, [connection = std::move(connection), reply = std::move(reply), answer]() mutable {
      connection->respond(std::move(reply), std::move(answer));
    });
  }

  // Tells the telemetry of the answer to the request read last, answered at `at`.
  void observe(const Reply& reply, Clock::time_point at) {
    Exchange exchange;
    exchange.method = requestMethod_;
    exchange.path = requestPath_;
    exchange.address = address_;
    exchange.status = reply.status;
    exchange.took = at - answerStarted_;
    if (reply.status >= 400 && reply.body.is_object()) {
      const auto error = reply.body.find("error");
      if (error != reply.body.end() && error->is_object()) {
        if (const auto code = error->find("code"); code != error->end() && code->is_number_integer())
          exchange.errorCode = code->get<int>();
        if (const auto message = error->find("message"); message != error->end() && message->is_string())
          exchange.message = message->get_ref<const std::string&>();
      }
    }
    dispatcher_.service.telemetry().answered(exchange);
  }

  // An answer's bytes, and how many of them are sent.
  struct Answer {
    std::string head;
    std::shared_ptr<const std::string> body;
    std::size_t written = 0;
    Clock::time_point sentAt;  // when its first bytes went off the loop
    std::size_t size() const { return head.size() + body->size(); }
  };

  static Answer render(Reply& reply, bool keepAlive) {
    Answer answer;
    answer.body = reply.rendered ? std::move(reply.rendered)
                                 : std::make_shared<const std::string>(reply.body.dump(
                                       -1, ' ', false, nlohmann::json::error_handler_t::replace));
    const auto reason = http::obsolete_reason(http::int_to_status(reply.status));
    fmt::format_to(std::back_inserter(answer.head),
                   "HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\n{}\r\n", reply.status,
                   std::string_view(reason.data(), reason.size()), reply.contentType, answer.body->size(),
                   keepAlive ? "" : "Connection: close\r\n");
    return answer;
  }

  // Sends what of `answer` the socket takes now without waiting; the bytes sent, all of them
  // mostly (an answer fits in the socket's send buffer). A broken socket sends nothing here: the
  // send from the loop then meets the error.
  std::size_t sendNow(const Answer& answer) {
    const std::array<asio::const_buffer, 2> whole{asio::buffer(answer.head), asio::buffer(*answer.body)};
    beast::buffers_suffix unsent(whole);
    unsent.consume(answer.written);
    beast::error_code ec;
    const auto written = socket().write_some(unsent, ec);
    return answer.written + (ec ? 0 : written);
  }

  // `sent`: the answer already rendered and sent, whole or in part, from another thread.
  void respond(Reply reply, std::shared_ptr<Answer> sent = nullptr) {
    answering_ = false;
    observe(reply, sent ? sent->sentAt : Clock::now());
    if (closed_) return;
    answer_ = sent ? std::move(*sent) : render(reply, keepAlive_);
    if constexpr (!kTls) {
      if (answer_.written < answer_.size()) answer_.written = sendNow(answer_);
      if (answer_.written == answer_.size()) return onWritten();
    }
    const std::array<asio::const_buffer, 2> whole{asio::buffer(answer_.head), asio::buffer(*answer_.body)};
    beast::buffers_suffix unsent(whole);
    unsent.consume(answer_.written);
    asio::async_write(stream_, unsent, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      self->onWritten();
    });
  }

  void onWritten() {
    lastMoved_ = Clock::now();
    if (!keepAlive_) return close();
    if (buffer_.size() == 0) return waitForBytes();
    // The client sent the next request already: it is parsed from the loop, so that a long
    // run of them does not deepen the stack.
    asio::post(socket().get_executor(), [self = this->shared_from_this()] { self->readRequest(); });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    idle_.cancel();
    beast::error_code ignored;
    socket().shutdown(kTls ? tcp::socket::shutdown_both : tcp::socket::shutdown_send, ignored);
  }

  Dispatcher& dispatcher_;
  std::string address_;
  ConnectionLimits::Place place_;
  Stream stream_;
  asio::steady_timer idle_;
  Clock::time_point lastMoved_;
  std::optional<Clock::time_point> requestStarted_;  // the first byte of the request being read
  bool answering_ = false;                           // the request read last has no answer yet
  bool closed_ = false;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Answer answer_;  // the answer being sent
  bool keepAlive_ = true;
  Clock::time_point answerStarted_;  // when the request read last was whole
  std::string requestMethod_;
  std::string requestPath_;
  std::string requestBytes_;  // the bytes of the request being read, while they are few
  bool repeatable_ = true;    // they are few enough to be kept
  bool bodyLimited_ = false;  // the request's head is read and its body's limit set
  struct {
    std::string bytes;
    MemoryAsk asked;
    std::string method;  // what the metrics and the access log name it by
    std::string path;
  } repeated_;  // the request answered from memory last, kept while its bytes are few
};

}  // namespace

// Each I/O thread runs an event loop of its own, and a connection lives on one of them from accept
// to close: its reads, writes and answers from memory never wait for another thread's lock.
struct HttpServer::Impl {
  using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

  ServerOptions options;
  ConnectionLimits limits;  // before the loops: a connection they still hold gives its place back as it goes
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<WorkGuard> keepRunning;  // a loop without connections waits for one
  std::size_t nextLoop = 0;
  tcp::acceptor acceptor;
  asio::steady_timer acceptPause;  // after accept failed (out of file descriptors), before it is tried again
  std::chrono::milliseconds acceptBackoff{0};
  std::optional<ssl::context> tls;
  Dispatcher dispatcher;

  Impl(CompetitionService& service, ServerOptions serverOptions)
      : options(std::move(serverOptions)),
        limits(std::min(options.maxConnections, connectionsTheFileLimitAllows()),
               options.maxConnectionsPerAddress),
        loops(makeLoops(options.ioThreads)),
        acceptor(*loops.front()),
        acceptPause(*loops.front()),
        dispatcher(service, options) {
    for (auto& loop : loops) keepRunning.push_back(asio::make_work_guard(*loop));
  }

  // Each connection is a file descriptor: the open-file limit, less what the stores, the listener
  // and the logs keep open, caps the connections, so that accept never runs out of descriptors
  // because of them.
  static std::size_t connectionsTheFileLimitAllows() {
    constexpr rlim_t kKeptForTheRest = 128;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
      return std::numeric_limits<std::size_t>::max();
    return files.rlim_cur > 2 * kKeptForTheRest ? files.rlim_cur - kKeptForTheRest : files.rlim_cur / 2;
  }

  static std::vector<std::unique_ptr<asio::io_context>> makeLoops(unsigned count) {
    std::vector<std::unique_ptr<asio::io_context>> made;
    for (unsigned i = 0; i < std::max(1u, count); ++i) {
      made.push_back(std::make_unique<asio::io_context>(1));
      // Asio makes a loop's reactor (an epoll and an eventfd) with the loop's first socket. Made
      // now, it cannot fail later, when the process may have no descriptor to spare (which would
      // throw out of the accept that hands the loop its first connection).
      const tcp::socket first(*made.back());
    }
    return made;
  }

  void accept() {
    auto& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted) return;
      if (ec && ec != asio::error::connection_aborted) return pauseAccepting(ec);
      acceptBackoff = {};
      if (!ec) admit(std::move(socket));
      accept();
    });
  }

  // Accept fails when the process has no file descriptor left (or the system none to give): trying
  // again at once would only spin, so the server says so and waits, a little longer each time.
  void pauseAccepting(const beast::error_code& ec) {
    using namespace std::chrono_literals;
    acceptBackoff = std::clamp(acceptBackoff * 2, 10ms, 1000ms);
    fmt::print(stderr, "hubcloud: cannot accept a connection ({}); trying again in {} ms\n", ec.message(),
               acceptBackoff.count());
    acceptPause.expires_after(acceptBackoff);
    acceptPause.async_wait([this](beast::error_code waited) {
      if (!waited) accept();
    });
  }

  // A connection within the caps starts on its own loop, where all its work runs from then on; one
  // beyond them is closed at once.
  void admit(tcp::socket socket) {
    beast::error_code ignored;
    auto address = socket.remote_endpoint(ignored).address().to_string();
    auto place = limits.admit(address);
    if (!place) return;
    socket.set_option(tcp::no_delay(true), ignored);
    const auto executor = socket.get_executor();
    if (tls) {
      asio::post(executor, [connection = std::make_shared<Connection<ssl::stream<tcp::socket>>>(
                                dispatcher, std::move(address), std::move(place), std::move(socket), *tls)] {
        connection->start();
      });
    } else {
      asio::post(executor, [connection = std::make_shared<Connection<tcp::socket>>(
                                dispatcher, std::move(address), std::move(place), std::move(socket))] {
        connection->start();
      });
    }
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

namespace {

// Runs a loop until it is stopped. Once its work is done it keeps looking for more for `spin`
// before it sleeps: a request that comes meanwhile is taken at once, without the thread being
// woken, and its sender does not pay for waking it either. A quiet loop sleeps after `spin`.
void serveLoop(asio::io_context& loop, std::chrono::microseconds spin) {
  using Clock = std::chrono::steady_clock;
  while (!loop.stopped()) {
    if (loop.poll() > 0) continue;
    bool more = false;
    for (const auto until = Clock::now() + spin; !more && Clock::now() < until && !loop.stopped();)
      more = loop.poll() > 0;
    if (!more) loop.run_one();
  }
}

}  // namespace

void HttpServer::run() {
  const auto spin = impl_->options.spinBeforeSleep;
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < impl_->loops.size(); ++i)
    others.emplace_back([loop = impl_->loops[i].get(), spin] {
      nameThisThread("hubcloud-io");
      serveLoop(*loop, spin);
    });
  serveLoop(*impl_->loops.front(), spin);
  for (auto& thread : others) thread.join();
}

void HttpServer::stop() {
  for (auto& loop : impl_->loops) loop->stop();
}

}  // namespace server
