#include "hubcloud/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "hubcloud/commands.h"
#include "hubcloud/mail_options.h"
#include "platform/cloud/password_hash.h"
#include "server/expiry_sweeper.h"
#include "server/http_server.h"
#include "server/open_store.h"
#include "server/period_keeper.h"
#include "server/server_log.h"

namespace hubcloud {

namespace {

// How often the server looks whether the period's end has passed.
constexpr std::chrono::seconds kPeriodCheck{5};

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

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread made after it (the
// store's connections and committers, the server's loops): one thread of ours takes them with
// sigwait and stops the server. Called before any thread starts, or a signal could be delivered to
// one that does not block it and end the process. A shell that starts the server in the background
// makes it ignore SIGINT; SIGINT still stops it.
sigset_t blockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return stopSignals;
}

// Reads the bearer token of /metrics from a file of the operator's (a secret is not given on the
// command line, where every user of the machine may read it).
bool readMetricsToken(const std::filesystem::path& file, std::string& token, std::ostream& err) {
  std::ifstream in(file);
  std::getline(in, token);
  while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) token.pop_back();
  if (!in && !in.eof()) token.clear();
  if (token.empty()) {
    err << "hubcloud: --metrics-token-file " << file.string() << " holds no token\n";
    return false;
  }
  return true;
}

// The settings in force, for the log: never a secret (the metrics token, a PostgreSQL address's
// password).
void logStart(spdlog::logger& log, const std::string& storeAt, const server::ServerOptions& options,
              const server::ServiceOptions& service, const server::TelemetryOptions& telemetry,
              unsigned short port) {
  const bool postgres = server::isPostgresAddress(storeAt);
  log.info(
      "started: store {} {}, listening on {}://{}:{}, threads io {} store {} reads {} hashing {}, sign-ins "
      "per "
      "address {} in {} s, failed sign-ins per account {}, access log {}, metrics {}",
      postgres ? "postgresql" : "sqlite", postgres ? "(address not shown)" : storeAt,
      options.tlsCertificate.empty() ? "http" : "https", options.address, port, options.ioThreads,
      options.storeThreads, options.readThreads, options.hashingThreads, service.attemptsPerAddress,
      service.attemptWindow.count(), service.failedSignInsPerAccount, telemetry.accessLog ? "on" : "off",
      telemetry.metricsToken.empty() ? "off" : "on (bearer token)");
}

}  // namespace

int serve(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err) {
  std::string storeAt = cloudDir.string();
  server::ServerOptions options;
  server::ServiceOptions service;
  std::filesystem::path portFile;
  MailSettings mail;
  server::TelemetryOptions telemetry;
  auto logLevel = spdlog::level::info;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& option = args[i];
    if (option == "--access-log") {
      telemetry.accessLog = true;
      continue;
    }
    const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
    if (option != "--store" && option != "--address" && option != "--port" && option != "--port-file" &&
        option != "--tls-cert" && option != "--tls-key" && option != "--sign-ins-per-address" &&
        option != "--connections-per-address" && option != "--spin-us" && !isMailOption(option) &&
        option != "--log-level" && option != "--metrics-token-file") {
      err << "hubcloud: serve does not take \"" << option << "\"\n";
      return kUsage;
    }
    if (!hasValue) {
      err << "hubcloud: " << option << " needs a value\n";
      return kUsage;
    }
    const auto& value = args[++i];
    applyMailOption(option, value, mail);
    if (option == "--store") storeAt = value;
    if (option == "--address") options.address = value;
    if (option == "--port-file") portFile = value;
    if (option == "--tls-cert") options.tlsCertificate = value;
    if (option == "--tls-key") options.tlsKey = value;
    if (option == "--sign-ins-per-address" && !parseCount(value, service.attemptsPerAddress)) {
      err << "hubcloud: --sign-ins-per-address \"" << value << "\" is not a count\n";
      return kUsage;
    }
    if (option == "--connections-per-address" &&
        (!parseCount(value, options.maxConnectionsPerAddress) || options.maxConnectionsPerAddress == 0)) {
      err << "hubcloud: --connections-per-address \"" << value << "\" is not a count above 0\n";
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
    if (option == "--log-level") {
      logLevel = spdlog::level::from_str(value);
      if (logLevel == spdlog::level::off && value != "off") {
        err << "hubcloud: --log-level \"" << value << "\" is not trace, debug, info, warn, error or off\n";
        return kUsage;
      }
    }
    if (option == "--metrics-token-file" && !readMetricsToken(value, telemetry.metricsToken, err))
      return kUsage;
  }
  if (telemetry.metricsToken.empty()) {
    if (const char* token = std::getenv("HUBCLOUD_METRICS_TOKEN")) telemetry.metricsToken = token;
  }

  const auto stopSignals = blockStopSignals();
  if (!platform::initialisePasswordHashing()) {
    err << "hubcloud: the password hashing library failed to start\n";
    return kStoreFailed;
  }
  service.telemetry = std::make_shared<server::Telemetry>(server::stderrLog(logLevel), telemetry);
  auto& log = service.telemetry->log();
  std::unique_ptr<server::MailOutbox> outbox;  // before the service, which posts to it
  if (!openOutbox(mail, outbox, err)) return kUsage;
  if (outbox) service.sendMail = [&outbox](platform::Mail message) { outbox->post(std::move(message)); };
  std::string why;
  auto store = server::openStore(storeAt, why);
  if (store && store->damageReport()) log.warn("cloud store {}", *store->damageReport());
  if (!store) {
    log.error("cannot open the store: {}", why);
    err << "hubcloud: cannot open the store: " << why << '\n';
    return kStoreFailed;
  }
  server::CompetitionService competition(*store, service);
  server::ExpirySweeper sweeper([&competition] { return competition.sweepExpired(); },
                                [&log](const platform::SweepResult& swept) {
                                  if (swept.error)
                                    log.warn("expired sessions were not swept: {}", *swept.error);
                                });
  store->watchChanges(
      [&competition](const server::CollectionChange& change) { competition.collectionChanged(change); });
  // The service goes before the store: the store's calls into it stop first, on every way out.
  struct StopWatching {
    server::Store& store;
    ~StopWatching() { store.watchChanges({}); }
  } stopWatching{*store};

  server::HttpServer http(competition, options);
  if (auto problem = http.listen()) {
    log.error("{}", *problem);
    err << "hubcloud: " << *problem << '\n';
    return kStoreFailed;
  }
  if (!portFile.empty() && !writePortFile(portFile, http.port())) {
    err << "hubcloud: cannot write the port to " << portFile.string() << '\n';
    return kStoreFailed;
  }
  out << "hubcloud: serving the competition on " << (options.tlsCertificate.empty() ? "http" : "https")
      << "://" << options.address << ':' << http.port() << std::endl;
  logStart(log, storeAt, options, service, telemetry, http.port());
  server::PeriodKeeper periods(competition, kPeriodCheck);

  std::thread waiter([&] {
    int received = 0;
    sigwait(&stopSignals, &received);
    http.stop();
  });
  http.run();
  // run() also returns when the server stops for another reason: wake the waiter then.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  log.info("stopped");
  out << "hubcloud: stopped" << std::endl;
  return kOk;
}

}  // namespace hubcloud
