#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace skyhoop {

class BallMove;

// What a bot's run of Skyhoop came to.
struct BotStats {
  int games = 0;  // rounds that ended (back to the menu)
  int best = 0;   // the best score reached, the round still in play included
  std::size_t maxLiveObjects = 0;
};

// Plays Skyhoop like a player: closes the first-run pop-up and presses play in the menu, taps to
// start, flaps to keep the ball clear of the obstacles while it takes points and bonuses, uses
// the three continues of a round, then takes the tripled score (or returns to the menu) and plays
// again. It decides only from what is in the scene, so a seeded run repeats exactly. Put it on a
// persistent object created before the round scenes, so it acts before the ball in a frame.
class SkyhoopBot : public engine::Component {
 public:
  // How far ahead (seconds of game time) the bot plans its flaps, and in steps of how long.
  float horizon = 0.6f;
  float decisionStep = 0.12f;

  const BotStats& stats() const { return stats_; }

  void update() override;

  // A piece of the course as the planner sees it.
  struct Piece {
    engine::Vec2 low, high;  // box corners (obstacles) or the centre twice (pickups)
    float radius = 0;        // of a pickup's area
    int kind = 0;            // 0 obstacle, 1 point, 2 bonus
  };

 private:
  void playMenu();
  void playRound(BallMove& ball);
  void onPanel(BallMove& ball);
  void fly(BallMove& ball);
  void tap();
  void collectPieces(const BallMove& ball, float reach);
  // The best value of the plans that start with (or without) a flap now.
  float plan(engine::Vec2 at, float vy, int step, int depth, bool flapNow, float value,
             std::uint64_t taken) const;

  BotStats stats_;
  engine::Ref<BallMove> playing_;
  bool inRound_ = false;
  int lastScore_ = 0;
  bool holding_ = false;
  std::uint64_t waitUntilFrame_ = 0;
  bool multiplyTried_ = false;
  std::vector<Piece> pieces_;
  // The ball's flight this frame: its fall, the speed of a flap, its size, its shield time.
  float gravity_ = 0, flapSpeed_ = 0, radius_ = 0, shieldLeft_ = 0;
  // Every plan runs forward at the same speed, so which pieces lie across the ball's way at each
  // small step of time is the same for all of them: worked out once a frame.
  int substeps_ = 1;
  float substep_ = 0;
  std::vector<float> stepX_;
  std::vector<std::vector<int>> nearAt_;
};

// Adds a bot on a new persistent object; returns the bot.
SkyhoopBot& addSkyhoopBot(engine::Runtime& runtime);

// {"game":"skyhoop","seconds":S,"frames":F,"games":G,"best":B,"max_live_objects":M}
std::string botReportJson(const BotStats& stats, double seconds, std::uint64_t frames);

}  // namespace skyhoop
