#pragma once

namespace splashrun {

// The frame length that forces, car moves and countdowns inside repeated calls and physics
// steps are scaled by. A fixed value instead of the last frame's length keeps jumps, car
// speeds and the bonus stage the same on every screen, so scores of different devices compare;
// at 60 frames a second it is exactly the last frame's length.
inline constexpr float kNominalFrame = 1.0f / 60.0f;

}  // namespace splashrun
