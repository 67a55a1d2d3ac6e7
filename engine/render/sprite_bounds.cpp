/*
 * Measures a sprite's box by scaling its outline points, turning them and taking the extremes.
 * Scale comes before rotation, since an uneven scale applied afterwards would stretch along the
 * world's axes instead of the sprite's.
 */
#include "engine/render/sprite_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/transform.h"

namespace engine {

Bounds2D spriteBounds(const SpriteRenderer& renderer) {
  const Sprite& sprite = renderer.sprite;
  const Transform& transform = renderer.transform();
  const Vec3 scale = transform.lossyScale();
  std::vector<Vec2> corners;
  // A polygon without points falls through to the rectangle, so there are always corners to
  // replace the starting limits below.
  if (sprite.shape == Shape::Polygon && !sprite.points.empty()) {
    // Polygon points are in units of the sprite's size, as they are drawn.
    for (Vec2 p : sprite.points) corners.push_back({p.x * sprite.size.x, p.y * sprite.size.y});
  } else {
    const Vec2 half = sprite.size / 2;
    corners = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  }
  const float angle = transform.angleZ() * kDegToRad;
  const float c = std::cos(angle), s = std::sin(angle);
  float lowX = std::numeric_limits<float>::max(), lowY = lowX;
  float highX = std::numeric_limits<float>::lowest(), highY = highX;
  for (Vec2 p : corners) {
    const Vec2 scaled{p.x * scale.x, p.y * scale.y};
    const Vec2 turned{c * scaled.x - s * scaled.y, s * scaled.x + c * scaled.y};
    lowX = std::min(lowX, turned.x);
    highX = std::max(highX, turned.x);
    lowY = std::min(lowY, turned.y);
    highY = std::max(highY, turned.y);
  }
  const Vec2 at = transform.position().xy();
  // The centre comes from the extremes, because a polygon's points need not be balanced round the
  // object's position.
  return {{at.x + (lowX + highX) / 2, at.y + (lowY + highY) / 2}, {highX - lowX, highY - lowY}};
}

}  // namespace engine
