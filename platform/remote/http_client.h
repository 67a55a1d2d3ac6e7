#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/remote/cloud_url.h"

namespace platform {

struct HttpReply {
  unsigned status = 0;
  std::string body;
};

struct HttpOutcome {
  std::optional<HttpReply> reply;  // empty when no answer came
  std::string error;               // why not: unreachable, timed out, TLS failure, ...
};

// A blocking HTTP/1.1 client for one server, keeping its connection alive between requests.
// Every request, connecting included, ends within `timeout`. Over TLS the server's certificate
// must be valid for the host (the system's authorities, or `caFile` when given). One thread at a
// time.
class HttpClient {
 public:
  HttpClient(CloudUrl url, std::chrono::milliseconds timeout, std::filesystem::path caFile = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends a body of `contentType` (empty for none) to the server's base path + `path`; `bearer`
  // (when not empty) goes in the Authorization header. A reply may be JSON or a stored run's bytes.
  HttpOutcome send(std::string_view method, std::string_view path, std::string_view body,
                   std::string_view bearer, std::string_view contentType = "application/json");

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
