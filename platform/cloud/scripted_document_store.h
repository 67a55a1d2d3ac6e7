#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cloud/document_store.h"
#include "platform/services/scripted_completions.h"

namespace platform {

// A document store for tests: it records every request and answers with what the test queued
// (oldest first); without a queued answer it fails when the failure switch is on, and otherwise
// succeeds (a write), finds nothing (a query; a rank is then the first place; a fetched run is
// missing) or keeps a run pending. Answers go to the main queue, at once or when the test releases
// them (see completions()).
class ScriptedDocumentStore final : public DocumentStore {
 public:
  struct Write {
    std::string collection;
    std::string id;
    Fields fields;
  };
  struct SentRun {
    std::string collection;
    std::string id;
    std::string replay;
  };

  explicit ScriptedDocumentStore(base::MainQueue& mainQueue) : completions_(mainQueue) {}

  void set(std::string collection, std::string id, Fields fields, WriteCallback done) override;
  void query(Query query, QueryCallback done) override;
  void rank(std::string collection, std::int32_t score, RankCallback done) override;
  void submitRun(std::string collection, std::string id, std::string replay, RunCallback done) override;
  void fetchRun(std::string collection, std::string id, ReplayCallback done) override;

  // An answer's empty documentId is filled with the id written.
  void queueWriteResult(WriteResult result) { writeResults_.push_back(std::move(result)); }
  void queueQueryResult(QueryResult result) { queryResults_.push_back(std::move(result)); }
  void queueRankResult(RankResult result) { rankResults_.push_back(std::move(result)); }
  // An answer's empty documentId is filled with the id of the run sent.
  void queueRunResult(RunResult result) { runResults_.push_back(std::move(result)); }
  void queueReplayResult(ReplayResult result) { replayResults_.push_back(std::move(result)); }
  // While set, requests without a queued answer fail with this message.
  void setFailure(std::optional<std::string> message) { failure_ = std::move(message); }

  const std::vector<Write>& writes() const { return writes_; }
  const std::vector<Query>& queries() const { return queries_; }
  // The collection and score of each rank asked.
  const std::vector<std::pair<std::string, std::int32_t>>& ranks() const { return ranks_; }
  const std::vector<SentRun>& runs() const { return runs_; }
  // The collection and id of each run fetched.
  const std::vector<std::pair<std::string, std::string>>& fetches() const { return fetches_; }
  ScriptedCompletions& completions() { return completions_; }

 private:
  ScriptedCompletions completions_;
  std::deque<WriteResult> writeResults_;
  std::deque<QueryResult> queryResults_;
  std::deque<RankResult> rankResults_;
  std::deque<RunResult> runResults_;
  std::deque<ReplayResult> replayResults_;
  std::optional<std::string> failure_;
  std::vector<Write> writes_;
  std::vector<Query> queries_;
  std::vector<std::pair<std::string, std::int32_t>> ranks_;
  std::vector<SentRun> runs_;
  std::vector<std::pair<std::string, std::string>> fetches_;
};

}  // namespace platform
