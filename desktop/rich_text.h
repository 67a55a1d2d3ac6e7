#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace desktop {

// A stretch of label text in one style.
struct TextRun {
  std::string text;
  bool bold = false;
  engine::Color color;
  float size = 0;  // reference pixels
};

// Splits label text at its rich-text tags: <b>...</b>, <color=#rrggbb[aa]>...</color> and
// <size=N>...</size> are honoured (nested ones too); any other tag is dropped, the same
// tags Label::plainText() drops. A malformed value leaves the style as it was.
std::vector<TextRun> parseRichText(std::string_view text, const TextRun& base);

}  // namespace desktop
