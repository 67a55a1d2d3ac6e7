#pragma once

#include "engine/math.h"

namespace desktop {

// A short shake of the whole picture, how the desktop shows the device's vibration and
// haptics. Timed on the unscaled clock, so it also plays behind a paused game.
class ScreenShake {
 public:
  // Shakes for at least `seconds` from the next drawn frame on.
  void start(double seconds) {
    if (seconds > pending_) pending_ = seconds;
  }
  // The offset of this frame, in reference pixels; zero when not shaking.
  engine::Vec2 offset(double now);
  bool active(double now) const { return pending_ > 0 || now < until_; }

 private:
  double pending_ = 0;
  double until_ = -1;
  double length_ = 0;
};

}  // namespace desktop
