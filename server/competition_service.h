#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/cloud/password_hash.h"
#include "platform/cloud/run_verifier.h"
#include "platform/mail/mailer.h"
#include "platform/remote/wire.h"
#include "server/attempt_limiter.h"
#include "server/score_ranks.h"
#include "server/session_cache.h"
#include "server/store.h"
#include "server/telemetry.h"
#include "server/top_ten_cache.h"
#include "server/verified_runs.h"

namespace server {

// An answer of the service: an HTTP status and its JSON body.
struct Reply {
  unsigned status = 200;
  platform::wire::Json body;
  std::shared_ptr<const std::string> rendered = nullptr;  // when set, the body's text, made already
  const char* contentType = "application/json";           // of the rendered text
};

struct ServiceOptions {
  platform::PasswordHashCost hashCost = platform::PasswordHashCost::interactive();
  // Failed sign-ins an account may have in a window, and sign-ups plus sign-ins an address may make.
  std::size_t failedSignInsPerAccount = 10;
  std::size_t attemptsPerAddress = 60;
  std::chrono::seconds attemptWindow{600};
  std::chrono::milliseconds rankingMaxAge{1000};
  std::chrono::milliseconds sessionCacheMaxAge{10'000};
  // Hands a mail to the outbox, which sends it later (so an answer takes as long whether or not a
  // mail went out). Empty: codes for new passwords are not offered by mail.
  std::function<void(platform::Mail)> sendMail;
  // Codes one address may ask for in a window (each also counts against attemptsPerAddress).
  std::size_t resetCodesPerEmail = 3;
  // Where the service and its HTTP server log and count; none: a quiet one of the service's own.
  std::shared_ptr<Telemetry> telemetry;
  // Plays the runs that scores are sent with again; only a run it verifies is ranked. None: no
  // run can be verified, so scores stay pending.
  std::shared_ptr<const platform::RunVerifier> runVerifier;
  // Threads that play runs again (each plays one run at a time).
  std::size_t verifierThreads = 2;
  // How long the sender of a run waits for its verdict before it is told the run is pending.
  std::chrono::milliseconds runVerdictWait{2000};
};

// The authentication service and the document store of the competition, as the server offers
// them: every request is judged here, from what the store holds, never from what the client
// claims. A request names its account only by a session secret (the bearer token). Safe to call
// from many threads at once.
class CompetitionService {
 public:
  // Listens to the store for accounts changed through other servers until destroyed.
  CompetitionService(Store& store, ServiceOptions options = {});
  ~CompetitionService();
  CompetitionService(const CompetitionService&) = delete;
  CompetitionService& operator=(const CompetitionService&) = delete;

  // Sign-up and sign-in hash or verify a password: slow on purpose. `address` is the client's.
  Reply createAccount(const platform::wire::Json& body, std::string_view address);
  Reply signIn(const platform::wire::Json& body, std::string_view address);

  Reply currentAccount(std::string_view bearer);
  Reply setDisplayName(std::string_view bearer, const platform::wire::Json& body);
  Reply write(std::string_view bearer, const std::string& collection, const std::string& id,
              const platform::wire::Json& body);
  // The write of `write`, started on a thread that must not wait, when it can be: the store queues
  // writes and the session needs no store round trip (none is given, or one checked lately). The
  // reply then goes to `respond`, later, on a thread of the store's. False: nothing is started and
  // `respond` is untouched; call write() on a thread that may wait.
  using Respond = std::function<void(Reply)>;
  bool startWrite(std::string_view bearer, const std::string& collection, const std::string& id,
                  const platform::wire::Json& body, Respond& respond);
  // A score document written by a device is kept as the player's claim, never ranked by itself:
  // only a verified run ranks a score (see VerifiedRuns). The run of the signed-in account's own
  // score `collection`/`id` is kept and played again; `respond` gets the verdict, or "pending"
  // when it takes longer than runVerdictWait, on a thread of the verifier's or this one.
  void sendRun(std::string_view bearer, const std::string& collection, const std::string& id,
               std::string replay, Respond respond);
  // The same, waiting for the answer.
  Reply sendRun(std::string_view bearer, const std::string& collection, const std::string& id,
                std::string replay);
  // The replay of the ranked score `collection`/`id`, to anyone (404 when none is kept).
  Reply fetchRun(const std::string& collection, const std::string& id);
  Reply query(std::string_view bearer, const platform::wire::Json& body);
  // The answer to a query when memory alone gives it (a ranking whose top ten is fresh), so the
  // caller may answer at once instead of queueing it for a store thread.
  std::optional<Reply> queryFromMemory(const platform::Query& query);
  // One document, as the asking account may see it (404 when there is none).
  Reply read(std::string_view bearer, const std::string& collection, const std::string& id);

  // A lost password: the code is mailed (only when the address has an account, but the answer
  // is the same either way); with the right code a new password is set and a session opened.
  Reply requestPasswordReset(const platform::wire::Json& body, std::string_view address);
  Reply confirmPasswordReset(const platform::wire::Json& body, std::string_view address);
  // Ends the session the bearer presents, at once on this server.
  Reply signOut(std::string_view bearer);
  // Deletes expired sessions and reset codes from the store.
  platform::SweepResult sweepExpired() { return store_.sweepExpired(platform::timestampNow()); }

  // What this server remembers of the account (empty: of every account) is out of date: its
  // sessions are checked in the store again at their next request.
  void accountChanged(const std::string& accountId);
  // A score collection may have changed through another server sharing the store (or, named
  // kAccountsChanged, the accounts: a ban drops every session this server trusts).
  void collectionChanged(const CollectionChange& change);

  Store& store() { return store_; }
  Telemetry& telemetry() { return *telemetry_; }
  // The place a score has in its game's ranking ({"collection", "score"} -> {"place"}): one more
  // than the number of higher scores. The same for everyone, so it needs no session.
  Reply rank(const platform::wire::Json& body);
  // What a rank body asks, or the reply that refuses it.
  struct RankAsked {
    std::string collection;
    std::int32_t score = 0;
  };
  static std::variant<RankAsked, Reply> readRank(const platform::wire::Json& body);
  // The place when memory alone gives it (the game's scores are loaded), so the caller may answer
  // at once instead of queueing it for a thread that may wait for the store.
  std::optional<Reply> rankFromMemory(const RankAsked& asked);

 private:
  struct Caller {
    std::optional<platform::Account> account;
    std::optional<Reply> refusal;  // the session could not be read, or is not valid
  };

  Caller caller(std::string_view bearer, bool required);
  // Checks the write for the account (none: no one is signed in) and hands it to the store.
  void writeFor(const std::optional<platform::Account>& account, const std::string& collection,
                const std::string& id, const platform::wire::Json& body, Respond respond);
  // A score the verified runs ranked: the rankings in memory take it.
  void noteRanked(const std::string& collection, const platform::Document& document);
  Reply openSession(const platform::StoredAccount& account);
  // After a right password: stores a hash of it at the current cost when the stored one is of another
  // (the cost has risen since it was made, most often).
  void renewOutdatedHash(const platform::StoredAccount& account, std::string_view password);
  std::optional<Reply> limited(std::string_view address);
  // Logs and counts a key the rate limits have just locked.
  void noteLock(const std::string& what);
  // The answer to an account the operator has banned, or to a store that cannot say.
  std::optional<Reply> refuseBanned(const std::string& accountId);

  Store& store_;
  const ServiceOptions options_;
  std::shared_ptr<Telemetry> telemetry_;
  AttemptLimiter failedSignIns_;
  AttemptLimiter addressAttempts_;
  AttemptLimiter resetCodeRequests_;
  TopTenCache rankings_;
  ScoreRanks ranks_;
  SessionCache sessions_;
  VerifiedRuns runs_;  // last: its threads use the rest
};

}  // namespace server
