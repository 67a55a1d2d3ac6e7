/*
 * Locates the font files on disk and keeps each opened size and weight for reuse. The constructor
 * starts SDL_ttf and resolves both paths once; get() then opens fonts on demand, and the
 * destructor closes them.
 */
#include "desktop/fonts.h"

#include <SDL.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace desktop {

namespace fs = std::filesystem;

namespace {
constexpr const char* kRegularFile = "DejaVuSans.ttf";
constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
constexpr const char* kSystemFolder = "/usr/share/fonts/truetype/dejavu";

std::vector<fs::path> searchFolders() {
  std::vector<fs::path> folders;
  if (char* base = SDL_GetBasePath()) {
    fs::path dir = fs::path(base).lexically_normal();
    SDL_free(base);
    // A trailing separator leaves an empty last component; without dropping it, the first step up
    // would only strip the separator and search the same folder twice.
    if (dir.filename().empty()) dir = dir.parent_path();
    for (int up = 0; up <= 3; ++up) {
      folders.push_back(dir / "assets" / "fonts");
      dir = dir.parent_path();
    }
  }
#ifdef ARCADE_SOURCE_DIR
  folders.push_back(fs::path(ARCADE_SOURCE_DIR) / "assets" / "fonts");
#endif
  folders.push_back(kSystemFolder);
  return folders;
}
}  // namespace

fs::path findFontFile(const std::string& fileName) {
  for (const fs::path& folder : searchFolders()) {
    // With an error code the check does not throw, so an unreadable folder counts as a miss and
    // the search goes on.
    std::error_code ignored;
    fs::path candidate = folder / fileName;
    if (fs::is_regular_file(candidate, ignored)) return candidate;
  }
  return {};
}

FontSet::FontSet() {
  if (TTF_Init() != 0) {
    error_ = std::string("SDL_ttf could not start: ") + TTF_GetError();
    return;
  }
  // Set before the font lookup, so the destructor shuts SDL_ttf down even when no regular font is
  // found.
  initialised_ = true;
  regular_ = findFontFile(kRegularFile);
  bold_ = findFontFile(kBoldFile);
  if (regular_.empty()) {
    error_ = std::string("Font ") + kRegularFile + " not found (assets/fonts or " + kSystemFolder + ")";
    return;
  }
  ready_ = true;
}

FontSet::~FontSet() {
  // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
  for (auto& [key, font] : open_) TTF_CloseFont(font);
  open_.clear();
  if (initialised_) TTF_Quit();
}

TTF_Font* FontSet::get(int pixelSize, bool bold) {
  if (!ready_) return nullptr;
  // Clamped before the key is made, so requests for 500 and 400 share one entry.
  pixelSize = std::clamp(pixelSize, 1, 400);
  auto key = std::make_pair(pixelSize, bold);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  bool boldFile = bold && !bold_.empty();
  TTF_Font* font = TTF_OpenFont((boldFile ? bold_ : regular_).c_str(), pixelSize);
  if (!font) return nullptr;
  // Without the bold file, the regular face is emboldened by SDL_ttf.
  if (bold && !boldFile) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  open_.emplace(key, font);
  return font;
}

}  // namespace desktop
