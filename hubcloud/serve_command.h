#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "hubcloud/command_line.h"
#include "hubcloud/mail_options.h"
#include "server/competition_service.h"
#include "server/http_server.h"
#include "server/telemetry.h"

namespace hubcloud {

// The settings of `hubcloud serve`, as its options give them (see addServeCommand for each).
struct ServeSettings {
  server::ServerOptions server;
  server::ServiceOptions service;
  unsigned spinMicroseconds = 50;
  std::filesystem::path portFile;
  MailSettings mail;
  server::TelemetryOptions telemetry;
  std::filesystem::path metricsTokenFile;
  std::string logLevel = "info";
};

// `hubcloud serve [OPTIONS]`: runs the competition server on the store (a cloud.db folder or a
// postgresql:// address; hubcloud's --store) until SIGINT or SIGTERM.
//   --address IP --port N            where to listen (default 127.0.0.1:8787; port 0: any free one)
//   --port-file FILE                 write the port listened on to FILE once listening
//   --tls-cert FILE --tls-key FILE   serve HTTPS
//   --sign-ins-per-address N         sign-ups and sign-ins one address may make in ten minutes (60)
//   --connections-per-address N      connections one address may hold open at once (128)
//   --spin-us N                      microseconds an idle I/O thread looks for work before it sleeps (50)
//   --verifier-threads N             threads that play the runs sent again (2)
//   --smtp-url, --mail-from, --smtp-user, --smtp-password-file: the relay for reset codes (mail_options.h)
// Expired sessions and reset codes are swept from the store at start and every ten minutes.
//   --log-level LEVEL                the least level logged to standard error: trace ... error, off (info)
//   --access-log                     log a line for every request answered
//   --metrics-token-file FILE        the bearer token GET /metrics asks for (or HUBCLOUD_METRICS_TOKEN);
//                                    without one, /metrics is off
// `verifier` plays the runs devices send (see server::VerifiedRuns); without one (as until the code
// above the games hands one in) runs stay pending, and the server says so once as it starts.
void addServeCommand(CLI::App& hubcloud, Chosen& chosen,
                     std::shared_ptr<const platform::RunVerifier> verifier = nullptr);
int serve(const std::string& storeAt, ServeSettings settings, std::ostream& out, std::ostream& err);

}  // namespace hubcloud
