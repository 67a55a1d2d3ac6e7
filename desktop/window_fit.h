#pragma once

namespace desktop {

// A window's place on the desktop, in screen pixels: the inside (x, y, width, height) and,
// around it, the frame the window manager adds.
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest portrait (9:16) window whose inside and frame fit the usable area of a display
// (the display less its panels), centred in it. At least 180 x 320.
WindowPlacement fitPortraitWindow(int usableX, int usableY, int usableWidth, int usableHeight,
                                  WindowFrame frame = {});

}  // namespace desktop
