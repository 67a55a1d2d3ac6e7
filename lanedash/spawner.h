#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace lanedash {

// Feeds the play field: a block at a random placement point every `delay` seconds and a
// bonus at a random bonus point every 1.5 x `delay` seconds, each falling at `speed`.
class Spawner : public engine::Component {
 public:
  // The placement point at this index receives the small blocks; every other one big blocks.
  static constexpr int kMiniBlockPoint = 2;
  // How long a block or bonus may stay on the field.
  static constexpr double kLifetime = 10;
  // How far a bonus may land beside its point, either way.
  static constexpr float kBonusSpread = 1.2f;

  std::vector<engine::Ref<engine::Object>> spawnPoints;
  std::vector<engine::Template> bigBlockPrefabs;
  std::vector<engine::Template> miniBlockPrefabs;
  engine::Template spawnBlock;
  std::vector<engine::Template> bonusPrefabs;
  std::vector<engine::Ref<engine::Object>> bonusSpawnPoints;
  float delay = 2;
  float bonusDelay = 0;
  float speed = 3;
  engine::Color blockColor = engine::Color::rgb(42, 45, 51, 200);
  int variation = 0;
  int spawnMiniBlockIndex = 0;
  int spawnBigBlockIndex = 0;

  void start() override;

  void stopSpawning();
  void startSpawning();
  engine::Routine SpawnBlocks();
  engine::Routine SpawnBonuses();

  // The template for a block at placement point `point`, by the current variation; null when
  // the choice falls outside its list. Draws from the runtime's generator for variation 0.
  const engine::Template* chooseBlock(int point);

 private:
  void spawnBlockAt(int point);
  void spawnBonus();
};

}  // namespace lanedash
