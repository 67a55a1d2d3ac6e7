#include "hubcloud/commands.h"

#include <algorithm>
#include <array>
#include <charconv>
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
constexpr std::array<const char*, 3> kGames = {"skyhoop", "lanedash", "splashrun2"};

bool wrongCount(std::span<const std::string> args, std::size_t expected, const char* usage,
                std::ostream& err) {
  if (args.size() == expected) return false;
  err << "hubcloud: expected " << usage << '\n';
  return true;
}

// Digits, optionally a point and more digits: "1.5", "2", "1.10". Kept as typed, so "1.10" is not
// turned into 1.1 on the way.
bool isDecimalVersion(const std::string& text) {
  const auto point = text.find('.');
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view view(text);
  if (point == std::string::npos) return digits(view);
  return digits(view.substr(0, point)) && digits(view.substr(point + 1));
}

bool parseInt(const std::string& text, int& value) {
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// The store (a cloud.db folder or a PostgreSQL address), or nothing (and the reason on `err`) when
// it cannot be opened. `mustExist` keeps a reading command from creating an empty cloud where there
// was none.
bool noCloudThere(const std::filesystem::path& cloudDir, bool mustExist, std::ostream& err) {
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
  if (damage) err << "hubcloud: cloud store " << *damage << '\n';
  if (!store) cannotOpen(cloudDir, problem, err);
  return store;
}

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

int setVersion(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
               std::ostream& err) {
  if (wrongCount(args, 1, "set-version VERSION", err)) return kUsage;
  if (!isDecimalVersion(args[0])) {
    err << "hubcloud: version \"" << args[0] << "\" is not a decimal number such as 1.5\n";
    return kUsage;
  }
  return write(cloudDir, "forceupdate", {{"version", args[0]}}, "published version " + args[0], out, err);
}

int setPeriod(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
              std::ostream& err) {
  constexpr const char* kUsageText = "set-period YEAR MONTH DAY HOUR [--game first|second]";
  auto game = platform::PeriodGame::Second;
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--game") {
      parts.push_back(args[i]);
      continue;
    }
    const auto* which = i + 1 < args.size() ? &args[++i] : nullptr;
    if (!which || (*which != "first" && *which != "second")) {
      err << "hubcloud: --game takes first or second\n";
      return kUsage;
    }
    if (*which == "first") game = platform::PeriodGame::First;
  }
  if (wrongCount(parts, 4, kUsageText, err)) return kUsage;
  constexpr std::array<const char*, 4> kNames = {"year", "month", "day", "hour"};
  std::array<int, 4> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!parseInt(parts[i], values[i])) {
      err << "hubcloud: " << kNames[i] << " \"" << parts[i] << "\" is not a whole number\n";
      return kUsage;
    }
  }
  const auto [year, month, day, hour] = values;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (year < 1 || year > 9999 || month < 1 || day < 1 || !date.ok()) {
    err << "hubcloud: " << parts[0] << "-" << parts[1] << "-" << parts[2] << " is not a calendar date\n";
    return kUsage;
  }
  if (hour < 0 || hour > 23) {
    err << "hubcloud: hour " << hour << " is not between 0 and 23\n";
    return kUsage;
  }
  auto store = openCompetitionStore(cloudDir, false, err);
  if (!store) return kStoreFailed;
  // The other game's end, and any other field, stay as they are.
  const auto stored = store->get(platform::kPeriodCollection, platform::kPeriodDocument);
  if (!stored.ok()) {
    err << "hubcloud: " << *stored.error << '\n';
    return kStoreFailed;
  }
  const auto end = std::chrono::local_days{date} + std::chrono::hours{hour};
  auto fields = platform::withPeriodEnd(stored.documents.empty() ? Fields{} : stored.documents.front().fields,
                                        game, end);
  const auto written = store->write(platform::kPeriodCollection, platform::kPeriodDocument, std::move(fields),
                                    [](const platform::Document*) { return std::nullopt; });
  if (!written.ok()) {
    err << "hubcloud: " << *written.error << '\n';
    return kStoreFailed;
  }
  const char* whose = game == platform::PeriodGame::First ? "first game" : "second game";
  const auto when = platform::wallClockText(end);
  if (auto error = store->recordAudit({platform::timestampNow(), "set-period", whose, when}))
    err << "hubcloud: the change is made but not recorded in the audit: " << *error << '\n';
  server::streamLog(err)->info("period change: the {}'s period ends {}", whose, when);
  out << (game == platform::PeriodGame::First ? "the first game's period ends " : "the period ends ")
      << parts[0] << "-" << parts[1] << "-" << parts[2] << " at " << parts[3] << ":00\n";
  return kOk;
}

int top(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
        std::ostream& err) {
  if (wrongCount(args, 1, "top GAME", err)) return kUsage;
  const auto& game = args[0];
  if (std::find(kGames.begin(), kGames.end(), game) == kGames.end()) {
    err << "hubcloud: unknown game \"" << game << "\"; use skyhoop, lanedash or splashrun2\n";
    return kUsage;
  }
  auto store = openStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  const auto result = store->query({.collection = game, .orderByDescending = "score", .limit = 10});
  if (!result.ok()) {
    err << "hubcloud: " << *result.error << '\n';
    return kStoreFailed;
  }
  int place = 0;
  for (const auto& document : result.documents) {
    const auto* nickname = document.find("nickname");
    const auto* score = document.find("score");
    out << ++place << ". " << (nickname ? platform::toText(*nickname) : document.id) << ' '
        << (score ? platform::toText(*score) : "-") << '\n';
  }
  if (place == 0) out << "no scores in " << game << '\n';
  return kOk;
}

int users(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err) {
  if (wrongCount(args, 0, "users with no arguments", err)) return kUsage;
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

int check(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err) {
  if (wrongCount(args, 0, "check with no arguments", err)) return kUsage;
  if (server::isPostgresAddress(cloudDir.string())) {
    server::PostgresStore store(cloudDir.string(), 1);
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

int setPrizes(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
              std::ostream& err) {
  const platform::Prizes prizes{{args.begin(), args.end()}};
  if (auto problem = platform::checkPrizes(prizes)) {
    err << "hubcloud: " << *problem << "; expected set-prizes PRIZE-OF-PLACE-1 [PRIZE-OF-PLACE-2 ...]\n";
    return kUsage;
  }
  std::ostringstream done;
  done << prizes.places.size() << (prizes.places.size() == 1 ? " place wins:" : " places win:");
  for (std::size_t i = 0; i < prizes.places.size(); ++i) done << ' ' << i + 1 << ". " << prizes.places[i];
  return write(cloudDir, platform::kPrizesCollection, platform::prizeFields(prizes), done.str(), out, err);
}

int resetPassword(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
                  std::ostream& err) {
  if (wrongCount(args, 1, "reset-password EMAIL", err)) return kUsage;
  const auto& email = args[0];
  if (!platform::isEmailAddress(email)) {
    err << "hubcloud: \"" << email << "\" is not an e-mail address\n";
    return kUsage;
  }
  const bool postgres = server::isPostgresAddress(cloudDir.string());
  if (!postgres && !std::filesystem::exists(platform::cloudDatabaseFile(cloudDir))) {
    err << "hubcloud: there is no cloud in " << cloudDir.string() << '\n';
    return kStoreFailed;
  }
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
