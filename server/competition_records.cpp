/*
 * Orders standings for listing, and tells when a period is due to close and which ends the close
 * then renews; both count an end equal to `now` as passed.
 */
#include "server/competition_records.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/cloud/competition_games.h"

namespace server {

void sortStandings(std::vector<Standing>& standings) {
  const auto gameOrder = [](const std::string& game) {
    const auto& games = platform::kCompetitionGames;
    // A game that is not in the list gets the list's size as its rank, so its standings come after
    // those of the known games.
    return std::find_if(games.begin(), games.end(),
                        [&](const auto& known) { return known.collection == game; }) -
           games.begin();
  };
  std::stable_sort(standings.begin(), standings.end(), [&](const Standing& a, const Standing& b) {
    return std::pair(gameOrder(a.game), a.place) < std::pair(gameOrder(b.game), b.place);
  });
}

platform::Fields periodFieldsAfterClose(platform::Fields fields, platform::WallClockTime now) {
  for (const auto game : {platform::PeriodGame::First, platform::PeriodGame::Second}) {
    const auto end = platform::periodEndIn(fields, game);
    if (!end || *end <= now)
      fields = platform::withPeriodEnd(std::move(fields), game, platform::defaultPeriodEnd(now));
  }
  return fields;
}

bool periodDue(const platform::Fields& fields, const PeriodClosing& closing) {
  if (!closing.onlyWhenEnded) return true;
  const auto end = platform::periodEndIn(fields, platform::PeriodGame::Second);
  // Without a stored end for the second game the period is not due.
  return end && *end <= closing.now;
}

}  // namespace server
