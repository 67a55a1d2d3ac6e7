/*
 * Answers document requests from per-kind queues. Each method prepares a default result from
 * failure_, replaces it with the oldest queued result of its kind if there is one, records the
 * request, and hands the callback to completions_. The result is fixed at the request, so later
 * changes to the queues or the failure switch do not affect answers still waiting.
 */
#include "platform/cloud/scripted_document_store.h"

namespace platform {

void ScriptedDocumentStore::set(std::string collection, std::string id, Fields fields, WriteCallback done) {
  // With failure_ unset the error is empty and the write succeeds. A queued result replaces this
  // one entirely, even while failure_ is set.
  WriteResult result{id, failure_};
  if (!writeResults_.empty()) {
    result = std::move(writeResults_.front());
    writeResults_.pop_front();
    if (result.documentId.empty()) result.documentId = id;
  }
  // Comes after the result is settled, because the moves empty `collection` and `id`. Failed
  // writes are recorded too.
  writes_.push_back({std::move(collection), std::move(id), std::move(fields)});
  completions_.deliver([result = std::move(result), done = std::move(done)] {
    if (done) done(result);
  });
}

void ScriptedDocumentStore::query(Query query, QueryCallback done) {
  QueryResult result{{}, failure_};
  if (!queryResults_.empty()) {
    result = std::move(queryResults_.front());
    queryResults_.pop_front();
  }
  queries_.push_back(std::move(query));
  completions_.deliver([result = std::move(result), done = std::move(done)] {
    if (done) done(result);
  });
}

void ScriptedDocumentStore::rank(std::string collection, std::int32_t score, RankCallback done) {
  // The default place is 1 on success and 0 alongside a failure.
  RankResult result{failure_ ? std::size_t{0} : std::size_t{1}, failure_};
  if (!rankResults_.empty()) {
    result = std::move(rankResults_.front());
    rankResults_.pop_front();
  }
  ranks_.emplace_back(std::move(collection), score);
  completions_.deliver([result = std::move(result), done = std::move(done)] {
    if (done) done(result);
  });
}

void ScriptedDocumentStore::submitRun(std::string collection, std::string id, std::string replay,
                                      RunCallback done) {
  // Without a failure the run is reported as pending, so a test that wants another state has to
  // queue it.
  RunResult result{id, RunState::Pending, 0, {}, failure_};
  if (!runResults_.empty()) {
    result = std::move(runResults_.front());
    runResults_.pop_front();
    if (result.documentId.empty()) result.documentId = id;
  }
  runs_.push_back({std::move(collection), std::move(id), std::move(replay)});
  completions_.deliver([result = std::move(result), done = std::move(done)] {
    if (done) done(result);
  });
}

void ScriptedDocumentStore::fetchRun(std::string collection, std::string id, ReplayCallback done) {
  // Unlike the other requests, this one has an error by default even with failure_ unset:
  // collection "a" and id "b" give "a/b" in quotes, followed by the text here.
  ReplayResult result{{}, failure_.value_or("\"" + collection + "/" + id + "\" has no ranked run")};
  if (!replayResults_.empty()) {
    result = std::move(replayResults_.front());
    replayResults_.pop_front();
  }
  // The names are moved only now, since the default message above is built from them.
  fetches_.emplace_back(std::move(collection), std::move(id));
  completions_.deliver([result = std::move(result), done = std::move(done)] {
    if (done) done(result);
  });
}

}  // namespace platform
