#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

// The competition's games: the cloud collection of each one's scores, and the name players know
// it by. Every list of the games (rules, indexes, rankings, moderation, SQL) is made from this one.
inline constexpr std::string_view kSkyhoopScores = "skyhoop";
inline constexpr std::string_view kLanedashScores = "lanedash";
inline constexpr std::string_view kSplashrunScores = "splashrun2";

struct CompetitionGame {
  std::string_view collection;
  std::string_view title;
};

inline constexpr std::array<CompetitionGame, 3> kCompetitionGames = {{
    {kSkyhoopScores, "Skyhoop"},
    {kLanedashScores, "Lanedash"},
    {kSplashrunScores, "Splashrun"},
}};

// The score collections alone, as C strings, in the same order.
inline constexpr std::array<const char*, kCompetitionGames.size()> kScoreCollections = [] {
  std::array<const char*, kCompetitionGames.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kCompetitionGames[i].collection.data();
  return names;
}();

// The collection where a game's claims are kept: the scores devices wrote, checked by the client
// rules but never ranked (only a verified run ranks a score). Its name holds a '/', which no
// collection name a client sends may hold, so no client request can reach it.
inline std::string claimCollection(std::string_view collection) {
  return "claims/" + std::string(collection);
}

// The score collections as a list for SQL's IN: 'skyhoop', 'lanedash', 'splashrun2' (the names
// are plain lower-case words, so they need no escaping).
inline std::string scoreCollectionsSqlList() {
  std::string list;
  for (const auto& game : kCompetitionGames) {
    if (!list.empty()) list += ", ";
    list.append("'").append(game.collection).append("'");
  }
  return list;
}

}  // namespace platform
