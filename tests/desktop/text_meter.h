#pragma once

#include <SDL.h>

#include <memory>

#include "desktop/fonts.h"
#include "desktop/screenshot.h"
#include "desktop/text_cache.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "tests/desktop/desktop_fixture.h"

namespace desktop::test {

// A label's text drawn as the window draws it at the default size (kWidth x kHeight), with the
// bundled font, to measure it in window pixels.
class TextMeter {
 public:
  TextMeter()
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32)),
        renderer_(SDL_CreateSoftwareRenderer(surface_.get())),
        cache_(*renderer_, fonts_) {}
  TextMeter(const TextMeter&) = delete;
  TextMeter& operator=(const TextMeter&) = delete;

  // Window pixels per reference pixel.
  static float scale() { return static_cast<float>(kWidth) / engine::kReferenceWidth; }

  // The label's text on one line (wrapWidth 0) or wrapped at a width in reference pixels; null
  // for an empty text.
  const TextImage* draw(const engine::Label& label, float wrapWidth = 0) {
    return cache_.get({label.text, label.fontSize, scale(), label.bold, label.color, wrapWidth * scale(),
                       label.align, true});
  }

 private:
  struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  };
  // Destroyed in reverse: the cache's textures before their renderer, the renderer before its surface.
  SurfacePtr surface_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  FontSet fonts_;
  TextCache cache_;
};

}  // namespace desktop::test
