/*
 * Builds a row of sprite copies under each layer once, then recycles the row's end tiles as the
 * camera moves. start() measures the view first, because both the number of tiles and the later
 * edge tests depend on `screenBounds`. update() may move the camera, and lateUpdate() then checks
 * the rows against its new position. The order of a layer's children stands for their order from
 * left to right.
 */
#include "skyhoop/background_loop.h"

#include <cmath>
#include <string>

#include "engine/object_copy.h"
#include "engine/render/sprite_bounds.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime.h"
#include "engine/smooth_damp.h"

namespace skyhoop {

namespace {
constexpr float kDriftSmoothing = 0.3f;
// How far past the row's end a moved tile lands, so neighbours never leave a hairline.
constexpr float kSeamOverlap = 0.1f;

float spriteWidth(const engine::Object& tile) {
  const auto* renderer = tile.get<engine::SpriteRenderer>();
  return renderer ? engine::spriteBounds(*renderer).size.x : 0;
}
}  // namespace

void BackgroundLoop::start() {
  mainCamera = object().get<engine::Camera>();
  if (engine::Camera* camera = mainCamera.get()) {
    // The corner's world x later serves as the half-width of the view, which holds when the camera
    // starts at x = 0.
    const engine::Vec3 corner = camera->screenToWorld({engine::kReferenceWidth, 0}, transform().position().z);
    screenBounds = corner.xy();
  }
  for (const auto& level : levels) {
    if (engine::Object* layer = level.get()) loadChildObjects(*layer);
  }
}

void BackgroundLoop::loadChildObjects(engine::Object& layer) {
  engine::Runtime& rt = runtime();
  auto* renderer = layer.get<engine::SpriteRenderer>();
  const float width = renderer ? engine::spriteBounds(*renderer).size.x - choke : 0;
  // Also guards the division below, and a missing renderer ends here too, so `renderer` is not
  // null further down.
  if (width <= 0) {
    rt.log().warning("BackgroundLoop: layer '" + layer.name() + "' has no sprite wider than the overlap");
    return;
  }
  // The loop runs to `count` inclusive, one tile more than the view needs. A half-width of 5 and a
  // width of 4 give ceil(10 / 4) = 3, so four tiles at 0, 4, 8 and 12.
  const int count = static_cast<int>(std::ceil(2 * screenBounds.x / width));
  const engine::Vec3 at = layer.transform().position();
  // Copied before the layer gets its first tile, so that each tile is made from the bare layer and
  // not from the growing row.
  engine::Object& pattern = engine::copyObject(layer);
  for (int i = 0; i <= count; ++i) {
    engine::Object& tile = engine::copyObject(pattern, &layer);
    tile.transform().setPosition({width * static_cast<float>(i), at.y, at.z});
    tile.setName(layer.name() + std::to_string(i));
  }
  // Neither the pattern nor the layer's own sprite draws any more, not even in this frame.
  pattern.setActive(false);
  rt.destroy(pattern);
  renderer->setEnabled(false);
  rt.destroy(*renderer);
}

void BackgroundLoop::update() {
  engine::Transform& own = transform();
  const engine::Vec3 here = own.position();
  engine::Vec3 velocity;
  // `scrollSpeed` is how far ahead the target lies, not a speed in units a second; at 0 the target
  // is the current position.
  own.setPosition(engine::smoothDamp(here, here + engine::Vec3(scrollSpeed, 0, 0), velocity, kDriftSmoothing,
                                     static_cast<float>(runtime().deltaTime())));
}

void BackgroundLoop::lateUpdate() {
  for (const auto& level : levels) {
    if (engine::Object* layer = level.get()) repositionChildObjects(*layer);
  }
}

void BackgroundLoop::repositionChildObjects(engine::Object& layer) {
  const auto& tiles = layer.children();
  if (tiles.empty()) return;
  engine::Object& first = *tiles.front();
  engine::Object& last = *tiles.back();
  const float half = spriteWidth(last) / 2 - choke;
  const float view = transform().position().x;
  const engine::Vec3 firstAt = first.transform().position();
  const engine::Vec3 lastAt = last.transform().position();
  // The view's right edge has passed the last tile. With a sprite width of 4, no choke, a
  // half-width of 5 and the last tile at 12, this happens once the camera is beyond 9, and the
  // first tile lands at 12 + 4 - 0.1 = 15.9.
  if (view + screenBounds.x > lastAt.x + half) {
    // The sibling order has to change along with the position, or the next frame would take the
    // wrong tiles for the ends.
    first.setAsLastSibling();
    first.transform().setPosition({lastAt.x + 2 * half - kSeamOverlap, lastAt.y, lastAt.z});
  } else if (view - screenBounds.x < firstAt.x - half) {
    last.setAsFirstSibling();
    last.transform().setPosition({firstAt.x - 2 * half - kSeamOverlap, firstAt.y, firstAt.z});
  }
}

}  // namespace skyhoop
