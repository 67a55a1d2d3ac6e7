#include "hubcloud/serve_command.h"

#include <pthread.h>
#include <signal.h>

#include <cctype>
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

// Writes the port beside the file, then renames it into place, so a reader never sees half of it.
bool writePortFile(const std::filesystem::path& file, unsigned short port) {
  const auto aside = file.string() + ".new";
  {
    // The block closes the stream before the rename, and the flush brings a write error to light
    // while it can still be reported.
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
      "started: store {} {}, listening on {}://{}:{}, threads io {} store {} reads {} hashing {} runs {}, "
      "sign-ins per address {} in {} s, failed sign-ins per account {}, access log {}, metrics {}",
      postgres ? "postgresql" : "sqlite", postgres ? "(address not shown)" : storeAt,
      options.tlsCertificate.empty() ? "http" : "https", options.address, port, options.ioThreads,
      options.storeThreads, options.readThreads, options.hashingThreads,
      service.runVerifier ? std::to_string(service.verifierThreads) : "none", service.attemptsPerAddress,
      service.attemptWindow.count(), service.failedSignInsPerAccount, telemetry.accessLog ? "on" : "off",
      telemetry.metricsToken.empty() ? "off" : "on (bearer token)");
}

}  // namespace

void addServeCommand(CLI::App& hubcloud, Chosen& chosen,
                     std::shared_ptr<const platform::RunVerifier> verifier) {
  const auto settings = std::make_shared<ServeSettings>();
  settings->service.runVerifier = std::move(verifier);
  auto* command =
      addCommand(hubcloud, chosen, "serve",
                 "Run the competition server on the store (--store or --cloud-dir) until SIGINT or "
                 "SIGTERM.",
                 [&chosen, settings](std::ostream& out, std::ostream& err) {
                   return serve(chosen.store, *settings, out, err);
                 });
  auto& server = settings->server;
  command->add_option("--address", server.address, "the address to listen on (127.0.0.1)")->type_name("IP");
  command->add_option("--port", server.port, "the port to listen on (8787; 0: any free one)")
      ->type_name("N")
      ->transform(wholeNumber(0, 65535));
  command->add_option("--port-file", settings->portFile, "write the port listened on to FILE once listening")
      ->type_name("FILE");
  command->add_option("--tls-cert", server.tlsCertificate, "serve HTTPS with this certificate")
      ->type_name("FILE");
  command->add_option("--tls-key", server.tlsKey, "and this key")->type_name("FILE");
  command
      ->add_option("--sign-ins-per-address", settings->service.attemptsPerAddress,
                   "sign-ups and sign-ins one address may make in ten minutes (60)")
      ->type_name("N")
      ->transform(wholeNumberFrom(0));
  command
      ->add_option("--connections-per-address", server.maxConnectionsPerAddress,
                   "connections one address may hold open at once (128)")
      ->type_name("N")
      ->transform(wholeNumberFrom(1));
  command
      ->add_option("--spin-us", settings->spinMicroseconds,
                   "microseconds an idle I/O thread looks for work before it sleeps (50)")
      ->type_name("N")
      ->transform(wholeNumber(0, 1000));
  command
      ->add_option("--verifier-threads", settings->service.verifierThreads,
                   "threads that play the runs sent again, one run each at a time (2)")
      ->type_name("N")
      ->transform(wholeNumber(1, 64));
  addMailOptions(*command, settings->mail);
  command->add_option("--log-level", settings->logLevel, "the least level logged to standard error (info)")
      ->type_name("LEVEL")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  command->add_flag("--access-log", settings->telemetry.accessLog, "log a line for every request answered")
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);  // a flag takes the last one otherwise
  command
      ->add_option(
          "--metrics-token-file", settings->metricsTokenFile,
          "the bearer token GET /metrics asks for (or HUBCLOUD_METRICS_TOKEN); without one, /metrics "
          "is off")
      ->type_name("FILE");
  refuseEmptyValues(*command);
}

int serve(const std::string& storeAt, ServeSettings settings, std::ostream& out, std::ostream& err) {
  auto& options = settings.server;
  auto& service = settings.service;
  auto& telemetry = settings.telemetry;
  options.spinBeforeSleep = std::chrono::microseconds(settings.spinMicroseconds);
  if (!settings.metricsTokenFile.empty() &&
      !readMetricsToken(settings.metricsTokenFile, telemetry.metricsToken, err))
    return kUsage;
  if (telemetry.metricsToken.empty()) {
    if (const char* token = std::getenv("HUBCLOUD_METRICS_TOKEN")) telemetry.metricsToken = token;
  }

  const auto stopSignals = blockStopSignals();
  if (!platform::initialisePasswordHashing()) {
    err << "hubcloud: the password hashing library failed to start\n";
    return kStoreFailed;
  }
  service.telemetry = std::make_shared<server::Telemetry>(
      server::stderrLog(spdlog::level::from_str(settings.logLevel)), telemetry);
  auto& log = service.telemetry->log();
  std::unique_ptr<server::MailOutbox> outbox;  // before the service, which posts to it
  if (!openOutbox(settings.mail, outbox, err)) return kUsage;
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
  if (!settings.portFile.empty() && !writePortFile(settings.portFile, http.port())) {
    err << "hubcloud: cannot write the port to " << settings.portFile.string() << '\n';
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
