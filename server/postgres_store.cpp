#include "server/postgres_store.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <pqxx/pqxx>
#include <semaphore>
#include <set>

#include "platform/cloud/competition_games.h"
#include "platform/cloud/credential_checks.h"
#include "platform/cloud/document_codec.h"
#include "platform/cloud/document_table.h"
#include "platform/cloud/nickname_key.h"
#include "platform/cloud/store_rules.h"
#include "platform/remote/wire.h"
#include "server/store_failure.h"
#include "server/thread_name.h"

namespace server {

namespace {

using platform::AccountLookup;
using platform::QueryResult;

constexpr const char* kChannel = "arcadehub_scores";
constexpr const char* kAccountsChannel = "arcadehub_accounts";
// Writes waiting together commit in one transaction (one flush to disk for all of them), on a few
// threads at once.
constexpr std::size_t kMaxBatch = 64;
constexpr std::size_t kCommitters = 16;
// How often a batch reads and judges again documents that other servers keep changing under it.
constexpr int kAttempts = 64;
// Documents whose body as last written a store keeps, to spare a read before the next write.
constexpr std::size_t kKnownBodies = 100'000;
constexpr std::int64_t kMigrationLock = 87870001;

// Each entry brings the schema from the version of its index to the next. Append, never edit:
// a store made by an earlier server has run the entries before its version already.
// Texts compare byte by byte (COLLATE "C"), as in the SQLite store. field_index holds the fields
// that queries filter or order on (which ones: platform::isIndexedField): `kind` ranks the types
// (0 null, 1 number, 2 timestamp, 3 text) so different types never compare equal; numbers and
// timestamps (microseconds) in `num`, texts in `txt`.
constexpr std::array<const char*, 5> kMigrations = {
    R"sql(
CREATE TABLE documents (
  collection text COLLATE "C" NOT NULL,
  id text COLLATE "C" NOT NULL,
  body text NOT NULL,
  PRIMARY KEY (collection, id)
);
CREATE TABLE field_index (
  collection text COLLATE "C" NOT NULL,
  id text COLLATE "C" NOT NULL,
  field text COLLATE "C" NOT NULL,
  kind smallint NOT NULL,
  num double precision,
  txt text COLLATE "C",
  PRIMARY KEY (collection, id, field)
);
CREATE INDEX field_lookup ON field_index (collection, field, kind DESC, num DESC NULLS LAST, txt DESC NULLS LAST, id);
CREATE TABLE accounts (
  id text PRIMARY KEY,
  email text NOT NULL,
  email_key text NOT NULL UNIQUE,
  password_hash text NOT NULL,
  display_name text COLLATE "C" NOT NULL DEFAULT '',
  created_at bigint NOT NULL
);
CREATE UNIQUE INDEX account_display_name ON accounts (display_name) WHERE display_name <> '';
CREATE TABLE sessions (
  token_hash text PRIMARY KEY,
  account_id text NOT NULL,
  expires_at bigint NOT NULL
);
CREATE INDEX session_expiry ON sessions (expires_at);
)sql",
    // Nickname keys (platform::nicknameKey), filled
    // in by fillNicknameKeys.
    R"sql(
ALTER TABLE accounts ADD COLUMN name_key text COLLATE "C";
CREATE UNIQUE INDEX account_name_key ON accounts (name_key);
CREATE TABLE reserved_names (
  name_key text COLLATE "C" PRIMARY KEY,
  display_name text COLLATE "C" NOT NULL
);
)sql",
    // Password resets; sign-outs end an account's sessions.
    R"sql(
CREATE TABLE reset_codes (
  email_key text PRIMARY KEY,
  code_hash text NOT NULL,
  expires_at bigint NOT NULL,
  tries_left integer NOT NULL
);
CREATE INDEX reset_code_expiry ON reset_codes (expires_at);
CREATE INDEX session_account ON sessions (account_id);
)sql",
    // Moderation, the operators' audit, and periods.
    R"sql(
CREATE TABLE bans (
  nickname text COLLATE "C" PRIMARY KEY,
  account_id text NOT NULL,
  reason text NOT NULL,
  banned_at bigint NOT NULL
);
CREATE INDEX ban_account ON bans (account_id);
CREATE TABLE withheld_documents (
  entry bigserial PRIMARY KEY,
  collection text COLLATE "C" NOT NULL,
  id text COLLATE "C" NOT NULL,
  body text NOT NULL,
  cause text NOT NULL,
  withheld_at bigint NOT NULL
);
CREATE INDEX withheld_by_id ON withheld_documents (id, cause);
CREATE TABLE audit (
  entry bigserial PRIMARY KEY,
  at bigint NOT NULL,
  action text NOT NULL,
  subject text NOT NULL,
  detail text NOT NULL
);
CREATE TABLE periods (
  number integer PRIMARY KEY,
  started_at bigint,
  closed_at bigint NOT NULL
);
CREATE TABLE standings (
  period integer NOT NULL,
  game text NOT NULL,
  place integer NOT NULL,
  nickname text NOT NULL,
  score integer NOT NULL,
  PRIMARY KEY (period, game, place)
);
CREATE TABLE archived_documents (
  period integer NOT NULL,
  collection text COLLATE "C" NOT NULL,
  id text COLLATE "C" NOT NULL,
  body text NOT NULL,
  PRIMARY KEY (period, collection, id)
);
)sql",
    // Runs sent to be verified, and the replays of ranked scores.
    R"sql(
CREATE TABLE pending_runs (
  number bigserial PRIMARY KEY,
  collection text COLLATE "C" NOT NULL,
  id text COLLATE "C" NOT NULL,
  account_id text NOT NULL,
  replay bytea NOT NULL,
  received_at bigint NOT NULL,
  UNIQUE (collection, id)
);
CREATE TABLE ranked_replays (
  collection text COLLATE "C" NOT NULL,
  id text COLLATE "C" NOT NULL,
  replay bytea NOT NULL,
  PRIMARY KEY (collection, id)
);
)sql"};
constexpr std::size_t kNicknameKeysVersion = 2;

// Starts from the index entries, so a document without the field has no row here and is missing
// from the results of a filter or an order on that field.
constexpr const char* kDocumentJoin =
    "SELECT d.id, d.body FROM field_index AS f JOIN documents AS d ON d.collection = f.collection AND d.id = "
    "f.id ";

constexpr const char* kOrderedBy =
    "WHERE f.collection = $1 AND f.field = $2 "
    "ORDER BY f.kind DESC, f.num DESC NULLS LAST, f.txt DESC NULLS LAST, f.id ";

// The documents of a batch ($1 to $4) replaced where their body is still the one expected, or added
// where there was none (expected null): `updated` and `inserted` name those written.
constexpr const char* kPutBodies =
    "WITH w AS (SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[]) "
    "AS w (collection, id, body, expected)), "
    "updated AS (UPDATE documents AS d SET body = w.body FROM w "
    "WHERE d.collection = w.collection AND d.id = w.id AND d.body = w.expected RETURNING d.collection, "
    "d.id), "
    "inserted AS (INSERT INTO documents (collection, id, body) "
    "SELECT collection, id, body FROM w WHERE expected IS NULL "
    "ON CONFLICT (collection, id) DO NOTHING RETURNING collection, id)";

constexpr std::size_t kRankingLimit = 10;

const std::pair<const char*, std::string> kStatements[] = {
    {"account_by_email", "SELECT id, email, display_name, password_hash FROM accounts WHERE email_key = $1"},
    {"account_by_id", "SELECT id, email, display_name, password_hash FROM accounts WHERE id = $1"},
    {"add_account",
     "INSERT INTO accounts (id, email, email_key, password_hash, created_at) VALUES ($1, $2, $3, $4, $5) "
     "ON CONFLICT (email_key) DO NOTHING"},
    {"rename_account",
     "UPDATE accounts SET display_name = $2, name_key = $3 WHERE id = $1 AND display_name = ''"},
    {"name_holder",
     "SELECT 1 FROM accounts WHERE (name_key = $2 OR display_name = $3) AND id <> $1 UNION ALL "
     "SELECT 1 FROM reserved_names WHERE name_key = $2"},
    {"name_key_holder",
     "SELECT display_name FROM accounts WHERE name_key = $1 UNION ALL "
     "SELECT display_name FROM reserved_names WHERE name_key = $1 LIMIT 1"},
    {"add_session", "INSERT INTO sessions (token_hash, account_id, expires_at) VALUES ($1, $2, $3)"},
    {"session_account",
     "SELECT a.id, a.email, a.display_name, a.password_hash, s.expires_at FROM sessions AS s "
     "JOIN accounts AS a ON a.id = s.account_id WHERE s.token_hash = $1"},
    {"renew_session", "UPDATE sessions SET expires_at = $2 WHERE token_hash = $1"},
    // Password resets and sign-outs.
    {"put_reset_code",
     "INSERT INTO reset_codes (email_key, code_hash, expires_at, tries_left) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (email_key) DO UPDATE SET code_hash = excluded.code_hash, expires_at = "
     "excluded.expires_at, "
     "tries_left = excluded.tries_left"},
    {"take_reset_try",
     "UPDATE reset_codes SET tries_left = tries_left - 1 WHERE email_key = $1 "
     "RETURNING code_hash, expires_at, tries_left"},
    {"remove_reset_code", "DELETE FROM reset_codes WHERE email_key = $1"},
    {"set_password", "UPDATE accounts SET password_hash = $2 WHERE id = $1"},
    {"rehash_password", "UPDATE accounts SET password_hash = $3 WHERE id = $1 AND password_hash = $2"},
    {"revoke_session", "DELETE FROM sessions WHERE token_hash = $1"},
    {"revoke_account_sessions", "DELETE FROM sessions WHERE account_id = $1"},
    {"sweep_sessions", "DELETE FROM sessions WHERE expires_at <= $1"},
    {"sweep_reset_codes", "DELETE FROM reset_codes WHERE expires_at <= $1"},
    {"read_documents",
     "SELECT d.collection, d.id, d.body FROM unnest($1::text[], $2::text[]) AS w (collection, id) "
     "JOIN documents AS d ON d.collection = w.collection AND d.id = w.id"},
    {"stored_document", "SELECT body FROM documents WHERE collection = $1 AND id = $2"},
    // A batch's documents ($1 to $4), their index entries ($5 to $10) and the entries of indexed
    // fields they lose ($11 to $13) in one statement, which commits on its own. A document is
    // replaced only while its body is still the one the batch read (`expected`; null: there was
    // none), so the stored document a rule judged is the one its write replaces; the answer names
    // the documents written, and any other was changed meanwhile. Index entries follow the
    // documents written. The entries that go are named rather than searched for: the body judged
    // says which indexed fields a document had, and a search of each document's entries cost a
    // tenth of the statement.
    {"put_documents",
     std::string(kPutBodies) +
         ", written AS (SELECT * FROM updated UNION ALL SELECT * FROM inserted), "
         "entries AS (SELECT * FROM unnest($5::text[], $6::text[], $7::text[], $8::smallint[], $9::float8[], "
         "$10::text[]) AS e (collection, id, field, kind, num, txt) "
         "WHERE (collection, id) IN (SELECT collection, id FROM written)), "
         "stale AS (DELETE FROM field_index AS f USING unnest($11::text[], $12::text[], $13::text[]) "
         "AS s (collection, id, field) WHERE f.collection = s.collection AND f.id = s.id "
         "AND f.field = s.field AND (s.collection, s.id) IN (SELECT collection, id FROM written)), "
         "indexed AS (INSERT INTO field_index (collection, id, field, kind, num, txt) SELECT * FROM entries "
         "ON CONFLICT (collection, id, field) DO UPDATE "
         "SET kind = excluded.kind, num = excluded.num, txt = excluded.txt) "
         "SELECT collection, id FROM written"},
    // The same for a batch that changes no index entry (documents of collections with no indexed
    // field, as the players' claims are): the documents alone, a shorter statement to plan and run.
    {"put_bodies", std::string(kPutBodies) + " SELECT * FROM updated UNION ALL SELECT * FROM inserted"},
    {"announce", fmt::format("SELECT pg_notify('{}', $1)", kChannel)},
    {"announce_account", fmt::format("SELECT pg_notify('{}', $1)", kAccountsChannel)},
    {"all_by_id", "SELECT id, body FROM documents WHERE collection = $1 ORDER BY id LIMIT $2"},
    {"ordered", std::string(kDocumentJoin) + kOrderedBy + "LIMIT $3"},
    // The same for a ranking, with its limit written in: planned for "LIMIT $3" once for any value,
    // the query could become a scan of the whole collection that sorts it, many times slower.
    {"ordered_ten", std::string(kDocumentJoin) + kOrderedBy + "LIMIT " + std::to_string(kRankingLimit)},
    {"scores",
     "SELECT id, num FROM field_index WHERE collection = $1 AND field = 'score' AND kind = 1 "
     "AND num = trunc(num)"},
    {"equal_number",
     std::string(kDocumentJoin) +
         "WHERE f.collection = $1 AND f.field = $2 AND f.kind = $3 AND f.num = $4 ORDER BY f.id LIMIT $5"},
    {"equal_text",
     std::string(kDocumentJoin) +
         "WHERE f.collection = $1 AND f.field = $2 AND f.kind = 3 AND f.txt = $3 ORDER BY f.id LIMIT $4"},
    {"equal_null", std::string(kDocumentJoin) +
                       "WHERE f.collection = $1 AND f.field = $2 AND f.kind = 0 ORDER BY f.id LIMIT $3"},
};

// Gives the raw tick count without converting it. The stored columns therefore hold microseconds
// only while platform::Timestamp counts in them, which checkSession() relies on when it reads an
// expiry back.
std::int64_t micros(platform::Timestamp time) {
  return time.time_since_epoch().count();
}

// The statements always have a LIMIT parameter, so a query without a limit passes the largest
// bigint instead. A larger limit is cut to that value, as the cast would otherwise turn it
// negative.
std::int64_t limitOf(const platform::Query& query) {
  if (!query.limit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(
      std::min<std::size_t>(*query.limit, std::numeric_limits<std::int64_t>::max()));
}

// A number or a timestamp as field_index keeps it: its kind and its value in `num`.
std::optional<std::pair<int, double>> numberOf(const platform::Value& value) {
  // Integers and doubles share kind 1, so a filter on 5 also finds a document that holds 5.0, and
  // both take their place in one order.
  if (const auto* number = std::get_if<std::int32_t>(&value))
    return std::pair{1, static_cast<double>(*number)};
  if (const auto* number = std::get_if<double>(&value)) return std::pair{1, *number};
  // A double holds whole numbers exactly up to 2^53, which in microseconds is about 285 years on
  // either side of the epoch; times within that range compare equal only when they are the same
  // microsecond.
  if (const auto* time = std::get_if<platform::Timestamp>(&value))
    return std::pair{2, static_cast<double>(micros(*time))};
  return std::nullopt;
}

// Expects id, e-mail, display name and password hash as the first four columns; session_account
// adds a fifth, which is ignored here. No row gives an empty lookup without an error, so that a
// caller can tell a missing account from a failed query.
AccountLookup accountIn(const pqxx::result& rows) {
  if (rows.empty()) return {};
  const auto& row = rows[0];
  return {platform::StoredAccount{row[0].as<std::string>(), row[1].as<std::string>(),
                                  row[2].as<std::string>(), row[3].as<std::string>()},
          std::nullopt};
}

// Gives nothing both for text that is not JSON and for JSON that does not read as fields. The
// callers treat the two alike, as a damaged document, so the detailed reason is dropped.
std::optional<platform::Fields> fieldsOf(const std::string& body) {
  const auto json = platform::wire::parse(body);
  if (!json) return std::nullopt;
  std::string why;
  return platform::wire::readFields(*json, why);
}

// One damaged document fails the whole query instead of being left out, so a caller never takes a
// shortened list for the complete one.
QueryResult documentsIn(const pqxx::result& rows, const std::string& collection) {
  QueryResult result;
  result.documents.reserve(rows.size());
  for (const auto& row : rows) {
    auto id = row[0].as<std::string>();
    auto fields = fieldsOf(row[1].as<std::string>());
    if (!fields) return {{}, fmt::format("document \"{}\" of \"{}\" is damaged", id, collection)};
    result.documents.push_back({std::move(id), std::move(*fields)});
  }
  return result;
}

// One column of a batch's rows, bound as a single PostgreSQL array ("{"a","b\\"c",NULL}"), so that
// the whole batch goes to the database in one statement.
class ArrayColumn {
 public:
  // Each text is quoted, so that an empty text, a comma or the word NULL stays plain text. Quotes
  // and backslashes get a backslash before them: the five characters a"b\c go out as "a\"b\\c".
  void add(std::string_view text) {
    separate();
    text_ += '"';
    for (const char c : text) {
      if (c == '"' || c == '\\') text_ += '\\';
      text_ += c;
    }
    text_ += '"';
  }
  void addNull() {
    separate();
    text_ += "NULL";
  }
  // The closing brace goes on a copy, so the column can still grow afterwards. A column without
  // entries gives "{}", an empty array.
  std::string literal() const { return text_ + '}'; }
  bool empty() const { return text_.size() == 1; }

 private:
  void separate() {
    if (text_.size() > 1) text_ += ',';
  }

  std::string text_ = "{";
};

// Gives every named account made before nickname keys its key, oldest first; an account whose
// name is the same name as an older one's keeps its name, without a key of its own (the older
// one's reserves it). Names of players' documents no account holds any more (left by renames of
// earlier versions) are reserved, so no one takes them over with the documents.
void fillNicknameKeys(pqxx::work& transaction) {
  ArrayColumn ids;
  ArrayColumn keys;
  std::set<std::string> taken;
  for (const auto& row : transaction.exec(
           "SELECT id, display_name FROM accounts WHERE display_name <> '' ORDER BY created_at, id")) {
    auto key = platform::nicknameKey(row[1].as<std::string>());
    if (key.empty() || !taken.insert(key).second) continue;
    ids.add(row[0].as<std::string>());
    keys.add(key);
  }
  transaction.exec_params(
      "UPDATE accounts AS a SET name_key = k.key FROM unnest($1::text[], $2::text[]) AS k (id, key) "
      "WHERE a.id = k.id",
      ids.literal(), keys.literal());
  ArrayColumn reservedKeys;
  ArrayColumn reservedNames;
  for (const auto& row :
       transaction.exec("SELECT DISTINCT id FROM documents WHERE collection IN ('users', " +
                        platform::scoreCollectionsSqlList() +
                        ") AND id NOT IN (SELECT display_name FROM accounts) ORDER BY id")) {
    const auto name = row[0].as<std::string>();
    auto key = platform::nicknameKey(name);
    if (key.empty() || !taken.insert(key).second) continue;
    reservedKeys.add(key);
    reservedNames.add(name);
  }
  transaction.exec_params(
      "INSERT INTO reserved_names (name_key, display_name) SELECT * FROM unnest($1::text[], $2::text[])",
      reservedKeys.literal(), reservedNames.literal());
}

// The documents a batch writes and their index entries, as the columns of "put_documents".
struct BatchRows {
  ArrayColumn collections, ids, bodies, expected;
  ArrayColumn indexCollections, indexIds, indexFields, kinds, numbers, texts;
  ArrayColumn lostCollections, lostIds, lostFields;

  bool empty() const { return collections.empty(); }
  bool changesIndex() const { return !indexIds.empty() || !lostIds.empty(); }

  // `indexedAsStored`: the indexed fields of the document as `bodyAsStored` reads; those that
  // `document` no longer has lose their entries.
  void add(const std::string& collection, const platform::Document& document, const std::string& body,
           const std::optional<std::string>& bodyAsStored, const std::vector<std::string>& indexedAsStored) {
    collections.add(collection);
    ids.add(document.id);
    bodies.add(body);
    bodyAsStored ? expected.add(*bodyAsStored) : expected.addNull();
    for (const auto& field : document.fields) {
      if (!platform::isIndexedField(collection, field.name)) continue;
      indexCollections.add(collection);
      indexIds.add(document.id);
      indexFields.add(field.name);
      const auto number = numberOf(field.value);
      const auto* text = std::get_if<std::string>(&field.value);
      kinds.add(number ? std::to_string(number->first) : text ? "3" : "0");
      number ? numbers.add(fmt::format("{}", number->second)) : numbers.addNull();
      text ? texts.add(*text) : texts.addNull();
    }
    for (const auto& field : indexedAsStored) {
      if (document.find(field)) continue;
      lostCollections.add(collection);
      lostIds.add(document.id);
      lostFields.add(field);
    }
  }
};

// What went wrong, for the operator: it may name the database's address or a statement.
std::string describe(const std::exception& error) {
  std::string text = error.what();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return fmt::format("PostgreSQL: {}", text);
}

// A random name for one open store, so that it can tell its own announcements from others'.
std::string newInstanceName() {
  // Eight bytes make sixteen hex digits, and the seventeenth place is for the terminating zero
  // that sodium_bin2hex writes. Hex digits contain no space, so the first space in an announcement
  // ends the name.
  std::array<unsigned char, 8> random{};
  randombytes_buf(random.data(), random.size());
  std::array<char, 17> hex{};
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  return std::string(hex.data(), 16);
}

}  // namespace

// A connection borrowed from the pool for one call; returned when the lease ends, or dropped when
// it broke.
class PostgresStore::Lease {
 public:
  // Takes an idle connection if there is one, else opens a new one while fewer than poolSize_
  // exist, else waits without a time limit. A thread that holds a lease must not ask for a second
  // one: with a pool of one it would wait for itself.
  explicit Lease(PostgresStore& store) : store_(store) {
    std::unique_lock lock(store.poolMutex_);
    store.returned_.wait(lock, [&] { return !store.idle_.empty() || store.open_ < store.poolSize_; });
    if (!store.idle_.empty()) {
      connection_ = std::move(store.idle_.back());
      store.idle_.pop_back();
      return;
    }
    // The place is counted before the lock is let go, so that others cannot open more than
    // poolSize_ while this connection is being made. Connecting happens unlocked because it can
    // take long, and leases of idle connections need not wait for it.
    ++store.open_;
    lock.unlock();
    try {
      connection_ = store.connect();
    } catch (...) {
      // A destructor does not run for an object whose constructor threw, so the place counted
      // above is given back here; otherwise each failed attempt would shrink the pool for good.
      broken();
      throw;
    }
  }
  // open_ counts idle and lent connections together. One that goes back to idle_ leaves it
  // unchanged, while one found closed is dropped and its place freed. Either way one waiting
  // thread can go on.
  ~Lease() {
    std::lock_guard lock(store_.poolMutex_);
    if (connection_ && connection_->is_open()) {
      store_.idle_.push_back(std::move(connection_));
    } else if (!released_) {
      --store_.open_;
    }
    store_.returned_.notify_one();
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  pqxx::connection& operator*() { return *connection_; }

 private:
  void broken() {
    std::lock_guard lock(store_.poolMutex_);
    --store_.open_;
    released_ = true;
    store_.returned_.notify_one();
  }

  PostgresStore& store_;
  std::unique_ptr<pqxx::connection> connection_;
  bool released_ = false;
};

// A failure while serving: logged, and reported as the store's failure (see store_failure.h).
std::string PostgresStore::failure(const std::exception& error) const {
  return reportFailure(describe(error));
}

PostgresStore::PostgresStore(std::string address, std::size_t poolSize)
    : address_(std::move(address)),
      origin_{newInstanceName(), {}},
      poolSize_(std::max<std::size_t>(1, poolSize)) {
  try {
    Lease lease(*this);
    pqxx::work transaction(*lease);
    transaction.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
    origin_.schema = transaction.exec("SELECT current_schema()")[0][0].as<std::string>();
    transaction.exec("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
    const auto current =
        transaction.exec("SELECT coalesce(max(version), 0) FROM schema_version")[0][0].as<int>();
    if (current > static_cast<int>(kMigrations.size())) {
      unavailable_ = fmt::format("the database has schema version {}, newer than this server's {}", current,
                                 kMigrations.size());
      return;
    }
    for (std::size_t version = current; version < kMigrations.size(); ++version) {
      transaction.exec(kMigrations[version]);
      if (version + 1 == kNicknameKeysVersion) fillNicknameKeys(transaction);
      transaction.exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(version + 1) + ")");
    }
    seedPeriod(transaction);
    transaction.commit();
  } catch (const std::exception& error) {
    unavailable_ = describe(error);
    return;
  }
  announcer_ = std::thread([this] {
    nameThisThread("pg-announce");
    announce();
  });
  for (std::size_t i = 0; i < kCommitters; ++i) {
    committers_.emplace_back([this] {
      nameThisThread("pg-commit");
      commitWrites();
    });
  }
}

PostgresStore::~PostgresStore() {
  {
    // The announcer waits under one mutex and the committers under the other. Setting the flag
    // with both held means no thread can test it, find it false and fall asleep after the
    // notification has passed.
    std::scoped_lock lock(announceMutex_, writeMutex_);
    stopping_ = true;
  }
  announceWake_.notify_all();
  writeQueued_.notify_all();
  // The committers go on until the queue is empty, so each write queued before this point still
  // gets its answer, and the members they use must stay alive until they are joined.
  for (auto& committer : committers_) committer.join();
  if (announcer_.joinable()) announcer_.join();
  if (listener_.joinable()) listener_.join();
}

void PostgresStore::announce() {
  std::unique_ptr<pqxx::connection> connection;
  std::unique_lock lock(announceMutex_);
  for (;;) {
    announceWake_.wait(lock, [this] { return stopping_ || !toAnnounce_.empty(); });
    if (stopping_) return;
    auto written = std::move(toAnnounce_);
    toAnnounce_.clear();
    lock.unlock();
    try {
      if (!connection || !connection->is_open()) connection = connect();
      // Every part in one transaction: one commit, and the listeners get them together.
      pqxx::work transaction(*connection);
      for (const auto& [collection, scores] : written) {
        for (const auto& payload : announcementsOf(origin_, collection, scores))
          transaction.exec_prepared("announce", payload);
      }
      transaction.commit();
    } catch (const std::exception&) {
      // Lost: the other servers' top tens catch up when they grow old (a second at most), and
      // their places when they hear the next scores.
      connection.reset();
    }
    // Writes in the next moments share one announcement.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lock.lock();
  }
}

std::unique_ptr<pqxx::connection> PostgresStore::connect() {
  auto connection = std::make_unique<pqxx::connection>(address_);
  // Every statement is planned once, for any values: each is a lookup by key or by the ranking
  // index, whose plan does not depend on them (a batch's arrays of any length included), and a
  // plan made anew for each call cost more than the write itself.
  pqxx::nontransaction(*connection).exec("SET plan_cache_mode = force_generic_plan");
  // Parallel workers would take longer to start than these lookups take.
  pqxx::nontransaction(*connection).exec("SET max_parallel_workers_per_gather = 0");
  for (const auto& [name, sql] : kStatements) connection->prepare(name, sql);
  return connection;
}

std::optional<std::string> PostgresStore::unavailable() const {
  return unavailable_;
}

AccountLookup PostgresStore::accountByEmail(std::string_view email) {
  try {
    Lease lease(*this);
    // Declared after the lease, the transaction ends before the connection returns to the pool;
    // the other methods keep the same order. A nontransaction lets each statement commit by
    // itself, which suits single statements.
    pqxx::nontransaction transaction(*lease);
    // The lookup goes by the same platform::emailKey() form that addAccount() stores in email_key.
    // If only one of the two changed, existing accounts would no longer be found.
    return accountIn(transaction.exec_prepared("account_by_email", platform::emailKey(email)));
  } catch (const std::exception& error) {
    return {std::nullopt, failure(error)};
  }
}

AccountLookup PostgresStore::accountById(std::string_view id) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    return accountIn(transaction.exec_prepared("account_by_id", std::string(id)));
  } catch (const std::exception& error) {
    return {std::nullopt, failure(error)};
  }
}

std::optional<platform::AuthError> PostgresStore::addAccount(const platform::StoredAccount& account,
                                                             platform::Timestamp createdAt) {
  using platform::AuthErrorCode;
  try {
    Lease lease(*this);
    pqxx::work transaction(*lease);
    const auto added =
        transaction.exec_prepared("add_account", account.id, account.email, platform::emailKey(account.email),
                                  account.passwordHash, micros(createdAt));
    // The insert skips a row whose e-mail key exists already, so no row added means the address is
    // taken. Leaving this to the unique key also settles two sign-ups at the same moment. A clash
    // of ids is not covered by that clause and comes back as a Failure.
    if (added.affected_rows() == 0) {
      return platform::AuthError{AuthErrorCode::EmailAlreadyInUse, "the e-mail address is already in use"};
    }
    transaction.commit();
    return std::nullopt;
  } catch (const std::exception& error) {
    return platform::AuthError{AuthErrorCode::Failure, failure(error)};
  }
}

std::optional<std::string> PostgresStore::renameAccount(std::string_view id, std::string_view displayName) {
  const auto key = platform::nicknameKey(displayName);
  if (key.empty()) return "the nickname cannot be compared with the others'";
  try {
    Lease lease(*this);
    pqxx::work transaction(*lease);
    const std::string name(displayName);
    const auto current = accountIn(transaction.exec_prepared("account_by_id", std::string(id)));
    if (!current.account) return "there is no such account";
    if (current.account->displayName == name) return std::nullopt;  // set already: a repeat
    constexpr const char* kSetOnce = "the nickname is set once, at sign-up, and cannot be changed";
    if (!current.account->displayName.empty()) return kSetOnce;
    if (!transaction.exec_prepared("name_holder", std::string(id), key, name).empty())
      return "the nickname is taken";
    if (transaction.exec_prepared("rename_account", std::string(id), name, key).affected_rows() == 0)
      return kSetOnce;  // named meanwhile
    transaction.exec_prepared("announce_account",
                              fmt::format("{} {}", origin_.instance, id));  // sent on commit
    transaction.commit();
    return std::nullopt;
  } catch (const pqxx::unique_violation&) {
    return "the nickname is taken";
  } catch (const std::exception& error) {
    return failure(error);
  }
}

platform::NicknameLookup PostgresStore::nicknameHolder(std::string_view nickname) {
  const auto key = platform::nicknameKey(nickname);
  if (key.empty()) return {};
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    const auto rows = transaction.exec_prepared("name_key_holder", key);
    if (rows.empty()) return {};
    return {rows[0][0].as<std::string>(), std::nullopt};
  } catch (const std::exception& error) {
    return {std::nullopt, failure(error)};
  }
}

std::optional<std::string> PostgresStore::rehashPassword(std::string_view accountId,
                                                         std::string_view verifiedHash,
                                                         std::string_view newHash) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    transaction.exec_prepared("rehash_password", std::string(accountId), std::string(verifiedHash),
                              std::string(newHash));
    return std::nullopt;
  } catch (const std::exception& error) {
    return failure(error);
  }
}

std::optional<std::string> PostgresStore::addSession(std::string_view tokenHash, std::string_view accountId,
                                                     platform::Timestamp expiresAt) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    transaction.exec_prepared("add_session", std::string(tokenHash), std::string(accountId),
                              micros(expiresAt));
    return std::nullopt;
  } catch (const std::exception& error) {
    return failure(error);
  }
}

SessionCheck PostgresStore::checkSession(std::string_view tokenHash, platform::Timestamp now) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    const std::string hash(tokenHash);
    // Session and account come from one read. A session whose account is gone gives no row, just
    // like an unknown token.
    const auto rows = transaction.exec_prepared("session_account", hash);
    std::optional<platform::StoredSession> session;
    if (!rows.empty()) {
      session = platform::StoredSession{
          rows[0][0].as<std::string>(),
          platform::Timestamp(std::chrono::microseconds(rows[0][4].as<std::int64_t>()))};
    }
    // The code below reads session->expiresAt, so it relies on refuseSession() turning down an
    // absent session as well as an expired one. The three parts of the answer are the account, the
    // refusal and a failure of the store, in that order.
    if (auto refusal = platform::refuseSession(session, now))
      return {std::nullopt, std::move(refusal), std::nullopt};
    // The expiry is written only when it is due, so other checks cost a single read.
    if (sessionDueForRenewal(session->expiresAt, now)) {
      transaction.exec_prepared("renew_session", hash, micros(platform::sessionExpiryAfterUse(now)));
    }
    return {accountIn(rows).account, std::nullopt, std::nullopt};
  } catch (const std::exception& error) {
    return {std::nullopt, std::nullopt, failure(error)};
  }
}

// Waits for a queued write. The callback may refer to locals because this function does not return
// before it has run. It must not be called from a rule or a done callback: those run on a
// committer thread, which would block while waiting for a committer.
platform::WriteResult PostgresStore::write(const std::string& collection, const std::string& id,
                                           platform::Fields fields, const WriteRule& rule) {
  platform::WriteResult result;
  std::binary_semaphore answered{0};
  queueWrite(collection, id, std::move(fields), rule, [&](platform::WriteResult outcome) {
    result = std::move(outcome);
    answered.release();
  });
  answered.acquire();
  return result;
}

void PostgresStore::queueWrite(std::string collection, std::string id, platform::Fields fields,
                               WriteRule rule, WriteDone done) {
  if (unavailable_) return done({std::move(id), reportFailure(*unavailable_)});
  auto pending = std::make_unique<PendingWrite>(PendingWrite{
      std::move(collection), std::move(id), std::move(fields), std::move(rule), std::move(done), {}});
  pending->result.documentId = pending->id;
  bool wake = false;
  {
    std::lock_guard lock(writeMutex_);
    writes_.push_back(std::move(pending));
    wake = wakeCommitter();
  }
  if (wake) writeQueued_.notify_one();
}

bool PostgresStore::wakeCommitter() {
  // One committer woken at a time: the writes that arrive while it wakes join its batch, instead
  // of each waking a committer of its own (and paying a round trip of its own).
  if (idleCommitters_ == 0 || committerWoken_) return false;
  committerWoken_ = true;
  return true;
}

void PostgresStore::commitWrites() {
  std::unique_lock lock(writeMutex_);
  for (;;) {
    auto batch = takeWrites();
    if (batch.empty()) {
      if (stopping_ && writes_.empty()) return;  // every write is answered
      ++idleCommitters_;
      writeQueued_.wait(lock);
      --idleCommitters_;
      committerWoken_ = false;
      continue;
    }
    // What this batch could not take goes to the next committer at once.
    if (!writes_.empty() && wakeCommitter()) writeQueued_.notify_one();
    lock.unlock();
    commitSizes_.observe(static_cast<double>(batch.size()));
    commitBatch(batch);
    lock.lock();
    for (const auto& pending : batch) writing_.erase({pending->collection, pending->id});
    if (stopping_) writeQueued_.notify_all();  // what waited for these documents is free to go now
    lock.unlock();
    for (const auto& pending : batch) pending->done(std::move(pending->result));
    batch.clear();
    lock.lock();
  }
}

// Must be called with writeMutex_ held. A write whose document is in another batch is passed over
// and keeps its place. With B being written and A1, B1, A2 queued, the batch is A1, A2 and B1
// stays. `taken` tells this batch's own documents from those of others, so several writes of one
// document can go together in their order.
PostgresStore::Batch PostgresStore::takeWrites() {
  Batch batch;
  std::set<DocumentKey> taken;
  for (auto it = writes_.begin(); it != writes_.end() && batch.size() < kMaxBatch;) {
    const DocumentKey key{(*it)->collection, (*it)->id};
    if (writing_.contains(key) && !taken.contains(key)) {
      ++it;
      continue;
    }
    writing_.insert(key);
    taken.insert(key);
    batch.push_back(std::move(*it));
    it = writes_.erase(it);
  }
  return batch;
}

void PostgresStore::commitBatch(const Batch& batch) {
  // Each document of the batch: its writes in the order they came, its body as stored (as this
  // server last wrote it, or as read), and what the writes accepted so far leave of it.
  struct Target {
    std::vector<PendingWrite*> writes;
    std::optional<std::string> body;
    bool unverified = false;  // the body is what this server last wrote, not read just now
    std::optional<platform::Document> document;
    std::vector<std::string> indexedAsStored;  // the indexed fields of the body as stored
    bool damaged = false;
    bool refused = false;
    std::optional<std::string> written;  // the body the accepted writes leave
  };
  std::map<std::pair<std::string, std::string>, Target> targets;
  for (const auto& pending : batch) {
    targets[{pending->collection, pending->id}].writes.push_back(pending.get());
  }
  std::map<std::string, std::vector<ScoreChange>> writtenScores;
  try {
    Lease lease(*this);
    // A document that another server changed under the batch is read and judged again, as is one
    // whose write was refused on the strength of what this server wrote last; the rest of the
    // batch is written already.
    for (int attempt = 0; !targets.empty(); ++attempt) {
      if (attempt == kAttempts) {
        for (auto& [key, target] : targets) {
          const auto reported =
              reportFailure(fmt::format("\"{}\" of \"{}\" kept changing under {} attempts to write it",
                                        key.second, key.first, kAttempts));
          for (auto* pending : target.writes) pending->result.error = reported;
        }
        break;
      }
      pqxx::nontransaction transaction(*lease);
      ArrayColumn collections, ids;
      bool reading = false;
      for (auto& [key, target] : targets) {
        Target fresh;
        fresh.writes = std::move(target.writes);
        if (auto known = knownBody(key.first, key.second)) {
          fresh.body = std::move(known->body);
          fresh.document = platform::Document{key.second, std::move(known->fields)};
          fresh.unverified = true;
        }
        target = std::move(fresh);
        if (target.unverified) continue;
        collections.add(key.first);
        ids.add(key.second);
        reading = true;
      }
      if (reading) {
        for (const auto& row :
             transaction.exec_prepared("read_documents", collections.literal(), ids.literal())) {
          targets.at({row[0].as<std::string>(), row[1].as<std::string>()}).body = row[2].as<std::string>();
        }
      }
      BatchRows rows;
      for (auto& [key, target] : targets) {
        if (target.body && !target.document) {  // read just now
          auto fields = fieldsOf(*target.body);
          target.damaged = !fields;
          if (fields) target.document = platform::Document{key.second, std::move(*fields)};
        }
        if (target.document) {
          for (const auto& field : target.document->fields) {
            if (platform::isIndexedField(key.first, field.name)) target.indexedAsStored.push_back(field.name);
          }
        }
        bool accepted = false;
        for (auto* pending : target.writes) {
          pending->result.error = judge(*pending, target.damaged, target.document);
          (pending->result.error ? target.refused : accepted) = true;
        }
        if (accepted) target.written = platform::wire::renderFields(target.document->fields);
        if (target.unverified && target.refused) continue;  // read it first
        if (target.written)
          rows.add(key.first, *target.document, *target.written, target.body, target.indexedAsStored);
      }
      if (!rows.empty()) {
        const auto written =
            rows.changesIndex()
                ? transaction.exec_prepared(
                      "put_documents", rows.collections.literal(), rows.ids.literal(), rows.bodies.literal(),
                      rows.expected.literal(), rows.indexCollections.literal(), rows.indexIds.literal(),
                      rows.indexFields.literal(), rows.kinds.literal(), rows.numbers.literal(),
                      rows.texts.literal(), rows.lostCollections.literal(), rows.lostIds.literal(),
                      rows.lostFields.literal())
                : transaction.exec_prepared("put_bodies", rows.collections.literal(), rows.ids.literal(),
                                            rows.bodies.literal(), rows.expected.literal());
        for (const auto& row : written) {
          const auto key = std::pair{row[0].as<std::string>(), row[1].as<std::string>()};
          if (platform::isScoreCollection(key.first)) {
            const auto& document = *targets.at(key).document;
            if (const auto* score = std::get_if<std::int32_t>(document.find("score")))
              writtenScores[key.first].push_back({key.second, *score});
          }
          auto& target = targets.at(key);
          rememberBody(key.first, key.second, std::move(*target.written), std::move(target.document->fields));
          targets.erase(key);
        }
      }
      std::erase_if(targets, [this](const auto& entry) {
        const auto& [key, target] = entry;
        if (target.written || (target.unverified && target.refused)) {
          forgetBody(key.first, key.second);  // changed meanwhile, or judged on hearsay: read again
          return false;
        }
        return true;  // every write refused, or the document is damaged: answered
      });
    }
  } catch (const std::exception& error) {
    // What was not written yet fails, and is not acknowledged.
    const auto reported = failure(error);
    for (auto& [key, target] : targets) {
      forgetBody(key.first, key.second);
      for (auto* pending : target.writes) pending->result.error = reported;
    }
  }
  if (writtenScores.empty()) return;
  {
    std::lock_guard lock(announceMutex_);
    for (auto& [collection, scores] : writtenScores) {
      auto& waiting = toAnnounce_[collection];
      waiting.insert(waiting.end(), std::make_move_iterator(scores.begin()),
                     std::make_move_iterator(scores.end()));
    }
  }
  announceWake_.notify_one();
}

std::optional<PostgresStore::KnownBody> PostgresStore::knownBody(const std::string& collection,
                                                                 const std::string& id) {
  std::lock_guard lock(knownMutex_);
  const auto it = knownBodies_.find(knownKey(collection, id));
  if (it == knownBodies_.end()) return std::nullopt;
  return it->second;
}

void PostgresStore::rememberBody(const std::string& collection, const std::string& id, std::string body,
                                 platform::Fields fields) {
  std::lock_guard lock(knownMutex_);
  if (knownBodies_.size() >= kKnownBodies) knownBodies_.clear();
  knownBodies_.insert_or_assign(knownKey(collection, id), KnownBody{std::move(body), std::move(fields)});
}

void PostgresStore::forgetBody(const std::string& collection, const std::string& id) {
  std::lock_guard lock(knownMutex_);
  knownBodies_.erase(knownKey(collection, id));
}

// The zero byte keeps pairs apart that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc". PostgreSQL texts cannot contain it, so no stored name can imitate the
// separator.
std::string PostgresStore::knownKey(const std::string& collection, const std::string& id) {
  std::string key;
  key.reserve(collection.size() + 1 + id.size());
  key.append(collection).append(1, '\0').append(id);
  return key;
}

// Returns the reason for a refusal and leaves `stored` alone then. On acceptance `stored` becomes
// the new document, which the next write of the same document is judged against. The rule gets
// null when there is no document.
std::optional<std::string> PostgresStore::judge(PendingWrite& pending, bool damaged,
                                                std::optional<platform::Document>& stored) {
  if (damaged) return fmt::format("document \"{}\" of \"{}\" is damaged", pending.id, pending.collection);
  if (auto refusal = pending.rule(stored ? &*stored : nullptr)) return refusal;
  platform::resolveServerTimestamps(pending.fields, platform::timestampNow());
  // The fields are copied, not moved, because a further attempt may need them again.
  stored = platform::Document{pending.id, pending.fields};
  return std::nullopt;
}

QueryResult PostgresStore::query(const platform::Query& query) {
  // The same shapes as the SQLite store serves, each from the index.
  const auto indexed = [&](const std::string& field) {
    return platform::isIndexedField(query.collection, field);
  };
  if (query.whereEqual) {
    if (query.orderByDescending && *query.orderByDescending != query.whereEqual->name)
      return {{}, "a query can filter and order on one field only"};
    if (std::holds_alternative<platform::ServerTimestamp>(query.whereEqual->value))
      return {{}, "a query cannot compare with the server-timestamp marker"};
  }
  const auto* field = query.whereEqual ? &query.whereEqual->name
                                       : (query.orderByDescending ? &*query.orderByDescending : nullptr);
  if (field && !indexed(*field)) {
    return {
        {},
        fmt::format("the store has no index on \"{}\" in \"{}\" for this query", *field, query.collection)};
  }
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    const auto limit = limitOf(query);
    pqxx::result rows;
    if (query.whereEqual) {
      const auto& value = query.whereEqual->value;
      if (const auto number = numberOf(value)) {
        rows = transaction.exec_prepared("equal_number", query.collection, *field, number->first,
                                         number->second, limit);
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        rows = transaction.exec_prepared("equal_text", query.collection, *field, *text, limit);
      } else {
        rows = transaction.exec_prepared("equal_null", query.collection, *field, limit);
      }
    } else if (field && limit <= static_cast<std::int64_t>(kRankingLimit)) {
      rows = transaction.exec_prepared("ordered_ten", query.collection, *field);
      auto result = documentsIn(rows, query.collection);
      if (result.documents.size() > static_cast<std::size_t>(limit))
        result.documents.erase(result.documents.begin() + limit, result.documents.end());
      return result;
    } else if (field) {
      rows = transaction.exec_prepared("ordered", query.collection, *field, limit);
    } else {
      rows = transaction.exec_prepared("all_by_id", query.collection, limit);
    }
    return documentsIn(rows, query.collection);
  } catch (const std::exception& error) {
    return {{}, failure(error)};
  }
}

ScoreList PostgresStore::scores(const std::string& collection) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    ScoreList list;
    const auto rows = transaction.exec_prepared("scores", collection);
    list.scores.reserve(rows.size());
    for (const auto& row : rows) {
      const auto score = row[1].as<double>();
      if (score < std::numeric_limits<std::int32_t>::min() ||
          score > std::numeric_limits<std::int32_t>::max())
        continue;
      list.scores.push_back({row[0].as<std::string>(), static_cast<std::int32_t>(score)});
    }
    return list;
  } catch (const std::exception& error) {
    return {{}, failure(error)};
  }
}

platform::QueryResult PostgresStore::get(const std::string& collection, const std::string& id) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    const auto rows = transaction.exec_prepared("stored_document", collection, id);
    // A missing document is an empty result without an error, unlike a damaged or unreadable one.
    if (rows.empty()) return {};
    auto fields = fieldsOf(rows[0][0].as<std::string>());
    if (!fields) return {{}, fmt::format("document \"{}\" of \"{}\" is damaged", id, collection)};
    return {{platform::Document{id, std::move(*fields)}}, std::nullopt};
  } catch (const std::exception& error) {
    return {{}, failure(error)};
  }
}

std::optional<std::string> PostgresStore::fullCheck() {
  if (unavailable_) return unavailable_;
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    std::string findings;
    const auto count = [&](const char* sql) { return transaction.exec(sql)[0][0].as<std::int64_t>(); };
    if (const auto n =
            count("SELECT count(*) FROM field_index AS f WHERE NOT EXISTS (SELECT 1 FROM documents AS d "
                  "WHERE d.collection = f.collection AND d.id = f.id)")) {
      findings += fmt::format("{} index entries of documents that are not there; ", n);
    }
    if (const auto n = count(("SELECT count(*) FROM documents AS d WHERE d.collection IN (" +
                              platform::scoreCollectionsSqlList() +
                              ") AND NOT EXISTS (SELECT 1 FROM field_index AS f WHERE f.collection = "
                              "d.collection AND f.id = d.id AND f.field = 'score')")
                                 .c_str())) {
      findings += fmt::format("{} score documents missing from the ranking index; ", n);
    }
    std::int64_t unreadable = 0;
    for (const auto& row : transaction.exec("SELECT body FROM documents")) {
      if (!fieldsOf(row[0].as<std::string>())) ++unreadable;
    }
    if (unreadable > 0) findings += fmt::format("{} documents whose body does not read; ", unreadable);
    if (findings.empty()) return std::nullopt;
    findings.resize(findings.size() - 2);
    return findings;
  } catch (const std::exception& error) {
    return describe(error);
  }
}

namespace {

// Hears the score announcements of other stores on this store's schema (see score_announcement.h).
class ScoreChannel final : public pqxx::notification_receiver {
 public:
  ScoreChannel(pqxx::connection_base& connection, const AnnouncementOrigin& listener,
               std::function<void(const CollectionChange&)> changed)
      : pqxx::notification_receiver(connection, kChannel),
        listener_(listener),
        changed_(std::move(changed)) {}
  void operator()(const std::string& payload, int) override {
    if (auto change = announcedChange(payload, listener_)) changed_(*change);
  }

 private:
  const AnnouncementOrigin listener_;
  const std::function<void(const CollectionChange&)> changed_;
};

// Hears "INSTANCE ACCOUNT" on the accounts channel and hands on ACCOUNT, but for this instance's
// own announcements.
class AccountChannel final : public pqxx::notification_receiver {
 public:
  AccountChannel(pqxx::connection_base& connection, const std::string& instance,
                 std::function<void(const std::string&)> changed)
      : pqxx::notification_receiver(connection, kAccountsChannel),
        ownPrefix_(instance + " "),
        changed_(std::move(changed)) {}
  void operator()(const std::string& payload, int) override {
    if (payload.starts_with(ownPrefix_)) return;
    const auto space = payload.find(' ');
    changed_(space == std::string::npos ? payload : payload.substr(space + 1));
  }

 private:
  const std::string ownPrefix_;
  const std::function<void(const std::string&)> changed_;
};

}  // namespace

void PostgresStore::watchChanges(std::function<void(const CollectionChange&)> changed) {
  {
    std::lock_guard lock(changedMutex_);
    changed_ = std::move(changed);
  }
  startListening();
}

void PostgresStore::watchAccounts(std::function<void(const std::string& accountId)> changed) {
  {
    std::lock_guard lock(changedMutex_);
    accountChanged_ = std::move(changed);
  }
  startListening();
}

void PostgresStore::startListening() {
  std::lock_guard lock(changedMutex_);
  if (!listener_.joinable() && !unavailable_)
    listener_ = std::thread([this] {
      nameThisThread("pg-listen");
      listen();
    });
}

std::optional<std::string> PostgresStore::announceAccountChange(std::string_view accountId) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    transaction.exec_prepared("announce_account", fmt::format("{} {}", origin_.instance, accountId));
    return std::nullopt;
  } catch (const std::exception& error) {
    return failure(error);
  }
}

void PostgresStore::changed(const CollectionChange& change) {
  std::lock_guard lock(changedMutex_);
  if (changed_) changed_(change);
}

void PostgresStore::accountChanged(const std::string& accountId) {
  std::lock_guard lock(changedMutex_);
  if (accountChanged_) accountChanged_(accountId);
}

void PostgresStore::listen() {
  while (!stopping_) {
    try {
      pqxx::connection connection(address_);
      ScoreChannel scores(connection, origin_, [this](const CollectionChange& change) { changed(change); });
      AccountChannel accounts(connection, origin_.instance,
                              [this](const std::string& accountId) { accountChanged(accountId); });
      // Whatever was announced while no one listened is unknown: every ranking is read again, and
      // every account checked again.
      for (const auto& game : platform::kCompetitionGames)
        changed({std::string(game.collection), std::nullopt});
      accountChanged("");
      while (!stopping_) connection.await_notification(0, 200'000);
    } catch (const std::exception&) {
      // The database went away: try again shortly, for as long as the store is open.
      for (int i = 0; i < 10 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
}

std::optional<std::string> PostgresStore::putResetCode(std::string_view emailKey, std::string_view codeHash,
                                                       platform::Timestamp expiresAt) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    transaction.exec_prepared("put_reset_code", std::string(emailKey), std::string(codeHash),
                              micros(expiresAt), platform::kResetCodeTries);
    return std::nullopt;
  } catch (const std::exception& error) {
    return failure(error);
  }
}

platform::ResetTryLookup PostgresStore::takeResetTry(std::string_view emailKey) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    const auto rows = transaction.exec_prepared("take_reset_try", std::string(emailKey));
    if (rows.empty()) return {};
    return {
        platform::ResetCodeTry{rows[0][0].as<std::string>(),
                               platform::Timestamp(std::chrono::microseconds(rows[0][1].as<std::int64_t>())),
                               rows[0][2].as<int>()},
        std::nullopt};
  } catch (const std::exception& error) {
    return {std::nullopt, failure(error)};
  }
}

std::optional<std::string> PostgresStore::finishReset(std::string_view emailKey, std::string_view accountId,
                                                      std::string_view passwordHash) {
  try {
    Lease lease(*this);
    pqxx::work transaction(*lease);
    const std::string id(accountId);
    if (transaction.exec_prepared("set_password", id, std::string(passwordHash)).affected_rows() == 0)
      return "the account no longer exists";
    transaction.exec_prepared("revoke_account_sessions", id);
    transaction.exec_prepared("remove_reset_code", std::string(emailKey));
    transaction.commit();
    return std::nullopt;
  } catch (const std::exception& error) {
    return failure(error);
  }
}

std::optional<std::string> PostgresStore::revokeSession(std::string_view tokenHash) {
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    transaction.exec_prepared("revoke_session", std::string(tokenHash));
    return std::nullopt;
  } catch (const std::exception& error) {
    return failure(error);
  }
}

platform::SweepResult PostgresStore::sweepExpired(platform::Timestamp now) {
  platform::SweepResult result;
  try {
    Lease lease(*this);
    pqxx::nontransaction transaction(*lease);
    result.sessions =
        static_cast<std::size_t>(transaction.exec_prepared("sweep_sessions", micros(now)).affected_rows());
    result.resetCodes =
        static_cast<std::size_t>(transaction.exec_prepared("sweep_reset_codes", micros(now)).affected_rows());
  } catch (const std::exception& error) {
    result.error = failure(error);
  }
  return result;
}

void PostgresStore::withConnection(const std::function<void(pqxx::connection&)>& use) {
  Lease lease(*this);
  use(*lease);
}

std::size_t PostgresStore::queuedWrites() {
  std::lock_guard lock(writeMutex_);
  return writes_.size();
}

}  // namespace server
