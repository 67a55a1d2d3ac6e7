/*
 * Moves a bonus downwards each frame and removes it on touching an obstacle.
 */
#include "lanedash/bonus.h"

#include "engine/physics2d/collider2d.h"
#include "engine/runtime.h"
#include "lanedash/tags.h"

namespace lanedash {

void Bonus::update() {
  engine::Transform& t = transform();
  // Scaling by deltaTime makes speed units per second, whatever the frame rate.
  t.translate(-t.up() * (speed * static_cast<float>(runtime().deltaTime())));
}

void Bonus::onTriggerEnter2D(engine::Collider2D& other) {
  if (other.object().compareTag(tags::kObstacle)) runtime().destroy(object());
}

}  // namespace lanedash
