#pragma once

#include <SDL.h>

#include <memory>

#include "desktop/renderer.h"
#include "desktop/screenshot.h"

namespace bench {

// The default window size the draw benchmarks measure at.
inline constexpr int kWidth = 540;
inline constexpr int kHeight = 960;

// A software renderer drawing into a surface of the window's size, as the screenshots do.
class SoftwareTarget {
 public:
  SoftwareTarget()
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr) {}
  ~SoftwareTarget() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
  }
  SoftwareTarget(const SoftwareTarget&) = delete;
  SoftwareTarget& operator=(const SoftwareTarget&) = delete;

  bool ok() const { return sdl_ != nullptr; }
  desktop::Renderer& renderer() {
    if (!renderer_) renderer_ = std::make_unique<desktop::Renderer>(*sdl_);
    return *renderer_;
  }

 private:
  desktop::SurfacePtr surface_;
  SDL_Renderer* sdl_;
  std::unique_ptr<desktop::Renderer> renderer_;
};

}  // namespace bench
