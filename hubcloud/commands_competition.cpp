/*
 * Runs the operator's moderation, replay, audit and period commands on the competition store and
 * prints archived standings as text, CSV or JSON. Each command opens the store with mustExist
 * true, so a folder without a cloud is refused even by those that write. removeScore, ban and
 * unban leave the decision to the store and hand its outcome to report; the others print their own
 * results. Results go to out, while problems and log lines go to err, so an export can be
 * redirected without them.
 */
#include "hubcloud/commands_competition.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "hubcloud/commands.h"
#include "server/server_log.h"

namespace hubcloud {

namespace {

// Prints what the action did, or why it did nothing, and logs it; the exit code.
int report(const server::OperatorOutcome& outcome, spdlog::level::level_enum level, std::ostream& out,
           std::ostream& err) {
  // Error and refusal end alike, with kStoreFailed and no log line, so only an action that was
  // done reaches the moderation log.
  if (outcome.error) {
    err << "hubcloud: " << *outcome.error << '\n';
    return kStoreFailed;
  }
  if (outcome.refusal) {
    err << "hubcloud: " << *outcome.refusal << '\n';
    return kStoreFailed;
  }
  server::streamLog(err)->log(level, "moderation: {}", outcome.done);
  out << outcome.done << '\n';
  return kOk;
}

// Keeps the first ten characters of the time's text, the length of a date such as 2025-03-31. No
// time gives an empty text, which printCsv writes as an empty cell.
std::string dayOf(const std::optional<platform::Timestamp>& time) {
  return time ? platform::toText(*time).substr(0, 10) : std::string();
}

// Quotes only a text with a comma, a quote or a line break in it, and doubles each quote inside:
// a"b becomes "a""b", and a plain name passes unchanged.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

void printText(const std::vector<server::ClosedPeriod>& periods, std::ostream& out) {
  for (const auto& period : periods) {
    out << "period " << period.number << " (" << (period.startedAt ? dayOf(period.startedAt) : "the start")
        << " to " << dayOf(period.closedAt) << ")\n";
    std::string game;
    for (const auto& standing : period.standings) {
      // The heading is printed when the game differs from that of the row before, and the same
      // expression remembers it. This counts on the rows of one game standing together; otherwise
      // a heading would repeat.
      if (standing.game != game) out << "  " << (game = standing.game) << '\n';
      out << "    " << standing.place << ". " << standing.nickname << ' ' << standing.score << '\n';
    }
    if (period.standings.empty()) out << "  no scores\n";
  }
}

// One row per standing, so a closed period without scores leaves no row here, unlike in the text
// and JSON forms.
void printCsv(const std::vector<server::ClosedPeriod>& periods, std::ostream& out) {
  out << "period,started,closed,game,place,nickname,score\n";
  for (const auto& period : periods) {
    for (const auto& standing : period.standings) {
      out << period.number << ',' << dayOf(period.startedAt) << ',' << dayOf(period.closedAt) << ','
          << standing.game << ',' << standing.place << ',' << csvField(standing.nickname) << ','
          << standing.score << '\n';
    }
  }
}

void printJson(const std::vector<server::ClosedPeriod>& periods, std::ostream& out) {
  auto all = nlohmann::json::array();
  for (const auto& period : periods) {
    nlohmann::json games = nlohmann::json::object();
    // Each game gets its list first, so one without scores appears as an empty array and not as a
    // missing key.
    for (const auto* game : server::kScoreCollections) games[game] = nlohmann::json::array();
    for (const auto& standing : period.standings)
      games[standing.game].push_back(
          {{"place", standing.place}, {"nickname", standing.nickname}, {"score", standing.score}});
    all.push_back({{"period", period.number},
                   {"started", period.startedAt ? nlohmann::json(platform::toText(*period.startedAt))
                                                : nlohmann::json()},
                   {"closed", platform::toText(period.closedAt)},
                   {"standings", std::move(games)}});
  }
  // replace writes a substitute character for bytes that are not valid UTF-8, in a nickname for
  // example; the default handler would throw and the export would be lost.
  out << all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

int removeScore(const std::filesystem::path& cloudDir, const std::string& game, const std::string& nickname,
                std::ostream& out, std::ostream& err) {
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  return report(store->removeScore(game, nickname), spdlog::level::warn, out, err);
}

int ban(const std::filesystem::path& cloudDir, const std::string& nickname, const std::string& reason,
        std::ostream& out, std::ostream& err) {
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  return report(store->ban(nickname, reason), spdlog::level::warn, out, err);
}

int unban(const std::filesystem::path& cloudDir, const std::string& nickname, std::ostream& out,
          std::ostream& err) {
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  return report(store->unban(nickname), spdlog::level::info, out, err);
}

int replay(const std::filesystem::path& cloudDir, const std::string& game, const std::string& nickname,
           const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  const auto lookup = store->rankedReplay(game, nickname);
  if (lookup.error) {
    err << "hubcloud: " << *lookup.error << '\n';
    return kStoreFailed;
  }
  if (!lookup.replay) {
    err << "hubcloud: " << nickname << " has no ranked run in " << game << '\n';
    return kStoreFailed;
  }
  // Opened only after a run was found, since trunc empties an existing file at once.
  std::ofstream written(file, std::ios::binary | std::ios::trunc);
  written.write(lookup.replay->data(), static_cast<std::streamsize>(lookup.replay->size()));
  // Closing flushes what is still buffered, so a full disk may show only here; the stream is
  // therefore tested after it.
  written.close();
  if (!written) {
    err << "hubcloud: cannot write " << file.string() << '\n';
    return kStoreFailed;
  }
  out << "wrote the ranked run of " << nickname << " in " << game << " (" << lookup.replay->size()
      << " bytes) to " << file.string() << '\n';
  return kOk;
}

int audit(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err) {
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  const auto result = store->audit();
  if (result.error) {
    err << "hubcloud: " << *result.error << '\n';
    return kStoreFailed;
  }
  for (const auto& entry : result.entries) {
    out << platform::toText(entry.at) << "  " << entry.action << "  " << entry.subject;
    if (!entry.detail.empty()) out << "  " << entry.detail;
    out << '\n';
  }
  if (result.entries.empty()) out << "no operator's action is recorded\n";
  return kOk;
}

int closePeriod(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err) {
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  // onlyWhenEnded is false because the operator's order counts even before the set end has come.
  const auto result =
      store->closePeriod({.now = platform::localNow(), .onlyWhenEnded = false, .by = "operator"});
  if (result.error || !result.closed) {
    err << "hubcloud: " << result.error.value_or("the period was not closed") << '\n';
    return kStoreFailed;
  }
  // Read after the closing, to name the end that now applies. If it cannot be read or is not set,
  // the message points to set-period and the command still succeeds, because the period is already
  // closed.
  const auto period = store->get(platform::kPeriodCollection, platform::kPeriodDocument);
  const auto end = period.ok() && !period.documents.empty()
                       ? platform::periodEndIn(period.documents.front().fields, platform::PeriodGame::Second)
                       : std::nullopt;
  const auto done = fmt::format(
      "closed period {}: the final top ten of each game is archived, the rankings are "
      "empty; the next period ends {}",
      *result.closed, end ? platform::wallClockText(*end) : "when set-period sets it");
  server::streamLog(err)->info("period change: {}", done);
  out << done << '\n';
  return kOk;
}

int standings(const std::filesystem::path& cloudDir, std::optional<int> number, StandingsFormat format,
              std::ostream& out, std::ostream& err) {
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  auto result = store->standings();
  if (result.error) {
    err << "hubcloud: " << *result.error << '\n';
    return kStoreFailed;
  }
  auto& periods = result.periods;
  if (number) {
    // A number that matches no closed period is a failure; an archive that is still empty, with no
    // number asked for, is not.
    std::erase_if(periods, [&](const server::ClosedPeriod& period) { return period.number != *number; });
    if (periods.empty()) {
      err << "hubcloud: there is no closed period " << *number << '\n';
      return kStoreFailed;
    }
  }
  // With no periods CSV still prints its header and JSON an empty array, so a program reading them
  // gets valid input; the sentence below is for the text form alone.
  if (format == StandingsFormat::Csv) {
    printCsv(periods, out);
  } else if (format == StandingsFormat::Json) {
    printJson(periods, out);
  } else if (periods.empty()) {
    out << "no period has closed yet\n";
  } else {
    printText(periods, out);
  }
  return kOk;
}

}  // namespace hubcloud
