/*
 * Answers the competition server's requests: sign-up, sign-in, renames, documents, queries, ranks
 * and runs. A request that depends on who asks goes through caller(), which looks in the session
 * cache before it asks the store. Writes and runs answer through a Respond callback; their
 * blocking forms wait on a semaphore until it is called. Rankings and places come from caches that
 * noteRanked() and collectionChanged() keep up with new scores. The session cache skips the ban
 * check, so news about accounts has to clear it.
 */
#include "server/competition_service.h"

#include <fmt/format.h>

#include <limits>
#include <memory>
#include <semaphore>

#include "platform/cloud/credential_checks.h"
#include "platform/cloud/document_checks.h"
#include "platform/cloud/session_token.h"
#include "platform/cloud/store_rules.h"
#include "server/client_address.h"
#include "server/replies.h"
#include "server/store_failure.h"

namespace server {

namespace {

using platform::AuthError;
using platform::AuthErrorCode;
using platform::wire::Json;

// Leaves the password hash behind, so that it goes neither into the session cache nor into a
// reply.
platform::Account publicPart(const platform::StoredAccount& account) {
  return {account.id, account.email, account.displayName};
}

// The e-mail and password of a sign-up or sign-in body, read in place; empty texts where they are
// missing, so the credential checks answer with their own codes. The password is not wiped after
// use: by the time it is read here it is already in the connection's read buffer, in the request
// body and in the parsed JSON, none of which this server can wipe, so wiping one more copy would
// only pretend. Viewing the body's own texts at least makes no further copies.
struct Credentials {
  // Both views point into the parsed body and hold only while that Json lives unchanged; whatever
  // must last longer needs a copy, as the account stored by createAccount() has.
  std::string_view email;
  std::string_view password;
};

// None when the body is not an object or a member has another type: {"email": 5} gives none and so
// a 400, while {} gives two empty texts that go on to the credential checks.
std::optional<Credentials> credentialsOf(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  Credentials credentials;
  for (auto [name, target] :
       {std::pair{"email", &credentials.email}, std::pair{"password", &credentials.password}}) {
    const auto it = body.find(name);
    if (it == body.end()) continue;
    if (!it->is_string()) return std::nullopt;
    *target = it->get_ref<const std::string&>();
  }
  return credentials;
}

}  // namespace

// telemetry_ falls back to a Telemetry of its own, so the other methods use it without a null
// check. It is dereferenced while runs_ is built, so the class must declare it before runs_. The
// callback given to runs_ captures `this` and reaches rankings_ and ranks_ through noteRanked(),
// so both must be alive whenever it runs.
CompetitionService::CompetitionService(Store& store, ServiceOptions options)
    : store_(store),
      options_(options),
      telemetry_(options.telemetry ? options.telemetry : std::make_shared<Telemetry>()),
      failedSignIns_(options.failedSignInsPerAccount, options.attemptWindow),
      addressAttempts_(options.attemptsPerAddress, options.attemptWindow),
      resetCodeRequests_(options.resetCodesPerEmail, options.attemptWindow),
      rankings_(options.rankingMaxAge),
      sessions_(options.sessionCacheMaxAge),
      runs_(store, *telemetry_, options.runVerifier, options.verifierThreads,
            [this](const std::string& collection, const platform::Document& document) {
              noteRanked(collection, document);
            }) {
  store_.watchAccounts([this](const std::string& accountId) { accountChanged(accountId); });
  // Failures go to the server's log when it has one; a quiet service leaves them on stderr.
  if (options.telemetry) {
    // The callback holds its own share of the telemetry instead of `this`, so the log it writes to
    // lives as long as the callback does.
    store_.logFailuresTo([telemetry = telemetry_](std::string_view cause) {
      telemetry->log().error("store failure: {}", cause);
    });
  }
}

CompetitionService::~CompetitionService() {
  // The store is only referenced here and may outlive the service. Empty callbacks replace the
  // ones set in the constructor, one of which holds `this`.
  store_.logFailuresTo({});
  store_.watchAccounts({});
}

void CompetitionService::accountChanged(const std::string& accountId) {
  // An empty id stands for no single account, so the whole cache goes; each session is then
  // checked against the store at its next use.
  if (accountId.empty()) return sessions_.clear();
  sessions_.forgetAccount(accountId);
}

// None means the request may go on. Sign-ups and sign-ins share this count, and a success does not
// clear it, unlike the count of failures per account.
std::optional<Reply> CompetitionService::limited(std::string_view address) {
  const auto key = clientAddressKey(address);
  if (!addressAttempts_.attempt(key)) {
    return failed(
        AuthError{AuthErrorCode::TooManyAttempts, "too many sign-in attempts from this address; try later"});
  }
  // The attempt that takes the last place still passes, and it is the one that logs the lock. With
  // 20 allowed, the 20th is let through and logged, and the 21st is refused above without another
  // log line.
  if (addressAttempts_.exhausted(key)) noteLock(fmt::format("the address {}", key));
  return std::nullopt;
}

// The seconds logged are the length of the whole window. The window began at its first counted
// attempt, so the lock may end sooner than that.
void CompetitionService::noteLock(const std::string& what) {
  telemetry_->metrics().rateLimitLocked();
  telemetry_->log().warn("rate limit: {} may not sign in or sign up for {} s", what,
                         options_.attemptWindow.count());
}

// A store that cannot tell whether the account is banned refuses the request with a 500 instead of
// letting it through.
std::optional<Reply> CompetitionService::refuseBanned(const std::string& accountId) {
  const auto ban = store_.banOf(accountId);
  if (ban.error) return failed(500, *ban.error);
  if (!ban.reason) return std::nullopt;
  return failed(
      AuthError{AuthErrorCode::AccountBanned, fmt::format("the account is banned: {}", *ban.reason)});
}

// kAccountsChanged is not a score collection, so its news stops at the sessions; other news goes
// to both score caches, which hold separate views of the same collections.
void CompetitionService::collectionChanged(const CollectionChange& change) {
  if (change.collection == kAccountsChanged) {
    telemetry_->log().info(
        "accounts may have changed (a ban, an unban, or news missed while the store was out of reach): every "
        "session is checked again");
    return sessions_.clear();
  }
  rankings_.changed(change);
  ranks_.changed(change);
}

// The store gets only the hash of the token, and the token itself goes out once, in this reply.
// The session is stored first, so a client is not handed a token that the store failed to record.
Reply CompetitionService::openSession(const platform::StoredAccount& account) {
  const auto token = platform::newSessionToken();
  const auto expires = platform::sessionExpiryAfterUse(platform::timestampNow());
  if (auto error = store_.addSession(platform::sessionTokenHash(token), account.id, expires)) {
    return failed(500, *error);
  }
  return {200, {{"account", platform::wire::toJson(publicPart(account))}, {"session", token}}};
}

Reply CompetitionService::createAccount(const Json& body, std::string_view address) {
  const auto credentials = credentialsOf(body);
  if (!credentials) return failed(400, "a sign-up needs \"email\" and \"password\" texts");
  if (auto error = platform::checkNewAccountCredentials(credentials->email, credentials->password))
    return failed(*error);
  // Malformed credentials are turned away before this point and do not use up the address's
  // attempts. Hashing and the store come after it, so a refused address costs neither.
  if (auto refusal = limited(address)) return *refusal;
  const auto hash = platform::hashPassword(credentials->password, options_.hashCost);
  if (!hash) return failed(500, "cannot hash the password: not enough memory");
  const platform::StoredAccount account{platform::newAccountId(), std::string(credentials->email), "", *hash};
  if (auto error = store_.addAccount(account, platform::timestampNow())) return failed(*error);
  return openSession(account);
}

// The order of the checks matters: the form of the credentials, the address's limit, the account's
// limit, the password, and last the ban. Each step that fails ends the sign-in with its own
// answer.
Reply CompetitionService::signIn(const Json& body, std::string_view address) {
  const auto credentials = credentialsOf(body);
  if (!credentials) return failed(400, "a sign-in needs \"email\" and \"password\" texts");
  if (auto error = platform::checkSignInCredentials(credentials->email, credentials->password))
    return failed(*error);
  if (auto refusal = limited(address)) return *refusal;
  // Each sign-in counts as failed until its password is found right, so that sign-ins sent together
  // cannot all pass the check before any of them has failed.
  const auto accountKey = platform::emailKey(credentials->email);
  // This comes before the password is looked at, so once the allowance is used up even the right
  // password is refused until the window ends. An unknown e-mail or a store failure below also
  // leaves its attempt counted.
  if (!failedSignIns_.attempt(accountKey)) {
    return failed(
        AuthError{AuthErrorCode::TooManyAttempts, "too many failed sign-ins for this account; try later"});
  }
  const auto lookup = store_.accountByEmail(credentials->email);
  if (lookup.error) return failed(500, *lookup.error);
  if (!lookup.account) {
    return failed(AuthError{AuthErrorCode::UserNotFound, "there is no account for this e-mail address"});
  }
  if (!platform::verifyPassword(lookup.account->passwordHash, credentials->password)) {
    // True when the attempt counted above was the last one allowed, so the lock is logged as it
    // begins. The log names the account's id and not its e-mail address.
    if (failedSignIns_.exhausted(accountKey)) noteLock(fmt::format("the account {}", lookup.account->id));
    return failed(AuthError{AuthErrorCode::WrongPassword, "the password is wrong"});
  }
  // Takes back the attempt counted above together with earlier failures, so that an owner who
  // signs in often is not locked out.
  failedSignIns_.forget(accountKey);
  renewOutdatedHash(*lookup.account, credentials->password);
  // Asked only after the password is found right, so someone who does not know it gets the
  // wrong-password answer and learns nothing of the ban.
  if (auto refusal = refuseBanned(lookup.account->id)) return *refusal;
  return openSession(*lookup.account);
}

void CompetitionService::renewOutdatedHash(const platform::StoredAccount& account,
                                           std::string_view password) {
  // A new hash needs the plain password, which is at hand only during a sign-in, so outdated
  // hashes are renewed here, one account at a time.
  if (!platform::needsRehash(account.passwordHash, options_.hashCost)) return;
  // The sign-in stands either way: the old hash still verifies, and the next sign-in tries again.
  const auto hash = platform::hashPassword(password, options_.hashCost);
  if (!hash)
    return telemetry_->log().error("signed in, but the password hash was not renewed: not enough memory");
  if (auto error = store_.rehashPassword(account.id, account.passwordHash, *hash))
    telemetry_->log().error("signed in, but the password hash of {} was not renewed: {}", account.id, *error);
}

// Gives an account, a refusal, or neither: neither means that no bearer was sent and `required` is
// false. A bearer that was sent but does not hold is refused even when none is required, so
// callers must look at `refusal` first.
CompetitionService::Caller CompetitionService::caller(std::string_view bearer, bool required) {
  if (bearer.empty()) {
    if (required) return {std::nullopt, failed(401, "no account is signed in")};
    return {};
  }
  const auto hash = platform::sessionTokenHash(bearer);
  // A session found here skips both the store's check and the ban check. A ban therefore takes
  // effect on it once accountChanged() or collectionChanged() drops it from the cache, or once the
  // entry is too old.
  if (auto known = sessions_.find(hash)) return {std::move(known), std::nullopt};
  const auto check = store_.checkSession(hash, platform::timestampNow());
  if (check.error) return {std::nullopt, failed(500, *check.error)};
  if (check.refusal) return {std::nullopt, failed(401, fmt::format("{}; sign in again", *check.refusal))};
  // The ban is checked before the session is remembered, so an account found banned here does not
  // enter the cache.
  if (auto refusal = refuseBanned(check.account->id)) return {std::nullopt, std::move(refusal)};
  auto account = publicPart(*check.account);
  sessions_.remember(hash, account);
  return {std::move(account), std::nullopt};
}

Reply CompetitionService::currentAccount(std::string_view bearer) {
  auto who = caller(bearer, true);
  if (who.refusal) return *who.refusal;
  return {200, {{"account", platform::wire::toJson(*who.account)}}};
}

Reply CompetitionService::setDisplayName(std::string_view bearer, const Json& body) {
  auto who = caller(bearer, true);
  if (who.refusal) return *who.refusal;
  const auto name = body.is_object() ? body.find("displayName") : body.end();
  if (!body.is_object() || name == body.end() || !name->is_string())
    return failed(400, "a rename needs a \"displayName\" text");
  const auto displayName = name->get<std::string>();
  if (auto error = platform::checkDisplayName(displayName))
    return failed(400, fmt::format("display name refused: {}", *error));
  if (auto error = store_.renameAccount(who.account->id, displayName)) return failed(409, *error);
  // Cached sessions hold a copy of the account with the old name, and writeFor() hands that
  // account to the write rule. Dropping them makes the next request read the new name from the
  // store.
  sessions_.forgetAccount(who.account->id);
  who.account->displayName = displayName;
  return {200, {{"account", platform::wire::toJson(*who.account)}}};
}

// Blocking form of writeFor(). The callback refers to locals of this call, which stay valid
// because acquire() waits for it; a Respond that is never called would block this thread for good.
Reply CompetitionService::write(std::string_view bearer, const std::string& collection, const std::string& id,
                                const Json& body) {
  auto who = caller(bearer, false);
  if (who.refusal) return *who.refusal;
  Reply reply;
  std::binary_semaphore answered{0};
  writeFor(who.account, collection, id, body, [&](Reply outcome) {
    reply = std::move(outcome);
    answered.release();
  });
  answered.acquire();
  return reply;
}

// Starts a write without waiting for the store. False leaves `respond` untouched, so the caller
// can still answer by a blocking way such as write(). True means `respond` was handed on, and a
// refusal may already have been answered through it before this returns.
bool CompetitionService::startWrite(std::string_view bearer, const std::string& collection,
                                    const std::string& id, const Json& body, Respond& respond) {
  if (!store_.queuesWrites()) return false;
  std::optional<platform::Account> account;
  if (!bearer.empty()) {
    // Only the cache is asked, as checking the session in the store would make this thread wait. A
    // session that is not cached gives false, even if it is valid.
    account = sessions_.find(platform::sessionTokenHash(bearer));
    if (!account) return false;
  }
  writeFor(account, collection, id, body, std::move(respond));
  return true;
}

// Each check that fails answers through `respond` and returns, so nothing is queued for a
// malformed write. Once queued, the write is answered by its completion callback, which may run
// after this call is over; that is why the callbacks own copies and hold no references to the
// parameters.
void CompetitionService::writeFor(const std::optional<platform::Account>& account,
                                  const std::string& collection, const std::string& id, const Json& body,
                                  Respond respond) {
  std::string why;
  const auto member = body.is_object() ? body.find("fields") : body.end();
  if (!body.is_object() || member == body.end()) return respond(failed(400, "a write needs \"fields\""));
  auto read = platform::wire::readFields(*member, why);
  if (!read) return respond(failed(400, fmt::format("write refused: {}", why)));
  if (auto error = platform::checkCollectionName(collection))
    return respond(failed(400, fmt::format("write refused: {}", *error)));
  if (auto error = platform::checkDocumentId(id))
    return respond(failed(400, fmt::format("write refused: {}", *error)));
  if (auto error = platform::checkFields(*read))
    return respond(failed(400, fmt::format("write refused: {}", *error)));

  // The client's fields as sent: the rule judges them against the stored document (for a score,
  // the player's claim). The store writes a copy of its own, with the server's timestamps in it.
  // A score is kept as the player's claim, apart from the ranked scores: only a verified run
  // ranks one.
  const bool claim = platform::isScoreCollection(collection);
  // The rule takes its copy of the fields here, before the next statement moves them into the
  // store. It also keeps the collection the client named, so a score is judged under that name
  // although it is stored in the claim collection.
  auto rule = [collection, id, fields = *read, account](const platform::Document* stored) {
    return platform::refuseClientWrite(collection, id, fields, account, stored);
  };
  store_.queueWrite(claim ? claimCollection(collection) : collection, id, std::move(*read), std::move(rule),
                    [id, claim, respond = std::move(respond)](platform::WriteResult result) {
                      // Refusals by the rule and other errors of the write arrive in the same
                      // `error`, so both are answered with 403.
                      if (!result.ok()) return respond(failed(403, *result.error));
                      // "pending" tells the client that the score is kept as a claim and is not
                      // ranked yet.
                      if (claim) return respond({200, {{"id", id}, {"pending", true}}});
                      respond({200, {{"id", id}}});
                    });
}

void CompetitionService::noteRanked(const std::string& collection, const platform::Document& document) {
  rankings_.written(collection, document);
  // std::get_if gives null for a score of another type, and such a document reaches the rankings
  // but not the places.
  if (const auto* score = std::get_if<std::int32_t>(document.find("score")))
    ranks_.written(collection, document.id, *score);
}

namespace {

// The status a refusal of a sent run is answered with.
unsigned runRefusalStatus(platform::RunRefusal::Cause cause) {
  using Cause = platform::RunRefusal::Cause;
  // There is no default case, so a cause without a status of its own leaves the switch and gets
  // the 400 below.
  switch (cause) {
    case Cause::NotScores:
      return 404;
    case Cause::SignedOut:
      return 401;
    case Cause::NotOwner:
      return 403;
    case Cause::TooLarge:
      return 413;
  }
  return 400;
}

// The error is looked at before the state, since a run whose handling failed has no verdict to
// report. A pending run is a 200 like a verified one, so clients have to read "state" and not only
// the status.
Reply runReply(const std::string& id, const RunOutcome& outcome) {
  const auto& result = outcome.result;
  if (result.error) return failed(500, *result.error);
  switch (result.state) {
    case platform::RunState::Verified:
      return {200, {{"id", id}, {"state", "verified"}, {"score", result.score}}};
    case platform::RunState::Pending:
      return {200, {{"id", id}, {"state", "pending"}}};
    case platform::RunState::Refused:
      break;
  }
  // A refused run gets 409 when the outcome is marked `otherVersion` and 422 otherwise, so a
  // client can tell the two apart without reading the reason.
  const unsigned status = outcome.otherVersion ? 409 : 422;
  auto body = platform::wire::errorBody(1, fmt::format("run refused: {}", result.reason));
  body["state"] = "refused";
  body["reason"] = result.reason;
  return {status, std::move(body)};
}

}  // namespace

void CompetitionService::sendRun(std::string_view bearer, const std::string& collection,
                                 const std::string& id, std::string replay, Respond respond) {
  auto who = caller(bearer, true);
  if (who.refusal) return respond(*who.refusal);
  // The size is taken while `replay` still holds the run; further down it is moved into submit().
  // This check comes before the one for an empty run, so a wrong owner or collection is reported
  // first.
  if (auto refusal = platform::refuseClientRun(collection, id, replay.size(), who.account))
    return respond(failed(runRefusalStatus(refusal->cause), refusal->message));
  if (replay.empty()) return respond(failed(400, "run refused: the run is empty"));
  runs_.submit(
      *who.account, collection, id, std::move(replay), options_.runVerdictWait,
      [id, respond = std::move(respond)](const RunOutcome& outcome) { respond(runReply(id, outcome)); });
}

// Blocking form: passing a callback picks the overload above, and acquire() keeps the locals it
// refers to alive until the answer is in.
Reply CompetitionService::sendRun(std::string_view bearer, const std::string& collection,
                                  const std::string& id, std::string replay) {
  Reply reply;
  std::binary_semaphore answered{0};
  sendRun(bearer, collection, id, std::move(replay), [&](Reply outcome) {
    reply = std::move(outcome);
    answered.release();
  });
  answered.acquire();
  return reply;
}

// Takes no bearer, so a ranked run can be fetched without signing in. The replay is sent as raw
// bytes through the reply's shared text, and the JSON body stays empty.
Reply CompetitionService::fetchRun(const std::string& collection, const std::string& id) {
  if (!platform::isScoreCollection(collection))
    return failed(404, fmt::format("\"{}\" is not a score collection", collection));
  if (auto error = platform::checkDocumentId(id)) return failed(400, fmt::format("read refused: {}", *error));
  auto lookup = store_.rankedReplay(collection, id);
  if (lookup.error) return failed(500, *lookup.error);
  if (!lookup.replay) return failed(404, "there is no ranked run of this player");
  return {
      200, {}, std::make_shared<const std::string>(std::move(*lookup.replay)), "application/octet-stream"};
}

namespace {

// Moves each document out of the vector, so the caller must not use the documents afterwards. What
// is left in the JSON is what visibleToClient() lets `reader` see.
Json documentsJson(std::vector<platform::Document>& documents, const std::string& collection,
                   const std::optional<platform::Account>& reader) {
  auto out = Json::array();
  for (auto& document : documents) {
    out.push_back(platform::wire::toJson(platform::visibleToClient(collection, std::move(document), reader)));
  }
  return out;
}

}  // namespace

// None means the answer is not at hand in memory and the caller has to go through query(), which
// may ask the store.
std::optional<Reply> CompetitionService::queryFromMemory(const platform::Query& query) {
  if (!TopTenCache::serves(query)) return std::nullopt;
  // The rendered text is shared between clients, so it is made for no reader in particular. The
  // `replace` handler puts a replacement character where a text is not valid UTF-8; the default
  // one would throw.
  auto text = rankings_.peekRendered(query, [&](std::vector<platform::Document> documents) {
    return Json{{"documents", documentsJson(documents, query.collection, std::nullopt)}}.dump(
        -1, ' ', false, Json::error_handler_t::replace);
  });
  if (!text) return std::nullopt;
  return Reply{200, {}, std::move(text)};
}

Reply CompetitionService::query(std::string_view bearer, const Json& body) {
  std::string why;
  const auto query = platform::wire::readQuery(body, why);
  if (!query) return failed(400, fmt::format("query refused: {}", why));
  // A ranking is the same for everyone: it needs no session check, and costs no store round trip.
  auto who = TopTenCache::serves(*query) ? Caller{} : caller(bearer, false);
  if (who.refusal) return *who.refusal;
  if (auto error = platform::checkCollectionName(query->collection))
    return failed(400, fmt::format("query refused: {}", *error));
  // The rule judges the query as the client sent it, before a nickname's holder is put into the
  // copy below.
  if (auto refusal = platform::refuseClientQuery(*query, who.account)) return failed(403, *refusal);
  auto asked = *query;
  if (const auto* nickname = platform::nicknameChecked(*query)) {
    const auto holder = store_.nicknameHolder(*nickname);
    if (holder.error) return failed(500, *holder.error);
    // Only the copy is changed, and the collection stays the same. When nobody holds the nickname,
    // the value stays as asked and the query runs with it.
    if (holder.holder) asked.whereEqual->value = *holder.holder;
  }
  const auto load = [this](const platform::Query& q) { return store_.query(q); };
  auto result = TopTenCache::serves(asked) ? rankings_.read(asked, load) : load(asked);
  if (!result.ok()) return failed(400, *result.error);
  auto documents = Json::array();
  for (auto& document : result.documents) {
    documents.push_back(platform::wire::toJson(
        platform::visibleToClient(query->collection, std::move(document), who.account)));
  }
  return {200, {{"documents", std::move(documents)}}};
}

namespace {

// {"place": N}, rendered at once: the answer is small and asked often.
Reply placeReply(std::size_t place) {
  // Doubled braces stand for single ones in the format, so place 3 gives {"place":3}.
  return {200, {}, std::make_shared<const std::string>(fmt::format(R"({{"place":{}}})", place))};
}

}  // namespace

// Gives either the checked question or the reply that refuses it, so rank() and a caller of
// rankFromMemory() can share one reading of the body.
std::variant<CompetitionService::RankAsked, Reply> CompetitionService::readRank(const Json& body) {
  const auto collection = body.is_object() ? body.find("collection") : body.end();
  const auto score = body.is_object() ? body.find("score") : body.end();
  if (!body.is_object() || collection == body.end() || !collection->is_string() || score == body.end() ||
      !score->is_number_integer())
    return failed(400, "a rank needs a \"collection\" text and a \"score\" integer");
  auto name = collection->get<std::string>();
  if (!platform::isScoreCollection(name))
    return failed(400, fmt::format("rank refused: \"{}\" is not a score collection", name));
  // The sign decides which type is compared. Read as signed, 18446744073709551615 would turn into
  // -1 and pass, so unsigned numbers are compared as unsigned: 3000000000 is above 2147483647 and
  // refused. A negative one such as -5 takes the other branch and passes.
  const bool inRange = score->is_number_unsigned()
                           ? score->get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                           : score->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                 score->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
  if (!inRange) return failed(400, "rank refused: the score is out of range");
  return RankAsked{std::move(name), static_cast<std::int32_t>(score->get<std::int64_t>())};
}

// Does not ask the store: none means the place is not known from memory, and rank() has to answer.
std::optional<Reply> CompetitionService::rankFromMemory(const RankAsked& asked) {
  const auto place = ranks_.placeFromMemory(asked.collection, asked.score);
  if (!place) return std::nullopt;
  return placeReply(*place);
}

Reply CompetitionService::rank(const Json& body) {
  auto read = readRank(body);
  if (auto* refusal = std::get_if<Reply>(&read)) return std::move(*refusal);
  const auto& asked = std::get<RankAsked>(read);
  // The loader is only handed over here; ranks_ calls it when it needs the collection's scores
  // from the store.
  const auto place = ranks_.placeOf(asked.collection, asked.score,
                                    [this](const std::string& c) { return store_.scores(c); });
  if (place.error) return failed(500, *place.error);
  return placeReply(place.place);
}

Reply CompetitionService::read(std::string_view bearer, const std::string& collection,
                               const std::string& id) {
  auto who = caller(bearer, false);
  if (who.refusal) return *who.refusal;
  if (auto error = platform::checkCollectionName(collection))
    return failed(400, fmt::format("read refused: {}", *error));
  if (auto error = platform::checkDocumentId(id)) return failed(400, fmt::format("read refused: {}", *error));
  // The rule comes before the store is asked, so a forbidden document is answered with 403 whether
  // it exists or not.
  if (auto refusal = platform::refuseClientRead(collection, id, who.account)) return failed(403, *refusal);
  auto result = store_.get(collection, id);
  if (!result.ok()) return failed(500, *result.error);
  // front() below needs at least one document, so an empty result has to leave here.
  if (result.documents.empty()) return failed(404, "there is no such document");
  return {200,
          {{"document", platform::wire::toJson(platform::visibleToClient(
                            collection, std::move(result.documents.front()), who.account))}}};
}

}  // namespace server
