/*
 * Builds the points of a sprite's outline by shape and appends them to the caller's vector, which
 * is not cleared first. The built-in shapes run counterclockwise with y up, while polygon points
 * keep the order they were given in. Curves get more points the larger they appear on screen.
 */
#include "desktop/shape_outline.h"

#include <algorithm>
#include <cmath>

namespace desktop {

using engine::Vec2;

// One segment per two pixels of diameter, within limits: 40 pixels give 20 segments, under 18 give
// 8, and 96 or more give 48.
int circleSegments(float pixelDiameter) {
  return std::clamp(static_cast<int>(pixelDiameter * 0.5f), 8, 48);
}

namespace {

void appendEllipse(Vec2 half, int segments, std::vector<Vec2>& out) {
  for (int i = 0; i < segments; ++i) {
    float a = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back({half.x * std::cos(a), half.y * std::sin(a)});
  }
}

void appendRounded(Vec2 half, float radiusFraction, float pixelSize, std::vector<Vec2>& out) {
  // The radius is a fraction of the shorter side, at most half of it: a 200 x 100 sprite with 0.2
  // gets a radius of 20.
  float radius = std::clamp(radiusFraction, 0.0f, 0.5f) * 2 * std::min(half.x, half.y);
  if (radius <= 0) {
    out.insert(out.end(), {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}});
    return;
  }
  // At 100 pixels and a fraction of 0.2 this is 5 steps, so 6 points per corner and 24 in all.
  int perCorner = std::clamp(static_cast<int>(pixelSize * radiusFraction * 0.25f), 2, 8);
  const Vec2 centres[4] = {{half.x - radius, -half.y + radius},
                           {half.x - radius, half.y - radius},
                           {-half.x + radius, half.y - radius},
                           {-half.x + radius, -half.y + radius}};
  // Quarter arcs start at -90, 0, 90 and 180 degrees, matching the order of `centres`: bottom
  // right, top right, top left, bottom left. The straight sides are simply the gaps between one
  // arc's last point and the next one's first.
  for (int corner = 0; corner < 4; ++corner) {
    float start = engine::kPi * (-0.5f + 0.5f * static_cast<float>(corner));
    for (int i = 0; i <= perCorner; ++i) {
      float a = start + engine::kPi * 0.5f * static_cast<float>(i) / static_cast<float>(perCorner);
      out.push_back({centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
    }
  }
}

void appendStar(Vec2 half, std::vector<Vec2>& out) {
  constexpr int kPoints = 5;
  constexpr float kInner = 0.45f;
  for (int i = 0; i < 2 * kPoints; ++i) {
    // Starts at 90 degrees so that a tip points up; even steps are tips, odd ones the notches
    // between them.
    float a = engine::kPi / 2 + engine::kPi * static_cast<float>(i) / kPoints;
    float r = i % 2 == 0 ? 1.0f : kInner;
    out.push_back({half.x * r * std::cos(a), half.y * r * std::sin(a)});
  }
}

}  // namespace

void appendOutline(const engine::Sprite& sprite, float pixelSize, std::vector<Vec2>& out) {
  Vec2 half = sprite.size * 0.5f;
  switch (sprite.shape) {
    case engine::Shape::Rect:
      out.insert(out.end(), {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}});
      break;
    case engine::Shape::RoundedRect:
      appendRounded(half, sprite.cornerRadius, pixelSize, out);
      break;
    case engine::Shape::Circle:
      appendEllipse(half, circleSegments(pixelSize), out);
      break;
    case engine::Shape::Triangle:
      out.insert(out.end(), {{0, half.y}, {-half.x, -half.y}, {half.x, -half.y}});
      break;
    case engine::Shape::Diamond:
      out.insert(out.end(), {{0, half.y}, {-half.x, 0}, {0, -half.y}, {half.x, 0}});
      break;
    case engine::Shape::Star:
      appendStar(half, out);
      break;
    case engine::Shape::Polygon:
      // Polygon points are fractions of the sprite's size, so they scale by the full size, not by
      // `half`.
      for (Vec2 p : sprite.points) out.push_back({p.x * sprite.size.x, p.y * sprite.size.y});
      break;
  }
}

}  // namespace desktop
