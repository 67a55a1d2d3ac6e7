#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// A run a device sent, kept until it is verified, refused, or replaced by a newer run of the same
// score document.
struct PendingRun {
  std::int64_t number = 0;  // names this run: numbers only grow, so a newer run has a higher one
  std::string collection;   // the score collection ("skyhoop", ...)
  std::string id;           // the score document (the nickname)
  std::string accountId;    // the account that sent it
  std::string replay;       // the stored run; empty in a list of pending runs
};

struct KeptRun {
  std::int64_t number = 0;
  std::optional<std::string> error;
};

struct PendingRunList {
  std::vector<PendingRun> runs;  // oldest first
  std::optional<std::string> error;
};

struct PendingRunLookup {
  std::optional<PendingRun> run;
  std::optional<std::string> error;
};

struct ReplayLookup {
  std::optional<std::string> replay;
  std::optional<std::string> error;
};

struct RunSettled {
  bool settled = false;  // the run was still the one pending for its document
  std::optional<std::string> error;
};

// The collection where a game's claims are kept: the scores devices wrote, judged by the client
// rules but never ranked. Its name holds a '/', which no collection name a client sends may hold,
// so no client request can write, read or query it (a "%2F" in a path decodes to that '/' and is
// refused the same way).
inline std::string claimCollection(std::string_view game) {
  return "claims/" + std::string(game);
}

}  // namespace server
