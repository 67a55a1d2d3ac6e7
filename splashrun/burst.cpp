/*
 * Turns the time since the first update into a scale, which stays at `to` once `duration` has
 * passed.
 */
#include "splashrun/burst.h"

#include "engine/object.h"
#include "engine/runtime.h"

namespace splashrun {

void Burst::update() {
  age_ += static_cast<float>(runtime().deltaTime());
  const float share = engine::clamp01(duration > 0 ? age_ / duration : 1);
  const float scale = engine::lerp(from, to, share);
  transform().localScale = {scale, scale, scale};
}

}  // namespace splashrun
