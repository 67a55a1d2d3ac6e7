#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "desktop/letterbox.h"

namespace engine {
class Runtime;
}

namespace desktop {

class AdOverlay;

// Turns SDL events into the runtime's input: the left mouse button and the first finger
// become the primary pointer, mapped from window pixels into the reference layout; keys map
// to engine keys; typed text (any language, e.g. Turkish letters) goes to the focused field,
// and while a field has the focus the letter keys are typing only, not the game's keys.
// Escape presses the close control of what is open, Enter the button of the focused form
// (see key_actions.h). While an advertisement covers the screen, presses go to it instead of
// the game, and key presses go nowhere.
// Focus loss pauses a running game (see focus_pause.h) and lets go of a held pointer.
// Every press is seen by at least one frame before its release: a quick click or a touchpad tap
// often brings both between two frames, and a game would then see a press and a release in
// one frame (in Skyhoop, the pause button's tap would pause and, as a flap, resume at once).
class EventRouter {
 public:
  EventRouter(engine::Runtime& runtime, AdOverlay* overlay, int windowWidth, int windowHeight);

  void handle(const SDL_Event& event);
  void setWindowSize(int width, int height) { letterbox_ = Letterbox::fit(width, height); }
  const Letterbox& letterbox() const { return letterbox_; }
  bool quitRequested() const { return quit_; }
  // After each frame of the runtime: hands on a release held back behind its press.
  void frameDone();

 private:
  void press(engine::Vec2 window);
  void move(engine::Vec2 window);
  void release(engine::Vec2 window);
  void releaseHeld();

  engine::Runtime& runtime_;
  AdOverlay* overlay_;
  Letterbox letterbox_;
  int windowWidth_, windowHeight_;
  bool gameHoldsPointer_ = false;
  std::uint64_t pressFrame_ = 0;  // the runtime's frame count when the pointer went down
  std::optional<engine::Vec2> heldBackRelease_;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  bool quit_ = false;
};

}  // namespace desktop
