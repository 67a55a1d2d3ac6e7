#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace hubcloud {

// The operator's commands for moderation and periods, as the other commands (see commands.h).
// Each action is logged to `err` as the server logs, and recorded in the store's audit.

// `remove-score GAME NICK`: the nickname's score leaves the game's ranking (kept aside).
int removeScore(const std::filesystem::path& cloudDir, const std::string& game, const std::string& nickname,
                std::ostream& out, std::ostream& err);
// `ban NICK [--reason TEXT]`: the player's scores leave every ranking, its sign-ins and writes are refused.
int ban(const std::filesystem::path& cloudDir, const std::string& nickname, const std::string& reason,
        std::ostream& out, std::ostream& err);
// `unban NICK`: lifts the ban; the scores it took out come back.
int unban(const std::filesystem::path& cloudDir, const std::string& nickname, std::ostream& out,
          std::ostream& err);
// `replay GAME NICK --out FILE`: writes the replay of the nickname's ranked score in the game to
// FILE (exit 1, with a clear message, when none is kept).
int replay(const std::filesystem::path& cloudDir, const std::string& game, const std::string& nickname,
           const std::filesystem::path& file, std::ostream& out, std::ostream& err);
// `audit`: every operator's action, oldest first.
int audit(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err);
// `close-period`: archives the final top ten of each game, empties the rankings.
int closePeriod(const std::filesystem::path& cloudDir, std::ostream& out, std::ostream& err);

enum class StandingsFormat { Text, Csv, Json };
// `standings [--period N] [--format text|csv|json]`: the final standings of the closed periods
// (only period N's when given).
int standings(const std::filesystem::path& cloudDir, std::optional<int> period, StandingsFormat format,
              std::ostream& out, std::ostream& err);

}  // namespace hubcloud
