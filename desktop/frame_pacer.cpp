/*
 * Measures frames from one tick() to the next and sleeps off the remainder, so tick() belongs at
 * the same point of each loop pass, before the wait.
 */
#include "desktop/frame_pacer.h"

#include <cmath>

namespace desktop {

FramePacer::FramePacer(double framesPerSecond)
    : frequency_(SDL_GetPerformanceFrequency()),
      last_(SDL_GetPerformanceCounter()),
      frameLength_(1 / framesPerSecond) {}

double FramePacer::secondsSince(Uint64 counter) const {
  return static_cast<double>(SDL_GetPerformanceCounter() - counter) / static_cast<double>(frequency_);
}

double FramePacer::tick() {
  Uint64 now = SDL_GetPerformanceCounter();
  double elapsed = static_cast<double>(now - last_) / static_cast<double>(frequency_);
  last_ = now;
  return elapsed;
}

void FramePacer::waitForNextFrame() const {
  // At 60 frames a second, 5 ms of work leaves about 11.67 ms, which sleeps 11.
  double left = frameLength_ - secondsSince(last_);
  // SDL_Delay sleeps whole milliseconds and tends to oversleep; round down.
  if (left > 0.001) SDL_Delay(static_cast<Uint32>(std::floor(left * 1000)));
}

}  // namespace desktop
