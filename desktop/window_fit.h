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

// A part of the desktop, such as a display's usable area (the display less its panels).
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window's inside at the given size, placed so that it and its frame are centred in the area;
// a window too large for the area keeps its frame's top left corner in it.
WindowPlacement centreWindow(const ScreenArea& usable, int width, int height, WindowFrame frame = {});

// The largest portrait (9:16) window whose inside and frame fit the usable area, centred in it.
// At least 180 x 320.
WindowPlacement fitPortraitWindow(const ScreenArea& usable, WindowFrame frame = {});

}  // namespace desktop
