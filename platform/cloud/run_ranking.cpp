/*
 * Turns a verifier's outcome into the decisions around a ranked score: whether the run counts,
 * which fields it writes, and whether the score already there stays.
 */
#include "platform/cloud/run_ranking.h"

#include <fmt/format.h>

namespace platform {

std::optional<std::string> refusePlayedRun(const RunCheck& check, std::string_view collection) {
  // `unplayable` is not looked at here, so a caller that wants such a run played again later has
  // to set it aside first.
  if (!check.verified) return check.reason.empty() ? "the run does not reproduce" : check.reason;
  if (check.collection != collection)
    return fmt::format("the run is of {}, not of {}", check.collection, collection);
  return std::nullopt;
}

Fields rankedScore(const RunCheck& check, const Account& player) {
  return {{"nickname", player.displayName},
          {"email", player.email},
          {"score", check.score},
          {"gametime", check.playSeconds}};
}

std::optional<std::string> keepsRankedScore(const RunCheck& check, const Document* ranked) {
  const auto* score = ranked ? std::get_if<std::int32_t>(ranked->find("score")) : nullptr;
  // A missing document, or a score absent or not held as a 32-bit integer, blocks nothing. A
  // ranked 120 stays against a new 100, while a ranked 100 gives way to another 100.
  if (!score || *score <= check.score) return std::nullopt;
  return fmt::format("the score ranked already is higher ({})", *score);
}

}  // namespace platform
