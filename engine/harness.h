#pragma once

#include <string>
#include <string_view>

#include "engine/runtime.h"

namespace engine {

class Button;
class TextField;

// Drives a runtime without a window, for tests, bots and scripts: a fixed frame time,
// scripted pointer and keys, and controls found by their object's name.
class Harness {
 public:
  explicit Harness(Runtime& runtime, double frameTime = 1.0 / 60.0)
      : runtime_(runtime), frameTime_(frameTime) {}

  Runtime& runtime() { return runtime_; }
  double frameTime() const { return frameTime_; }
  // The time of the frames from now on (a window's frames vary).
  void setFrameTime(double frameTime) { frameTime_ = frameTime; }

  // Each frame first waits for the outside work in flight (see MainQueue).
  void frames(int count);
  // Runs whole frames until at least this much unscaled time has passed.
  void seconds(double duration);

  // Presses the shown, interactable button on the active object of that name.
  // Returns false (and logs why) when there is none.
  bool press(std::string_view objectName);
  // Replaces the text of the named field as typing would (its change handler runs).
  bool type(std::string_view objectName, const std::string& text);
  Button* button(std::string_view objectName) const;
  TextField* textField(std::string_view objectName) const;

  // Pointer and keys at reference-layout coordinates; each takes effect in the next frame.
  void pointerDown(Vec2 position) { runtime_.input().pressPointer(position); }
  void pointerMove(Vec2 position) { runtime_.input().movePointer(position); }
  void pointerUp(Vec2 position) { runtime_.input().releasePointer(position); }
  // Down, one frame, up, one frame: a tap.
  void tap(Vec2 position);
  void keyDown(Key key) { runtime_.input().pressKey(key); }
  void keyUp(Key key) { runtime_.input().releaseKey(key); }
  // Down for one frame, then up.
  void pressKey(Key key);

 private:
  Runtime& runtime_;
  double frameTime_;
  double elapsed_ = 0;
};

}  // namespace engine
