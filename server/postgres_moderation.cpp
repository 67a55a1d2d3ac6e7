// The PostgreSQL store's moderation, audit and periods (tables: the store's second migration).
// Each action holds an advisory lock for its transaction, so that actions of several operators and
// servers take turns, and announces what it changed once it commits.

#include <fmt/format.h>

#include <pqxx/pqxx>

#include "platform/cloud/credential_checks.h"
#include "platform/cloud/store_rules.h"
#include "platform/remote/wire.h"
#include "server/postgres_store.h"

namespace server {

namespace {

// PostgreSQL matches advisory locks by number alone within a database, so every server must use
// this same value. One with another value would no longer wait for the rest.
constexpr std::int64_t kOperatorLock = 87870002;

// The count is stored as it stands, with no duration_cast, so the columns hold microseconds only
// as long as Timestamp ticks in them; timestampOf reads them back as microseconds.
std::int64_t micros(platform::Timestamp time) {
  return time.time_since_epoch().count();
}

platform::Timestamp timestampOf(std::int64_t micros) {
  return platform::Timestamp(std::chrono::microseconds(micros));
}

// PostgreSQL's messages usually end in a newline, which would break the sentence or log line they
// are put into: "ERROR: x\n" becomes "PostgreSQL: ERROR: x". Newlines inside the text stay.
std::string describe(const std::exception& error) {
  std::string text = error.what();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return "PostgreSQL: " + text;
}

// Gives nothing both for text that is not JSON and for JSON that readFields rejects; the reason is
// dropped. The callers choose what that means: ban and closePeriod go on with empty fields, while
// unban passes over the document.
std::optional<platform::Fields> fieldsIn(const std::string& body) {
  const auto json = platform::wire::parse(body);
  if (!json) return std::nullopt;
  std::string why;
  return platform::wire::readFields(*json, why);
}

// Writes in the caller's transaction, so the entry is kept only if the action it tells of is
// committed with it.
void insertAudit(pqxx::transaction_base& transaction, const AuditEntry& entry) {
  transaction.exec_params("INSERT INTO audit (at, action, subject, detail) VALUES ($1, $2, $3, $4)",
                          micros(entry.at), entry.action, entry.subject, entry.detail);
}

// Waits until the transaction of any other holder has ended. There is no unlock, since PostgreSQL
// frees a transaction-level lock at commit or rollback. It has to come before an action's first
// read, so that the read sees what the previous holder committed.
void takeTurn(pqxx::transaction_base& transaction) {
  transaction.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kOperatorLock) + ")");
}

}  // namespace

// The test covers the whole collection rather than the one id, so a period already stored is left
// as it is and a second run inserts nothing.
void PostgresStore::seedPeriod(pqxx::transaction_base& transaction) {
  const auto body = platform::wire::toJson(platform::freshPeriodFields(platform::localNow())).dump();
  transaction.exec_params(
      "INSERT INTO documents (collection, id, body) SELECT $1, $2, $3 "
      "WHERE NOT EXISTS (SELECT 1 FROM documents WHERE collection = $1)",
      platform::kPeriodCollection, platform::kPeriodDocument, body);
}

void PostgresStore::announceWith(pqxx::transaction_base& transaction, std::string_view name) const {
  // The form of score_announcement.h without scores: every listener on this schema reads the
  // collection (or, for the accounts, every session) again.
  const platform::wire::Json payload = {
      {"from", origin_.instance}, {"schema", origin_.schema}, {"collection", std::string(name)}};
  transaction.exec_prepared("announce", payload.dump());
}

// Moves one document out of `documents` and tells whether there was one. The cause matters later:
// unban brings back only rows kept as "ban", so a score kept as "removed" stays out. The runs are
// dropped before it is known whether a score exists, so even a false result can leave changes in
// the transaction, which the caller keeps or gives up by committing or not.
bool PostgresStore::withhold(pqxx::transaction_base& transaction, const std::string& collection,
                             const std::string& id, std::string_view cause) {
  // Nothing of the player's runs in the game stays to be ranked or watched.
  if (platform::isScoreCollection(collection)) dropRuns(transaction, collection, id);
  // Delete and insert are one statement, so the body cannot be lost between the two tables.
  // affected_rows counts the outer INSERT: 1 when the document was moved, 0 when there was none.
  const auto moved = transaction.exec_params(
      "WITH moved AS (DELETE FROM documents WHERE collection = $1 AND id = $2 RETURNING collection, id, "
      "body) "
      "INSERT INTO withheld_documents (collection, id, body, cause, withheld_at) "
      "SELECT collection, id, body, $3, $4 FROM moved",
      collection, id, std::string(cause), micros(platform::timestampNow()));
  transaction.exec_params("DELETE FROM field_index WHERE collection = $1 AND id = $2", collection, id);
  return moved.affected_rows() > 0;
}

// Neither a reason nor an error means the account is not banned. An error means that it is not
// known, so a caller has to look at both.
BanLookup PostgresStore::banOf(std::string_view accountId) {
  if (unavailable_) return {std::nullopt, unavailable_};
  BanLookup lookup;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::nontransaction transaction(connection);
      // ban() stores an empty account_id for a player without an account. Without the second
      // condition, a lookup with an empty id would match those rows.
      const auto rows = transaction.exec_params(
          "SELECT reason FROM bans WHERE account_id = $1 AND account_id <> ''", std::string(accountId));
      if (!rows.empty()) lookup.reason = rows[0][0].as<std::string>();
    });
  } catch (const std::exception& error) {
    return {std::nullopt, describe(error)};
  }
  return lookup;
}

// Runs `act` under the operators' lock and commits only if its outcome is ok. Otherwise the
// transaction is destroyed uncommitted, which rolls it back, so `act` may change rows first and
// refuse afterwards. It must work through the transaction it is given and leave the commit to this
// method. An exception, from the commit too, becomes a failed outcome.
OperatorOutcome PostgresStore::operatorAction(
    const std::function<OperatorOutcome(pqxx::transaction_base&)>& act) {
  if (unavailable_) return OperatorOutcome::failed(*unavailable_);
  OperatorOutcome outcome;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::work transaction(connection);
      takeTurn(transaction);
      outcome = act(transaction);
      if (outcome.ok()) transaction.commit();
    });
  } catch (const std::exception& error) {
    return OperatorOutcome::failed(describe(error));
  }
  return outcome;
}

// The nickname is the id of the score document. When there is none, the refusal leaves the
// transaction uncommitted, so the runs that withhold dropped on the way are kept after all.
OperatorOutcome PostgresStore::removeScore(const std::string& game, const std::string& nickname) {
  return operatorAction([&](pqxx::transaction_base& transaction) {
    if (!withhold(transaction, game, nickname, "removed"))
      return OperatorOutcome::refused(fmt::format("there is no score of {} in {}", nickname, game));
    insertAudit(transaction, {platform::timestampNow(), "remove-score", nickname, game});
    announceWith(transaction, game);
    return OperatorOutcome::succeeded(
        fmt::format("removed the score of {} from {} (kept aside)", nickname, game));
  });
}

// The ban, the withheld scores and the audit entry are committed together or not at all. An
// account, a users document or a score is each enough for the player to count as known.
OperatorOutcome PostgresStore::ban(const std::string& nickname, const std::string& reason) {
  return operatorAction([&](pqxx::transaction_base& transaction) {
    if (!transaction.exec_params("SELECT 1 FROM bans WHERE nickname = $1", nickname).empty())
      return OperatorOutcome::refused(fmt::format("{} is banned already", nickname));
    std::string accountId;
    const auto named = transaction.exec_params("SELECT id FROM accounts WHERE display_name = $1", nickname);
    if (!named.empty()) accountId = named[0][0].as<std::string>();
    const auto user = transaction.exec_params(
        "SELECT body FROM documents WHERE collection = 'users' AND id = $1", nickname);
    // Only when no account bears the nickname as its display name does the email in the player's
    // users document lead to one. An unreadable document counts as one without fields. If this
    // finds nothing either, the id stays empty and is stored so, which banOf does not match.
    if (accountId.empty() && !user.empty()) {
      const auto fields = fieldsIn(user[0][0].as<std::string>());
      const platform::Document document{nickname, fields ? *fields : platform::Fields{}};
      if (const auto* email = document.find("email")) {
        const auto account = transaction.exec_params("SELECT id FROM accounts WHERE email_key = $1",
                                                     platform::emailKey(platform::toText(*email)));
        if (!account.empty()) accountId = account[0][0].as<std::string>();
      }
    }
    int withheld = 0;
    for (const auto* game : kScoreCollections) {
      // withhold drops the player's runs even in a game where there is no score to move; only
      // games that lost a score are counted and announced.
      if (!withhold(transaction, game, nickname, "ban")) continue;
      ++withheld;
      announceWith(transaction, game);
    }
    // A player with no account and no users document but scores in two games has withheld at 2 and
    // is banned, with "(no account bears the name)" and "2 scores" in the answer. With withheld at
    // 0 the same name is refused, and nothing is committed.
    if (accountId.empty() && user.empty() && withheld == 0)
      return OperatorOutcome::refused(fmt::format("there is no player {}", nickname));
    const auto now = platform::timestampNow();
    transaction.exec_params(
        "INSERT INTO bans (nickname, account_id, reason, banned_at) VALUES ($1, $2, $3, $4)", nickname,
        accountId, reason, micros(now));
    insertAudit(transaction, {now, "ban", nickname, reason});
    announceWith(transaction, kAccountsChanged);
    return OperatorOutcome::succeeded(fmt::format(
        "banned {}{}; {} score{} taken out of the rankings (kept aside)", nickname,
        accountId.empty() ? " (no account bears the name)" : "", withheld, withheld == 1 ? "" : "s"));
  });
}

// Works in two stages: one transaction lifts the ban and lists the kept documents, then each goes
// back through write(). It does not use operatorAction because the second stage runs after the
// commit, when the lock is already free. The ban therefore stays lifted even if no score can be
// restored.
OperatorOutcome PostgresStore::unban(const std::string& nickname) {
  if (unavailable_) return OperatorOutcome::failed(*unavailable_);
  struct Kept {
    std::int64_t entry;
    std::string collection;
    std::string body;
  };
  std::vector<Kept> kept;
  try {
    bool banned = false;
    withConnection([&](pqxx::connection& connection) {
      pqxx::work transaction(connection);
      takeTurn(transaction);
      banned = transaction.exec_params("DELETE FROM bans WHERE nickname = $1", nickname).affected_rows() > 0;
      // Leaves only the lambda, with nothing committed; `banned` carries the result out to the
      // refusal below.
      if (!banned) return;
      // The rows are only read here. Each is deleted after its document has been written back, so
      // a failure in between leaves a spare copy instead of losing the score.
      for (const auto& row : transaction.exec_params("SELECT entry, collection, body FROM withheld_documents "
                                                     "WHERE id = $1 AND cause = 'ban' ORDER BY entry",
                                                     nickname))
        kept.push_back({row[0].as<std::int64_t>(), row[1].as<std::string>(), row[2].as<std::string>()});
      insertAudit(transaction, {platform::timestampNow(), "unban", nickname, ""});
      announceWith(transaction, kAccountsChanged);
      transaction.commit();
    });
    if (!banned) return OperatorOutcome::refused(fmt::format("{} is not banned", nickname));
  } catch (const std::exception& error) {
    return OperatorOutcome::failed(describe(error));
  }
  // The kept documents go back through the store's own writes (which index and announce them), each
  // only where the player has written none since; one that cannot go back stays kept.
  int restored = 0;
  std::string problems;
  for (const auto& document : kept) {
    auto fields = fieldsIn(document.body);
    if (!fields) continue;
    // The condition gets the document stored now, or null, so a score written since the ban wins
    // over the kept one.
    const auto written =
        write(document.collection, nickname, std::move(*fields), [](const platform::Document* stored) {
          return stored ? std::optional<std::string>("the player has a newer score") : std::nullopt;
        });
    if (!written.ok()) {
      // With two kept scores, one of them blocked by a newer score, restored ends at 1 and the
      // answer reads "1 score back in the rankings", followed by this text for the other game.
      problems += fmt::format("; {} stays kept: {}", document.collection, *written.error);
      continue;
    }
    try {
      withConnection([&](pqxx::connection& connection) {
        pqxx::nontransaction transaction(connection);
        transaction.exec_params("DELETE FROM withheld_documents WHERE entry = $1", document.entry);
      });
    } catch (const std::exception&) {
      // The copy kept aside stays; the document is back all the same.
    }
    ++restored;
  }
  return OperatorOutcome::succeeded(fmt::format("unbanned {}; {} score{} back in the rankings{}", nickname,
                                                restored, restored == 1 ? "" : "s", problems));
}

// Takes no turn, since it adds one row and reads nothing that another action could be changing.
// Returns nothing on success and the error's text otherwise.
std::optional<std::string> PostgresStore::recordAudit(const AuditEntry& entry) {
  if (unavailable_) return unavailable_;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::work transaction(connection);
      insertAudit(transaction, entry);
      transaction.commit();
    });
  } catch (const std::exception& error) {
    return describe(error);
  }
  return std::nullopt;
}

// Sorted by `entry` rather than by time, so entries with equal times still come in a fixed order.
// On an error the rows read so far are discarded: the caller gets the whole list or none of it.
AuditResult PostgresStore::audit() {
  if (unavailable_) return {{}, unavailable_};
  AuditResult result;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::nontransaction transaction(connection);
      for (const auto& row : transaction.exec("SELECT at, action, subject, detail FROM audit ORDER BY entry"))
        result.entries.push_back({timestampOf(row[0].as<std::int64_t>()), row[1].as<std::string>(),
                                  row[2].as<std::string>(), row[3].as<std::string>()});
    });
  } catch (const std::exception& error) {
    return {{}, describe(error)};
  }
  return result;
}

// Has three results: a number when a period was closed, an error when it failed, and neither when
// none was due. Standings, archive, emptied rankings and the next period's document share one
// transaction, so a period cannot be left half closed.
PeriodCloseResult PostgresStore::closePeriod(const PeriodClosing& closing) {
  if (unavailable_) return {std::nullopt, unavailable_};
  PeriodCloseResult result;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::work transaction(connection);
      takeTurn(transaction);
      const auto stored =
          transaction.exec_params("SELECT body FROM documents WHERE collection = $1 AND id = $2",
                                  platform::kPeriodCollection, platform::kPeriodDocument);
      // A missing or unreadable period document is treated as one without fields, and periodDue
      // decides on that.
      std::optional<platform::Fields> fields;
      if (!stored.empty()) fields = fieldsIn(stored[0][0].as<std::string>());
      if (!fields) fields.emplace();
      // Decided under the lock even if the caller has looked already. When two servers find the
      // same period ended, the second gets here after the first has committed and judges the
      // document as the first left it. Returning without a commit also frees the lock.
      if (!periodDue(*fields, closing)) return;
      const auto last =
          transaction.exec("SELECT number, closed_at FROM periods ORDER BY number DESC LIMIT 1");
      // Numbers follow the highest one stored: 1 when there is none, 5 after 4. A period starts
      // when the one before it closed, so the first has a null start.
      const int number = last.empty() ? 1 : last[0][0].as<int>() + 1;
      std::optional<std::int64_t> startedAt;
      if (!last.empty()) startedAt = last[0][1].as<std::int64_t>();
      const auto now = platform::timestampNow();
      transaction.exec_params("INSERT INTO periods (number, started_at, closed_at) VALUES ($1, $2, $3)",
                              number, startedAt, micros(now));
      for (const auto* game : kScoreCollections) {
        // Places count the rows as they come, so equal scores still get different places: 900, 900
        // and 850 become 1, 2 and 3.
        int place = 0;
        for (const auto& row : transaction.exec_prepared("ordered", game, "score", std::int64_t{10})) {
          const auto document = platform::Document{
              row[0].as<std::string>(), fieldsIn(row[1].as<std::string>()).value_or(platform::Fields{})};
          const auto* nickname = document.find("nickname");
          // get_if gives null for a null pointer as well as for another type, so a missing score
          // and one that is not a 32-bit integer are both recorded as 0.
          const auto* score = std::get_if<std::int32_t>(document.find("score"));
          transaction.exec_params(
              "INSERT INTO standings (period, game, place, nickname, score) VALUES ($1, $2, $3, $4, $5)",
              number, std::string(game), ++place, nickname ? platform::toText(*nickname) : document.id,
              score ? *score : 0);
        }
        // Copies every document of the game, not just the ten in the standings, and has to run
        // before the deletes below, which empty the collection.
        transaction.exec_params(
            "INSERT INTO archived_documents (period, collection, id, body) "
            "SELECT $1, collection, id, body FROM documents WHERE collection = $2",
            number, std::string(game));
        transaction.exec_params("DELETE FROM field_index WHERE collection = $1", std::string(game));
        transaction.exec_params("DELETE FROM documents WHERE collection = $1", std::string(game));
        // The claims and runs of the period closed rank nothing in the next one.
        dropRuns(transaction, game, "");
        announceWith(transaction, game);
      }
      const auto next = periodFieldsAfterClose(*fields, closing.now);
      // The row is written only when closing changes the fields. The upsert also covers the case
      // where no period document was stored.
      if (next != *fields) {
        transaction.exec_params(
            "INSERT INTO documents (collection, id, body) VALUES ($1, $2, $3) "
            "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body",
            platform::kPeriodCollection, platform::kPeriodDocument, platform::wire::toJson(next).dump());
      }
      const auto end = platform::periodEndIn(next, platform::PeriodGame::Second);
      insertAudit(transaction,
                  {now, "close-period", fmt::format("period {}", number),
                   fmt::format("closed by the {}; the next ends {}", closing.by,
                               end ? platform::wallClockText(*end) : "when the operator sets it")});
      transaction.commit();
      // Set only after the commit has returned, so a commit that throws yields an error and no
      // number.
      result.closed = number;
    });
  } catch (const std::exception& error) {
    return {std::nullopt, describe(error)};
  }
  // The period document may have changed under what this store last wrote of it.
  forgetBody(platform::kPeriodCollection, platform::kPeriodDocument);
  return result;
}

StandingsResult PostgresStore::standings() {
  if (unavailable_) return {{}, unavailable_};
  StandingsResult result;
  try {
    withConnection([&](pqxx::connection& connection) {
      pqxx::nontransaction transaction(connection);
      for (const auto& row :
           transaction.exec("SELECT number, started_at, closed_at FROM periods ORDER BY number")) {
        ClosedPeriod period;
        period.number = row[0].as<int>();
        // Null for the first period, which has no earlier closing to start from.
        if (!row[1].is_null()) period.startedAt = timestampOf(row[1].as<std::int64_t>());
        period.closedAt = timestampOf(row[2].as<std::int64_t>());
        result.periods.push_back(std::move(period));
      }
      for (const auto& row : transaction.exec(
               "SELECT period, game, place, nickname, score FROM standings ORDER BY period, place")) {
        const auto number = row[0].as<int>();
        // The periods were read first, and a period is committed together with its standings, so
        // each one listed here finds all its rows. Rows of a period closed between the two queries
        // match none and are passed over.
        for (auto& period : result.periods) {
          if (period.number != number) continue;
          period.standings.push_back({row[1].as<std::string>(), row[2].as<int>(), row[3].as<std::string>(),
                                      row[4].as<std::int32_t>()});
        }
      }
    });
  } catch (const std::exception& error) {
    return {{}, describe(error)};
  }
  // The query orders by place without regard to the game, so the first places of all games come
  // before the second ones; each period is put in its final order here.
  for (auto& period : result.periods) sortStandings(period.standings);
  return result;
}

}  // namespace server
