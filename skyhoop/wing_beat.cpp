/*
 * Sets the wing's rotation each frame, with a flap taking the place of the flutter.
 */
#include "skyhoop/wing_beat.h"

#include <cmath>

#include "engine/runtime.h"

namespace skyhoop {

void WingBeat::lateUpdate() {
  float angle = restAngle + 4 * std::sin(static_cast<float>(runtime().time()) * 9);
  if (const engine::Animator* animator = driver.get(); animator && animator->isPlaying("Flap")) {
    const float t = static_cast<float>(animator->stateTime()) / flapSeconds;
    // With the defaults the angle runs from 20 to -35 at t = 0.5 and back.
    if (t < 1) angle = restAngle - swing * std::sin(t * engine::kPi);
  }
  transform().localRotation = engine::Quat::euler(0, 0, angle);
}

}  // namespace skyhoop
