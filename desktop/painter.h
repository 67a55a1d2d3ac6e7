#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "engine/math.h"
#include "engine/render/sprite.h"

namespace desktop {

SDL_Color toSdlColor(engine::Color color);
engine::Color multiply(engine::Color a, engine::Color b);

// Filled shapes on an SDL renderer, in window pixels. Everything is drawn as plain rectangles
// or triangles (SDL_RenderGeometry), which the software renderer does quickly.
// A shift moves everything drawn (the screen shake).
class Painter {
 public:
  explicit Painter(SDL_Renderer& renderer);

  SDL_Renderer& sdl() { return renderer_; }
  void setShift(engine::Vec2 shift) { shift_ = shift; }

  void clear(engine::Color color);
  void fillRect(const engine::Rect& rect, engine::Color color);
  // A sprite's shape centred at `centre`, `scale` pixels per sprite unit, turned
  // counter-clockwise by `angleDegrees` as seen on screen.
  void fillShape(const engine::Sprite& sprite, engine::Vec2 centre, engine::Vec2 scale, float angleDegrees,
                 engine::Color color, bool flipX = false);
  // A convex shape through its rim points, in either turning order.
  void fillConvex(std::span<const engine::Vec2> rim, engine::Color color);
  // A fan from `centre` through the rim points (closed when `closed`).
  void fillFan(engine::Vec2 centre, std::span<const engine::Vec2> rim, engine::Color color,
               bool closed = true);
  // A band of quads: each step is a pair of points (left, right) with its colour.
  void fillBand(std::span<const engine::Vec2> pairs, std::span<const engine::Color> colors);
  // Triangles of three vertices each, in window pixels, submitted in batches.
  void fillTriangles(std::span<const SDL_Vertex> vertices, bool blended);
  void drawTexture(SDL_Texture& texture, const engine::Rect& destination, float alpha = 1);
  // Limits drawing to a rectangle until unclip().
  void clip(const engine::Rect& rect);
  void unclip();

 private:
  void setBlended(bool blended);

  SDL_Renderer& renderer_;
  engine::Vec2 shift_;
  std::vector<engine::Vec2> outline_;
  std::vector<engine::Vec2> corners_;
  std::vector<SDL_FRect> rects_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace desktop
