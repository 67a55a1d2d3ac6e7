#pragma once

// The contact callbacks a 3D physics step found, and how they reach the components. Part of
// the physics world, not of the engine's interface.

#include <span>

#include "engine/math.h"
#include "engine/physics3d/collider3d.h"
#include "engine/ref.h"

namespace engine {

// One callback to hand out: which pair (a before b by id), what happened, and what the
// contact looked like when it was found.
struct ContactEvent3D {
  enum class Phase { Enter, Stay, Exit };
  Phase phase = Phase::Enter;
  bool trigger = false;
  Id a, b;
  Vec3 velocityA, velocityB;
  // Points of the world's buffer for this step; their normals point from b towards a.
  std::size_t firstPoint = 0, pointCount = 0;
};

// One side of a pair: its collider and the body it belongs to (null if static).
struct ContactSide {
  Collider3D& collider;
  Rigidbody* body;
};

// Hands the event to both sides: the components of each collider's object and of its body's
// object, each naming the other side. `scratch` is reused from call to call.
void deliver(const ContactEvent3D& event, std::span<const ContactPoint> points, const ContactSide& a,
             const ContactSide& b, Collision3D& scratch);

}  // namespace engine
