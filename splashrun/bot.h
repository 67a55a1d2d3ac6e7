#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/input.h"
#include "engine/ref.h"
#include "splashrun/latest_instance.h"

namespace engine {
class Object;
}

namespace splashrun {

class Level_Manager_Script;
class Player_Script;

// What a bot's run of Splashrun came to.
struct BotStats {
  int games = 0;  // games finished and restarted
  int best = 0;   // the best score reached, the game in play included
  std::size_t maxLiveObjects = 0;
  double bestSeconds = 0;  // the play time of the run when it reached `best`
  // The most points a second of play time a run held (score / play time, once 10 s were
  // played): what a score document's score over its game time can come to.
  double peakPointsPerSecond = 0;
};

// Plays Splashrun like a player at a keyboard: goes from the Lanedash menu into the game, passes
// the start panel and the menu, swipes through the tutorial, changes lanes away from enemies,
// cars and thrown balloons and towards balloon pick-ups, jumps what it cannot pass, continues
// once after a game over and restarts after the second. Put it on a persistent object. It
// decides only from what is in the scene, so a seeded run repeats exactly.
class SplashrunBot : public engine::Component {
 public:
  const BotStats& stats() const { return stats_; }

  void update() override;

 private:
  void playScene();
  void steer(Level_Manager_Script& manager, Player_Script& runner);
  void swipe(engine::Key key);
  void atNextFrame(engine::Key key, bool down);
  static bool shown(const engine::Ref<engine::Object>& panel);

  BotStats stats_;
  std::optional<engine::Key> held_;
  engine::Ref<Level_Manager_Script> run_;  // the run in play
  bool continueTried_ = false;
  double continuePressedAt_ = 0;
  int tutorialStep_ = 0;
  InstanceSlot<Level_Manager_Script> manager_;
  InstanceSlot<Player_Script> runner_;
};

// Adds a bot on a new persistent object; returns the bot.
SplashrunBot& addSplashrunBot(engine::Runtime& runtime);

// {"game":"splashrun","seconds":S,"frames":F,"games":G,"best":B,"max_live_objects":M,
//  "best_seconds":T,"peak_points_per_second":P}
std::string botReportJson(const BotStats& stats, double seconds, std::uint64_t frames);

}  // namespace splashrun
