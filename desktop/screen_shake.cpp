#include "desktop/screen_shake.h"

#include <cmath>

namespace desktop {

namespace {
constexpr float kAmplitude = 18;  // reference pixels at the start of a shake
}

engine::Vec2 ScreenShake::offset(double now) {
  if (pending_ > 0) {
    if (now + pending_ > until_) {
      until_ = now + pending_;
      length_ = pending_;
    }
    pending_ = 0;
  }
  if (now >= until_ || length_ <= 0) return {};
  float left = static_cast<float>((until_ - now) / length_);
  float amplitude = kAmplitude * left;
  // Two unrelated fast waves give a jitter that does not look periodic.
  return {amplitude * static_cast<float>(std::sin(now * 83.0)),
          amplitude * static_cast<float>(std::cos(now * 61.0))};
}

}  // namespace desktop
