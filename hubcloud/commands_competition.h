#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace hubcloud {

// The operator's commands for moderation and periods, as the other commands (see commands.h).
// Each action is logged to `err` as the server logs, and recorded in the store's audit.

// `remove-score GAME NICK`: the nickname's score leaves the game's ranking (kept aside).
int removeScore(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
                std::ostream& err);
// `ban NICK [--reason TEXT]`: the player's scores leave every ranking, its sign-ins and writes are refused.
int ban(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
        std::ostream& err);
// `unban NICK`: lifts the ban; the scores it took out come back.
int unban(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err);
// `audit`: every operator's action, oldest first.
int audit(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
          std::ostream& err);
// `close-period`: archives the final top ten of each game, empties the rankings.
int closePeriod(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
                std::ostream& err);
// `standings [--period N] [--format text|csv|json]`: the final standings of the closed periods.
int standings(const std::filesystem::path& cloudDir, std::span<const std::string> args, std::ostream& out,
              std::ostream& err);

}  // namespace hubcloud
