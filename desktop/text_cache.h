#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/fonts.h"
#include "engine/math.h"
#include "engine/ui/label.h"

namespace desktop {

// What to render: label text (rich-text tags honoured when `rich`), its size in reference
// pixels and the reference-to-window scale, its colour (alpha is applied when drawing, so a
// fading label does not re-render), and the width to wrap at in window pixels (0: no wrap).
struct TextRequest {
  std::string text;
  float fontSize = 48;
  float scale = 1;
  bool bold = false;
  engine::Color color = engine::Color::black();
  float wrapWidth = 0;
  engine::TextAlign align = engine::TextAlign::Center;
  bool rich = true;
};

struct TextImage {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  std::vector<int> lineBottoms;  // pixels from the top to the bottom of each line

  // The height of the leading whole lines that fit in `height` (the first line at least).
  int heightOfLinesWithin(float height) const;
};

// Rendered text textures of one SDL renderer, kept while they are used: a frame that shows
// the same labels again renders no text. Entries unused for a while are dropped.
class TextCache {
 public:
  TextCache(SDL_Renderer& renderer, FontSet& fonts) : renderer_(renderer), fonts_(fonts) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Null for empty text or when no font could be loaded.
  const TextImage* get(const TextRequest& request);
  // Ends a frame: forgets what was not used in the last few hundred frames.
  void endFrame();

  std::size_t size() const { return entries_.size(); }
  // How many texts were rendered (cache misses) since creation.
  std::uint64_t renders() const { return renders_; }

 private:
  struct Entry {
    TextImage image;
    std::uint64_t lastUsed = 0;
  };
  TextImage render(const TextRequest& request);

  SDL_Renderer& renderer_;
  FontSet& fonts_;
  std::unordered_map<std::string, Entry> entries_;
  std::uint64_t frame_ = 0;
  std::uint64_t renders_ = 0;
};

}  // namespace desktop
