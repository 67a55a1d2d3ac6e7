/*
 * Draws the scene for one camera. A View, built for each call, turns world positions into window
 * pixels and a local scale; collectWorld uses it to gather the visible sprites, trails and effects
 * into items_ and sort them back to front, and drawWorld then paints them in that order. Under a
 * perspective camera the meshes are painted before all of these. Items point at live components
 * and are rebuilt on each call, so they must not be used after the scene changes.
 */
#include <algorithm>
#include <cmath>

#include "desktop/renderer.h"
#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/render/effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail.h"
#include "engine/runtime.h"

namespace desktop {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// How world points land in the window for one camera.
struct Renderer::View {
  const engine::Camera& camera;
  Letterbox letterbox;
  Vec3 position;
  engine::Quat inverseRotation;
  // Subtracted from a sprite's own angle, so that a rolled camera turns the sprites the opposite
  // way.
  float angleZ;
  float tanHalfFov;
  engine::Rect bounds;  // window pixels, with a margin

  View(const engine::Camera& cam, const Letterbox& box, int width, int height)
      : camera(cam),
        letterbox(box),
        position(cam.transform().position()),
        inverseRotation(cam.transform().rotation().inverse()),
        angleZ(cam.transform().angleZ()),
        tanHalfFov(std::tan(cam.fieldOfView * engine::kDegToRad / 2)) {
    // A tenth of the longer side: a 540 x 960 output gets a margin of 96, and bounds of 732 x 1152
    // starting at -96, -96.
    float margin = 0.1f * static_cast<float>(std::max(width, height));
    bounds = {-margin, -margin, width + 2 * margin, height + 2 * margin};
  }

  // Window position, pixels per world unit there, and the distance from the camera.
  // False when the point is behind a perspective camera.
  bool project(Vec3 world, Vec2& at, float& pixelsPerUnit, float& depth) const {
    Vec3 local = inverseRotation * (world - position);
    float halfHeight;
    if (camera.orthographic) {
      // An orthographic view has the same scale at every distance, and the clip planes are not
      // tested for it.
      halfHeight = camera.orthographicSize;
      depth = local.z;
    } else {
      if (local.z < camera.nearClip || local.z > camera.farClip) return false;
      // Half the height the camera sees at this distance. It grows with depth, which makes far
      // things smaller.
      halfHeight = local.z * tanHalfFov;
      depth = local.z;
    }
    if (halfHeight <= 0) return false;
    at = letterbox.toWindow(camera.worldToScreen(world));
    // The reference height covers twice halfHeight: with a halfHeight of 5, one unit takes a tenth
    // of it, times the letterbox scale.
    pixelsPerUnit = letterbox.scale * engine::kReferenceHeight / (2 * halfHeight);
    return true;
  }
};

void Renderer::collectWorld(engine::Runtime& runtime, const View& view) {
  items_.clear();
  std::size_t sequence = 0;
  auto add = [&](const engine::Component& c, int order, int kind) {
    WorldItem item;
    // Only the object's own position is tested, so a trail whose object cannot be projected is
    // dropped whole, even if some older points could be.
    if (!view.project(c.transform().position(), item.centre, item.pixelsPerUnit, item.depth)) return;
    item.order = order;
    item.kind = kind;
    item.sequence = sequence++;
    item.component = &c;
    items_.push_back(item);
  };
  for (auto* sprite : runtime.findObjectsOfType<engine::SpriteRenderer>()) {
    if (sprite->enabled() && sprite->color.a > 0) add(*sprite, sprite->sortingOrder, 1);
  }
  for (auto* trail : runtime.findObjectsOfType<engine::Trail>()) {
    if (trail->enabled() && trail->points().size() > 0) add(*trail, trail->sortingOrder, 0);
  }
  for (auto* effect : runtime.findObjectsOfType<engine::Effect>()) {
    // The largest possible order places effects after everything with a lower sorting order.
    if (effect->enabled() && effect->playing()) add(*effect, std::numeric_limits<int>::max(), 2);
  }
  bool perspective = !view.camera.orthographic;
  // Sorting order comes first, then, for a perspective camera only, the farther item. Ties put
  // trails (0) under sprites (1) under effects (2), and lastly keep the order of collection, so
  // equal items do not flicker between frames.
  std::stable_sort(items_.begin(), items_.end(), [perspective](const WorldItem& a, const WorldItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (perspective && a.depth != b.depth) return a.depth > b.depth;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.sequence < b.sequence;
  });
}

void Renderer::drawWorld(engine::Runtime& runtime, const engine::Camera& camera) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(&sdl_, &width, &height);
  View view(camera, letterbox_, width, height);
  // Solids of a 3D scene lie under its sprites, trails and effects.
  if (!camera.orthographic) {
    meshes_.build(runtime, camera, letterbox_);
    meshes_.draw(painter_);
  }
  collectWorld(runtime, view);
  double now = runtime.time();
  for (const WorldItem& item : items_) {
    if (item.kind == 0) {
      drawTrail(item, view, now);
    } else if (item.kind == 2) {
      drawEffect(item, view, now);
    } else {
      const auto& sprite = static_cast<const engine::SpriteRenderer&>(*item.component);
      Vec3 scale = sprite.transform().lossyScale();
      Vec2 pixels{scale.x * item.pixelsPerUnit, scale.y * item.pixelsPerUnit};
      // The full longer side serves as the radius for the visibility test. It covers the box at
      // any rotation: a 100 x 100 sprite reaches about 71 from its centre at the corners.
      float reach =
          std::max(std::fabs(sprite.sprite.size.x * pixels.x), std::fabs(sprite.sprite.size.y * pixels.y));
      if (sprite.sprite.shape == engine::Shape::Polygon) {
        for (Vec2 p : sprite.sprite.points)
          reach = std::max(reach, 2 * p.length() * std::max(pixels.x, pixels.y));
      }
      const engine::Rect& b = view.bounds;
      if (item.centre.x + reach < b.x || item.centre.x - reach > b.x + b.width ||
          item.centre.y + reach < b.y || item.centre.y - reach > b.y + b.height) {
        continue;
      }
      float angle = sprite.transform().angleZ() - view.angleZ;
      painter_.fillShape(sprite.sprite, item.centre, pixels, angle, sprite.color, sprite.flipX);
    }
  }
}

void Renderer::drawTrail(const WorldItem& item, const View& view, double now) {
  const auto& trail = static_cast<const engine::Trail&>(*item.component);
  // The remembered points, oldest first, and the object where it is now.
  std::vector<Vec2> centres;
  std::vector<float> fades;
  float pixelsPerUnit = item.pixelsPerUnit;
  auto addPoint = [&](Vec3 world, double time) {
    Vec2 at;
    float ppu = 0, depth = 0;
    // A point that cannot be projected is skipped, and the band joins its neighbours directly.
    if (!view.project(world, at, ppu, depth)) return;
    // Points closer than half a pixel to the last kept one add nothing visible and would give
    // unreliable directions.
    if (!centres.empty() && (at - centres.back()).length() < 0.5f) return;
    centres.push_back(at);
    float age = static_cast<float>(now - time);
    // With a lifetime of 2, a point 0.5 old has a fade of 0.75. A lifetime of 0 or less means no
    // fading.
    fades.push_back(trail.lifetime > 0 ? engine::clamp01(1 - age / trail.lifetime) : 1);
    // The last kept point sets the scale for the width of the whole band.
    pixelsPerUnit = ppu;
  };
  for (const auto& point : trail.points()) addPoint(point.position, point.time);
  addPoint(trail.transform().position(), now);
  if (centres.size() < 2) return;
  float halfWidth = std::max(0.5f, trail.width * pixelsPerUnit / 2);
  scratch_.clear();
  scratchColors_.clear();
  for (std::size_t i = 0; i < centres.size(); ++i) {
    // The direction at a point runs from its predecessor to its successor; the two ends use
    // themselves in place of the missing neighbour.
    Vec2 before = centres[i > 0 ? i - 1 : i], after = centres[i + 1 < centres.size() ? i + 1 : i];
    Vec2 direction = after - before;
    float length = direction.length();
    Vec2 normal = length > 0 ? Vec2{-direction.y / length, direction.x / length} : Vec2{0, 0};
    // The band narrows and fades towards its old end.
    float w = halfWidth * (0.3f + 0.7f * fades[i]);
    // Each centre gives two edge points but one colour, so scratch_ holds twice as many entries as
    // scratchColors_. At a fade of 0 the band still has 30% of its width.
    scratch_.push_back(centres[i] + normal * w);
    scratch_.push_back(centres[i] - normal * w);
    scratchColors_.push_back({trail.color.r, trail.color.g, trail.color.b, trail.color.a * fades[i]});
  }
  painter_.fillBand(scratch_, scratchColors_);
}

void Renderer::drawEffect(const WorldItem& item, const View&, double now) {
  const auto& effect = static_cast<const engine::Effect&>(*item.component);
  // Progress from 0 to 1. A duration of 0 or less counts as finished, which makes the colour below
  // fully transparent.
  float t = effect.duration > 0
                ? engine::clamp01(static_cast<float>((now - effect.playedAt()) / effect.duration))
                : 1;
  float radius = effect.radius * item.pixelsPerUnit;
  Color color{effect.color.r, effect.color.g, effect.color.b, effect.color.a * (1 - t)};
  engine::Sprite dot = engine::Sprite::circle(1);
  int count = std::max(effect.particles, 0);
  for (int i = 0; i < count; ++i) {
    // Fixed per-particle spread, so a burst looks the same every time it plays.
    float jitter = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
    // Even steps round the circle, each pushed on by up to half a step: with 4 particles, number 1
    // has a jitter of 0.618 and sits at about 118 degrees.
    float angle = 2 * engine::kPi * (static_cast<float>(i) + jitter * 0.5f) / static_cast<float>(count);
    // Particles start near the centre and fly out: one with no jitter goes from 0.175 to 0.7 of
    // the radius.
    float distance = radius * (0.25f + 0.75f * t) * (0.7f + 0.3f * jitter);
    Vec2 at{item.centre.x + distance * std::cos(angle), item.centre.y - distance * std::sin(angle)};
    float size = std::max(2.0f, radius * 0.18f * (1 - 0.5f * t));
    painter_.fillShape(dot, at, {size, size}, 0, color);
  }
}

}  // namespace desktop
