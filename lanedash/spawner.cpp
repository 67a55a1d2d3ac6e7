/*
 * Runs two endless routines, one placing blocks and one placing bonuses. On each turn a routine
 * waits, picks a random point and a template, instantiates it there, passes on the current speed
 * and schedules its removal. The delay, speed and variation are read again every turn, so changing
 * these fields steers the game without restarting the routines. stopSpawning ends both routines
 * but leaves what is already on the field.
 */
#include "lanedash/spawner.h"

#include "engine/runtime.h"
#include "lanedash/bonus.h"
#include "lanedash/obstacle.h"

namespace lanedash {

namespace {
constexpr const char* kBlockRoutine = "SpawnBlocks";
constexpr const char* kBonusRoutine = "SpawnBonuses";

// Turns an index outside the list and an empty template slot into the same null, so callers need a
// single check.
const engine::Template* at(const std::vector<engine::Template>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size()) || !list[index]) return nullptr;
  return &list[index];
}
}  // namespace

void Spawner::start() {
  startRoutine(kBlockRoutine, SpawnBlocks());
  startRoutine(kBonusRoutine, SpawnBonuses());
}

void Spawner::stopSpawning() {
  stopRoutine(kBlockRoutine);
  stopRoutine(kBonusRoutine);
}

void Spawner::startSpawning() {
  startRoutine(kBlockRoutine, SpawnBlocks());
  startRoutine(kBonusRoutine, SpawnBonuses());
}

engine::Routine Spawner::SpawnBlocks() {
  while (true) {
    co_await engine::wait(delay);
    // Goes back to the wait, so an empty list costs one turn and the loop never spins without
    // suspending.
    if (spawnPoints.empty()) continue;
    spawnBlockAt(runtime().random().range(0, static_cast<int>(spawnPoints.size())));
  }
}

engine::Routine Spawner::SpawnBonuses() {
  while (true) {
    // Worked out again each turn, so it follows delay and overwrites a value set from outside: a
    // delay of 2 gives a bonus every 3 seconds.
    bonusDelay = delay + delay * 0.5f;
    co_await engine::wait(bonusDelay);
    spawnBonus();
  }
}

const engine::Template* Spawner::chooseBlock(int point) {
  engine::Random& random = runtime().random();
  const bool mini = point == kMiniBlockPoint;
  // A reference to the member, so the choice outlasts this call; the default case below depends on
  // that. Small and big blocks remember their choices separately.
  int& chosen = mini ? spawnMiniBlockIndex : spawnBigBlockIndex;
  switch (variation) {
    // Variation 0 draws from the first three small or first six big templates; 1 and 2 each fix
    // the one that follows. Using all of them takes 5 small and 8 big templates, in that order.
    case 0:
      chosen = mini ? random.range(0, 3) : random.range(0, 6);
      break;
    case 1:
      chosen = mini ? 3 : 6;
      break;
    case 2:
      chosen = mini ? 4 : 7;
      break;
    default:
      break;  // an unknown variation repeats the last choice
  }
  return at(mini ? miniBlockPrefabs : bigBlockPrefabs, chosen);
}

void Spawner::spawnBlockAt(int point) {
  const engine::Template* chosen = chooseBlock(point);
  engine::Object* where = spawnPoints[point].get();
  if (!chosen || !where) {
    runtime().log().warning("Spawner: no block template or point for this turn; none placed");
    return;
  }
  spawnBlock = *chosen;
  engine::Runtime& rt = runtime();
  engine::Object& block =
      rt.instantiate(*chosen, where->transform().position(), where->transform().rotation());
  // A template without an Obstacle is still placed and removed on time, but gets no speed.
  if (auto* obstacle = block.get<Obstacle>()) obstacle->speed = speed;
  rt.destroy(block, kLifetime);
}

void Spawner::spawnBonus() {
  if (bonusSpawnPoints.empty() || bonusPrefabs.empty()) return;
  engine::Runtime& rt = runtime();
  engine::Random& random = rt.random();
  engine::Object* where = bonusSpawnPoints[random.range(0, static_cast<int>(bonusSpawnPoints.size()))].get();
  const engine::Template& kind = bonusPrefabs[random.range(0, static_cast<int>(bonusPrefabs.size()))];
  // Point, kind and offset are all drawn before the null check, so a turn that places nothing
  // still advances the generator. With a spread of 1.2, a point at x = 3 gives a bonus between 1.8
  // and 4.2.
  const float offset = random.range(-kBonusSpread, kBonusSpread);
  if (!where || !kind) return;
  engine::Vec3 position = where->transform().position();
  position.x += offset;
  engine::Object& bonus = rt.instantiate(kind, position, where->transform().rotation());
  if (auto* component = bonus.get<Bonus>()) component->speed = speed;
  rt.destroy(bonus, kLifetime);
}

}  // namespace lanedash
