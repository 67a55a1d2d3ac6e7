#include "splashrun/swipe_manager_script.h"

#include <cmath>

#include "engine/runtime.h"

namespace splashrun {

SwipeFlags& Swipe_Manager_Script::flags(engine::Runtime& runtime) {
  return runtime.statics<SwipeFlags>();
}

void Swipe_Manager_Script::update() {
  engine::Input& input = runtime().input();
  SwipeFlags& swipe = flags(runtime());
  swipe = {};
  // While the game is stopped (pause, game-over panel, an advertisement) nothing moves, so a
  // swipe or key would only be kept for later: the presses meant for a panel are dropped, and
  // a drag begun on one does not swipe once the game goes on.
  if (runtime().timeScale() == 0) {
    Reset();
    return;
  }
  // A quick flick may cover its last stretch in the frame the finger lifts: that stretch counts.
  engine::Vec2 lifted;
  if (input.pointerDown()) {
    isDraging = true;
    startTouch = input.pointerPosition();
  } else if (input.pointerUp()) {
    if (isDraging) lifted = input.pointerPosition() - startTouch;
    isDraging = false;
    Reset();
  }
  swipeDelta = lifted;
  if (isDraging && input.pointerHeld()) swipeDelta = input.pointerPosition() - startTouch;
  if (swipeDelta.length() > kThreshold) {
    // The pointer's y grows down the screen: a drag to the top is an up swipe.
    const float x = swipeDelta.x;
    const float up = -swipeDelta.y;
    if (std::abs(x) > std::abs(up)) {
      (x < 0 ? swipe.swipeLeft : swipe.swipeRight) = true;
    } else {
      (up < 0 ? swipe.swipeDown : swipe.swipeUp) = true;
    }
    Reset();
  }
  // At a keyboard one arrow key press is one swipe.
  swipe.swipeLeft |= input.keyDown(engine::Key::Left);
  swipe.swipeRight |= input.keyDown(engine::Key::Right);
  swipe.swipeUp |= input.keyDown(engine::Key::Up);
  swipe.swipeDown |= input.keyDown(engine::Key::Down);
}

void Swipe_Manager_Script::Reset() {
  swipeDelta = {};
  startTouch = {};
  isDraging = false;
}

}  // namespace splashrun
