#include "desktop/painter.h"

#include <algorithm>
#include <cmath>

#include "desktop/shape_outline.h"

namespace desktop {

using engine::Color;
using engine::Rect;
using engine::Vec2;

namespace {
Uint8 channel(float v) {
  return static_cast<Uint8>(std::lround(engine::clamp01(v) * 255.0f));
}
}  // namespace

SDL_Color toSdlColor(Color color) {
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

Color multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Painter::Painter(SDL_Renderer& renderer) : renderer_(renderer) {
  SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::clear(Color color) {
  SDL_Color c = toSdlColor(color);
  SDL_SetRenderDrawColor(&renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(&renderer_);
}

void Painter::fillRect(const Rect& rect, Color color) {
  SDL_Color c = toSdlColor(color);
  if (c.a == 0 || rect.width <= 0 || rect.height <= 0) return;
  SDL_SetRenderDrawColor(&renderer_, c.r, c.g, c.b, c.a);
  setBlended(c.a < 255);
  // SDL's software renderer cuts a rectangle's position and size to whole pixels one by one,
  // which can drop the last row or column and leave a seam between neighbours. Each edge is
  // rounded to the pixel grid instead, so rectangles that touch still touch.
  const float left = std::round(rect.x + shift_.x), top = std::round(rect.y + shift_.y);
  const float right = std::round(rect.x + shift_.x + rect.width);
  const float bottom = std::round(rect.y + shift_.y + rect.height);
  if (right <= left || bottom <= top) return;
  SDL_FRect r{left, top, right - left, bottom - top};
  SDL_RenderFillRectF(&renderer_, &r);
}

void Painter::fillShape(const engine::Sprite& sprite, Vec2 centre, Vec2 scale, float angleDegrees,
                        Color color, bool flipX) {
  if (color.a <= 0) return;
  bool upright = std::fmod(std::fabs(angleDegrees), 360.0f) < 1e-3f;
  if (sprite.shape == engine::Shape::Rect && upright) {
    float w = std::fabs(sprite.size.x * scale.x), h = std::fabs(sprite.size.y * scale.y);
    fillRect({centre.x - w / 2, centre.y - h / 2, w, h}, color);
    return;
  }
  outline_.clear();
  float pixelSize = std::max(std::fabs(sprite.size.x * scale.x), std::fabs(sprite.size.y * scale.y));
  appendOutline(sprite, pixelSize, outline_);
  float radians = angleDegrees * engine::kDegToRad;
  float cosA = std::cos(radians), sinA = std::sin(radians);
  for (Vec2& p : outline_) {
    float x = (flipX ? -p.x : p.x) * scale.x, y = p.y * scale.y;
    // Turn in y-up space, then flip y for the screen.
    p = {centre.x + x * cosA - y * sinA, centre.y - (x * sinA + y * cosA)};
  }
  if (sprite.shape == engine::Shape::Star || sprite.shape == engine::Shape::Polygon) {
    fillFan(centre, outline_, color);
  } else {
    fillConvex(outline_, color);
  }
}

void Painter::fillConvex(std::span<const Vec2> rim, Color color) {
  SDL_Color c = toSdlColor(color);
  if (c.a == 0 || rim.size() < 3) return;
  // The shape is filled as rectangles, one for each run of pixel rows that covers the same
  // columns. The software renderer blends each triangle through a temporary picture of its
  // bounding box, but blends rectangles straight into the frame; an upright rounded panel is
  // then a few rectangles, a turned block one rectangle a row.
  // SDL fills rectangles cut to whole pixels; the corners are put on the pixel grid, so that a
  // shape meets a rectangle beside it without a seam. A pixel belongs to the shape when its
  // centre does.
  corners_.clear();
  for (Vec2 p : rim) corners_.push_back({std::round(p.x + shift_.x), std::round(p.y + shift_.y)});
  const int n = static_cast<int>(corners_.size());
  auto corner = [&](int i) { return corners_[static_cast<std::size_t>(i)]; };
  int top = 0, bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (corner(i).y < corner(top).y) top = i;
    if (corner(i).y > corner(bottom).y) bottom = i;
  }
  // The rim's two sides run from the top corner down to the bottom one, one each way round;
  // each side keeps the edge that crosses the current row's centre.
  const int steps[2] = {1, n - 1};
  int edge[2] = {top, top};
  auto after = [&](int i, int side) { return (i + steps[side]) % n; };
  rects_.clear();
  const int firstRow = static_cast<int>(corner(top).y), endRow = static_cast<int>(corner(bottom).y);
  for (int row = firstRow; row < endRow; ++row) {
    const float y = static_cast<float>(row) + 0.5f;
    float x[2];
    for (int side = 0; side < 2; ++side) {
      while (edge[side] != bottom && corner(after(edge[side], side)).y < y)
        edge[side] = after(edge[side], side);
      const Vec2 a = corner(edge[side]), b = corner(after(edge[side], side));
      x[side] = b.y > a.y ? a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) : a.x;
    }
    const float from = std::ceil(std::min(x[0], x[1]) - 0.5f), to = std::ceil(std::max(x[0], x[1]) - 0.5f);
    if (to <= from) continue;
    if (!rects_.empty()) {
      SDL_FRect& last = rects_.back();
      if (last.x == from && last.w == to - from && last.y + last.h == static_cast<float>(row)) {
        last.h += 1;
        continue;
      }
    }
    rects_.push_back({from, static_cast<float>(row), to - from, 1});
  }
  if (rects_.empty()) return;
  SDL_SetRenderDrawColor(&renderer_, c.r, c.g, c.b, c.a);
  setBlended(c.a < 255);
  SDL_RenderFillRectsF(&renderer_, rects_.data(), static_cast<int>(rects_.size()));
}

void Painter::fillFan(Vec2 centre, std::span<const Vec2> rim, Color color, bool closed) {
  SDL_Color c = toSdlColor(color);
  if (c.a == 0 || rim.size() < 2) return;
  setBlended(c.a < 255);
  vertices_.clear();
  indices_.clear();
  // SDL's software renderer turns pairs of triangles that look like an axis-aligned rectangle
  // into a filled rectangle, and a fan whose centre lines up exactly with rim points can fool
  // that test. A centre nudged off the pixel grid never lines up.
  constexpr float kNudge = 0.0137f;
  vertices_.push_back({{centre.x + shift_.x + kNudge, centre.y + shift_.y + kNudge}, c, {0, 0}});
  for (Vec2 p : rim) vertices_.push_back({{p.x + shift_.x, p.y + shift_.y}, c, {0, 0}});
  int n = static_cast<int>(rim.size());
  int last = closed ? n : n - 1;
  for (int i = 0; i < last; ++i) {
    indices_.insert(indices_.end(), {0, 1 + i, 1 + (i + 1) % n});
  }
  SDL_RenderGeometry(&renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

void Painter::setBlended(bool blended) {
  // The software renderer blends every pixel of a blended fill, even an opaque one; opaque
  // shapes are copied instead, which is several times faster and looks the same.
  SDL_SetRenderDrawBlendMode(&renderer_, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
}

void Painter::fillBand(std::span<const Vec2> pairs, std::span<const Color> colors) {
  std::size_t steps = pairs.size() / 2;
  if (steps < 2 || colors.size() < steps) return;
  setBlended(true);  // a band fades along its length
  vertices_.clear();
  indices_.clear();
  for (std::size_t i = 0; i < steps; ++i) {
    SDL_Color c = toSdlColor(colors[i]);
    vertices_.push_back({{pairs[2 * i].x + shift_.x, pairs[2 * i].y + shift_.y}, c, {0, 0}});
    vertices_.push_back({{pairs[2 * i + 1].x + shift_.x, pairs[2 * i + 1].y + shift_.y}, c, {0, 0}});
  }
  for (int i = 0; i + 1 < static_cast<int>(steps); ++i) {
    int a = 2 * i;
    indices_.insert(indices_.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  SDL_RenderGeometry(&renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

void Painter::fillTriangles(std::span<const SDL_Vertex> vertices, bool blended) {
  // Batches of whole triangles keep each call's buffers small for the GPU backends.
  constexpr std::size_t kBatch = 3 * 8192;
  setBlended(blended);
  for (std::size_t first = 0; first < vertices.size(); first += kBatch) {
    const std::size_t count = std::min(kBatch, vertices.size() - first);
    const SDL_Vertex* batch = vertices.data() + first;
    if (shift_.x != 0 || shift_.y != 0) {
      vertices_.assign(batch, batch + count);
      for (SDL_Vertex& v : vertices_) {
        v.position.x += shift_.x;
        v.position.y += shift_.y;
      }
      batch = vertices_.data();
    }
    SDL_RenderGeometry(&renderer_, nullptr, batch, static_cast<int>(count), nullptr, 0);
  }
}

void Painter::drawTexture(SDL_Texture& texture, const Rect& destination, float alpha) {
  Uint8 a = channel(alpha);
  if (a == 0) return;
  SDL_SetTextureAlphaMod(&texture, a);
  SDL_FRect dst{destination.x + shift_.x, destination.y + shift_.y, destination.width, destination.height};
  SDL_RenderCopyF(&renderer_, &texture, nullptr, &dst);
}

void Painter::clip(const Rect& rect) {
  SDL_Rect r{static_cast<int>(std::floor(rect.x + shift_.x)), static_cast<int>(std::floor(rect.y + shift_.y)),
             static_cast<int>(std::ceil(rect.width)), static_cast<int>(std::ceil(rect.height))};
  SDL_RenderSetClipRect(&renderer_, &r);
}

void Painter::unclip() {
  SDL_RenderSetClipRect(&renderer_, nullptr);
}

}  // namespace desktop
