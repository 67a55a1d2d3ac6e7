#pragma once

// The contact callbacks a physics step found, and how they reach the components. Part of the
// physics world, not of the engine's interface.

#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Collider2D;

// One callback to hand out: which pair, what happened, and what the contact looked like
// when it was found (the Box2D contact may be gone by the time it is handed out).
struct ContactEvent {
  enum class Phase { Enter, Stay, Exit };
  Phase phase;
  bool trigger;
  Id a, b;
  Vec2 velocityA, velocityB;
  Vec2 normal;  // from a towards b
  std::vector<Vec2> points;
};

// Hands the event to both sides: the components of each collider's object and of its body's
// object, each naming the other side.
void deliver(const ContactEvent& event, Collider2D& a, Collider2D& b);

}  // namespace engine
