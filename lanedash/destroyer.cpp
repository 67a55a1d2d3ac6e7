#include "lanedash/destroyer.h"

#include "engine/physics2d/collider2d.h"
#include "engine/runtime.h"
#include "lanedash/game_manager_lanedash.h"
#include "lanedash/obstacle.h"
#include "lanedash/sounds.h"
#include "lanedash/tags.h"

namespace lanedash {

// By its registered instance, not by object name: the hub's own persistent manager object
// has the same name.
GameManager_Lanedash* findGameManager(engine::Runtime& runtime) {
  return GameManager_Lanedash::Instance(runtime);
}

void Destroyer::start() {
  GM = findGameManager(runtime());
}

void Destroyer::onTriggerEnter2D(engine::Collider2D& other) {
  engine::Object& entered = other.object();
  // A block of several parts reports each part; once it is marked for removal it has counted.
  if (entered.markedForDestruction()) return;
  if (entered.compareTag(tags::kObstacle)) {
    auto* block = entered.getInParent<Obstacle>();
    runtime().destroy(block ? block->object() : entered);
    if (GM) GM->score += 1;
    playSound(runtime(), Sound::Pass);
  } else if (entered.compareTag(tags::kBonus)) {
    runtime().destroy(entered);
  }
}

}  // namespace lanedash
