/*
 * Renders label text to textures and reuses them across frames. A request becomes a string key; on
 * a miss the text is split into runs, laid out in lines, drawn piece by piece onto a transparent
 * surface and uploaded as a texture. The cache owns these textures, and endFrame() must be called
 * once a frame for old ones to be dropped.
 */
#include "desktop/text_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/painter.h"
#include "desktop/rich_text.h"

namespace desktop {

namespace {

constexpr std::uint64_t kKeepFrames = 300;

// Requests with equal keys share a texture, so whatever changes the pixels has to be part of the
// key. Alpha is fixed at 1 to let a fading label keep its entry. Sizes are rounded to quarter
// pixels: font size 40 at scale 0.5 is stored as 80.
std::string cacheKey(const TextRequest& r) {
  SDL_Color c = toSdlColor({r.color.r, r.color.g, r.color.b, 1});
  std::string key = r.text;
  key += '\x1f';
  key += std::to_string(std::lround(r.fontSize * r.scale * 4)) + ',' +
         std::to_string(std::lround(r.scale * 1000)) + ',' + std::to_string(std::lround(r.wrapWidth)) + ',' +
         std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b) + ',' +
         (r.bold ? 'b' : 'n') + (r.rich ? 'r' : 'p') + static_cast<char>('0' + static_cast<int>(r.align));
  return key;
}

// One word or gap of a line, placed.
struct Piece {
  std::string text;
  TTF_Font* font = nullptr;
  SDL_Color color{};
  int x = 0, width = 0;
};

struct Line {
  std::vector<Piece> pieces;
  int width = 0, ascent = 0, height = 0;
};

// Splits runs into words, gaps and line breaks, and fills lines no wider than `wrap`
// (a single word wider than the line keeps a line of its own).
std::vector<Line> layout(const std::vector<TextRun>& runs, FontSet& fonts, float scale, int wrap,
                         TTF_Font* baseFont) {
  // There is at least one line from the start, so lines.back() is valid throughout.
  std::vector<Line> lines(1);
  auto newLine = [&] {
    Line& line = lines.back();
    // Drops gaps at the end of the finished line, so they do not shift centred or right-aligned
    // text. A gap's x is the width before it, which makes it the line's new width.
    while (!line.pieces.empty() && line.pieces.back().text.find_first_not_of(' ') == std::string::npos) {
      line.width = line.pieces.back().x;
      line.pieces.pop_back();
    }
    lines.emplace_back();
  };
  for (const TextRun& run : runs) {
    int px = std::max(1, static_cast<int>(std::lround(run.size * scale)));
    TTF_Font* font = fonts.get(px, run.bold);
    if (!font) continue;
    SDL_Color color = toSdlColor(run.color);
    std::size_t i = 0;
    while (i < run.text.size()) {
      char c = run.text[i];
      if (c == '\n') {
        newLine();
        ++i;
        continue;
      }
      bool space = c == ' ';
      std::size_t end = i;
      while (end < run.text.size() && run.text[end] != '\n' && (run.text[end] == ' ') == space) ++end;
      Piece piece{run.text.substr(i, end - i), font, color, 0, 0};
      int h = 0;
      TTF_SizeUTF8(font, piece.text.c_str(), &piece.width, &h);
      Line* line = &lines.back();
      // Only words trigger a wrap. With a wrap of 100, a word of 70, a gap of 10 and a word of 30
      // reach 110, so the gap is trimmed, the line ends at 70 and the second word starts the next
      // line at 0.
      if (!space && wrap > 0 && line->width + piece.width > wrap && !line->pieces.empty()) {
        newLine();
        // newLine() may have reallocated `lines`, so the old pointer cannot be used any more.
        line = &lines.back();
      }
      // When wrapping, gaps at the start of later lines are skipped; the first line keeps its
      // leading spaces.
      if (!(space && line->pieces.empty() && lines.size() > 1 && wrap > 0)) {
        piece.x = line->width;
        line->width += piece.width;
        line->ascent = std::max(line->ascent, TTF_FontAscent(font));
        line->height = std::max(line->height, TTF_FontLineSkip(font));
        line->pieces.push_back(std::move(piece));
      }
      i = end;
    }
  }
  // A line without pieces, as between two line breaks, takes the base font's height so that it
  // still shows as a blank line.
  for (Line& line : lines) {
    if (line.height == 0 && baseFont) {
      line.height = TTF_FontLineSkip(baseFont);
      line.ascent = TTF_FontAscent(baseFont);
    }
  }
  return lines;
}

}  // namespace

// With bottoms at 50, 100 and 150, a limit of 120 gives 100, and a limit of 30 still gives 50.
int TextImage::heightOfLinesWithin(float limit) const {
  int fitting = lineBottoms.empty() ? height : lineBottoms.front();
  for (int bottom : lineBottoms) {
    if (static_cast<float>(bottom) <= limit) fitting = bottom;
  }
  return fitting;
}

// Has to run while the SDL renderer still exists, since the textures belong to it.
TextCache::~TextCache() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.image.texture);
}

// The returned pointer survives later insertions, as unordered_map does not move its elements, but
// not the removal of its entry in endFrame(). A failed render is not stored, so the next call
// tries again.
const TextImage* TextCache::get(const TextRequest& request) {
  if (request.text.empty()) return nullptr;
  std::string key = cacheKey(request);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    TextImage image = render(request);
    if (!image.texture) return nullptr;
    it = entries_.emplace(std::move(key), Entry{image, frame_}).first;
  }
  it->second.lastUsed = frame_;
  return &it->second.image;
}

void TextCache::endFrame() {
  ++frame_;
  std::erase_if(entries_, [this](auto& item) {
    // An entry last used in frame 10 is kept up to frame 310 and destroyed at 311.
    if (frame_ - item.second.lastUsed <= kKeepFrames) return false;
    SDL_DestroyTexture(item.second.image.texture);
    return true;
  });
}

TextImage TextCache::render(const TextRequest& request) {
  int basePx = std::max(1, static_cast<int>(std::lround(request.fontSize * request.scale)));
  TTF_Font* baseFont = fonts_.get(basePx, request.bold);
  if (!baseFont) return {};
  TextRun base{"", request.bold, {request.color.r, request.color.g, request.color.b, 1}, request.fontSize};
  std::vector<TextRun> runs;
  if (request.rich) {
    runs = parseRichText(request.text, base);
  } else {
    base.text = request.text;
    runs.push_back(base);
  }
  std::vector<Line> lines =
      layout(runs, fonts_, request.scale, static_cast<int>(std::floor(request.wrapWidth)), baseFont);
  int width = 1, height = 0;
  for (const Line& line : lines) {
    width = std::max(width, line.width);
    height += line.height;
  }
  // An SDL texture cannot have a zero side, so both dimensions are at least 1.
  height = std::max(height, 1);
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return {};
  SDL_FillRect(canvas, nullptr, 0);
  float alignFactor = request.align == engine::TextAlign::Left     ? 0.0f
                      : request.align == engine::TextAlign::Center ? 0.5f
                                                                   : 1.0f;
  int top = 0;
  std::vector<int> lineBottoms;
  for (const Line& line : lines) {
    // Lines are aligned within the widest line, not the wrap width: a line of 120 in an image of
    // 200 starts at 40 when centred.
    int lineX = static_cast<int>(std::lround((width - line.width) * alignFactor));
    for (const Piece& piece : line.pieces) {
      if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(piece.font, piece.text.c_str(), piece.color);
      if (!glyphs) continue;
      // Pieces never overlap, so their pixels (alpha included) are copied as they are.
      SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
      // Puts pieces of different sizes on one baseline: where the line's ascent is 40, a piece
      // with an ascent of 24 is moved down by 16.
      SDL_Rect at{lineX + piece.x, top + line.ascent - TTF_FontAscent(piece.font), glyphs->w, glyphs->h};
      SDL_BlitSurface(glyphs, nullptr, canvas, &at);
      SDL_FreeSurface(glyphs);
    }
    top += line.height;
    lineBottoms.push_back(top);
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(&renderer_, canvas);
  SDL_FreeSurface(canvas);
  if (!texture) return {};
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  ++renders_;
  return {texture, width, height, std::move(lineBottoms)};
}

}  // namespace desktop
