#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace hubcloud {

// `hubcloud serve [OPTIONS]`: runs the competition server until SIGINT or SIGTERM.
//   --store FOLDER|postgresql://...  where the competition is kept (default: the cloud folder)
//   --address IP --port N            where to listen (default 127.0.0.1:8787; port 0: any free one)
//   --port-file FILE                 write the port listened on to FILE once listening
//   --tls-cert FILE --tls-key FILE   serve HTTPS
//   --sign-ins-per-address N         sign-ups and sign-ins one address may make in ten minutes (60)
//   --connections-per-address N      connections one address may hold open at once (128)
//   --spin-us N                      microseconds an idle I/O thread looks for work before it sleeps (50)
//   --smtp-url, --mail-from, --smtp-user, --smtp-password-file: the relay for reset codes (mail_options.h)
// Expired sessions and reset codes are swept from the store at start and every ten minutes.
//   --log-level LEVEL                the least level logged to standard error: trace ... error, off (info)
//   --access-log                     log a line for every request answered
//   --metrics-token-file FILE        the bearer token GET /metrics asks for (or HUBCLOUD_METRICS_TOKEN);
//                                    without one, /metrics is off
int serve(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err);

}  // namespace hubcloud
