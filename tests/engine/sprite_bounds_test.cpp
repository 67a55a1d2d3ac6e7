/*
 * Places sprites under scaled and turned transforms and compares the axis-aligned box from
 * spriteBounds with centres and sizes worked out by hand.
 */
#include "engine/render/sprite_bounds.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "tests/engine/probe.h"

namespace engine {
namespace {

class SpriteBoundsTest : public testing::StartedRuntimeTest {};

TEST_F(SpriteBoundsTest, TheBoxFollowsSizeScaleTurnAndPlaceInTheWorld) {
  struct Case {
    Sprite sprite;
    Vec3 parentScale, scale;
    float angle;
    Vec2 center, size;
  };
  // In the second row both scales multiply: 4 * 2 = 8 wide and 2 * 3 = 6 high. A quarter turn
  // swaps width and height. The circle row shows that the box encloses the sprite's turned square
  // and not the round shape: 2 * 1.5 = 3, and 3 * sqrt(2) = 4.2426. The triangle's box is centred
  // on its points, not on the object's origin: 3 + 1 = 4 and 1 + 0.5 = 1.5.
  const Case cases[] = {
      {Sprite::rect({4, 2}), {1, 1, 1}, {1, 1, 1}, 0, {3, 1}, {4, 2}},
      {Sprite::rect({4, 2}), {2, 1, 1}, {1, 3, 1}, 0, {3, 1}, {8, 6}},
      {Sprite::rect({4, 2}), {1, 1, 1}, {1, 1, 1}, 90, {3, 1}, {2, 4}},
      {Sprite::circle(2), {1, 1, 1}, {1.5f, 1.5f, 1}, 45, {3, 1}, {4.2426f, 4.2426f}},
      // Polygon points are in units of the sprite's size.
      {Sprite::polygon({{0, 0}, {2, 0}, {0, 1}}), {1, 1, 1}, {1, 1, 1}, 0, {4, 1.5f}, {2, 1}},
  };
  for (const Case& c : cases) {
    Object& parent = runtime.createObject("parent");
    parent.transform().localScale = c.parentScale;
    Object& o = runtime.createObject("sprite", &parent);
    // Dividing by the parent's x scale keeps the object at world x = 3 in each row; with a scale
    // of 2 the local x is 1.5. The parent's y scale is 1 throughout, so y needs no such step.
    o.transform().localPosition = {3 / c.parentScale.x, 1, 0};
    o.transform().localScale = c.scale;
    o.transform().setAngleZ(c.angle);
    auto& renderer = o.add<SpriteRenderer>();
    renderer.sprite = c.sprite;
    const Bounds2D b = spriteBounds(renderer);
    EXPECT_NEAR(b.center.x, c.center.x, 1e-3) << c.angle;
    EXPECT_NEAR(b.center.y, c.center.y, 1e-3) << c.angle;
    EXPECT_NEAR(b.size.x, c.size.x, 1e-3) << c.angle;
    EXPECT_NEAR(b.size.y, c.size.y, 1e-3) << c.angle;
    EXPECT_NEAR(b.maxX() - b.minX(), b.size.x, 1e-5);
  }
}

}  // namespace
}  // namespace engine
