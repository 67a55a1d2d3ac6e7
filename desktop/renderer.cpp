#include "desktop/renderer.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/runtime.h"

namespace desktop {

Renderer::Renderer(SDL_Renderer& renderer) : sdl_(renderer), text_(renderer, fonts_), painter_(renderer) {}

void Renderer::draw(engine::Runtime& runtime) {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(&sdl_, &width, &height);
  letterbox_ = Letterbox::fit(width, height);
  painter_.setShift({});
  painter_.unclip();
  engine::Rect screen =
      letterbox_.toWindow(engine::Rect{0, 0, engine::kReferenceWidth, engine::kReferenceHeight});
  engine::Vec2 shift = shake_.offset(runtime.unscaledTime()) * letterbox_.scale;
  if (shift.x != 0 || shift.y != 0) {
    // A shaken picture uncovers a strip of the window at its edges.
    painter_.clear(engine::Color::black());
  } else {
    // The picture covers the window but for the letterbox bars: only they are cleared, so a
    // software frame writes each pixel once less.
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const engine::Color bars = engine::Color::black();
    // Each bar reaches into the picture's first partial pixel; the picture covers it again.
    const float top = std::ceil(screen.y), bottom = std::floor(screen.y + screen.height);
    const float left = std::ceil(screen.x), right = std::floor(screen.x + screen.width);
    painter_.fillRect({0, 0, w, top}, bars);
    painter_.fillRect({0, bottom, w, h - bottom}, bars);
    painter_.fillRect({0, 0, left, h}, bars);
    painter_.fillRect({right, 0, w - right, h}, bars);
  }
  painter_.clip(screen);
  painter_.setShift(shift);
  const engine::Camera* camera = engine::Camera::main(runtime);
  painter_.fillRect(screen, camera ? camera->backgroundColor : engine::Color::black());
  if (camera) drawWorld(runtime, *camera);
  drawUi(runtime);
  painter_.setShift({});
  painter_.unclip();
  text_.endFrame();
}

int Renderer::drawText(const TextRequest& request, const engine::Rect& rect, float alpha) {
  const TextImage* image = text_.get(request);
  if (!image) return 0;
  placeText(*image, request.align, rect, rect.y + (rect.height - static_cast<float>(image->height)) / 2,
            alpha);
  return image->width;
}

void Renderer::placeText(const TextImage& image, engine::TextAlign align, const engine::Rect& rect, float top,
                         float alpha) {
  float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
  float x = align == engine::TextAlign::Left     ? rect.x
            : align == engine::TextAlign::Center ? rect.x + (rect.width - w) / 2
                                                 : rect.x + rect.width - w;
  painter_.drawTexture(*image.texture, {std::round(x), std::round(top), w, h}, alpha);
}

}  // namespace desktop
