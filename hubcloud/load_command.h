#pragma once

#include <ostream>
#include <string>

#include "hubcloud/command_line.h"

namespace hubcloud {

// What `hubcloud load` runs: its options, checked by the command line.
struct LoadOptions {
  std::string url;
  unsigned clients = 8;
  unsigned seconds = 10;
  unsigned signInClients = 0;
  std::string game = "lanedash";
};

// `hubcloud load --url URL [--clients C] [--seconds S] [--sign-in-clients K] [--game GAME]`:
// C simulated devices sign up, sign in, then write rising bests and read the top ten as fast as
// they can for S seconds, while K more sign in over and over. While it runs, a progress line a
// second goes to `err`. Prints the requests a second and the p50 and p99 latency of each kind,
// the errors, a line for each second (writes, reads, p99 of both), and then how many acknowledged
// writes the server does not have (exit code 1 unless none). Counts and time are bounded (C, K <= 1024,
// S <= 600), and a plain http:// address must be on loopback, as for the app.
void addLoadCommand(CLI::App& hubcloud, Chosen& chosen);
int load(const LoadOptions& options, std::ostream& out, std::ostream& err);

}  // namespace hubcloud
