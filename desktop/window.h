#pragma once

#include <string>

namespace engine {
class Runtime;
}

namespace platform {
class FeedbackSource;
}

namespace desktop {

class AdOverlay;

// The window's inside size; 0 x 0 opens it at the largest portrait size that fits the
// display's usable area, centred.
struct WindowOptions {
  int width = 0;
  int height = 0;
};

// True when SDL can open a video display; otherwise false with the reason.
bool displayAvailable(std::string& reason);

// Opens a resizable portrait window and runs frames until the window is closed; returns the
// exit code (0 when closed, 1 when no window or renderer could be made, with the reason logged).
// Starts the runtime's first scene if it has none yet. Each frame: SDL events through the event
// router, one runtime frame with the real elapsed time (drawn with the advertisement overlay on
// top), the overlay's and the sounds' upkeep, then present, at vsync and at most 60 Hz.
// A minimised window, or one without focus while the game stands still, draws nothing and
// waits for events. The device's vibration and haptics shake the picture, and it opens web
// addresses with SDL_OpenURL, saying on screen when it cannot; `device` may be null.
int runWindow(engine::Runtime& runtime, AdOverlay& ads, platform::FeedbackSource* device,
              const WindowOptions& options);

}  // namespace desktop
