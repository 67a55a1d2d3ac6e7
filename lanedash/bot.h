#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace engine {
class Object;
}

namespace lanedash {

class GameManager_Lanedash;
class Obstacle;
class Bonus;
class CharacterMovement;

// A block's area as the bot sees it: a turned box or a disc, falling straight down.
struct BotHazard {
  engine::Vec2 centre;
  engine::Vec2 axisX, axisY;  // unit axes of a box
  engine::Vec2 half;          // half extents of a box; half.x is the radius of a disc
  bool disc = false;
  float speed = 0;
  float bound = 0;  // radius of a disc around the centre that holds the whole area
  // The look-ahead times between which it can come near enough to the character to matter.
  float from = 0, to = 0;
};

// What a bot's run of Lanedash came to.
struct BotStats {
  int games = 0;
  int best = 0;  // the best score reached, the game still in play included
  std::size_t maxLiveObjects = 0;
};

// Plays Lanedash like a player: presses play in the menu (without signing up when asked),
// starts the game, turns the character to keep both pieces clear of the blocks and to catch
// bonuses, and restarts after every game over. Put it on a persistent object.
// It decides only from what is on the screen, so a seeded run repeats exactly.
class LanedashBot : public engine::Component {
 public:
  // How far ahead (seconds of game time) the bot looks when it weighs a turn.
  float lookAhead = 0.6f;

  const BotStats& stats() const { return stats_; }

  void update() override;

 private:
  void playMenu();
  void playGame();
  void steer(GameManager_Lanedash& manager, CharacterMovement& movement);

  // One sample of the look-ahead: a time, and how far the character has turned by then.
  struct Slot {
    int sample;
    float t;
    float turned;
    float cos, sin;  // of the turn
  };
  // What the pieces meet at a slot.
  struct Outcome {
    float clearance;
    float reward;
  };
  // The distinct slots every plan passes through, and for each plan and sample its slot; made
  // again only when the turning rate or the look-ahead changes.
  struct Plan;
  static std::vector<Plan> allPlans();
  void buildSlots(const std::vector<Plan>& plans, float rate);

  BotStats stats_;
  std::vector<Slot> slots_;
  std::vector<int> planSlots_;  // plans x samples
  int samples_ = 0;
  float slotsRate_ = -1, slotsLookAhead_ = -1;
  std::vector<Outcome> outcomes_;  // by slot, worked out when first needed in a frame
  std::vector<char> known_;
  std::vector<float> sampleTimes_;
  std::vector<std::vector<BotHazard>> hazardsAt_;     // by sample: the blocks near enough then
  std::vector<std::vector<engine::Vec2>> bonusesAt_;  // by sample: where the bonuses are then
  std::vector<Obstacle*> blocks_;                     // on the field this frame
  std::vector<Bonus*> bonuses_;
  engine::Ref<GameManager_Lanedash> counted_;  // the last game counted
  engine::Ref<CharacterMovement> steered_;     // the character the bot turns
  int turn_ = 0;                               // +1 left (counter-clockwise), -1 right, 0 none
};

// Adds a bot on a new persistent object; returns the bot.
LanedashBot& addLanedashBot(engine::Runtime& runtime);

// {"game":"lanedash","seconds":S,"frames":F,"games":G,"best":B,"max_live_objects":M}
std::string botReportJson(const BotStats& stats, double seconds, std::uint64_t frames);

}  // namespace lanedash
