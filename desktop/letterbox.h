#pragma once

#include "engine/math.h"

namespace desktop {

// Where the portrait reference layout (1080 x 1920) sits in a window of any size: scaled
// uniformly to fit, centred, with bars on the sides that are too long.
struct Letterbox {
  float scale = 0.5f;
  float offsetX = 0, offsetY = 0;

  static Letterbox fit(int windowWidth, int windowHeight);

  // Window pixels to the reference layout (points in the bars map outside 0..1080 x 0..1920).
  engine::Vec2 toReference(engine::Vec2 window) const {
    return {(window.x - offsetX) / scale, (window.y - offsetY) / scale};
  }
  engine::Vec2 toWindow(engine::Vec2 reference) const {
    return {offsetX + reference.x * scale, offsetY + reference.y * scale};
  }
  engine::Rect toWindow(const engine::Rect& reference) const {
    return {offsetX + reference.x * scale, offsetY + reference.y * scale, reference.width * scale,
            reference.height * scale};
  }
};

}  // namespace desktop
