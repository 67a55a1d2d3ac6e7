#pragma once

#include <vector>

#include "engine/render/sprite.h"

namespace desktop {

// The outline of a sprite's shape around its centre, in the sprite's own units (its size
// applied), y up. Every shape is star-shaped about its centre, so a fan from the centre
// fills it. `pixelSize` (the shape's size on screen) picks how many segments curves get.
void appendOutline(const engine::Sprite& sprite, float pixelSize, std::vector<engine::Vec2>& out);

// Segments for a full circle of that diameter on screen: smooth but cheap.
int circleSegments(float pixelDiameter);

}  // namespace desktop
