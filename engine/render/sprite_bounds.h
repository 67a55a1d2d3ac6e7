#pragma once

#include "engine/math.h"

namespace engine {

class SpriteRenderer;

// An axis-aligned box in world units.
struct Bounds2D {
  Vec2 center;
  Vec2 size;

  float minX() const { return center.x - size.x / 2; }
  float maxX() const { return center.x + size.x / 2; }
  float minY() const { return center.y - size.y / 2; }
  float maxY() const { return center.y + size.y / 2; }
  Vec2 extents() const { return size / 2; }
};

// The world-space box around what a sprite renderer draws: its sprite's size (or its polygon's
// points, in units of that size) scaled by the object's world scale, turned by its world rotation about z, at
// its world position.
Bounds2D spriteBounds(const SpriteRenderer& renderer);

}  // namespace engine
