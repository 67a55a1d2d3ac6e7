#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/value.h"

namespace platform {

// What to read from one collection. With no filter, no order and no limit: every document,
// ordered by id. A filter and an order may name the same field only; the store serves each query
// from an index and refuses one it has no index for.
struct Query {
  std::string collection;
  std::optional<Field> whereEqual = {};               // documents whose field equals the value
  std::optional<std::string> orderByDescending = {};  // documents that have the field, highest first
  std::optional<std::size_t> limit = {};              // at most this many documents
};

struct WriteResult {
  std::string documentId;
  std::optional<std::string> error;  // why nothing was written
  // A score kept as the player's claim but not ranked: only a verified run of it is (see submitRun).
  bool pending = false;

  bool ok() const { return !error; }
};

struct QueryResult {
  std::vector<Document> documents;
  std::optional<std::string> error;  // why the query failed; documents is empty then

  bool ok() const { return !error; }
};

struct RankResult {
  std::size_t place = 0;             // one more than the number of higher scores
  std::optional<std::string> error;  // why the place is not known; place is 0 then

  bool ok() const { return !error; }
};

// Where a run sent to be verified stands.
enum class RunState {
  Verified,  // played again to the end it claims; its score is ranked
  Refused,   // it does not reproduce, is of another app version, or is not the player's to send
  Pending,   // kept, and still waiting to be played again
};

struct RunResult {
  std::string documentId;
  RunState state = RunState::Pending;
  std::int32_t score = 0;            // the score the run reached, when verified
  std::string reason;                // why it was refused
  std::optional<std::string> error;  // why the run could not be sent or kept

  bool ok() const { return !error; }
};

struct ReplayResult {
  std::string replay;                // the stored run (engine/replay's stored form)
  std::optional<std::string> error;  // why there is none to give

  bool ok() const { return !error; }
};

using WriteCallback = std::function<void(const WriteResult&)>;
using QueryCallback = std::function<void(const QueryResult&)>;
using RankCallback = std::function<void(const RankResult&)>;
using RunCallback = std::function<void(const RunResult&)>;
using ReplayCallback = std::function<void(const ReplayResult&)>;

// The cloud document store as a client sees it. Every request is answered later, by posting its
// completion to the main queue the store was given, in the order the requests were made; never on
// the caller's stack. Equal values in an ordered query come in ascending id order.
class DocumentStore {
 public:
  virtual ~DocumentStore() = default;

  // Writes `fields` as the whole document `id` of `collection`, replacing any earlier content.
  virtual void set(std::string collection, std::string id, Fields fields, WriteCallback done) = 0;
  virtual void query(Query query, QueryCallback done) = 0;
  // The place `score` has in the ranking of the score collection `collection` (highest first).
  virtual void rank(std::string collection, std::int32_t score, RankCallback done) = 0;
  // Sends the stored run (engine/replay's stored form) that made the signed-in player's score in
  // the score collection `collection`; `id` is the player's nickname. The store keeps it and
  // answers where it stands: verified (and ranked), refused, or pending.
  virtual void submitRun(std::string collection, std::string id, std::string replay, RunCallback done) = 0;
  // The run of the ranked score `id` of `collection`, to watch; an error when there is none.
  virtual void fetchRun(std::string collection, std::string id, ReplayCallback done) = 0;
};

}  // namespace platform
