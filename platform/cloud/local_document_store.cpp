/*
 * Serves document reads and writes, ranking places and replays from the local cloud's database.
 * Each public call captures its arguments, and where identity matters the session token, and runs
 * on the worker; the closure it returns just calls the callback. A score set by a client is stored
 * as a claim, apart from the ranking. A submitted run is kept as pending first and then verified,
 * after which rankVerified writes the ranked score and its replay together.
 */
#include "platform/cloud/local_document_store.h"

#include <fmt/format.h>

#include "platform/cloud/auth.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/competition_games.h"
#include "platform/cloud/document_checks.h"
#include "platform/cloud/document_codec.h"
#include "platform/cloud/run_ranking.h"
#include "platform/cloud/store_rules.h"

namespace platform {

// The tables share one connection, so a transaction opened on it covers documents, accounts,
// sessions and runs alike.
LocalDocumentStore::LocalDocumentStore(LocalDocumentStoreOptions options, base::MainQueue& mainQueue,
                                       const Auth& auth)
    : auth_(auth),
      database_(openCloudDatabase(options.cloudFolder)),
      documents_(*database_),
      accounts_(*database_),
      sessions_(*database_),
      runs_(*database_),
      verifier_(std::move(options.verifier)),
      worker_(mainQueue, options.latency) {}

void LocalDocumentStore::set(std::string collection, std::string id, Fields fields, WriteCallback done) {
  // The request carries the session of whoever is signed in when it is made.
  worker_.submit([this, collection = std::move(collection), id = std::move(id), fields = std::move(fields),
                  token = auth_.sessionToken(), done = std::move(done)]() mutable -> std::function<void()> {
    auto result = write(collection, id, std::move(fields), token);
    // Holds no pointer to the store, so it can still run from the main queue after the store is
    // gone.
    return [result = std::move(result), done = std::move(done)] {
      if (done) done(result);
    };
  });
}

void LocalDocumentStore::query(Query query, QueryCallback done) {
  worker_.submit([this, query = std::move(query), token = auth_.sessionToken(),
                  done = std::move(done)]() mutable -> std::function<void()> {
    auto result = read(query, token);
    return [result = std::move(result), done = std::move(done)] {
      if (done) done(result);
    };
  });
}

void LocalDocumentStore::rank(std::string collection, std::int32_t score, RankCallback done) {
  worker_.submit([this, collection = std::move(collection), score,
                  done = std::move(done)]() mutable -> std::function<void()> {
    RankResult result;
    if (!isScoreCollection(collection)) {
      result.error = fmt::format("rank refused: \"{}\" is not a score collection", collection);
    } else if (const auto higher = documents_.countHigher(collection, "score", score); higher.error) {
      result.error = higher.error;
    } else {
      // One more than the number of strictly higher scores, so ties share a place: among 50, 40
      // and 40, a 40 gets 1 + 1 = 2 and a 30 gets 3 + 1 = 4. An empty collection gives 1.
      result.place = higher.count + 1;
    }
    return [result = std::move(result), done = std::move(done)] {
      if (done) done(result);
    };
  });
}

void LocalDocumentStore::submitRun(std::string collection, std::string id, std::string replay,
                                   RunCallback done) {
  worker_.submit([this, collection = std::move(collection), id = std::move(id), replay = std::move(replay),
                  token = auth_.sessionToken(), done = std::move(done)]() mutable -> std::function<void()> {
    auto result = keepRun(collection, id, replay, token);
    return [result = std::move(result), done = std::move(done)] {
      if (done) done(result);
    };
  });
}

void LocalDocumentStore::fetchRun(std::string collection, std::string id, ReplayCallback done) {
  // Ranked runs are public: no session is asked for.
  worker_.submit([this, collection = std::move(collection), id = std::move(id),
                  done = std::move(done)]() mutable -> std::function<void()> {
    ReplayResult result;
    // The first branch that applies gives the answer. Names declared in the conditions stay in
    // scope in the later branches, which is why the last one can still move the bytes out of
    // `ranked`.
    if (!isScoreCollection(collection)) {
      result.error = fmt::format("refused: \"{}\" is not a score collection", collection);
    } else if (auto ranked = runs_.ranked(collection, id); ranked.error) {
      result.error = ranked.error;
    } else if (const auto score = documents_.get(collection, id); !score.ok()) {
      result.error = score.error;
    } else if (!ranked.bytes || score.documents.empty()) {
      // A score the operator removed takes its run with it.
      result.error = fmt::format("\"{}/{}\" has no ranked run", collection, id);
    } else {
      result.replay = std::move(*ranked.bytes);
    }
    return [result = std::move(result), done = std::move(done)] {
      if (done) done(result);
    };
  });
}

// Works in two transactions with the verifier between them. The first commits the run as pending,
// so it survives a failure later on; replaying then holds no write lock, and rankVerified opens
// the second.
RunResult LocalDocumentStore::keepRun(const std::string& collection, const std::string& id,
                                      const std::string& replay,
                                      const std::optional<std::string>& sessionToken) {
  RunResult result;
  result.documentId = id;
  const auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  if (!database_->ok()) return fail(fmt::format("cloud store unavailable: {}", database_->error()));
  std::int64_t run = 0;
  std::optional<Account> player;
  {
    SqliteTransaction transaction(*database_);
    if (!transaction.begun()) return fail(database_->error());
    if (auto error = findRequester(sessionToken, true, player)) return fail(*error);
    // Has to refuse a request without an account, since the next step reads player->id.
    if (auto refusal = refuseClientRun(collection, id, replay.size(), player)) return fail(refusal->message);
    const auto kept = runs_.keepPending(collection, id, player->id, replay);
    if (kept.error) return fail(*kept.error);
    if (!transaction.commit()) return fail(database_->error());
    run = kept.number;
  }
  // Kept: without a verifier it waits, as on a server whose verifiers are busy; so does a run the
  // verifier could not play now.
  if (!verifier_) return result;
  const RunCheck check = verifier_->verify(replay);
  if (check.unplayable) return result;
  // A definite verdict settles the run, whether refused here or ranked in rankVerified; the two
  // returns above leave it pending.
  if (auto refusal = refusePlayedRun(check, collection)) {
    result.state = RunState::Refused;
    result.reason = std::move(*refusal);
    if (auto error = runs_.settle(run).error) return fail(*error);
    return result;
  }
  return rankVerified(collection, *player, run, check, replay);
}

RunResult LocalDocumentStore::rankVerified(const std::string& collection, const Account& player,
                                           std::int64_t run, const RunCheck& check,
                                           const std::string& replay) {
  RunResult result;
  // The answer names the document the ranking uses, which is the player's display name and not the
  // id the client sent.
  result.documentId = player.displayName;
  result.state = RunState::Verified;
  result.score = check.score;
  const auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return fail(database_->error());
  const auto ranked = documents_.get(collection, player.displayName);
  if (!ranked.ok()) return fail(*ranked.error);
  // A null pointer stands for a player without a ranked score. When the standing score is kept,
  // its replay is kept with it, and the new run is still settled and reported as verified with its
  // own score.
  if (!keepsRankedScore(check, ranked.documents.empty() ? nullptr : &ranked.documents.front())) {
    if (auto error = documents_.put(collection, player.displayName, rankedScore(check, player)))
      return fail(*error);
    // In the same transaction as the score, so fetchRun does not serve a replay that belongs to
    // another score.
    if (auto error = runs_.putRanked(collection, player.displayName, replay)) return fail(*error);
  }
  if (auto error = runs_.settle(run).error) return fail(*error);
  if (!transaction.commit()) return fail(database_->error());
  return result;
}

// Gives back an error or nothing; the real answer is `requester`. It stays empty without a token
// or when the account is gone, and the rule checks decide what such a caller may do. A refused
// session is an error rather than a request without a sign-in.
std::optional<std::string> LocalDocumentStore::findRequester(const std::optional<std::string>& sessionToken,
                                                             bool renew, std::optional<Account>& requester) {
  if (!sessionToken) return std::nullopt;
  // Writes and submitted runs renew the session, reads do not. The renewing callers hold a
  // transaction, so a renewal is kept only when their request commits.
  const auto verified = sessions_.verify(*sessionToken, timestampNow(), renew);
  if (verified.error) return fmt::format("cloud store unavailable: {}", *verified.error);
  if (verified.refusal) return fmt::format("permission denied: {}", *verified.refusal);
  const auto lookup = accounts_.findById(*verified.accountId);
  if (lookup.error) return lookup.error;
  if (lookup.account)
    requester = Account{lookup.account->id, lookup.account->email, lookup.account->displayName};
  return std::nullopt;
}

QueryResult LocalDocumentStore::read(const Query& query, const std::optional<std::string>& sessionToken) {
  QueryResult result;
  if (auto error = checkCollectionName(query.collection)) {
    result.error = fmt::format("query refused: {}", *error);
    return result;
  }
  std::optional<Account> requester;
  if (auto error = findRequester(sessionToken, false, requester)) {
    result.error = *error;
    return result;
  }
  if (auto refusal = refuseClientQuery(query, requester)) {
    result.error = *refusal;
    return result;
  }
  auto asked = query;
  if (const auto* nickname = nicknameChecked(query)) {
    const auto holder = accounts_.findNicknameHolder(*nickname);
    if (holder.error) {
      result.error = *holder.error;
      return result;
    }
    // The holder's name as the accounts table gives it replaces the one asked for, because the
    // document query matches by equality. Without a holder the query runs as it was asked.
    if (holder.holder) asked.whereEqual->value = *holder.holder;
  }
  result = documents_.query(asked);
  // Each document goes through the filter together with the requester, so what comes back can
  // depend on who asks.
  for (auto& document : result.documents) {
    document = visibleToClient(query.collection, std::move(document), requester);
  }
  return result;
}

WriteResult LocalDocumentStore::write(const std::string& collection, const std::string& id, Fields fields,
                                      const std::optional<std::string>& sessionToken) {
  WriteResult result{id, std::nullopt};
  const auto refuse = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  if (auto error = checkCollectionName(collection)) return refuse(fmt::format("write refused: {}", *error));
  if (auto error = checkDocumentId(id)) return refuse(fmt::format("write refused: {}", *error));
  if (auto error = checkFields(fields)) return refuse(fmt::format("write refused: {}", *error));
  if (!database_->ok()) return refuse(fmt::format("cloud store unavailable: {}", database_->error()));

  // One transaction from the rule checks to the write, so the stored score cannot change between.
  SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return refuse(database_->error());
  std::optional<Account> requester;
  if (auto error = findRequester(sessionToken, true, requester)) return refuse(*error);
  // A score is the player's claim: checked against the claim before it, and kept apart from the
  // ranked documents.
  const bool claim = isScoreCollection(collection);
  const std::string target = claim ? claimCollection(collection) : collection;
  std::optional<Document> stored;
  // Only claims have their predecessor read. For other collections, and for a first claim, the
  // rule check below gets a null pointer.
  if (claim) {
    auto current = documents_.get(target, id);
    if (!current.ok()) return refuse(*current.error);
    if (!current.documents.empty()) stored = std::move(current.documents.front());
  }
  if (auto refusal = refuseClientWrite(collection, id, fields, requester, stored ? &*stored : nullptr)) {
    return refuse(*refusal);
  }
  // Comes after the rule check, which sees the fields as the client sent them, and before the
  // write, which leaves resolving timestamps to its caller.
  resolveServerTimestamps(fields, timestampNow());
  if (auto error = documents_.put(target, id, fields)) return refuse(*error);
  if (!transaction.commit()) return refuse(database_->error());
  // Tells the caller that a score was stored as a claim and is not in the ranking through this
  // write.
  result.pending = claim;
  return result;
}

}  // namespace platform
