/*
 * Looks up the bend; a disabled first match gives zero, whatever others hold.
 */
#include "engine/render/curved_world.h"

#include "engine/runtime.h"

namespace engine {

Vec2 CurvedWorld::current(const Runtime& runtime) {
  const CurvedWorld* world = runtime.findObjectOfType<CurvedWorld>();
  return world && world->enabled() ? world->bend : Vec2{};
}

}  // namespace engine
