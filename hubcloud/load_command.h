#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "hubcloud/command_line.h"

namespace hubcloud {

// A stored run (engine/replay's stored form), with the score collection of the game it is of.
struct RecordedRun {
  std::string game;
  std::string replay;
};

// What `hubcloud load` runs: its options, checked by the command line.
struct LoadOptions {
  std::string url;
  unsigned clients = 8;
  unsigned seconds = 10;
  unsigned signInClients = 0;
  unsigned threads = 8;  // that drive the writing devices' timed loop
  std::string game = "lanedash";
  // Runs each writing device sends (PUT /v1/runs) as its own, once, as it starts.
  std::vector<RecordedRun> runs;
};

// `hubcloud load --url URL [--clients C] [--seconds S] [--sign-in-clients K] [--threads N]
// [--game GAME] [--run GAME=FILE]...`:
// C simulated devices sign up, sign in, then write rising bests and read the top ten as fast as
// they can for S seconds (each one request at a time on its own keep-alive connection, N threads
// driving them all, as pgbench's -j drives its clients), while K more sign in over and over. While it runs, a
// progress line a second goes to `err`. Prints the requests a second and the p50 and p99 latency of each
// kind, the errors, a line for each second (writes, reads, p99 of both), how many of the runs sent were
// verified, refused and pending, and then how many acknowledged writes the server does not keep as
// their players' claims (exit code 1 unless none). Counts and time are bounded (C, K <= 1024,
// S <= 600), and a plain http:// address must be on loopback, as for the app.
// `--run GAME=FILE` (any number of times) names a stored run of GAME for every writing device to
// send before the clock starts.
void addLoadCommand(CLI::App& hubcloud, Chosen& chosen);
// The runs `--run` names, read from their files, or why one cannot be.
std::optional<std::string> readRuns(const std::vector<std::string>& named, std::vector<RecordedRun>& runs);
int load(const LoadOptions& options, std::ostream& out, std::ostream& err);

}  // namespace hubcloud
