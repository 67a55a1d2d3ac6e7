#include "platform/cloud/score_bounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/cloud/competition_games.h"

namespace platform {

namespace {

// Every rate below is the most the game's rules allow, not what players reach; the margin on top
// covers what the rules leave to chance and timing (a frame more or less, a repeat timer's phase).
constexpr double kMargin = 2.0;
// The play time is sent rounded to whole seconds: the run may have lasted up to half a second more.
constexpr double kRoundingSeconds = 1.0;

// Skyhoop: the course places one roll every 2 world units; a roll holds at most an obstacle (50
// when smashed with the shield) and a gem bonus beside it (20), so 70 points. The ball runs at
// most 16 units a second (shield and gem bonus at once): 8 rolls a second, 560 points a second.
// The reward video after the last continue triples the round's score.
constexpr double kSkyhoopPointsPerSecond = 16.0 / 2.0 * (50 + 20);
constexpr double kSkyhoopMultiplier = 3;

// Lanedash: one block every `delay` seconds (+1 as it leaves the field) and one bonus every
// 1.5 x `delay` (+5 when touched). The difficulty ladder never takes `delay` below 0.5 s (the
// lowering stops at 0.7 s; the last stage sets 0.5 s). The device itself records 0 for a game
// of under 100 s with more than 300 points, so below 100 s no more than 300 can come in.
constexpr double kLanedashMinDelay = 0.5;
constexpr double kLanedashPointsPerSecond = 1 / kLanedashMinDelay + 5 / (1.5 * kLanedashMinDelay);
constexpr std::int64_t kLanedashShortGameSeconds = 100;
constexpr std::int64_t kLanedashShortGameMost = 300;

// Splashrun: the score counter adds 1 every 0.1 s of running (10 a second). In the bonus stage
// each obstacle knocked away adds at most 10; obstacles come at most one a spawn roll (every
// 0.7 s; no walls are placed during the stage), so at most 10 / 0.7 a second more. The reward
// video on the game-over panel triples the run's score.
constexpr double kSplashrunPointsPerSecond = 10 + 10 / 0.7;
constexpr double kSplashrunMultiplier = 3;

struct GameBound {
  std::string_view collection;
  double pointsPerSecond;  // multiplier included
  std::int64_t shortRunSeconds;
  std::int64_t shortRunMost;
};

constexpr std::array<GameBound, 3> kBounds = {{
    {kSkyhoopScores, kSkyhoopPointsPerSecond* kSkyhoopMultiplier, 0, 0},
    {kLanedashScores, kLanedashPointsPerSecond, kLanedashShortGameSeconds, kLanedashShortGameMost},
    {kSplashrunScores, kSplashrunPointsPerSecond* kSplashrunMultiplier, 0, 0},
}};

}  // namespace

std::optional<std::int64_t> plausibleScoreBound(std::string_view collection, std::int64_t gametime) {
  const auto game = std::find_if(kBounds.begin(), kBounds.end(),
                                 [&](const GameBound& bound) { return bound.collection == collection; });
  if (game == kBounds.end()) return std::nullopt;
  const auto seconds = static_cast<double>(std::max<std::int64_t>(gametime, 0));
  if (seconds < static_cast<double>(game->shortRunSeconds)) return game->shortRunMost;
  const double most = std::ceil(game->pointsPerSecond * kMargin * (seconds + kRoundingSeconds));
  return static_cast<std::int64_t>(
      std::min(most, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace platform
