/*
 * Carries out the operator's commands on a cloud store, which is either a folder with a database
 * file or a PostgreSQL address. Plain reads and the replacing of a single settings document go
 * through openStore, set-period through openCompetitionStore, while check and resetPassword reach
 * the store by themselves. Input that can be judged on its own is checked before the store is
 * touched and ends in kUsage; a failure of the store ends in kStoreFailed. The result goes to out
 * once the work has succeeded, and problems go to err.
 */
#include "hubcloud/commands.h"

#include <chrono>
#include <memory>
#include <sstream>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/competition_period.h"
#include "platform/cloud/credential_checks.h"
#include "platform/cloud/password_hash.h"
#include "platform/cloud/prize_setting.h"
#include "platform/cloud/reset_code.h"
#include "platform/sqlite/sqlite_database.h"
#include "server/open_store.h"
#include "server/operator_access.h"
#include "server/postgres_store.h"
#include "server/server_log.h"

namespace hubcloud {

namespace {

using platform::Fields;

// The collections hold one document each, always under this id, so a new value replaces the old.
constexpr const char* kCurrentDocument = "current";

// The store (a cloud.db folder or a PostgreSQL address), or nothing (and the reason on `err`) when
// it cannot be opened. `mustExist` keeps a reading command from creating an empty cloud where there
// was none.
bool noCloudThere(const std::filesystem::path& cloudDir, bool mustExist, std::ostream& err) {
  // True tells the caller to stop, with the reason already written. A PostgreSQL address names no
  // folder, so no file is looked for and a missing database shows only when the store is opened.
  if (!mustExist || server::isPostgresAddress(cloudDir.string()) ||
      std::filesystem::exists(platform::cloudDatabaseFile(cloudDir)))
    return false;
  err << "hubcloud: there is no cloud in " << cloudDir.string() << '\n';
  return true;
}

void cannotOpen(const std::filesystem::path& cloudDir, const std::string& problem, std::ostream& err) {
  // A PostgreSQL address may hold a password: it is not repeated.
  err << "hubcloud: cannot open the cloud"
      << (server::isPostgresAddress(cloudDir.string()) ? std::string() : " in " + cloudDir.string()) << ": "
      << problem << '\n';
}

// `toRead` opens a cloud.db read-only: a reading command creates no cloud where there was none,
// and works in a folder it cannot write.
std::unique_ptr<server::OperatorAccess> openStore(const std::filesystem::path& cloudDir, bool toRead,
                                                  std::ostream& err) {
  if (noCloudThere(cloudDir, toRead, err)) return nullptr;
  std::string problem;
  std::optional<std::string> damage;
  auto store =
      server::openOperatorAccess(cloudDir.string(), problem, damage,
                                 toRead ? platform::CloudAccess::ReadOnly : platform::CloudAccess::ReadWrite);
  // Damage is reported apart from the problem, so this line can appear although the store opened
  // and the command goes on.
  if (damage) err << "hubcloud: cloud store " << *damage << '\n';
  if (!store) cannotOpen(cloudDir, problem, err);
  return store;
}

// Shared by setVersion and setPrizes, which differ only in the collection, the fields and the
// closing message. The message arrives ready-made but is printed only once set has succeeded.
int write(const std::filesystem::path& cloudDir, const char* collection, const Fields& fields,
          const std::string& done, std::ostream& out, std::ostream& err) {
  auto store = openStore(cloudDir, false, err);
  if (!store) return kStoreFailed;
  const auto result = store->set(collection, kCurrentDocument, fields);
  if (!result.ok()) {
    err << "hubcloud: " << *result.error << '\n';
    return kStoreFailed;
  }
  out << done << '\n';
  return kOk;
}

}  // namespace

std::unique_ptr<server::Store> openCompetitionStore(const std::filesystem::path& cloudDir, bool mustExist,
                                                    std::ostream& err) {
  if (noCloudThere(cloudDir, mustExist, err)) return nullptr;
  std::string problem;
  auto store = server::openStore(cloudDir.string(), problem);
  if (store && store->damageReport()) err << "hubcloud: cloud store " << *store->damageReport() << '\n';
  if (!store) cannotOpen(cloudDir, problem, err);
  return store;
}

int setVersion(const std::filesystem::path& cloudDir, const std::string& version, std::ostream& out,
               std::ostream& err) {
  return write(cloudDir, "forceupdate", {{"version", version}}, "published version " + version, out, err);
}

int setPeriod(const std::filesystem::path& cloudDir, const PeriodEnd& end, std::ostream& out,
              std::ostream& err) {
  const std::chrono::year_month_day date{std::chrono::year(end.year),
                                         std::chrono::month(static_cast<unsigned>(end.month)),
                                         std::chrono::day(static_cast<unsigned>(end.day))};
  // The chrono types take the parts unchecked and only ok() compares them with the calendar: 2025,
  // 2, 29 is refused because February 2025 has 28 days. This comes before the store is opened, so
  // a wrong date changes nothing.
  if (!date.ok()) {
    err << "hubcloud: " << end.year << "-" << end.month << "-" << end.day << " is not a calendar date\n";
    return kUsage;
  }
  // mustExist is false here: the period may be the first thing set in a new cloud.
  auto store = openCompetitionStore(cloudDir, false, err);
  if (!store) return kStoreFailed;
  // The other game's end, and any other field, stay as they are.
  const auto stored = store->get(platform::kPeriodCollection, platform::kPeriodDocument);
  if (!stored.ok()) {
    err << "hubcloud: " << *stored.error << '\n';
    return kStoreFailed;
  }
  const auto game = end.game;
  // Local wall-clock time with no time zone applied: 2025, 3, 31 and hour 18 give 18:00 on 31
  // March. An hour past 23 would run on into the next day, so its range has to be checked before
  // this call.
  const auto endsAt = std::chrono::local_days{date} + std::chrono::hours{end.hour};
  auto fields = platform::withPeriodEnd(stored.documents.empty() ? Fields{} : stored.documents.front().fields,
                                        game, endsAt);
  const auto written = store->write(platform::kPeriodCollection, platform::kPeriodDocument, std::move(fields),
                                    [](const platform::Document*) { return std::nullopt; });
  if (!written.ok()) {
    err << "hubcloud: " << *written.error << '\n';
    return kStoreFailed;
  }
  const char* whose = game == platform::PeriodGame::First ? "first game" : "second game";
  const auto when = platform::wallClockText(endsAt);
  // The period is already written at this point, so a failed audit entry is only reported and the
  // exit code stays kOk; an error code would wrongly say that the end had not been changed.
  if (auto error = store->recordAudit({platform::timestampNow(), "set-period", whose, when}))
    err << "hubcloud: the change is made but not recorded in the audit: " << *error << '\n';
  server::streamLog(err)->info("period change: the {}'s period ends {}", whose, when);
  out << (game == platform::PeriodGame::First ? "the first game's period ends " : "the period ends ")
      << end.year << "-" << end.month << "-" << end.day << " at " << end.hour << ":00\n";
  return kOk;
}

int top(const std::filesystem::path& cloudDir, const std::string& game, std::ostream& out,
        std::ostream& err) {
  auto store = openStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  // The game's name is itself the name of its collection of scores. The store sorts and cuts to
  // ten, and the loop only numbers the rows as they come, so equal scores still get different
  // places.
  const auto result = store->query({.collection = game, .orderByDescending = "score", .limit = 10});
  if (!result.ok()) {
    err << "hubcloud: " << *result.error << '\n';
    return kStoreFailed;
  }
  int place = 0;
  for (const auto& document : result.documents) {
    const auto* nickname = document.find("nickname");
    const auto* score = document.find("score");
    // A document without a nickname shows its id and one without a score a dash, so an incomplete
    // entry still takes its place in the list.
    out << ++place << ". " << (nickname ? platform::toText(*nickname) : document.id) << ' '
        << (score ? platform::toText(*score) : "-") << '\n';
  }
  if (place == 0) out << "no scores in " << game << '\n';
  return kOk;
}

int users(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err) {
  auto store = openStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  const auto result = store->query({.collection = "users"});
  if (!result.ok()) {
    err << "hubcloud: " << *result.error << '\n';
    return kStoreFailed;
  }
  for (const auto& document : result.documents) {
    out << document.id;
    for (const auto& field : document.fields)
      out << "  " << field.name << '=' << platform::toText(field.value);
    out << '\n';
  }
  out << result.documents.size() << (result.documents.size() == 1 ? " user\n" : " users\n");
  return kOk;
}

int check(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err) {
  if (server::isPostgresAddress(cloudDir.string())) {
    server::PostgresStore store(cloudDir.string(), 1);
    // Asked first, so that a server that cannot be reached is not reported as a damaged store.
    if (auto problem = store.unavailable()) {
      err << "hubcloud: cannot open the cloud: " << *problem << '\n';
      return kStoreFailed;
    }
    if (auto findings = store.fullCheck()) {
      err << "hubcloud: the PostgreSQL store is damaged: " << *findings << '\n';
      return kStoreFailed;
    }
    out << "the PostgreSQL store passed the full check\n";
    return kOk;
  }
  const auto file = platform::cloudDatabaseFile(cloudDir);
  if (!std::filesystem::exists(file)) {
    err << "hubcloud: there is no cloud in " << cloudDir.string() << '\n';
    return kStoreFailed;
  }
  // The file is checked directly and not through openStore, since an opening acts on a damaged
  // file itself. unreadable means the check reached no verdict, damage that it ran and found
  // something; both exit with kStoreFailed.
  const auto found = platform::checkSqliteFile(file);
  if (found.unreadable) {
    err << "hubcloud: cannot check the cloud: " << *found.unreadable << '\n';
    return kStoreFailed;
  }
  if (found.damage) {
    err << "hubcloud: " << file.string() << " is damaged: " << *found.damage << '\n';
    return kStoreFailed;
  }
  out << file.string() << " passed the full check\n";
  return kOk;
}

int setPrizes(const std::filesystem::path& cloudDir, const std::vector<std::string>& places,
              std::ostream& out, std::ostream& err) {
  const platform::Prizes prizes{places};
  if (auto problem = platform::checkPrizes(prizes)) {
    err << "hubcloud: " << *problem << " (see hubcloud set-prizes --help)\n";
    return kUsage;
  }
  std::ostringstream done;
  done << prizes.places.size() << (prizes.places.size() == 1 ? " place wins:" : " places win:");
  // The index starts at 0 and the places at 1: the prizes A and B give "2 places win: 1. A 2. B".
  for (std::size_t i = 0; i < prizes.places.size(); ++i) done << ' ' << i + 1 << ". " << prizes.places[i];
  return write(cloudDir, platform::kPrizesCollection, platform::prizeFields(prizes), done.str(), out, err);
}

int resetPassword(const std::filesystem::path& cloudDir, const std::string& email, std::ostream& out,
                  std::ostream& err) {
  const bool postgres = server::isPostgresAddress(cloudDir.string());
  // A code needs an existing account, so a missing cloud is refused here before the opening below.
  if (!postgres && !std::filesystem::exists(platform::cloudDatabaseFile(cloudDir))) {
    err << "hubcloud: there is no cloud in " << cloudDir.string() << '\n';
    return kStoreFailed;
  }
  // Started before the store is opened and a code is made, so a failure here leaves no
  // half-finished reset.
  if (!platform::initialisePasswordHashing()) {
    err << "hubcloud: the hashing library failed to start\n";
    return kStoreFailed;
  }
  std::string why;
  auto store = server::openStore(cloudDir.string(), why);
  if (!store) {
    err << "hubcloud: cannot open the cloud: " << why << '\n';
    return kStoreFailed;
  }
  const auto lookup = store->accountByEmail(email);
  if (lookup.error) {
    err << "hubcloud: " << *lookup.error << '\n';
    return kStoreFailed;
  }
  if (!lookup.account) {
    err << "hubcloud: there is no account for " << email << '\n';
    return kStoreFailed;
  }
  const auto code = platform::newResetCode();
  // The store receives the code's hash and its expiry time, not the code itself, which is shown
  // only in the line printed below; if it is lost, a new one has to be made. Printing waits until
  // the store has accepted the hash, so a code that was never stored is not handed out.
  if (auto error = store->putResetCode(platform::emailKey(email), platform::resetCodeHash(code),
                                       platform::timestampNow() + platform::kResetCodeLifetime)) {
    err << "hubcloud: " << *error << '\n';
    return kStoreFailed;
  }
  out << "one-time code for " << lookup.account->email << ": " << code << " (good for "
      << platform::kResetCodeLifetime.count() << " minutes and " << platform::kResetCodeTries
      << " tries; the player types it under \"Şifremi Unuttum\" with a new password)\n";
  return kOk;
}

}  // namespace hubcloud
