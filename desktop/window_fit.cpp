#include "desktop/window_fit.h"

#include <algorithm>

namespace desktop {

WindowPlacement centreWindow(const ScreenArea& usable, int width, int height, WindowFrame frame) {
  const int outerWidth = width + frame.left + frame.right;
  const int outerHeight = height + frame.top + frame.bottom;
  // A window larger than the area keeps its title bar on screen, where it can be dragged.
  return {std::max(usable.x, usable.x + (usable.width - outerWidth) / 2) + frame.left,
          std::max(usable.y, usable.y + (usable.height - outerHeight) / 2) + frame.top, width, height};
}

WindowPlacement fitPortraitWindow(const ScreenArea& usable, WindowFrame frame) {
  const int roomWidth = usable.width - frame.left - frame.right;
  const int roomHeight = usable.height - frame.top - frame.bottom;
  // Whole steps of 9 x 16 keep the picture's proportions exact.
  const int steps = std::max(20, std::min(roomWidth / 9, roomHeight / 16));
  return centreWindow(usable, 9 * steps, 16 * steps, frame);
}

}  // namespace desktop
