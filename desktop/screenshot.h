#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>

namespace engine {
class Runtime;
}

namespace desktop {

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Draws the runtime's current frame into a new ARGB surface with SDL's software renderer:
// no window and no display are needed. Null (and a log line) when SDL cannot make one.
SurfacePtr renderToSurface(engine::Runtime& runtime, int width, int height);

// Draws the current frame and writes it as a PNG file. False, with the reason in the
// runtime's log, when drawing or writing fails.
bool renderScreenshot(engine::Runtime& runtime, const std::filesystem::path& png, int width = 540,
                      int height = 960);

}  // namespace desktop
