/*
 * Carries document and run operations to the server over the shared RemoteConnection and turns
 * each answer into the result type its callback expects. Documents, queries and ranks travel as
 * JSON through submit, while runs travel as raw bytes through submitBytes. Failures reach the
 * caller as a text in the result's `error`, not as exceptions. When the server refuses the
 * session, noteRefusedSession signs the whole connection out, which RemoteAuth sees as well
 * because it reads the same connection. Pending handlers capture the store or the caller's
 * callback, so the store must outlive its queued requests.
 */
#include "platform/remote/remote_document_store.h"

#include <fmt/format.h>

#include "platform/cloud/run_verifier.h"

namespace platform {

RemoteDocumentStore::RemoteDocumentStore(RemoteConnection& connection, base::Log& log)
    : connection_(connection), log_(log) {}

void RemoteDocumentStore::noteRefusedSession(const RemoteAnswer& answer) {
  // The account check also limits the warning: when several queued requests are refused in a row,
  // the first one clears the session and the others find no account.
  if (!answer.unauthorised || !connection_.account()) return;
  log_.warning("the cloud server no longer accepts this device's session; signed out");
  connection_.signedOut();
}

namespace {

// Both parts are encoded separately, so a slash inside one cannot add a path level: the id "a/b"
// becomes "a%2Fb".
std::string runPath(const std::string& collection, const std::string& id) {
  return fmt::format("/v1/runs/{}/{}", wire::encodePathSegment(collection), wire::encodePathSegment(id));
}

// A missing member and one that is not a string both give an empty text, so callers can compare
// the result without further checks.
std::string textOf(const wire::Json& body, const char* name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

void RemoteDocumentStore::set(std::string collection, std::string id, Fields fields, WriteCallback done) {
  const auto path =
      fmt::format("/v1/documents/{}/{}", wire::encodePathSegment(collection), wire::encodePathSegment(id));
  // The path is built before this call because the handler takes `id` over by move.
  connection_.submit("PUT", path, wire::Json{{"fields", wire::toJson(fields)}},
                     [this, id = std::move(id), done = std::move(done)](const RemoteAnswer& answer) {
                       noteRefusedSession(answer);
                       // The id is filled in first, so the caller learns which document a failure
                       // belongs to.
                       WriteResult result{id, std::nullopt};
                       if (!answer.ok()) {
                         result.error = answer.error;
                       } else if (const auto pending = answer.body->find("pending");
                                  pending != answer.body->end() && pending->is_boolean()) {
                         // "pending" is optional in the answer; when it is absent or not a
                         // boolean, WriteResult's default stays.
                         result.pending = pending->get<bool>();
                       }
                       if (done) done(result);
                     });
}

void RemoteDocumentStore::query(Query query, QueryCallback done) {
  connection_.submit("POST", "/v1/queries", wire::toJson(query),
                     [this, done = std::move(done)](const RemoteAnswer& answer) {
                       noteRefusedSession(answer);
                       QueryResult result;
                       if (!answer.ok()) {
                         result.error = answer.error;
                       } else if (const auto documents = answer.body->find("documents");
                                  documents == answer.body->end() || !documents->is_array()) {
                         result.error = "the cloud server's answer has no documents";
                       } else {
                         std::string why;
                         for (const auto& entry : *documents) {
                           auto document = wire::readDocument(entry, why);
                           if (!document) {
                             // One unreadable document fails the whole query. Assigning a fresh
                             // result drops the documents read so far, so the caller does not take
                             // a partial list for the full one.
                             result = {{}, fmt::format("the cloud server sent a damaged document: {}", why)};
                             break;
                           }
                           result.documents.push_back(std::move(*document));
                         }
                       }
                       if (done) done(result);
                     });
}

void RemoteDocumentStore::rank(std::string collection, std::int32_t score, RankCallback done) {
  connection_.submit("POST", "/v1/ranks", wire::Json{{"collection", collection}, {"score", score}},
                     [this, done = std::move(done)](const RemoteAnswer& answer) {
                       noteRefusedSession(answer);
                       RankResult result;
                       if (!answer.ok()) {
                         result.error = answer.error;
                       } else if (const auto place = answer.body->find("place");
                                  place == answer.body->end() || !place->is_number_unsigned() ||
                                  place->get<std::size_t>() == 0) {
                         // Places count from 1, so 0 is refused like a missing, negative or
                         // fractional place. The type is tested before get, so the value is read
                         // only once it is known to be an unsigned number.
                         result.error = "the cloud server's answer has no place";
                       } else {
                         result.place = place->get<std::size_t>();
                       }
                       if (done) done(result);
                     });
}

void RemoteDocumentStore::submitRun(std::string collection, std::string id, std::string replay,
                                    RunCallback done) {
  // The path is made before `id` moves into the answer's handler.
  auto path = runPath(collection, id);
  // The replay is sent as raw bytes, because submit's JSON dump would replace whatever is not
  // valid UTF-8.
  connection_.submitBytes("PUT", std::move(path), std::move(replay), "application/octet-stream",
                          [this, id = std::move(id), done = std::move(done)](const HttpOutcome& outcome) {
                            auto result = runResultOf(outcome, id);
                            if (done) done(result);
                          });
}

// 200 {"state": "verified", "score": N} or {"state": "pending"}; a refusal (422, or 409 for a run
// of another app version) carries "state": "refused" and its "reason"; anything else is an error.
RunResult RemoteDocumentStore::runResultOf(const HttpOutcome& outcome, std::string id) {
  RunResult result;
  result.documentId = std::move(id);
  // Parsed here as well as in readAnswer, because readAnswer keeps no body for a refused request
  // and "state" would be lost.
  const auto body = outcome.reply ? wire::parse(outcome.reply->body) : std::nullopt;
  const std::string state = body && body->is_object() ? textOf(*body, "state") : std::string();
  // Status 0 stands for no reply at all and matches none of the cases below.
  const unsigned status = outcome.reply ? outcome.reply->status : 0;
  // Has to come before readAnswer, which turns every 409 or 422 into an error. A refusal is a
  // verdict on the run, so it returns a state and a reason without an error text: a 422 with
  // "state": "refused" ends here, while a 422 without it goes on and becomes an error.
  if ((status == 409 || status == 422) && state == "refused") {
    result.state = RunState::Refused;
    result.reason = textOf(*body, "reason");
    return result;
  }
  const auto answer = readAnswer(outcome);
  // Only a 401 without a code of its own has an effect here; other errors leave the session alone.
  noteRefusedSession(answer);
  if (!answer.ok()) {
    result.error = answer.error;
  } else if (state == "pending") {
    // Tested before the score, which a run still waiting for its check does not need to carry.
    result.state = RunState::Pending;
  } else if (const auto score = answer.body->find("score");
             state == "verified" && score != answer.body->end() && score->is_number_integer()) {
    result.state = RunState::Verified;
    result.score = score->get<std::int32_t>();
  } else {
    // Reached by a successful answer with an unknown state, or with "verified" but no whole-number
    // score. Reporting an error avoids showing a verified run with a score the server never gave.
    result.error = "the cloud server's answer does not say where the run stands";
  }
  return result;
}

void RemoteDocumentStore::fetchRun(std::string collection, std::string id, ReplayCallback done) {
  // `collection` and `id` are copied into the handler, not moved: runPath reads them in another
  // argument of the same call, and the order in which arguments are evaluated is not fixed.
  connection_.submitBytes("GET", runPath(collection, id), {}, {},
                          [collection, id, done = std::move(done)](const HttpOutcome& outcome) {
                            ReplayResult result;
                            if (outcome.reply && outcome.reply->status == 200) {
                              // A run of exactly kMaxReplayBytes is still accepted. A longer one
                              // is dropped whole and not cut, so `replay` stays unset.
                              if (outcome.reply->body.size() > kMaxReplayBytes) {
                                result.error = fmt::format(
                                    "the cloud server sent a run of {} bytes; at most {} are allowed",
                                    outcome.reply->body.size(), kMaxReplayBytes);
                              } else {
                                result.replay = outcome.reply->body;
                              }
                            } else if (outcome.reply && outcome.reply->status == 404) {
                              // A 404 gets a text of its own that names the run, in place of the
                              // general one for refused requests.
                              result.error = fmt::format("\"{}/{}\" has no ranked run", collection, id);
                            } else {
                              // readAnswer is used for its text alone: the server's own message if
                              // it sent one, otherwise the HTTP status, or the transport's error
                              // when no reply came.
                              result.error = readAnswer(outcome).error;
                            }
                            if (done) done(result);
                          });
}

}  // namespace platform
