/*
 * Scales the reference layout by the tighter axis and halves the leftover space into equal bars.
 */
#include "desktop/letterbox.h"

#include <algorithm>

namespace desktop {

Letterbox Letterbox::fit(int windowWidth, int windowHeight) {
  // At least one pixel, so a zero-sized window keeps a scale above zero for toReference() to
  // divide by.
  float width = static_cast<float>(std::max(windowWidth, 1));
  float height = static_cast<float>(std::max(windowHeight, 1));
  Letterbox box;
  box.scale = std::min(width / engine::kReferenceWidth, height / engine::kReferenceHeight);
  box.offsetX = (width - engine::kReferenceWidth * box.scale) / 2;
  box.offsetY = (height - engine::kReferenceHeight * box.scale) / 2;
  return box;
}

}  // namespace desktop
