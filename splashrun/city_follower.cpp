/*
 * Rounds the runner's z down to a multiple of `period`: at 120, a runner at 250 puts the city at
 * 240.
 */
#include "splashrun/city_follower.h"

#include <cmath>

#include "engine/object.h"

namespace splashrun {

void City_Follower::lateUpdate() {
  if (!runner || period <= 0) return;
  const float z = std::floor(runner->transform().position().z / period) * period;
  engine::Transform& place = transform();
  engine::Vec3 at = place.position();
  if (at.z != z) place.setPosition({at.x, at.y, z});
}

}  // namespace splashrun
