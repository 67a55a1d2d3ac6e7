#include "hubcloud/commands_competition.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "hubcloud/commands.h"
#include "server/server_log.h"

namespace hubcloud {

namespace {

// The command's words apart from its options, and the value of each option it takes.
struct Arguments {
  std::vector<std::string> words;
  std::map<std::string, std::string, std::less<>> options;
};

std::optional<Arguments> readArguments(std::span<const std::string> args,
                                       std::initializer_list<std::string_view> allowed, std::ostream& err) {
  Arguments read;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!args[i].starts_with("--")) {
      read.words.push_back(args[i]);
      continue;
    }
    if (std::find(allowed.begin(), allowed.end(), args[i]) == allowed.end()) {
      err << "hubcloud: the command does not take \"" << args[i] << "\"\n";
      return std::nullopt;
    }
    if (i + 1 == args.size()) {
      err << "hubcloud: " << args[i] << " needs a value\n";
      return std::nullopt;
    }
    read.options[args[i]] = args[i + 1];
    ++i;
  }
  return read;
}

bool isGame(const std::string& game, std::ostream& err) {
  if (std::any_of(std::begin(server::kScoreCollections), std::end(server::kScoreCollections),
                  [&](const char* name) { return game == name; }))
    return true;
  err << "hubcloud: unknown game \"" << game << "\"; use skyhoop, lanedash or splashrun2\n";
  return false;
}

// Prints what the action did, or why it did nothing, and logs it; the exit code.
int report(const server::OperatorOutcome& outcome, spdlog::level::level_enum level, std::ostream& out,
           std::ostream& err) {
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

std::string dayOf(const std::optional<platform::Timestamp>& time) {
  return time ? platform::toText(*time).substr(0, 10) : std::string();
}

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
      if (standing.game != game) out << "  " << (game = standing.game) << '\n';
      out << "    " << standing.place << ". " << standing.nickname << ' ' << standing.score << '\n';
    }
    if (period.standings.empty()) out << "  no scores\n";
  }
}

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
  out << all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

int removeScore(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
                std::ostream& err) {
  const auto read = readArguments(args, {}, err);
  if (!read) return kUsage;
  if (read->words.size() != 2) {
    err << "hubcloud: expected remove-score GAME NICK\n";
    return kUsage;
  }
  if (!isGame(read->words[0], err)) return kUsage;
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  return report(store->removeScore(read->words[0], read->words[1]), spdlog::level::warn, out, err);
}

int ban(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
        std::ostream& err) {
  const auto read = readArguments(args, {"--reason"}, err);
  if (!read) return kUsage;
  if (read->words.size() != 1) {
    err << "hubcloud: expected ban NICK [--reason TEXT]\n";
    return kUsage;
  }
  const auto reason = read->options.contains("--reason") ? read->options.at("--reason") : "no reason given";
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  return report(store->ban(read->words[0], reason), spdlog::level::warn, out, err);
}

int unban(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err) {
  const auto read = readArguments(args, {}, err);
  if (!read) return kUsage;
  if (read->words.size() != 1) {
    err << "hubcloud: expected unban NICK\n";
    return kUsage;
  }
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  return report(store->unban(read->words[0]), spdlog::level::info, out, err);
}

int audit(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err) {
  if (!args.empty()) {
    err << "hubcloud: expected audit with no arguments\n";
    return kUsage;
  }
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

int closePeriod(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
                std::ostream& err) {
  if (!args.empty()) {
    err << "hubcloud: expected close-period with no arguments\n";
    return kUsage;
  }
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  const auto result =
      store->closePeriod({.now = platform::localNow(), .onlyWhenEnded = false, .by = "operator"});
  if (result.error || !result.closed) {
    err << "hubcloud: " << result.error.value_or("the period was not closed") << '\n';
    return kStoreFailed;
  }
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

int standings(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
              std::ostream& err) {
  const auto read = readArguments(args, {"--period", "--format"}, err);
  if (!read) return kUsage;
  if (!read->words.empty()) {
    err << "hubcloud: expected standings [--period N] [--format text|csv|json]\n";
    return kUsage;
  }
  const auto format = read->options.contains("--format") ? read->options.at("--format") : "text";
  if (format != "text" && format != "csv" && format != "json") {
    err << "hubcloud: --format takes text, csv or json\n";
    return kUsage;
  }
  std::optional<int> number;
  if (read->options.contains("--period")) {
    const auto& text = read->options.at("--period");
    int value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size() || value < 1) {
      err << "hubcloud: --period \"" << text << "\" is not a period number\n";
      return kUsage;
    }
    number = value;
  }
  auto store = openCompetitionStore(cloudDir, true, err);
  if (!store) return kStoreFailed;
  auto result = store->standings();
  if (result.error) {
    err << "hubcloud: " << *result.error << '\n';
    return kStoreFailed;
  }
  auto& periods = result.periods;
  if (number) {
    std::erase_if(periods, [&](const server::ClosedPeriod& period) { return period.number != *number; });
    if (periods.empty()) {
      err << "hubcloud: there is no closed period " << *number << '\n';
      return kStoreFailed;
    }
  }
  if (format == "csv") {
    printCsv(periods, out);
  } else if (format == "json") {
    printJson(periods, out);
  } else if (periods.empty()) {
    out << "no period has closed yet\n";
  } else {
    printText(periods, out);
  }
  return kOk;
}

}  // namespace hubcloud
