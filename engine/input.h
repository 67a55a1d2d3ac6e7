#pragma once

#include <bitset>
#include <string>

#include "engine/math.h"

namespace engine {

enum class Key {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Space,
  Enter,
  Escape,
  Tab,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  Count
};

// What the player does this frame. The front end (or a test) writes it before the frame;
// the runtime clears the per-frame edges after it. Pointer positions are in the
// portrait reference layout (1080 x 1920, origin top-left, y down) whatever the window size.
class Input {
 public:
  // Primary pointer: left mouse button or first touch.
  bool pointerDown() const { return pointerDown_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerUp() const { return pointerUp_; }
  Vec2 pointerPosition() const { return pointerPosition_; }
  // True while the pointer is over a visible UI control (buttons, fields, sliders, blocking panels).
  bool pointerOverUi() const { return pointerOverUi_; }

  bool keyDown(Key key) const { return keysDown_[index(key)]; }
  bool keyHeld(Key key) const { return keysHeld_[index(key)]; }
  bool keyUp(Key key) const { return keysUp_[index(key)]; }
  // Text typed this frame (UTF-8), for the focused text field.
  const std::string& typedText() const { return typedText_; }

  // Writers, for the front end and the test harness.
  void pressPointer(Vec2 position) {
    pointerPosition_ = position;
    if (!pointerHeld_) pointerDown_ = true;
    pointerHeld_ = true;
  }
  void movePointer(Vec2 position) { pointerPosition_ = position; }
  void releasePointer(Vec2 position) {
    pointerPosition_ = position;
    if (pointerHeld_) pointerUp_ = true;
    pointerHeld_ = false;
  }
  void pressKey(Key key) {
    if (!keysHeld_[index(key)]) keysDown_[index(key)] = true;
    keysHeld_[index(key)] = true;
  }
  void releaseKey(Key key) {
    if (keysHeld_[index(key)]) keysUp_[index(key)] = true;
    keysHeld_[index(key)] = false;
  }
  void typeText(const std::string& utf8) { typedText_ += utf8; }
  void setPointerOverUi(bool over) { pointerOverUi_ = over; }
  // Whether the player has a touch screen (as on a phone, the default); the front end says
  // when there is none, and hints then name the keys.
  bool hasTouchScreen() const { return touchScreen_; }
  void setTouchScreen(bool touch) { touchScreen_ = touch; }

  // Clears this frame's edges; held states stay.
  void endFrame() {
    pointerDown_ = pointerUp_ = false;
    keysDown_.reset();
    keysUp_.reset();
    typedText_.clear();
  }

 private:
  static std::size_t index(Key key) { return static_cast<std::size_t>(key); }

  bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false, pointerOverUi_ = false;
  bool touchScreen_ = true;
  Vec2 pointerPosition_;
  std::bitset<static_cast<std::size_t>(Key::Count)> keysDown_, keysHeld_, keysUp_;
  std::string typedText_;
};

}  // namespace engine
