#pragma once

#include <optional>
#include <string>
#include <variant>

#include "server/competition_service.h"

namespace server {

// One HTTP request as the service's routes see it.
struct Request {
  std::string method;  // "GET", "PUT", "POST", ...
  std::string target;  // path (and query string, which no route uses)
  std::string bearer;  // the session secret of an "Authorization: Bearer ..." header, or empty
  std::string body;
  std::string address;  // the client's address
};

// Where a request runs. Sign-up and sign-in hash passwords and are slow on purpose; they run on a
// pool of their own so that a flood of them cannot hold up score writes and ranking reads. Queries
// (rankings, mostly answered from memory) have their own pool too, so they never queue behind
// writes waiting for the disk.
enum class Lane { Store, Reads, Hashing };

Lane laneOf(const Request& request);

// The paths of version 1 of the protocol:
//   POST /v1/accounts                     {"email", "password"}  -> {"account", "session"}
//   POST /v1/sessions                     {"email", "password"}  -> {"account", "session"}
//   GET  /v1/accounts/me                                          -> {"account"}
//   DELETE /v1/sessions/me                                        -> {"ok": true} (signed out)
//   POST /v1/password-resets              {"email"}               -> {"ok": true} (a code is mailed)
//   POST /v1/password-resets/confirm      {"email", "code", "password"} -> {"account", "session"}
//   PUT  /v1/accounts/me/display-name     {"displayName"}         -> {"account"}
//   PUT  /v1/documents/COLLECTION/ID      {"fields": [...]}       -> {"id"}
//   GET  /v1/documents/COLLECTION/ID                              -> {"document"}
//   POST /v1/queries                      a query (see wire.h)    -> {"documents": [...]}
//   POST /v1/ranks                        {"collection", "score"} -> {"place"}
//   PUT  /v1/runs/COLLECTION/ID           the stored run (bytes)  -> {"id", "state", "score"}
//   GET  /v1/runs/COLLECTION/ID                                   -> the replay of the ranked score
//   GET  /v1/health                                               -> {"ok": true}
// Collection and id are percent-encoded path segments. Failures carry {"error": {"code", "message"}}.
Reply route(CompetitionService& service, const Request& request);

// What memory may answer: a ranking (the top ten) or the place of a score.
using MemoryAsk = std::variant<platform::Query, CompetitionService::RankAsked>;

// An answer from memory, with what it answers.
struct MemoryAnswer {
  Reply reply;
  MemoryAsk asked;
};

// The answer when it needs nothing but memory (see CompetitionService::queryFromMemory and
// rankFromMemory): the I/O thread may give it at once.
std::optional<MemoryAnswer> routeFromMemory(CompetitionService& service, const Request& request);
// The same question answered from memory again, when memory still holds the answer.
std::optional<Reply> answerFromMemory(CompetitionService& service, const MemoryAsk& asked);

// Starts a request that no thread needs to wait for (a document write the store queues, see
// CompetitionService::startWrite): the I/O thread may start it, and `respond` gets the reply later.
// False: nothing is started (and `respond` is untouched); the request goes to route() on its lane.
// Whether the request sends a run (PUT /v1/runs/...): its body may be larger than others' (up
// to platform::kMaxReplayBytes).
bool isRunSent(const Request& request);

// Starts a request whose answer comes later from a thread of the service's (a run sent waits for
// its verdict there, without holding the caller's thread): `respond` gets the reply. False: the
// request is not one of those, and goes to route().
bool routeLater(CompetitionService& service, const Request& request, CompetitionService::Respond& respond);

bool routeWithoutWaiting(CompetitionService& service, const Request& request,
                         CompetitionService::Respond& respond);

}  // namespace server
