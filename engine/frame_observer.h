#pragma once

#include <string>

namespace engine {

class Button;

// Watches (and may steer) what drives a runtime: the time of each frame, the scenes it builds,
// the buttons code presses and the ends of games. The run recorder and the replay player are
// the two kinds; a runtime has at most one.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;

  // A frame is about to begin with this frame time; returns the time it plays with.
  virtual double frameBegins(double frameTime) { return frameTime; }
  // The active scene is about to be unloaded (its last frame has ended).
  virtual void sceneLeaving() {}
  // The scene of this name is about to be built (the old one is gone).
  virtual void sceneBuilding(const std::string& /*name*/) {}
  // Code (a script, a test, a bot) pressed this button; a pointer press through the UI is not
  // reported, as the input already holds it.
  virtual void buttonPressedByCode(const Button& /*button*/) {}
  // The game says a game is over with this score (a later report of the same run replaces it).
  virtual void gameOver(int /*score*/) {}
};

}  // namespace engine
