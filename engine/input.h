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

// Everything the game can read of the input in one frame.
struct InputState {
  using Keys = std::bitset<static_cast<std::size_t>(Key::Count)>;
  bool pointerDown = false, pointerHeld = false, pointerUp = false, pointerOverUi = false;
  bool touchScreen = true;
  Vec2 pointerPosition;
  Keys keysDown, keysHeld, keysUp;
  std::string typedText;

  bool operator==(const InputState&) const = default;
  // Clears the edges; held states stay.
  void clearEdges() {
    pointerDown = pointerUp = false;
    keysDown.reset();
    keysUp.reset();
    typedText.clear();
  }
};

// What the player does this frame. The front end (or a test, or a bot in the middle of a frame)
// writes it; what is written takes effect at the start of the next frame, so everything the game
// sees in a frame is fixed before the frame begins (and a recorded run can store it per frame).
// Pointer positions are in the portrait reference layout (1080 x 1920, origin top-left, y down)
// whatever the window size.
class Input {
 public:
  // Primary pointer: left mouse button or first touch.
  bool pointerDown() const { return seen_.pointerDown; }
  bool pointerHeld() const { return seen_.pointerHeld; }
  bool pointerUp() const { return seen_.pointerUp; }
  Vec2 pointerPosition() const { return seen_.pointerPosition; }
  // True while the pointer is over a visible UI control (buttons, fields, sliders, blocking panels).
  bool pointerOverUi() const { return seen_.pointerOverUi; }

  bool keyDown(Key key) const { return seen_.keysDown[index(key)]; }
  bool keyHeld(Key key) const { return seen_.keysHeld[index(key)]; }
  bool keyUp(Key key) const { return seen_.keysUp[index(key)]; }
  // Text typed this frame (UTF-8), for the focused text field.
  const std::string& typedText() const { return seen_.typedText; }

  // Writers, for the front end, the test harness and bots: they take effect in the next frame.
  void pressPointer(Vec2 position) {
    next_.pointerPosition = position;
    if (!next_.pointerHeld) next_.pointerDown = true;
    next_.pointerHeld = true;
  }
  void movePointer(Vec2 position) { next_.pointerPosition = position; }
  void releasePointer(Vec2 position) {
    next_.pointerPosition = position;
    if (next_.pointerHeld) next_.pointerUp = true;
    next_.pointerHeld = false;
  }
  void pressKey(Key key) {
    if (!next_.keysHeld[index(key)]) next_.keysDown[index(key)] = true;
    next_.keysHeld[index(key)] = true;
  }
  void releaseKey(Key key) {
    if (next_.keysHeld[index(key)]) next_.keysUp[index(key)] = true;
    next_.keysHeld[index(key)] = false;
  }
  void typeText(const std::string& utf8) { next_.typedText += utf8; }
  // Worked out by the UI during the frame, so it takes effect at once.
  void setPointerOverUi(bool over) { seen_.pointerOverUi = next_.pointerOverUi = over; }
  // Whether the player has a touch screen (as on a phone, the default); the front end says
  // when there is none, and hints then name the keys.
  bool hasTouchScreen() const { return seen_.touchScreen; }
  void setTouchScreen(bool touch) { seen_.touchScreen = next_.touchScreen = touch; }

  // What the next frame will see, and a way to set all of it at once (a replayed run).
  const InputState& next() const { return next_; }
  void setNext(const InputState& state) { next_ = state; }

  // The runtime at the start of a frame: what was written becomes what the game sees.
  void beginFrame() {
    seen_ = next_;
    next_.clearEdges();
  }
  // The runtime at the end of a frame: this frame's edges are over.
  void endFrame() { seen_.clearEdges(); }

 private:
  static std::size_t index(Key key) { return static_cast<std::size_t>(key); }

  InputState seen_, next_;
};

}  // namespace engine
