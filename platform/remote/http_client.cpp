#include "platform/remote/http_client.h"

#include <fmt/format.h>
#include <openssl/ssl.h>

#include "platform/cloud/run_verifier.h"
#include "platform/remote/asio.h"

namespace platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// The deadline of a request is kept by running the event loop only until it (see runUntil), so
// the streams are bare sockets, with no timer of their own to set again for every read and write.
using PlainStream = tcp::socket;
using TlsStream = beast::ssl_stream<tcp::socket>;

constexpr std::size_t kMaxReplyBytes = 4 * 1024 * 1024;
static_assert(kMaxReplyBytes >= kMaxReplayBytes, "a fetched run must fit in a reply");

// A connection the server may have closed while it sat idle: the request is sent again once on
// a new connection.
bool staleConnection(const beast::error_code& ec) {
  return ec == http::error::end_of_stream || ec == asio::error::connection_reset ||
         ec == asio::error::broken_pipe || ec == asio::error::eof;
}

}  // namespace

// Keeps the Asio and OpenSSL types out of the header. One of plain and secure is used, chosen by
// url.tls for the life of the client. io is declared before the resolver and the streams because
// they refer to it and must be destroyed first.
struct HttpClient::Impl {
  CloudUrl url;
  std::chrono::milliseconds timeout;
  asio::io_context io;
  ssl::context tls{ssl::context::tls_client};
  tcp::resolver resolver{io};
  std::optional<PlainStream> plain;
  std::optional<TlsStream> secure;
  bool connected = false;
  beast::flat_buffer buffer;
  // Kept rather than thrown, so construction succeeds and send reports the failure for https
  // addresses.
  std::string tlsSetupError;

  Impl(CloudUrl cloudUrl, std::chrono::milliseconds requestTimeout, const std::filesystem::path& caFile)
      : url(std::move(cloudUrl)), timeout(requestTimeout) {
    buffer.reserve(16 * 1024);  // an answer is mostly read at one go
    tls.set_verify_mode(ssl::verify_peer);
    beast::error_code ec;
    if (caFile.empty()) {
      tls.set_default_verify_paths(ec);
    } else {
      tls.load_verify_file(caFile.string(), ec);
    }
    if (ec) tlsSetupError = fmt::format("cannot load the certificate authorities: {}", ec.message());
  }

  tcp::socket& lowest() { return url.tls ? beast::get_lowest_layer(*secure) : *plain; }

  void disconnect() {
    if (url.tls ? secure.has_value() : plain.has_value()) {
      beast::error_code ignored;
      lowest().close(ignored);
    }
    connected = false;
    // Bytes left from the old connection would otherwise be parsed as the start of the next reply.
    buffer.clear();
  }

  // Runs the io context until `done` or the deadline; on the deadline, cancels what is pending.
  bool runUntil(const bool& done, std::chrono::steady_clock::time_point deadline) {
    // An io_context that ran out of work stays stopped; without this, run_one_until would return 0
    // at once.
    io.restart();
    while (!done && io.run_one_until(deadline) > 0) {
    }
    if (done) return true;
    // The pending handlers refer to done and result in the caller's frame. Cancelling them and
    // running them to the end here keeps them from writing to locals that no longer exist.
    resolver.cancel();
    disconnect();
    io.restart();
    io.run();  // lets the cancelled handlers finish
    return false;
  }

  beast::error_code connect(std::chrono::steady_clock::time_point deadline) {
    if (url.tls) {
      // Each connection gets a new stream, since an SSL object carries the state of its last
      // session. The name set next tells the server which host is wanted; the callback after it
      // checks that the certificate matches that host.
      secure.emplace(io, tls);
      if (!SSL_set_tlsext_host_name(secure->native_handle(), url.host.c_str())) {
        return beast::error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category());
      }
      secure->set_verify_callback(ssl::host_name_verification(url.host));
    } else {
      plain.emplace(io);
    }
    beast::error_code result;
    bool done = false;
    // The steps are nested: each handler starts the next one or sets done. A plain connection is
    // ready after the TCP connect, a TLS one after the handshake.
    resolver.async_resolve(
        url.host, url.port, [&](beast::error_code ec, tcp::resolver::results_type endpoints) {
          if (ec) {
            result = ec;
            done = true;
            return;
          }
          asio::async_connect(lowest(), endpoints, [&](beast::error_code connectError, const tcp::endpoint&) {
            beast::error_code ignored;
            if (!connectError) lowest().set_option(tcp::no_delay(true), ignored);  // requests go at once
            if (connectError || !url.tls) {
              result = connectError;
              done = true;
              return;
            }
            secure->async_handshake(ssl::stream_base::client, [&](beast::error_code handshakeError) {
              result = handshakeError;
              done = true;
            });
          });
        });
    if (!runUntil(done, deadline)) return beast::error::timeout;
    if (!result) connected = true;
    return result;
  }

  // A template because the plain and TLS streams are unrelated types. The operations use request
  // and parser by reference, which works because runUntil does not return before their handlers
  // have run.
  template <class Stream>
  beast::error_code exchange(Stream& stream, http::request<http::string_body>& request,
                             http::response_parser<http::string_body>& parser,
                             std::chrono::steady_clock::time_point deadline) {
    beast::error_code result;
    bool done = false;
    http::async_write(stream, request, [&](beast::error_code ec, std::size_t) {
      if (ec) {
        result = ec;
        done = true;
        return;
      }
      http::async_read(stream, buffer, parser, [&](beast::error_code readError, std::size_t) {
        result = readError;
        done = true;
      });
    });
    if (!runUntil(done, deadline)) return beast::error::timeout;
    return result;
  }
};

HttpClient::HttpClient(CloudUrl url, std::chrono::milliseconds timeout, std::filesystem::path caFile)
    : impl_(std::make_unique<Impl>(std::move(url), timeout, caFile)) {}

HttpClient::~HttpClient() {
  impl_->disconnect();
}

HttpOutcome HttpClient::send(std::string_view method, std::string_view path, std::string_view body,
                             std::string_view bearer, std::string_view contentType) {
  auto& impl = *impl_;
  if (impl.url.tls && !impl.tlsSetupError.empty()) return {std::nullopt, impl.tlsSetupError};
  const auto deadline = std::chrono::steady_clock::now() + impl.timeout;

  http::request<http::string_body> request;
  request.method_string(beast::string_view(method.data(), method.size()));
  request.target(impl.url.basePath + std::string(path));
  request.version(11);
  request.set(http::field::host, impl.url.host);
  request.set(http::field::accept, "application/json, application/octet-stream");
  if (!bearer.empty()) request.set(http::field::authorization, fmt::format("Bearer {}", bearer));
  if (!body.empty())
    request.set(http::field::content_type, beast::string_view(contentType.data(), contentType.size()));
  request.body() = std::string(body);
  request.keep_alive(true);
  request.prepare_payload();

  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool reused = impl.connected;
    if (!impl.connected) {
      if (auto ec = impl.connect(deadline)) {
        impl.disconnect();
        if (ec == beast::error::timeout) return {std::nullopt, "the cloud server did not answer in time"};
        return {std::nullopt, fmt::format("cannot reach the cloud server: {}", ec.message())};
      }
    }
    http::response_parser<http::string_body> parser;
    parser.body_limit(kMaxReplyBytes);
    const auto ec = impl.url.tls ? impl.exchange(*impl.secure, request, parser, deadline)
                                 : impl.exchange(*impl.plain, request, parser, deadline);
    if (!ec) {
      auto response = parser.release();
      if (!response.keep_alive()) impl.disconnect();
      return {HttpReply{response.result_int(), std::move(response.body())}, {}};
    }
    impl.disconnect();
    if (ec == beast::error::timeout) return {std::nullopt, "the cloud server did not answer in time"};
    if (!(reused && staleConnection(ec))) {
      return {std::nullopt, fmt::format("the cloud request failed: {}", ec.message())};
    }
  }
  return {std::nullopt, "the cloud server closed the connection"};
}

}  // namespace platform
