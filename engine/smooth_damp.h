#pragma once

#include <algorithm>
#include <limits>

#include "engine/math.h"

namespace engine {

// One step of a critically damped spring from `current` towards `target`: it reaches the target
// in about `smoothTime` seconds without overshooting it. `velocity` carries the spring's speed
// from one step to the next (the caller keeps it); `maxSpeed` caps the speed. A step of no time
// (the game stands still) moves nothing. The exponential decay uses the usual cubic
// approximation of exp(-x), which is exact enough for any frame time.
inline Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                       float maxSpeed = std::numeric_limits<float>::infinity()) {
  if (deltaTime <= 0) return current;
  smoothTime = std::max(smoothTime, 1e-4f);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  if (const float length = change.length(); length > maxChange) change = change * (maxChange / length);
  const Vec3 goal = current - change;
  const Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vec3 output = goal + (change + temp) * decay;
  // Never past the target: stop on it instead.
  if (dot(target - current, output - target) > 0) {
    output = target;
    velocity = (output - target) / deltaTime;
  }
  return output;
}

inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
  Vec3 speed{velocity, 0, 0};
  const float result =
      smoothDamp(Vec3{current, 0, 0}, Vec3{target, 0, 0}, speed, smoothTime, deltaTime, maxSpeed).x;
  velocity = speed.x;
  return result;
}

}  // namespace engine
