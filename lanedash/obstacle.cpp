/*
 * Turns only a block's first child at random, because the block itself falls against its own up
 * axis and must stay upright.
 */
#include "lanedash/obstacle.h"

#include "engine/runtime.h"

namespace lanedash {

void Obstacle::start() {
  if (engine::Object* shape = object().child(0)) {
    shape->transform().setRotation(
        engine::Quat::euler(0, 0, static_cast<float>(runtime().random().range(0, 180))));
  }
}

void Obstacle::update() {
  engine::Transform& t = transform();
  t.translate(-t.up() * (speed * static_cast<float>(runtime().deltaTime())));
}

}  // namespace lanedash
