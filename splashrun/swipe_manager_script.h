#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace splashrun {

// The four one-frame swipe flags, per process.
struct SwipeFlags {
  bool swipeLeft = false;
  bool swipeRight = false;
  bool swipeUp = false;
  bool swipeDown = false;
};

// Turns a press-drag on the screen into one of four swipes, reported as soon as the drag is
// longer than kThreshold pixels; an arrow key press is one swipe too. Screen y grows
// downwards, so a drag towards the top of the screen is an up swipe. Nothing is reported while
// the game's time is stopped.
class Swipe_Manager_Script : public engine::Component {
 public:
  static constexpr float kThreshold = 100;

  static SwipeFlags& flags(engine::Runtime& runtime);

  bool isDraging = false;
  engine::Vec2 startTouch;
  engine::Vec2 swipeDelta;

  void update() override;
  void Reset();
};

}  // namespace splashrun
