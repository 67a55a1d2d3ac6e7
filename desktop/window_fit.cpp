#include "desktop/window_fit.h"

#include <algorithm>

namespace desktop {

WindowPlacement fitPortraitWindow(int usableX, int usableY, int usableWidth, int usableHeight,
                                  WindowFrame frame) {
  const int roomWidth = usableWidth - frame.left - frame.right;
  const int roomHeight = usableHeight - frame.top - frame.bottom;
  // Whole steps of 9 x 16 keep the picture's proportions exact.
  const int steps = std::max(20, std::min(roomWidth / 9, roomHeight / 16));
  WindowPlacement placed;
  placed.width = 9 * steps;
  placed.height = 16 * steps;
  const int outerWidth = placed.width + frame.left + frame.right;
  const int outerHeight = placed.height + frame.top + frame.bottom;
  placed.x = usableX + (usableWidth - outerWidth) / 2 + frame.left;
  placed.y = usableY + (usableHeight - outerHeight) / 2 + frame.top;
  return placed;
}

}  // namespace desktop
