/*
 * Records a point when the object has moved or none remain, then drops expired ones, oldest first.
 */
#include "engine/render/trail.h"

#include "engine/runtime.h"

namespace engine {

void Trail::lateUpdate() {
  double now = runtime().time();
  Vec3 here = transform().position();
  if (points_.empty() || points_.back().position != here) points_.push_back({here, now});
  while (!points_.empty() && now - points_.front().time > lifetime) points_.pop_front();
}

}  // namespace engine
