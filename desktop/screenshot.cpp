/*
 * Renders a frame off screen by pointing SDL's software renderer at a plain surface, then
 * optionally saves that surface as a PNG. Each failing step logs its reason and returns early,
 * while missing fonts only cost the text.
 */
#include "desktop/screenshot.h"

#include <SDL_image.h>

#include <string>

#include "desktop/renderer.h"
#include "engine/runtime.h"

namespace desktop {

SurfacePtr renderToSurface(engine::Runtime& runtime, int width, int height) {
  if (width <= 0 || height <= 0) {
    runtime.log().error("Screenshot size must be positive: " + std::to_string(width) + " x " +
                        std::to_string(height));
    return nullptr;
  }
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) {
    runtime.log().error(std::string("Screenshot surface could not be made: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* software = SDL_CreateSoftwareRenderer(surface.get());
  if (!software) {
    runtime.log().error(std::string("Software renderer could not start: ") + SDL_GetError());
    return nullptr;
  }
  {
    // The inner scope destroys the Renderer, and with it the cached text textures, before
    // SDL_DestroyRenderer frees the SDL renderer they belong to.
    Renderer renderer(*software);
    if (!renderer.fonts().ready())
      runtime.log().warning("Screenshot without text: " + renderer.fonts().error());
    renderer.draw(runtime);
    // Flushes SDL's queued drawing into the surface's pixels before it is handed out.
    SDL_RenderPresent(software);
  }
  SDL_DestroyRenderer(software);
  return surface;
}

bool renderScreenshot(engine::Runtime& runtime, const std::filesystem::path& png, int width, int height) {
  SurfacePtr surface = renderToSurface(runtime, width, height);
  if (!surface) return false;
  if (IMG_SavePNG(surface.get(), png.c_str()) != 0) {
    runtime.log().error("Screenshot could not be written to " + png.string() + ": " + IMG_GetError());
    return false;
  }
  runtime.log().info("Screenshot written to " + png.string());
  return true;
}

}  // namespace desktop
