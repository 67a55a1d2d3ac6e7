#pragma once

#include <SDL.h>

namespace desktop {

// Whether the window is worth drawing: not while it is minimised, nor while it has no focus
// and the game stands still (paused behind a panel). The loop then waits for events instead
// of drawing frames nobody sees.
class WindowActivity {
 public:
  void handle(const SDL_Event& event);

  bool minimized() const { return minimized_; }
  bool focused() const { return focused_; }
  // Minimised, hidden or without focus: the player has gone to something else, and a phone
  // game in the background is silent.
  bool backgrounded() const { return minimized_ || !focused_; }
  bool drawing(double timeScale) const { return !minimized_ && (focused_ || timeScale > 0); }

 private:
  bool minimized_ = false;
  bool focused_ = true;
};

}  // namespace desktop
