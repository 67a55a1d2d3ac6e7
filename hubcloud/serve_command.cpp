#include "hubcloud/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <fstream>
#include <thread>

#include "hubcloud/commands.h"
#include "platform/cloud/password_hash.h"
#include "server/http_server.h"
#include "server/open_store.h"

namespace hubcloud {

namespace {

bool parsePort(const std::string& text, unsigned short& port) {
  unsigned value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value > 65535) return false;
  port = static_cast<unsigned short>(value);
  return true;
}

bool parseCount(const std::string& text, std::size_t& count) {
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, count);
  return error == std::errc() && stop == end;
}

// Writes the port beside the file, then renames it into place, so a reader never sees half of it.
bool writePortFile(const std::filesystem::path& file, unsigned short port) {
  const auto aside = file.string() + ".new";
  {
    std::ofstream out(aside, std::ios::trunc);
    out << port << '\n';
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(aside, file, ec);
  return !ec;
}

}  // namespace

int serve(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err) {
  std::string storeAt = cloudDir.string();
  server::ServerOptions options;
  server::ServiceOptions service;
  std::filesystem::path portFile;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& option = args[i];
    const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
    if (option != "--store" && option != "--address" && option != "--port" && option != "--port-file" &&
        option != "--tls-cert" && option != "--tls-key" && option != "--sign-ins-per-address" &&
        option != "--spin-us") {
      err << "hubcloud: serve does not take \"" << option << "\"\n";
      return kUsage;
    }
    if (!hasValue) {
      err << "hubcloud: " << option << " needs a value\n";
      return kUsage;
    }
    const auto& value = args[++i];
    if (option == "--store") storeAt = value;
    if (option == "--address") options.address = value;
    if (option == "--port-file") portFile = value;
    if (option == "--tls-cert") options.tlsCertificate = value;
    if (option == "--tls-key") options.tlsKey = value;
    if (option == "--sign-ins-per-address" && !parseCount(value, service.attemptsPerAddress)) {
      err << "hubcloud: --sign-ins-per-address \"" << value << "\" is not a count\n";
      return kUsage;
    }
    if (option == "--spin-us") {
      std::size_t spin = 0;
      if (!parseCount(value, spin) || spin > 1000) {
        err << "hubcloud: --spin-us \"" << value << "\" is not between 0 and 1000\n";
        return kUsage;
      }
      options.spinBeforeSleep = std::chrono::microseconds(spin);
    }
    if (option == "--port" && !parsePort(value, options.port)) {
      err << "hubcloud: port \"" << value << "\" is not between 0 and 65535\n";
      return kUsage;
    }
  }

  if (!platform::initialisePasswordHashing()) {
    err << "hubcloud: the password hashing library failed to start\n";
    return kStoreFailed;
  }
  std::string why;
  auto store = server::openStore(storeAt, why);
  if (store && store->damageReport()) err << "hubcloud: cloud store " << *store->damageReport() << '\n';
  if (!store) {
    err << "hubcloud: cannot open the store: " << why << '\n';
    return kStoreFailed;
  }
  server::CompetitionService competition(*store, service);
  store->watchChanges(
      [&competition](const server::CollectionChange& change) { competition.collectionChanged(change); });
  // The service goes before the store: the store's calls into it stop first, on every way out.
  struct StopWatching {
    server::Store& store;
    ~StopWatching() { store.watchChanges({}); }
  } stopWatching{*store};

  // Signals are taken by one thread of ours, so every other thread (made from here on) blocks them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  server::HttpServer http(competition, options);
  if (auto problem = http.listen()) {
    err << "hubcloud: " << *problem << '\n';
    return kStoreFailed;
  }
  if (!portFile.empty() && !writePortFile(portFile, http.port())) {
    err << "hubcloud: cannot write the port to " << portFile.string() << '\n';
    return kStoreFailed;
  }
  out << "hubcloud: serving the competition on " << (options.tlsCertificate.empty() ? "http" : "https")
      << "://" << options.address << ':' << http.port() << std::endl;

  std::thread waiter([&] {
    int received = 0;
    sigwait(&stopSignals, &received);
    http.stop();
  });
  http.run();
  // run() also returns when the server stops for another reason: wake the waiter then.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  out << "hubcloud: stopped" << std::endl;
  return kOk;
}

}  // namespace hubcloud
