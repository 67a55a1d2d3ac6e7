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

struct WindowOptions {
  int width = 540;
  int height = 960;
};

// True when SDL can open a video display; otherwise false with the reason.
bool displayAvailable(std::string& reason);

// Opens a resizable portrait window and runs frames until the window is closed; returns the
// exit code (0 when closed, 1 when no window or renderer could be made, with the reason logged).
// Starts the runtime's first scene if it has none yet. Each frame: SDL events through the event
// router, one runtime frame with the real elapsed time (drawn with the advertisement overlay on
// top), the overlay's and the sounds' upkeep, then present, at vsync and at most 60 Hz.
// The device's vibration and haptics shake the picture; `device` may be null.
int runWindow(engine::Runtime& runtime, AdOverlay& ads, platform::FeedbackSource* device,
              const WindowOptions& options);

}  // namespace desktop
