#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/account_table.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/document_store.h"
#include "platform/cloud/session_token.h"

namespace server {

// The account a presented session signs in, or why it signs in no one (see platform::refuseSession),
// or the store's failure.
struct SessionCheck {
  std::optional<platform::StoredAccount> account;
  std::optional<std::string> refusal;
  std::optional<std::string> error;
};

// A session is renewed on use, to platform::sessionExpiryAfterUse, but at most once an hour: a
// 30-day lifetime does not need a write for every request.
inline bool sessionDueForRenewal(platform::Timestamp expiresAt, platform::Timestamp now) {
  return platform::sessionExpiryAfterUse(now) - expiresAt > std::chrono::hours(1);
}

// A score written to a score collection, as servers sharing a store announce it to each other.
struct ScoreChange {
  std::string id;
  std::int32_t score = 0;
};

// A change another process made to a score collection: the scores it wrote, or nothing when what
// changed is not known (the announcements may have been missed).
struct CollectionChange {
  std::string collection;
  std::optional<std::vector<ScoreChange>> scores;
};

// Every integer score of a collection, or why it could not be read.
struct ScoreList {
  std::vector<ScoreChange> scores;
  std::optional<std::string> error;
};

// Given the document as stored now (null when there is none), why the write must not happen.
using WriteRule = std::function<std::optional<std::string>(const platform::Document* stored)>;
// Takes the outcome of a queued write.
using WriteDone = std::function<void(platform::WriteResult)>;

// Where the competition server keeps accounts, sessions and documents. Every call is synchronous
// and safe from any thread; each write is durable when it returns. Nothing here checks who may do
// what: that is the service's job (and the rule handed to `write`).
class Store {
 public:
  virtual ~Store() = default;

  // Why the store cannot be used, when it cannot.
  virtual std::optional<std::string> unavailable() const = 0;
  // What was found damaged (and moved aside) when the store opened, if anything.
  virtual std::optional<std::string> damageReport() const { return std::nullopt; }

  virtual platform::AccountLookup accountByEmail(std::string_view email) = 0;
  virtual platform::AccountLookup accountById(std::string_view id) = 0;
  // Fails with EmailAlreadyInUse when the address (in any letter case) has an account already.
  virtual std::optional<platform::AuthError> addAccount(const platform::StoredAccount& account,
                                                        platform::Timestamp createdAt) = 0;
  // Fails when another account has that display name.
  virtual std::optional<std::string> renameAccount(std::string_view id, std::string_view displayName) = 0;

  // Sessions are kept by the hash of their secret only.
  virtual std::optional<std::string> addSession(std::string_view tokenHash, std::string_view accountId,
                                                platform::Timestamp expiresAt) = 0;
  // Checks the session of this hash at `now`, renewing it when due.
  virtual SessionCheck checkSession(std::string_view tokenHash, platform::Timestamp now) = 0;

  // Writes `fields` (checked already, server timestamps resolved here) as the whole document,
  // when `rule` allows it: the stored document is read, judged and replaced as one step (what is
  // replaced is always the document the rule judged).
  virtual platform::WriteResult write(const std::string& collection, const std::string& id,
                                      platform::Fields fields, const WriteRule& rule) = 0;
  // Whether the store queues writes for threads of its own, so that `queueWrite` returns before
  // the write is done and may be called from a thread that must not wait.
  virtual bool queuesWrites() const { return false; }
  // The write of `write`, its outcome handed to `done` instead of returned: later, on a thread of
  // the store's, when the store queues writes; otherwise before this returns.
  virtual void queueWrite(std::string collection, std::string id, platform::Fields fields, WriteRule rule,
                          WriteDone done) {
    done(write(collection, id, std::move(fields), rule));
  }
  virtual platform::QueryResult query(const platform::Query& query) = 0;
  // The document, when it exists, as the only entry of the result.
  virtual platform::QueryResult get(const std::string& collection, const std::string& id) = 0;

  // Every integer "score" of a score collection (by default read with `query`).
  virtual ScoreList scores(const std::string& collection);

  // Calls `changed` (on a thread of the store's) whenever a score collection may have changed
  // through another process sharing the store. Stores shared by no other process never call.
  // An empty function stops the calls, waiting for one in progress: do so before whatever the
  // function uses is gone.
  virtual void watchChanges(std::function<void(const CollectionChange&)> changed) = 0;
};

}  // namespace server
