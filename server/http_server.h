#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/competition_service.h"

namespace server {

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8787;  // 0: any free port (see HttpServer::port)
  // Both set: HTTPS with this certificate chain and private key (PEM files).
  std::filesystem::path tlsCertificate;
  std::filesystem::path tlsKey;
  unsigned ioThreads = 4;               // read and write the connections, and answer from memory
  unsigned storeThreads = 64;           // answer requests that reach the store
  unsigned readThreads = 4;             // answer queries
  unsigned hashingThreads = 2;          // sign-ups and sign-ins
  std::size_t maxWaitingSignIns = 256;  // beyond this, a sign-in is refused at once as too many
  std::size_t maxBodyBytes = 16 * 1024;
  // A connection that sends nothing and takes none of its answer for this long is closed.
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
  // A request must arrive whole (head and body) within this time of its first byte, however often
  // bytes of it come; a connection whose request does not is closed.
  std::chrono::milliseconds requestTimeout = std::chrono::seconds(10);
  // Connections open at once, in all (lowered to leave room in the process's open-file limit) and
  // from one client address (an IPv6 client's /64). A connection beyond a cap is closed at once.
  std::size_t maxConnections = 10'000;
  std::size_t maxConnectionsPerAddress = 128;
  // How long an I/O thread keeps looking for work before it sleeps (0: it sleeps at once).
  std::chrono::microseconds spinBeforeSleep{50};
};

// The competition service over HTTP/1.1 with keep-alive (Boost.Beast on Asio), optionally over
// TLS (OpenSSL).
class HttpServer {
 public:
  HttpServer(CompetitionService& service, ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Loads the certificate and binds the address; why not, when it fails.
  std::optional<std::string> listen();
  // The port bound by listen().
  unsigned short port() const;
  // Serves until stop(), on the calling thread and the other I/O threads.
  void run();
  // Safe from any thread, a signal handler's strand included.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
