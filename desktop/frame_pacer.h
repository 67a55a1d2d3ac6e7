#pragma once

#include <SDL.h>

namespace desktop {

// Real time between frames on SDL's high-resolution counter, and the wait that keeps a loop
// without vsync at the frame rate (a busy loop would burn a core for frames nobody sees).
class FramePacer {
 public:
  explicit FramePacer(double framesPerSecond = 60);

  // Seconds since the previous call (since construction for the first).
  double tick();
  // Sleeps away what is left of this frame's share of time, measured from the last tick().
  void waitForNextFrame() const;

 private:
  double secondsSince(Uint64 counter) const;

  Uint64 frequency_;
  Uint64 last_;
  double frameLength_;
};

}  // namespace desktop
