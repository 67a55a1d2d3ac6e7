#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "desktop/fonts.h"
#include "desktop/letterbox.h"
#include "desktop/mesh_pass.h"
#include "desktop/painter.h"
#include "desktop/screen_shake.h"
#include "desktop/text_cache.h"

namespace engine {
class Component;
class Runtime;
class Camera;
class Object;
class Image;
class Label;
class Slider;
class TextField;
}  // namespace engine

namespace desktop {

// Draws a runtime's scene onto an SDL renderer, for the window and for screenshots alike:
// the main camera's background, the sprites, trails and effects of the world, then the UI
// in its drawing order. The 1080 x 1920 reference layout is letterboxed into the output.
class Renderer {
 public:
  explicit Renderer(SDL_Renderer& renderer);

  // Draws one frame (does not present it).
  void draw(engine::Runtime& runtime);
  // Shakes the picture for a moment (vibration and haptics).
  void shake(double seconds) { shake_.start(seconds); }

  // For overlays drawn on top of a frame.
  Painter& painter() { return painter_; }
  const Letterbox& letterbox() const { return letterbox_; }
  // Draws text inside a window rectangle: aligned horizontally as asked, centred vertically.
  // Returns the drawn width in pixels.
  int drawText(const TextRequest& request, const engine::Rect& windowRect, float alpha);
  // Fonts failed to load: text is skipped (the reason is in fonts().error()).
  const FontSet& fonts() const { return fonts_; }
  const TextCache& textCache() const { return text_; }
  // What the last frame's 3D pass drew.
  const MeshPass& meshPass() const { return meshes_; }

 private:
  // A thing of the world to draw, sorted by order, then far to near, then creation.
  struct WorldItem {
    int order = 0;
    float depth = 0;
    int kind = 0;  // 0 trail, 1 sprite, 2 effect: a trail lies under its own object
    std::size_t sequence = 0;
    const engine::Component* component = nullptr;
    engine::Vec2 centre;  // window pixels
    float pixelsPerUnit = 0;
  };
  struct View;

  void drawWorld(engine::Runtime& runtime, const engine::Camera& camera);
  void collectWorld(engine::Runtime& runtime, const View& view);
  void drawTrail(const WorldItem& item, const View& view, double now);
  void drawEffect(const WorldItem& item, const View& view, double now);
  void drawUi(engine::Runtime& runtime);
  void drawImage(const engine::Image& image, const engine::Rect& rect, engine::Color tint);
  void drawLabel(const engine::Label& label, const engine::Rect& rect);
  // Draws rendered text aligned horizontally in `rect`, its top at `top` (window pixels).
  void placeText(const TextImage& image, engine::TextAlign align, const engine::Rect& rect, float top,
                 float alpha);
  void drawSlider(const engine::Slider& slider, const engine::Rect& rect);
  void drawTextField(const engine::TextField& field, const engine::Rect& rect, bool focused, double now);

  SDL_Renderer& sdl_;
  FontSet fonts_;
  TextCache text_;
  Painter painter_;
  ScreenShake shake_;
  Letterbox letterbox_;
  MeshPass meshes_;
  std::vector<WorldItem> items_;
  std::vector<engine::Vec2> scratch_;
  std::vector<engine::Color> scratchColors_;
};

}  // namespace desktop
