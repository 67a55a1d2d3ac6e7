#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <string>

namespace server::testing {

struct HttpAnswer {
  unsigned status = 0;
  std::string contentType;
  std::string body;
};

// One request to a server on loopback, with a body (bytes, of `contentType`) and a bearer token when
// they are given.
inline HttpAnswer httpSend(unsigned short port, boost::beast::http::verb method, const std::string& target,
                           std::string body, const std::string& bearer = {},
                           const std::string& contentType = "application/octet-stream") {
  namespace beast = boost::beast;
  namespace http = beast::http;
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(std::chrono::seconds(10));
  stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  http::request<http::string_body> request{method, target, 11};
  request.set(http::field::host, "127.0.0.1");
  if (!body.empty()) request.set(http::field::content_type, contentType);
  if (!bearer.empty()) request.set(http::field::authorization, "Bearer " + bearer);
  request.body() = std::move(body);
  request.prepare_payload();
  // A server that refuses the body answers before it has all of it, and closes: the answer is
  // read all the same.
  beast::error_code ignored;
  http::write(stream, request, ignored);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> response;
  response.body_limit(16 * 1024 * 1024);
  http::read(stream, buffer, response);
  const auto& message = response.get();
  return {message.result_int(), std::string(message[http::field::content_type]), message.body()};
}

// One GET to a server on loopback, with a bearer token when one is given.
inline HttpAnswer httpGet(unsigned short port, const std::string& target, const std::string& bearer = {}) {
  return httpSend(port, boost::beast::http::verb::get, target, {}, bearer);
}

}  // namespace server::testing
