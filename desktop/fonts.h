#pragma once

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace desktop {

// The font files, looked up next to the executable (assets/fonts/ beside it or one to three
// folders up), then in the source tree, then in the system's DejaVu folder.
std::filesystem::path findFontFile(const std::string& fileName);

// Open fonts by pixel size and weight (DejaVu Sans, which has every Turkish letter).
// Owns SDL_ttf's initialisation for as long as it lives.
class FontSet {
 public:
  FontSet();
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // False when SDL_ttf or the regular font could not be loaded; text is then not drawn.
  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }
  // The font at that size (clamped to 1..400 pixels); null when not ready.
  TTF_Font* get(int pixelSize, bool bold);

 private:
  bool initialised_ = false;
  bool ready_ = false;
  std::string error_;
  std::filesystem::path regular_, bold_;
  std::map<std::pair<int, bool>, TTF_Font*> open_;
};

}  // namespace desktop
